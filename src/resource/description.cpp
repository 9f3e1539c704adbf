// Description objects: reads go to the current resource (a shared description of the description set,
// or the private copy); every change goes to the private copy, so the shared descriptions stay as they
// were loaded. The parameter editor's entry tree is built from the current resource on demand.
#include "resource/description.h"

#include <new>

#include "foundation/atom.h"
#include "foundation/base_container.h"
#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_list_head.h"
#include "foundation/ge_string.h"
#include "gui/gadgets/description_entry.h"
#include "resource/description_index.h"
#include "resource/description_resource.h"
#include "scene/atom_array.h"

namespace {

// The name of a parameter inside a data type value: the outer name, this, the inner name.
constexpr const char* INNER_NAME_JOIN = " . ";

// Kinds that the names container lists under their entry ids (besides every custom type id).
constexpr int32 NAMED_KINDS[] = {3, 7, 15, 19, 22, 23, 25, 130, 131, 133, DA_LONG_ALTERNATE};

// Groups and the containers whose children live below them are searched and walked by their children;
// every other element is a parameter.
bool IsContainerKind(int32 kind)
{
  return kind == DESCKIND_GROUP || kind == DESCKIND_SUBCONTAINER || kind == DESCKIND_MULTIPLEDATA;
}

// The resource data type of an element kind; the structural kinds have none.
const ResourceDataTypeRecord* DataTypeOfKind(int32 kind)
{
  if (IsContainerKind(kind) || kind == DESCKIND_SEPARATOR) return nullptr;
  const ResourceDataTypeRecord* record = FindResourceDataTypePlugin(kind);
  return record != nullptr && record->type != nullptr ? record : nullptr;
}

bool IsHidden(const BaseContainer& settings) { return settings.GetInt(ELEM_HIDDEN) != 0; }

// The first element of id in the tree below (and including) first and its siblings, depth first.
DescriptionElement* FindElement(DescriptionElement* first, const ParameterId& id)
{
  for (DescriptionElement* element = first; element != nullptr; element = element->GetNextElement()) {
    if (element->GetId().IsEqual(id)) return element;
    if (DescriptionElement* found = FindElement(element->GetFirstChild(), id)) return found;
  }
  return nullptr;
}

// The first element, depth first, whose id is a prefix of the scope.
const DescriptionElement* FindScopeElement(const DescriptionElement* first, const ParameterId& scope)
{
  for (const DescriptionElement* element = first; element != nullptr; element = element->GetNextElement()) {
    if (element->GetId().IsPartOf(scope)) return element;
    if (const DescriptionElement* found = FindScopeElement(element->GetFirstChild(), scope)) return found;
  }
  return nullptr;
}

// The elements in iteration order: each element, then, for groups and sub-containers, its children.
bool CollectInIterationOrder(DescriptionElement* first, PointerArray& out)
{
  for (DescriptionElement* element = first; element != nullptr; element = element->GetNextElement()) {
    if (!out.Push(element)) return false;
    const int32 kind = element->GetKind();
    if ((kind == DESCKIND_GROUP || kind == DESCKIND_SUBCONTAINER) &&
        !CollectInIterationOrder(element->GetFirstChild(), out))
      return false;
  }
  return true;
}

// The levels of a followed by those of b.
ParameterId Joined(const ParameterId& a, const ParameterId& b)
{
  ParameterId joined(a);
  for (int32 i = 0; i < b.GetDepth(); ++i) joined.PushLevel(b.GetLevel(i));
  return joined;
}

// The value of a parameter as its data type's operations take it: the instance of a custom type, the
// payload of a vector or matrix; null for other values.
const void* ValueOf(const ContainerData& value) { return value.GetCustomDataPtr(value.GetType()); }

// Fills sub with the parameters inside the value of element: from the nodes' values when the data type
// builds them from values and nodes are given, else the type's general layout.
bool BuildSubDescription(Description& sub, const DescriptionElement& element,
                         const ResourceDataTypeRecord* type, const AtomArray* nodes)
{
  if (type == nullptr) return false;
  return sub.LoadForElements(element.GetId(), nodes, type, &element.GetSettings(), nullptr);
}

// The names an entry shows: the short name falls back to the name.
void ShortAndLongNames(const BaseContainer& settings, String* shortName, String* name)
{
  *name = settings.GetString(ELEM_NAME);
  *shortName = settings.GetString(ELEM_SHORTNAME);
  if (shortName->IsEmpty()) *shortName = *name;
}

void ExpandEntry(ParameterEditorEntry* entry, const AtomArray* nodes, int32& counter);

// The entries of the elements from first on, appended under parent.
void AddEntries(ListNode* parent, DescriptionElement* first, const AtomArray* nodes, int32& counter)
{
  for (DescriptionElement* element = first; element != nullptr; element = element->GetNextElement()) {
    if (IsHidden(element->GetSettings()) || element->GetKind() == DESCKIND_SUBCONTAINER) continue;
    auto* entry = new (std::nothrow) ParameterEditorEntry;
    if (entry == nullptr) return;
    entry->id = element->GetId();
    entry->settings = &element->GetSettings();
    entry->entryId = counter;
    counter += DESCENTRY_ID_STEP;
    ShortAndLongNames(element->GetSettings(), &entry->shortName, &entry->name);
    ExpandEntry(entry, nodes, counter);
    entry->InsertUnderLast(parent);
    AddEntries(entry, element->GetFirstChild(), nodes, counter);
  }
}

// The entries of the parameters inside the entry's value, appended under it (pre-order entry ids).
void ExpandEntry(ParameterEditorEntry* entry, const AtomArray* nodes, int32& counter)
{
  const ResourceDataTypeRecord* type = DataTypeOfKind(entry->GetKind());
  if (type == nullptr) return;
  entry->dataType = type;
  entry->descriptionFlags = type->type->GetDescriptionFlags();
  entry->flags = entry->descriptionFlags;
  if ((entry->flags & DESCENTRY_FLAG_SUBDESCRIPTION) == 0) return;

  bool answered = false;
  Description& sub = entry->subDescription;
  if ((entry->flags & DESCENTRY_FLAG_FROM_VALUES) != 0) {
    answered = sub.LoadForElements(entry->id, nodes, type, entry->settings, nullptr);
  } else {
    int32 answer = 0;
    type->type->GetSubDescription(nullptr, &sub, answer, entry->settings);
    answered = (answer & DATATYPE_FLAG_HANDLED) != 0;
  }
  if (!answered || sub.GetResource() == nullptr) {
    entry->flags &= ~DESCENTRY_FLAG_SUBDESCRIPTION;
    return;
  }
  PointerArray order;
  if (!CollectInIterationOrder(sub.GetResource()->GetRoot()->GetFirstChild(), order)) return;
  for (int32 i = 0; i < order.GetCount(); ++i) {
    auto* element = static_cast<DescriptionElement*>(order.GetAt(i));
    if (element->GetKind() == DESCKIND_GROUP) continue;
    auto* inner = new (std::nothrow) ParameterEditorEntry;
    if (inner == nullptr) return;
    inner->inner = true;
    inner->id = Joined(entry->id, element->GetId());
    inner->settings = &element->GetSettings();
    String shortName, name;
    ShortAndLongNames(element->GetSettings(), &shortName, &name);
    inner->shortName = entry->shortName + String(DESCENTRY_NAME_JOIN) + shortName;
    inner->name = entry->name + String(DESCENTRY_NAME_JOIN) + name;
    inner->entryId = counter;
    counter += DESCENTRY_ID_STEP;
    ExpandEntry(inner, nodes, counter);
    inner->InsertUnderLast(entry);
  }
}

ParameterEditorEntry* NextEntry(ListNode* node, bool inner)
{
  for (; node != nullptr; node = node->GetNext()) {
    auto* entry = static_cast<ParameterEditorEntry*>(node);
    if (entry->inner == inner) return entry;
  }
  return nullptr;
}

bool SameValue(const ParameterEditorEntry* entry, const BaseContainer& settings, const AtomArray* nodes);

// The elements from first on against the entries from the first non-inner one of the list on.
bool SameLayout(DescriptionElement* first, ListNode* entries, const AtomArray* nodes)
{
  ParameterEditorEntry* entry = NextEntry(entries, false);
  for (DescriptionElement* element = first; element != nullptr; element = element->GetNextElement()) {
    if (IsHidden(element->GetSettings()) || element->GetKind() == DESCKIND_SUBCONTAINER) continue;
    if (entry == nullptr || !entry->id.IsEqual(element->GetId()) || entry->settings == nullptr ||
        !entry->settings->IsEqual(element->GetSettings()))
      return false;
    if (!SameValue(entry, element->GetSettings(), nodes)) return false;
    if (!SameLayout(element->GetFirstChild(), entry->GetDown(), nodes)) return false;
    entry = NextEntry(entry->GetNext(), false);
  }
  // Entries left over belong to elements that were removed at the end; the editor keeps them.
  return true;
}

// The entry's data type and, for values that carry parameters built from the nodes' values, its inner
// entries against a sub-description built again.
bool SameValue(const ParameterEditorEntry* entry, const BaseContainer& settings, const AtomArray* nodes)
{
  const ResourceDataTypeRecord* type = DataTypeOfKind(settings.GetId());
  if (entry->dataType != type) return false;
  const int32 dynamic = DESCENTRY_FLAG_SUBDESCRIPTION | DESCENTRY_FLAG_FROM_VALUES;
  if ((entry->flags & dynamic) != dynamic) return true;
  Description sub;
  if (!sub.LoadForElements(entry->id, nodes, type, &settings, nullptr) || sub.GetResource() == nullptr)
    return NextEntry(entry->GetDown(), true) == nullptr;
  PointerArray order;
  if (!CollectInIterationOrder(sub.GetResource()->GetRoot()->GetFirstChild(), order)) return false;
  ParameterEditorEntry* inner = NextEntry(entry->GetDown(), true);
  for (int32 i = 0; i < order.GetCount(); ++i) {
    auto* subElement = static_cast<DescriptionElement*>(order.GetAt(i));
    if (subElement->GetKind() == DESCKIND_GROUP) continue;
    if (inner == nullptr || !inner->id.IsEqual(Joined(entry->id, subElement->GetId()))) return false;
    if (!SameValue(inner, subElement->GetSettings(), nodes)) return false;
    inner = NextEntry(inner->GetNext(), true);
  }
  return inner == nullptr;
}

void AddNames(BaseContainer* into, ListNode* first)
{
  for (ParameterEditorEntry* entry = NextEntry(first, false); entry != nullptr;
       entry = NextEntry(entry->GetNext(), false)) {
    if (entry->settings == nullptr || entry->IsHidden()) continue;
    const int32 kind = entry->GetKind();
    if (kind == DESCKIND_GROUP) {
      if (NextEntry(entry->GetDown(), false) == nullptr) continue;
      BaseContainer group;
      group.SetString(1, entry->settings->GetString(ELEM_NAME));
      AddNames(&group, entry->GetDown());
      into->InsContainer(0, group);
      continue;
    }
    bool named = kind >= DA_CUSTOMDATATYPE;
    for (int32 listed : NAMED_KINDS) named = named || kind == listed;
    if (named) into->SetString(entry->entryId, entry->settings->GetString(ELEM_NAME));
  }
}

const ParameterEditorEntry* FindEntry(ListNode* first, int32 entryId)
{
  for (ListNode* node = first; node != nullptr; node = node->GetNext()) {
    auto* entry = static_cast<const ParameterEditorEntry*>(node);
    if (entry->IsHidden()) continue;
    if (entry->entryId == entryId) return entry;
    if (const ParameterEditorEntry* found = FindEntry(node->GetDown(), entryId)) return found;
  }
  return nullptr;
}

bool SameChildren(const DescriptionElement* a, const DescriptionElement* b, int32* dynamic)
{
  const DescriptionElement* x = a->GetFirstChild();
  const DescriptionElement* y = b->GetFirstChild();
  for (; x != nullptr && y != nullptr; x = x->GetNextElement(), y = y->GetNextElement()) {
    if (!x->GetId().IsEqual(y->GetId()) || !x->GetSettings().IsEqual(y->GetSettings())) return false;
    const ResourceDataTypeRecord* type = DataTypeOfKind(x->GetKind());
    const int32 both = DESCENTRY_FLAG_SUBDESCRIPTION | DESCENTRY_FLAG_FROM_VALUES;
    if (dynamic != nullptr && type != nullptr && (type->type->GetDescriptionFlags() & both) == both)
      *dynamic = 1;
    if (!SameChildren(x, y, dynamic)) return false;
  }
  return x == nullptr && y == nullptr;
}

const DescriptionElement* ChildAt(const DescriptionElement* parent, int32 position)
{
  const DescriptionElement* child = parent->GetFirstChild();
  for (int32 i = 0; child != nullptr && i < position; ++i) child = child->GetNextElement();
  return child;
}

void IntersectChildren(DescriptionElement* mine, const DescriptionElement* theirs, bool& removed)
{
  int32 position = 0;
  DescriptionElement* element = mine->GetFirstChild();
  while (element != nullptr) {
    DescriptionElement* next = element->GetNextElement();
    const DescriptionElement* match = nullptr;
    if (element->GetId().GetLevel(0).id != 0) {
      for (const DescriptionElement* other = theirs->GetFirstChild(); other != nullptr && match == nullptr;
           other = other->GetNextElement())
        if (other->GetId().IsEqual(element->GetId()) && other->GetSettings().IsEqual(element->GetSettings()))
          match = other;
    } else {
      // Elements without an id of their own can only be told apart by where they stand.
      const DescriptionElement* other = ChildAt(theirs, position);
      if (other != nullptr && other->GetSettings().IsEqual(element->GetSettings())) match = other;
    }
    if (match == nullptr) {
      element->Remove();
      delete element;
      removed = true;
    } else if (element->GetKind() == DESCKIND_GROUP) {
      IntersectChildren(element, match, removed);
    }
    element = next;
    ++position;
  }
}

} // namespace

