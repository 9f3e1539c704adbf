// SelectionCache: what is selected in the active document, kept by the world between two changes so
// that the managers and commands need not walk the document each time they ask.
#pragma once

#include "foundation/ge_types.h"
#include "scene/atom_array.h"

class BaseDocument;
class BaseMaterial;
class BaseObject;

struct SelectionCache
{
  // The document and the event queue's last serial at the last refresh.
  BaseDocument* document = nullptr;
  int32 serial = 0;
  // Null unless exactly one is active.
  BaseObject* activeObject = nullptr;
  BaseMaterial* activeMaterial = nullptr;
  // Read from the timeline while its window is open; 0 otherwise.
  int32 timeline[4] = {};
  AtomArray objects;
  AtomArray materials;
  AtomArray tags;

  void Clear();
};
