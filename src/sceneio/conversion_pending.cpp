// Temporary: empty conversions until they land.
#include "sceneio/conversion_pending.h"

void ConvertOldDocument(BaseDocument*, int32) {}
void ConvertImportedDocument(BaseDocument*) {}
bool SwapMovieSaver(RenderData*) { return false; }
void ConvertOldPostEffects(RenderData*) {}
