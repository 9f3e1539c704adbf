// Description: how the rest of the program reads the description of one element, or builds one. It
// points at a loaded description of the description set while it only reads, and works on a private
// copy as soon as anything is added or changed. It can be limited to the part below one ParameterId
// (its scope). The parameter editor gets its entry tree from it.
#pragma once

#include "foundation/ge_types.h"
#include "resource/parameter_id.h"

class AtomArray;
class BaseContainer;
class DescriptionElement;
class DescriptionResource;
class GeListHead;
class String;
struct ResourceDataTypeRecord;

// Ids of the user-parameter part of a description: {700, 5, 0} followed by {index, kind, 0}; the group
// that shows them is {700, 1, 0}.
constexpr int32 DESCID_USERDATA = 700;
// The flag of a filled description in the answers of description operations.
constexpr int32 DESCFLAGS_DESC_LOADED = 2;
// The first entry id of the parameter editor's entry tree, and the step between entries.
constexpr int32 DESCENTRY_FIRST_ID = 1024;
constexpr int32 DESCENTRY_ID_STEP = 16;

// A position in a depth-first walk of a description.
class DescriptionIterator;

class Description
{
public:
  static Description* Create();
  // Deletes the description and clears the caller's pointer.
  static void Free(Description** description);

  Description();
  ~Description();
  Description(const Description&) = delete;
  Description& operator=(const Description&) = delete;

  // Without copy the resource is shared; with copy it is copied into the private resource (with a scope,
  // only the part of it that holds the scope). True.
  bool SetResource(DescriptionResource* resource, bool copy);
  bool LoadById(int32 id);
  bool LoadByName(const String& name);
  DescriptionResource* GetResource() const { return current_; }

  // The settings of the parameter: the element's own (read only), or, for a parameter inside a data
  // type's value, out filled with a copy whose name is "outer . inner". Null when there is none.
  const BaseContainer* GetParameter(const ParameterId& id, BaseContainer* out, const AtomArray* nodes);
  // The element's own settings in the private resource (made private first), never a copy; null when
  // there is none.
  BaseContainer* GetParameterI(const ParameterId& id, const AtomArray* nodes);
  // Replaces the settings of the element of id, or appends a new element under the element of parentId
  // (the root when there is none). False only when memory runs out.
  bool SetParameter(const ParameterId& id, const BaseContainer& settings, const ParameterId& parentId);
  // True when the parameter exists; found receives the id of the element that holds it.
  bool FindParameter(const ParameterId& id, const AtomArray* nodes, ParameterId* found);

  DescriptionIterator* CreateIterator();
  // The next element depth first (children before later siblings); false at the end.
  bool GetNext(DescriptionIterator* iterator, const BaseContainer** settings, ParameterId* id,
               ParameterId* parentId);
  void FreeIterator(DescriptionIterator** iterator);

  // Sets the scope and drops the resources; the caller loads or sets one afterwards.
  void SetScope(const ParameterId& scope);
  // The scope, or null when none is set.
  const ParameterId* GetScope() const;

  // The description of the values that parameter id has in the nodes, for a data type whose values
  // carry their own parameters; true when the data type filled one.
  bool LoadForElements(const ParameterId& id, const AtomArray* nodes, const ResourceDataTypeRecord* dataType,
                       const BaseContainer* settings, ParameterId* found);
  // True when both trees have the same shape, ids and settings; dynamic is set when a data type of the
  // tree builds its parameters from values.
  bool IsSameTree(const DescriptionResource* other, int32* dynamic) const;
  // Keeps only the elements also in other; unchanged is 0 when something was removed.
  bool Intersect(const DescriptionResource* other, int32* unchanged);

  // The parameter editor's entry tree (built when needed), null without a current resource or with a
  // scope.
  GeListHead* GetEntryTree(const AtomArray* nodes);
  void BuildEntryTree(GeListHead* list, const AtomArray* nodes);
  bool IsSameLayout(GeListHead* entries, const AtomArray* nodes);
  // The names of the shown parameters by entry id, groups as sub-containers under id 0.
  bool GetParameterNames(BaseContainer* names);
  bool FindParameterByEntryId(int32 entryId, ParameterId* id);

  // True when the id is the root id {1000491}.
  static bool IsRootId(const ParameterId& id);

private:
  bool MakePrivate();
  void InvalidateEntries() { entries_valid_ = false; }

  DescriptionResource* private_ = nullptr; // owned
  GeListHead* entries_ = nullptr;          // owned, made on demand
  DescriptionResource* current_ = nullptr;
  bool scoped_ = false;
  ParameterId scope_;
  bool entries_valid_ = false;
};