// The state of one parameter search.
struct Description::Search
{
  Search(const ParameterId& w, BaseContainer* o, const AtomArray* n, const ParameterId* s)
      : wanted(w), out(o), nodes(n), scope(s)
  {}
  const ParameterId& wanted;
  BaseContainer* out;
  const AtomArray* nodes;
  const ParameterId* scope;
  DescriptionElement* own = nullptr; // the element whose settings answer, else out is the result
  bool innerFound = false;
  ParameterId holder; // for a parameter inside a value
};

Description* Description::Create() { return new (std::nothrow) Description; }

void Description::Free(Description** description)
{
  if (description == nullptr) return;
  delete *description;
  *description = nullptr;
}

Description::Description() = default;

Description::~Description()
{
  // The entries point into the resources: they go first.
  delete entries_;
  delete private_;
}

void Description::InvalidateEntries()
{
  entries_valid_ = false;
  if (entries_ != nullptr) entries_->FlushAll();
}

void Description::ClearResources()
{
  InvalidateEntries();
  delete private_;
  private_ = nullptr;
  current_ = nullptr;
}

bool Description::MakePrivate()
{
  if (private_ != nullptr && current_ == private_) return true;
  DescriptionResource* target = private_;
  if (target == nullptr) {
    target = new (std::nothrow) DescriptionResource;
    if (target == nullptr) return false;
  }
  InvalidateEntries();
  if (current_ != nullptr) {
    current_->CopyTo(target);
    target->SetId(current_->GetId());
    target->SetName(current_->GetName());
  } else {
    target->ClearTree();
  }
  private_ = target;
  current_ = target;
  return true;
}

