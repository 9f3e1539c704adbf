// Repairs of the render settings that native files of older versions carry: a movie saver that is
// not installed gives way to its installed counterpart, and post-effect settings kept as
// sub-containers become post-effect elements of their own.
#pragma once

class RenderData;

// When the render output names one of the exchangeable movie savers (1120-1125) that is not
// registered while its counterpart is, names the counterpart; true when the setting changed.
bool SwapMovieSaver(RenderData* renderData);
// Turns the old post-effect sub-containers of setting 5402 into post-effect elements and removes 5402.
void ConvertOldPostEffects(RenderData* renderData);
