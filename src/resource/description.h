// Description: how the rest of the program reads the description of one element, or builds one. It
// points at a loaded description of the description set while it only reads, and works on a private
// copy as soon as anything is added or changed. It can be limited to the part below one ParameterId
// (its scope). The parameter editor gets its entry tree from it.
#pragma once

#include "foundation/ge_pointer_array.h"
#include "foundation/ge_types.h"
#include "resource/parameter_id.h"

class AtomArray;
class BaseContainer;
class DescriptionElement;
class DescriptionIndex;
class DescriptionResource;
class GeListHead;
class String;
struct ResourceDataTypeRecord;

// The user parameters of a node appear under {700, 5, 0} followed by {index, kind, 0}, in the group
// {700, 1, 0} (700 is the node's PARAMETER_USERDATA).
// The flag of a filled description in the answers of description operations.
constexpr int32 DESCFLAGS_DESC_LOADED = 2;
// The base descriptions of the node families: nodes whose type has no description of its own get the
// one of their family, and every named node at least that of 110050.
constexpr int32 DESCRIPTION_OBJECT_BASE = 5155;
constexpr int32 DESCRIPTION_TAG_BASE = 5694;
// The title of the group of an element's user parameters.
constexpr int32 IDS_USER_DATA = 16467;
// The first entry id of the parameter editor's entry tree, and the step between entries.
constexpr int32 DESCENTRY_FIRST_ID = 1024;
constexpr int32 DESCENTRY_ID_STEP = 16;

// A position in a depth-first walk of a description: the stack of elements still to deliver.
class DescriptionIterator : public PointerArray
{
public:
  DescriptionIterator() : PointerArray(8, 0) {}
};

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
  // only the first element whose id is a prefix of the scope, with its sub-tree). False only when memory
  // runs out.
  bool SetResource(DescriptionResource* resource, bool copy);
  bool LoadById(int32 id);
  bool LoadByName(const String& name);
  DescriptionResource* GetResource() const { return current_; }

  // The settings of the parameter: the element's own (read only), or, for an id that reaches inside a
  // data type's value, out: a copy of the inner parameter's settings named "outer . inner", or emptied
  // when the value has no such part. Null when there is none.
  const BaseContainer* GetParameter(const ParameterId& id, BaseContainer* out, const AtomArray* nodes);
  // The element's own settings in the private resource (made private first), never a copy; null when
  // there is none.
  BaseContainer* GetParameterI(const ParameterId& id, const AtomArray* nodes);
  // Replaces the settings of the element of id, or appends a new element under the element of parentId
  // (the root when there is none); with a scope, ids outside it are not added. The change goes to the
  // private resource, never to a shared one. False only when memory runs out.
  bool SetParameter(const ParameterId& id, const BaseContainer& settings, const ParameterId& parentId);
  // True when the parameter exists; found receives the id of the element that holds it (for a part of a
  // data type value: that element's id followed by the inner element's levels).
  bool FindParameter(const ParameterId& id, const AtomArray* nodes, ParameterId* found);

  // Null without a current resource. The iterator must be freed before the resource changes.
  DescriptionIterator* CreateIterator();
  // The next element depth first: groups and sub-containers are entered (children before later
  // siblings), multiple-data elements are not. parentId is the root id for top-level elements.
  bool GetNext(DescriptionIterator* iterator, const BaseContainer** settings, ParameterId* id,
               ParameterId* parentId);
  void FreeIterator(DescriptionIterator** iterator);

  // Sets the scope and drops the resources; the caller loads or sets one afterwards.
  void SetScope(const ParameterId& scope);
  // The scope, or null when none is set.
  const ParameterId* GetScope() const;

  // The description of the values that parameter id has in the nodes, for a data type whose values
  // carry their own parameters: the first node's, intersected with every further node's; empty when a
  // node lacks the value. Without nodes the type's general layout. True when the data type filled one.
  bool LoadForElements(const ParameterId& id, const AtomArray* nodes, const ResourceDataTypeRecord* dataType,
                       const BaseContainer* settings, ParameterId* found);
  // True when both trees have the same shape, ids and settings; dynamic is set when a data type of the
  // tree builds its parameters from values.
  bool IsSameTree(const DescriptionResource* other, int32* dynamic) const;
  // Keeps only the elements also in other (same id and settings among the same parent's children;
  // elements without an id by position); unchanged becomes 0 when something was removed, and is left
  // alone otherwise.
  bool Intersect(const DescriptionResource* other, int32* unchanged);

  // The parameter editor's entry tree (built when needed), null without a current resource or with a
  // scope. The entries point into the current resource: the tree is emptied whenever that changes.
  GeListHead* GetEntryTree(const AtomArray* nodes);
  void BuildEntryTree(GeListHead* list, const AtomArray* nodes);
  // True when an entry tree built before still fits this description (entries left over at the end are
  // not looked at).
  bool IsSameLayout(GeListHead* entries, const AtomArray* nodes);
  // The names of the shown parameters by entry id, groups as sub-containers under id 0.
  bool GetParameterNames(BaseContainer* names);
  bool FindParameterByEntryId(int32 entryId, ParameterId* id);

  // True when the id is the root id {1000491}.
  static bool IsRootId(const ParameterId& id);

private:
  struct Search;
  // Makes the current resource the private one: a copy of a shared current one, or a new empty one.
  bool MakePrivate();
  // Drops both resources (the scope stays).
  void ClearResources();
  // The entries point into the current resource, so they go whenever it changes.
  void InvalidateEntries();
  // Runs a parameter search through the index when there is one, else by walking the tree; true when
  // it ended at an element.
  bool RunSearch(Search& search);
  bool SearchElements(DescriptionElement* first, Search& search);
  static bool EndsSearch(const DescriptionElement& element, const ParameterId& wanted);
  void EndSearch(DescriptionElement* element, Search& search);
  // The index of the current resource; the private one is indexed on first use.
  const DescriptionIndex* Index();
  // The first element of id in the private resource.
  DescriptionElement* FindPrivateElement(const ParameterId& id);

  DescriptionResource* private_ = nullptr; // owned
  GeListHead* entries_ = nullptr;          // owned, made on demand
  DescriptionResource* current_ = nullptr;
  bool scoped_ = false;
  ParameterId scope_;
  bool entries_valid_ = false;
};