bool Description::SetResource(DescriptionResource* resource, bool copy)
{
  if (!copy) {
    InvalidateEntries();
    current_ = resource;
    return true;
  }
  if (!scoped_) {
    if (resource != nullptr && resource == private_) return true;
    InvalidateEntries();
    if (resource == nullptr) {
      current_ = nullptr;
      return true;
    }
    if (private_ == nullptr) {
      private_ = new (std::nothrow) DescriptionResource;
      if (private_ == nullptr) return false;
    }
    resource->CopyTo(private_);
    private_->SetId(resource->GetId());
    private_->SetName(resource->GetName());
    current_ = private_;
    return true;
  }

  // With a scope only the element that holds the scope is kept, with its sub-tree.
  auto* scoped = new (std::nothrow) DescriptionResource;
  if (scoped == nullptr) return false;
  const DescriptionResource* source = resource != nullptr ? resource : current_;
  if (source != nullptr) {
    scoped->SetId(source->GetId());
    scoped->SetName(source->GetName());
    if (const DescriptionElement* holder = FindScopeElement(source->GetRoot()->GetFirstChild(), scope_)) {
      auto* clone =
        static_cast<DescriptionElement*>(const_cast<DescriptionElement*>(holder)->GetClone(0, nullptr));
      if (clone == nullptr) {
        delete scoped;
        return false;
      }
      clone->InsertUnder(scoped->GetRoot());
    }
  }
  // The source may be the old private resource: it goes only now.
  InvalidateEntries();
  delete private_;
  private_ = scoped;
  current_ = scoped;
  return true;
}

