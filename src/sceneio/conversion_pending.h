// Temporary: the conversion of older documents and the old render-data repairs until they land.
#pragma once

#include "foundation/ge_types.h"

class BaseDocument;
class RenderData;

void ConvertOldDocument(BaseDocument* doc, int32 version);
void ConvertImportedDocument(BaseDocument* doc);
bool SwapMovieSaver(RenderData* renderData);
void ConvertOldPostEffects(RenderData* renderData);
