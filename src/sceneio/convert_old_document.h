// The conversion of documents written by older generations of the program: after every load the
// document passes through ConvertOldDocument with the version of its file (0 for documents made by
// the importers of foreign formats), which repairs damaged geometry and selections and brings old
// settings, modes and material wrappers up to date.
#pragma once

#include "foundation/ge_types.h"

class BaseDocument;
class BaseObject;

// Converts the document in place; reports nothing.
void ConvertOldDocument(BaseDocument* doc, int32 version);
// ConvertOldDocument with version 0: for documents that a loader of a foreign format filled.
void ConvertImportedDocument(BaseDocument* doc);
// The per-object pass: the object, its following siblings and all their descendants.
void ConvertObjects(BaseDocument* doc, BaseObject* object, int32 version);

// The conversion of an object's old track kinds into parameter tracks and expression tags. Until the
// script engine lands the hook converts nothing; the native flag is set for documents read from a
// native file (version not 0).
using ConvertOldTracksHook = void (*)(BaseDocument* doc, BaseObject* object, bool native);
void ConvertOldTracks(BaseDocument* doc, BaseObject* object, bool native);
// Installs the track conversion (null restores the one that converts nothing); answers the previous.
ConvertOldTracksHook SetConvertOldTracksHook(ConvertOldTracksHook hook);