bool Description::LoadById(int32 id)
{
  DescriptionSet* set = GetProgramDescriptionSet();
  DescriptionResource* found = set != nullptr ? set->FindDescriptionById(id) : nullptr;
  ClearResources();
  current_ = found;
  return found != nullptr;
}

bool Description::LoadByName(const String& name)
{
  DescriptionSet* set = GetProgramDescriptionSet();
  DescriptionResource* found = set != nullptr ? set->FindDescriptionByName(name) : nullptr;
  ClearResources();
  current_ = found;
  return found != nullptr;
}

// A search ends at the element whose id is the wanted one, and at a parameter whose id is a shorter
// prefix of it (the wanted id then addresses a parameter inside that element's value).
bool Description::EndsSearch(const DescriptionElement& element, const ParameterId& wanted)
{
  const ParameterId& id = element.GetId();
  if (id.IsEqual(wanted)) return true;
  int32 depth = 0;
  return !IsContainerKind(element.GetKind()) && id.IsPartOf(wanted, &depth) && depth < wanted.GetDepth();
}

bool Description::SearchElements(DescriptionElement* first, Search& search)
{
  for (DescriptionElement* element = first; element != nullptr; element = element->GetNextElement()) {
    if (EndsSearch(*element, search.wanted)) {
      EndSearch(element, search);
      return true;
    }
    if (SearchElements(element->GetFirstChild(), search)) return true;
  }
  return false;
}

