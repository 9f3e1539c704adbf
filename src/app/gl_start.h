// The OpenGL step of the application thread's start-up and its end.
#pragma once

// Probes the OpenGL driver; only when it made a context is OpenGL marked present (world setting 7), so
// that views otherwise keep the software drawport. Also gives the context layer the world preference
// that chooses the kind of its buffer regions. Always true.
bool GeGlInit();
