// The EGL driver of the OpenGL context layer.
#pragma once

class GeGlDriver;

// The process's EGL driver (its display opens on first use).
GeGlDriver* GeGlGetEglDriver();