bool Description::RunSearch(Search& search)
{
  if (current_ == nullptr) return false;
  if (const DescriptionIndex* index = Index()) {
    DescriptionElement* element = index->FindSearchEnd(search.wanted);
    if (element == nullptr) return false;
    EndSearch(element, search);
    return true;
  }
  return SearchElements(current_->GetRoot(), search);
}

const DescriptionIndex* Description::Index()
{
  if (current_ == nullptr) return nullptr;
  // Only the private resource is indexed here: it is this description's own. A shared one has its index
  // from loading, or none.
  if (current_ == private_ && current_->GetIndex() == nullptr) private_->BuildIndex();
  return current_->GetIndex();
}

DescriptionElement* Description::FindPrivateElement(const ParameterId& id)
{
  if (const DescriptionIndex* index = private_->GetIndex()) return index->FindEqual(id);
  return FindElement(private_->GetRoot(), id);
}

void Description::EndSearch(DescriptionElement* element, Search& search)
{
  const ParameterId& id = element->GetId();
  if (id.IsEqual(search.wanted)) {
    search.own = element;
    return;
  }
  const int32 depth = id.GetDepth();
  if (search.out != nullptr) search.out->FlushAll();
  Description sub;
  if (search.scope != nullptr && search.scope->GetDepth() > depth) {
    ParameterId rest;
    rest.SubId(*search.scope, depth);
    sub.SetScope(rest);
  }
  if (!BuildSubDescription(sub, *element, DataTypeOfKind(element->GetKind()), search.nodes)) return;
  ParameterId rest;
  rest.SubId(search.wanted, depth);
  BaseContainer scratch;
  ParameterId inner;
  const BaseContainer* found = sub.GetParameter(rest, &scratch, search.nodes);
  if (found == nullptr || !sub.FindParameter(rest, search.nodes, &inner)) return;
  search.innerFound = true;
  search.holder = Joined(id, inner);
  if (search.out != nullptr) {
    *search.out = *found;
    search.out->SetString(ELEM_NAME, element->GetSettings().GetString(ELEM_NAME) + String(INNER_NAME_JOIN) +
                                       found->GetString(ELEM_NAME));
  }
}

const BaseContainer* Description::GetParameter(const ParameterId& id, BaseContainer* out,
                                               const AtomArray* nodes)
{
  if (current_ == nullptr) return nullptr;
  Search search(id, out, nodes, GetScope());
  if (!RunSearch(search)) return nullptr;
  if (search.own != nullptr) return &search.own->GetSettings();
  return out;
}

