// BaseClip: the clipboard slot in which the world keeps what the user copied, and the scene clipboard
// that fills it with clones of a document's objects or materials and pastes fresh clones of them into
// any document with undo. It is independent of the system's clipboard and lives while the program runs.
#pragma once

#include "foundation/ge_list_head.h"
#include "foundation/ge_types.h"

class AtomArray;
class BaseDocument;
class ContainerData;

// The kinds of content.
enum : int32
{
  CLIP_EMPTY = 0,
  CLIP_OBJECTS = 1,   // an ObjectClip
  CLIP_MATERIALS = 2, // a GeListHead of materials
  CLIP_OBJECTS_B = 3, // an ObjectClip, filled by other copy commands
  CLIP_VALUES = 4,    // an array from AllocClipValues
};

// The content of the object kinds: the copied objects, and the copies of the materials they use (or
// what another copy command keeps there).
struct ObjectClip
{
  GeListHead objects;
  GeListHead materials;
};

// An array of count empty values for the value kind, with its count kept in front of it; null when
// memory runs out or the count is not positive.
ContainerData* AllocClipValues(int32 count);
int32 GetClipValueCount(const ContainerData* values);

class BaseClip
{
public:
  BaseClip() = default;
  ~BaseClip() { Release(); }
  BaseClip(const BaseClip&) = delete;
  BaseClip& operator=(const BaseClip&) = delete;

  // Takes over the content after releasing the present one; a null content leaves the slot empty
  // whatever the kind.
  void Set(int32 kind, void* content);
  // Frees the content by its kind; the slot is empty afterwards.
  void Release();
  int32 GetKind() const { return kind_; }
  void* GetContent() const { return content_; }

  // Clones of the document's selected materials. False when they cannot be made; the slot is then
  // unchanged.
  bool CopyMaterials(BaseDocument* document);
  // Clones of the selected objects that lie inside no other selected one, each placed at the top level
  // where it stood in space, with clones of the materials they use. The work array receives the
  // objects that were copied. False when a clone fails; the slot is then unchanged.
  bool CopyObjects(BaseDocument* document, const AtomArray& selected, AtomArray& work);
  // Fresh clones of the content inserted into the document with undo entries and selected: objects
  // first at the top level with their materials (an equal material of the same name in the document
  // is used in place of its clone), or materials first in the list. False for an empty slot, a
  // content of another kind, or a failing clone (what was pasted before it stays).
  bool Paste(BaseDocument* document);

private:
  bool PasteMaterials(BaseDocument* document);
  bool PasteObjects(BaseDocument* document);

  int32 kind_ = CLIP_EMPTY;
  void* content_ = nullptr;
};