BaseContainer* Description::GetParameterI(const ParameterId& id, const AtomArray* nodes)
{
  // The caller may change what it gets, so it must be the private resource's.
  if ((current_ != nullptr || IsRootId(id)) && !MakePrivate()) return nullptr;
  if (current_ == nullptr) return nullptr;
  BaseContainer scratch;
  Search search(id, &scratch, nodes, GetScope());
  if (!RunSearch(search)) return nullptr;
  return search.own != nullptr ? &search.own->GetSettings() : nullptr;
}

bool Description::FindParameter(const ParameterId& id, const AtomArray* nodes, ParameterId* found)
{
  if (current_ == nullptr) return false;
  BaseContainer scratch;
  Search search(id, &scratch, nodes, GetScope());
  if (!RunSearch(search)) return false;
  if (search.own == nullptr && !search.innerFound) return false;
  if (found != nullptr) *found = search.own != nullptr ? search.own->GetId() : search.holder;
  return true;
}

bool Description::SetParameter(const ParameterId& id, const BaseContainer& settings,
                               const ParameterId& parentId)
{
  // A failed copy leaves the description as it was.
  BaseContainer copy(settings);
  if (copy.GetCount() != settings.GetCount()) return false;
  if (!MakePrivate()) return false;
  DescriptionElement* root = private_->GetRoot();
  if (DescriptionElement* existing = FindPrivateElement(id)) {
    InvalidateEntries();
    // New settings can change the element's kind, which the index's answers depend on.
    private_->DropIndex();
    existing->GetSettings() = copy;
    return true;
  }
  if (scoped_ && !id.IsPartOf(scope_)) return true;
  auto* element = new (std::nothrow) DescriptionElement;
  if (element == nullptr) return false;
  if (!element->GetId().Assign(id)) {
    delete element;
    return false;
  }
  element->GetSettings() = copy;
  DescriptionElement* parent = parentId.GetDepth() > 0 ? FindPrivateElement(parentId) : nullptr;
  InvalidateEntries();
  private_->DropIndex();
  element->InsertUnderLast(parent != nullptr ? parent : root);
  return true;
}

DescriptionIterator* Description::CreateIterator()
{
  if (current_ == nullptr) return nullptr;
  auto* iterator = new (std::nothrow) DescriptionIterator;
  if (iterator == nullptr) return nullptr;
  if (DescriptionElement* first = current_->GetRoot()->GetFirstChild()) {
    if (!iterator->Push(first)) {
      delete iterator;
      return nullptr;
    }
  }
  return iterator;
}

bool Description::GetNext(DescriptionIterator* iterator, const BaseContainer** settings, ParameterId* id,
                          ParameterId* parentId)
{
  if (iterator == nullptr || iterator->GetCount() == 0) return false;
  auto* element = static_cast<DescriptionElement*>(iterator->Pop());
  if (element == nullptr) return false;
  // The sibling goes below the children, so that children come before later siblings.
  if (DescriptionElement* next = element->GetNextElement()) iterator->Push(next);
  if (settings != nullptr) *settings = &element->GetSettings();
  if (id != nullptr) *id = element->GetId();
  if (parentId != nullptr) {
    const DescriptionElement* parent = element->GetParentElement();
    if (parent != nullptr)
      *parentId = parent->GetId();
    else
      parentId->Free();
  }
  const int32 kind = element->GetKind();
  if (kind == DESCKIND_GROUP || kind == DESCKIND_SUBCONTAINER) {
    if (DescriptionElement* child = element->GetFirstChild()) iterator->Push(child);
  }
  return true;
}

void Description::FreeIterator(DescriptionIterator** iterator)
{
  if (iterator == nullptr) return;
  delete *iterator;
  *iterator = nullptr;
}

void Description::SetScope(const ParameterId& scope)
{
  scoped_ = true;
  scope_ = scope;
  ClearResources();
}

const ParameterId* Description::GetScope() const { return scoped_ ? &scope_ : nullptr; }

bool Description::LoadForElements(const ParameterId& id, const AtomArray* nodes,
                                  const ResourceDataTypeRecord* dataType, const BaseContainer* settings,
                                  ParameterId* found)
{
  ClearResources();
  if (found != nullptr) *found = id;
  if (dataType == nullptr || dataType->type == nullptr) return false;
  const int32 count = nodes != nullptr ? nodes->GetCount() : 0;
  int32 answer = 0;
  if (count == 0) {
    // Without nodes there are no values: the type's general layout.
    dataType->type->GetSubDescription(nullptr, this, answer, settings);
  }
  for (int32 i = 0; i < count; ++i) {
    Atom* node = nodes->GetIndex(i);
    ContainerData value;
    if (node == nullptr || !node->GetParameter(id, value, 0) || value.GetType() == DA_NIL) {
      ClearResources();
      return false;
    }
    if (i == 0) {
      dataType->type->GetSubDescription(ValueOf(value), this, answer, settings);
      if ((answer & DATATYPE_FLAG_HANDLED) == 0) break;
      continue;
    }
    Description other;
    if (scoped_) other.SetScope(scope_);
    int32 otherAnswer = 0;
    dataType->type->GetSubDescription(ValueOf(value), &other, otherAnswer, settings);
    if ((otherAnswer & DATATYPE_FLAG_HANDLED) == 0 || other.GetResource() == nullptr) {
      answer &= ~DATATYPE_FLAG_HANDLED;
      break;
    }
    int32 unchanged = 1;
    if (current_ != nullptr) Intersect(other.GetResource(), &unchanged);
  }
  if ((answer & DATATYPE_FLAG_HANDLED) == 0) {
    ClearResources();
    return false;
  }
  return true;
}

bool Description::IsSameTree(const DescriptionResource* other, int32* dynamic) const
{
  if (dynamic != nullptr) *dynamic = 0;
  if (current_ == nullptr || other == nullptr) return false;
  if (!current_->GetRoot()->GetId().IsEqual(other->GetRoot()->GetId())) return false;
  return SameChildren(current_->GetRoot(), other->GetRoot(), dynamic);
}

bool Description::Intersect(const DescriptionResource* other, int32* unchanged)
{
  if (current_ == nullptr || other == nullptr || !MakePrivate()) return false;
  bool removed = false;
  private_->DropIndex();
  IntersectChildren(private_->GetRoot(), other->GetRoot(), removed);
  InvalidateEntries();
  if (removed) {
    // A name that only one of the descriptions had would no longer be true of the rest.
    private_->GetRoot()->GetSettings().SetString(ELEM_NAME, String());
    if (unchanged != nullptr) *unchanged = 0;
  }
  return true;
}

GeListHead* Description::GetEntryTree(const AtomArray* nodes)
{
  if (current_ == nullptr || scoped_) return nullptr;
  if (entries_ == nullptr) {
    entries_ = new (std::nothrow) GeListHead;
    if (entries_ == nullptr) return nullptr;
  }
  if (!entries_valid_) {
    BuildEntryTree(entries_, nodes);
    entries_valid_ = true;
  }
  return entries_;
}

void Description::BuildEntryTree(GeListHead* list, const AtomArray* nodes)
{
  if (list == nullptr) return;
  list->FlushAll();
  if (current_ == nullptr || scoped_) return;
  int32 counter = DESCENTRY_FIRST_ID;
  AddEntries(list, current_->GetRoot()->GetFirstChild(), nodes, counter);
}

bool Description::IsSameLayout(GeListHead* entries, const AtomArray* nodes)
{
  if (scoped_ || current_ == nullptr || entries == nullptr) return false;
  return SameLayout(current_->GetRoot()->GetFirstChild(), entries->GetFirst(), nodes);
}

bool Description::GetParameterNames(BaseContainer* names)
{
  if (names == nullptr) return false;
  names->FlushAll();
  if (current_ == nullptr) return false;
  GeListHead* tree = GetEntryTree(nullptr);
  if (tree == nullptr) return false;
  AddNames(names, tree->GetFirst());
  return true;
}

bool Description::FindParameterByEntryId(int32 entryId, ParameterId* id)
{
  GeListHead* tree = GetEntryTree(nullptr);
  if (tree == nullptr) return false;
  const ParameterEditorEntry* entry = FindEntry(tree->GetFirst(), entryId);
  if (entry == nullptr) return false;
  if (id != nullptr) *id = entry->id;
  return true;
}

bool Description::IsRootId(const ParameterId& id)
{
  return id.GetCount() >= 1 && id.GetLevel(0).id == DESCRIPTION_ROOT_ID;
}
