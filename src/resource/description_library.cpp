// The description function library: the record that plug-ins call, its adapters and its module.
#include "resource/description_library.h"

#include <new>

#include "foundation/base_container.h"
#include "resource/description.h"
#include "resource/description_parser.h"
#include "resource/description_resource.h"
#include "resource/module_register.h"
#include "scene/atom_array.h"
#include "scene/base_list2d.h"
#include "scene/typed_container.h"

// One walk over a user-data container. LibUserDataBrowseStart allocates it around a
// ContainerBrowser, each LibUserDataBrowseNext call advances that browser, and
// LibUserDataBrowseEnd deletes it. The header only declares the name, so callers hold an opaque
// pointer.
struct UserDataBrowse
{
  explicit UserDataBrowse(const BaseContainer* userData) : browser(userData) {}
  ContainerBrowser browser;
};

namespace {

// Fills the zero1 and zero2 slots, which answer 0 to every caller.
int32 ReturnZero() { return 0; }

bool LibRegisterDescription(int32 id, const String& name, GeResource* resource)
{
  return RegisterDescription(id, name, resource);
}

Description* LibCreate() { return Description::Create(); }

void LibFree(Description** description) { Description::Free(description); }

bool LibSetResource(Description* description, DescriptionResource* resource, bool copy)
{
  // Every wrapper here that takes a Description tests it for null before reaching the member, so a
  // null description never reaches the Description class.
  return description != nullptr && description->SetResource(resource, copy);
}

bool LibLoadById(Description* description, int32 id)
{
  return description != nullptr && description->LoadById(id);
}

bool LibLoadByName(Description* description, const String& name)
{
  return description != nullptr && description->LoadByName(name);
}

DescriptionResource* LibGetResource(Description* description)
{
  return description != nullptr ? description->GetResource() : nullptr;
}

const BaseContainer* LibGetParameter(Description* description, const ParameterId& id, BaseContainer* out,
                                     const AtomArray* nodes)
{
  if (description == nullptr) return nullptr;
  // A null node list is replaced by this local empty list, which is destroyed when this function
  // returns.
  AtomArray empty;
  return description->GetParameter(id, out, nodes != nullptr ? nodes : &empty);
}

BaseContainer* LibGetParameterI(Description* description, const ParameterId& id, const AtomArray* nodes)
{
  if (description == nullptr) return nullptr;
  AtomArray empty;
  return description->GetParameterI(id, nodes != nullptr ? nodes : &empty);
}

bool LibSetParameter(Description* description, const ParameterId& id, const BaseContainer& settings,
                     const ParameterId& parentId)
{
  return description != nullptr && description->SetParameter(id, settings, parentId);
}

DescriptionIterator* LibCreateIterator(Description* description)
{
  return description != nullptr ? description->CreateIterator() : nullptr;
}

bool LibGetNext(Description* description, DescriptionIterator* iterator, const BaseContainer** settings,
                ParameterId* id, ParameterId* parentId)
{
  return description != nullptr && description->GetNext(iterator, settings, id, parentId);
}

void LibFreeIterator(Description* description, DescriptionIterator** iterator)
{
  if (description != nullptr) description->FreeIterator(iterator);
}

void LibFreeObject(Description* description, Atom* object)
{
  // The description is only tested, never used: with a null description the object is not deleted.
  if (description != nullptr) delete object;
}

bool LibGetParameterNames(Description* description, BaseContainer* names)
{
  return description != nullptr && description->GetParameterNames(names);
}

bool LibFindParameterByEntryId(Description* description, int32 entryId, ParameterId* id)
{
  return description != nullptr && description->FindParameterByEntryId(entryId, id);
}

const ParameterId* LibGetScope(Description* description)
{
  return description != nullptr ? description->GetScope() : nullptr;
}

bool LibSetScope(Description* description, const ParameterId& scope)
{
  if (description == nullptr) return false;
  // SetScope returns nothing, so a non-null description always reports true.
  description->SetScope(scope);
  return true;
}

void LibParameterIdInit(ParameterId* id)
{
  // Placement new constructs into raw caller storage without destroying what was there, so it
  // belongs on storage that holds no live ParameterId; LibParameterIdFree releases it again.
  if (id != nullptr) new (id) ParameterId;
}

void LibParameterIdFree(ParameterId* id)
{
  if (id != nullptr) id->Free();
}

bool LibParameterIdSetLastLevel(ParameterId* id, const ParameterIdLevel& level)
{
  return id != nullptr && id->SetLastLevel(level);
}

bool LibParameterIdPushLevel(ParameterId* id, const ParameterIdLevel& level)
{
  return id != nullptr && id->PushLevel(level);
}

int32 LibParameterIdPopLevel(ParameterId* id) { return id != nullptr ? id->PopLevel() : 0; }

const ParameterIdLevel* LibParameterIdGetLevel(const ParameterId* id, int32 index)
{
  return id != nullptr ? &id->GetLevel(index) : nullptr;
}

ParameterId* LibParameterIdSubId(ParameterId* destination, const ParameterId* source, int32 first)
{
  // The destination comes back even when nothing was copied because a pointer was null, so a
  // non-null result does not mean the copy happened.
  if (destination != nullptr && source != nullptr) destination->SubId(*source, first);
  return destination;
}

ParameterId* LibParameterIdAssign(const ParameterId* source, ParameterId* destination)
{
  // Note the reversed argument order against SubId: the source comes first here.
  if (destination != nullptr && source != nullptr) destination->Assign(*source);
  return destination;
}

bool LibParameterIdIsEqual(const ParameterId* a, const ParameterId* b)
{
  // Two nulls compare unequal, as does a null against any id.
  return a != nullptr && b != nullptr && a->IsEqual(*b);
}

// The index under which a user parameter's id stores its settings; 0 when the id is no user parameter.
int32 UserDataIndex(const ParameterId& id)
{
  // Only ids whose first level is the user-data container level qualify; the second level carries
  // the index.
  if (!ParameterIdLevel::IsEqual(id.GetLevel(0),
                                 ParameterIdLevel(PARAMETER_USERDATA, PARAMETER_DTYPE_CONTAINER, 0)))
    return 0;
  // An id whose second level has id 3 yields 3; one with -2 or 0 yields 0, which every user-data
  // wrapper below treats as no user parameter.
  const int32 index = id.GetLevel(1).id;
  return index > 0 ? index : 0;
}

bool LibUserDataAdd(BaseContainer* userData, ParameterId* id, const BaseContainer& settings)
{
  if (userData == nullptr) return false;
  // Takes the lowest free index from 1 upward: with entries at 1, 2 and 4 the loop stops at 3, so
  // a removed index is reused.
  int32 index = 1;
  while (userData->FindIndex(index) >= 0) ++index;
  if (userData->InsContainer(index, settings) == nullptr) return false;
  // The id is built only after the insert succeeded; a null id pointer still stores the settings.
  if (id != nullptr) *id = BaseList2D::UserParameterId(index, settings);
  return true;
}

bool LibUserDataSet(BaseContainer* userData, const ParameterId& id, const BaseContainer& settings)
{
  const int32 index = UserDataIndex(id);
  // The index test rejects foreign ids before the container is touched.
  return userData != nullptr && index > 0 && userData->SetContainer(index, settings);
}

BaseContainer* LibUserDataGet(BaseContainer* userData, const ParameterId& id)
{
  const int32 index = UserDataIndex(id);
  return userData != nullptr && index > 0 ? userData->GetContainerPointer(index) : nullptr;
}

bool LibUserDataRemove(BaseContainer* userData, const ParameterId& id)
{
  const int32 index = UserDataIndex(id);
  return userData != nullptr && index > 0 && userData->RemoveData(index);
}

bool LibUserDataCopy(const BaseContainer* source, BaseContainer* destination)
{
  if (source == nullptr || destination == nullptr) return false;
  destination->CopyFrom(*source);
  return true;
}

UserDataBrowse* LibUserDataBrowseStart(BaseContainer* userData)
{
  // A nothrow allocation, so lack of memory gives null, the same answer as a null container.
  return userData != nullptr ? new (std::nothrow) UserDataBrowse(userData) : nullptr;
}

bool LibUserDataBrowseNext(UserDataBrowse* browse, ParameterId* id, const BaseContainer** settings)
{
  if (browse == nullptr) return false;
  int32 index = 0;
  ContainerData* value = nullptr;
  // Each call resumes the same browser, so successive calls hand out successive entries.
  while (browse->browser.GetNext(&index, &value)) {
    const BaseContainer* stored =
      value != nullptr && value->GetType() == DA_CONTAINER ? value->GetContainer() : nullptr;
    // Entries that are not containers are skipped, not reported; the call ends false when only
    // such entries remain.
    if (stored == nullptr) continue;
    if (settings != nullptr) *settings = stored;
    // The id's index is the entry's container id, so UserDataIndex maps it back to this same
    // entry.
    if (id != nullptr) *id = BaseList2D::UserParameterId(index, *stored);
    return true;
  }
  return false;
}

void LibUserDataBrowseEnd(UserDataBrowse** browse)
{
  if (browse == nullptr) return;
  // Deleting a null pointer does nothing and the caller's pointer is cleared, so a second End call
  // has no effect.
  delete *browse;
  *browse = nullptr;
}

bool LibUserDataDefaults(int32 kind, const String& name, BaseContainer* settings)
{
  if (settings == nullptr) return false;
  // FlushAll drops old entries first, and SetId must precede SetElementDefaults, which reads the
  // kind from the container id.
  settings->FlushAll();
  settings->SetId(kind);
  SetElementDefaults(*settings);
  // True only when both names were stored.
  return settings->SetString(ELEM_NAME, name) && settings->SetString(ELEM_SHORTNAME, name);
}

bool LibLoadForElements(Description* description, const ParameterId& id, const AtomArray* nodes,
                        const ResourceDataTypeRecord* dataType, const BaseContainer* settings,
                        ParameterId* found)
{
  // Unlike getParameter, a null node list fails here instead of standing for an empty one.
  return description != nullptr && nodes != nullptr &&
         description->LoadForElements(id, nodes, dataType, settings, found);
}

bool LibFindParameter(Description* description, const ParameterId& id, const AtomArray* nodes,
                      ParameterId* found)
{
  return description != nullptr && nodes != nullptr && description->FindParameter(id, nodes, found);
}

DescriptionElement* LibFirstElement(Description* description)
{
  DescriptionResource* resource = description != nullptr ? description->GetResource() : nullptr;
  // The top-level elements are the children of the resource's root; a description without a
  // resource yields null.
  return resource != nullptr ? resource->GetRoot()->GetFirstChild() : nullptr;
}

DescriptionElement* LibNextElement(Description* description, DescriptionElement* element)
{
  // The description only gates the call; the element's own links give the result.
  return description != nullptr && element != nullptr ? element->GetNextElement() : nullptr;
}

DescriptionElement* LibFirstChildElement(Description* description, DescriptionElement* element)
{
  return description != nullptr && element != nullptr ? element->GetFirstChild() : nullptr;
}

bool LibElementData(Description* description, DescriptionElement* element, const BaseContainer** settings,
                    ParameterId* id)
{
  if (description == nullptr || element == nullptr) return false;
  // The address of the element's settings is handed out; nothing is copied.
  if (settings != nullptr) *settings = &element->GetSettings();
  if (id != nullptr) *id = element->GetId();
  return true;
}

// Filled by DescriptionLibraryStart; the address of its header is what InstallLibrary receives.
DescriptionLibrary g_library;
// Guards both ends: a second start reports success without refilling, and an end without a
// successful start does nothing.
bool g_installed = false;

// Registers start and end with the module system at the library's priority.
ModuleRegister g_module(DESCRIPTION_LIBRARY_PRIORITY, DescriptionLibraryStart, DescriptionLibraryEnd);

} // namespace

int32 DescriptionLibraryStart()
{
  if (g_installed) return 1;
  DescriptionLibrary& l = g_library;
  // Each of the record's 45 function slots is assigned below, in declaration order, including the
  // unused slot, which stays null.
  l.registerDescription = LibRegisterDescription;
  l.create = LibCreate;
  l.free = LibFree;
  l.setResource = LibSetResource;
  l.loadById = LibLoadById;
  l.loadByName = LibLoadByName;
  l.zero1 = ReturnZero;
  l.getResource = LibGetResource;
  l.getParameter = LibGetParameter;
  l.getParameterI = LibGetParameterI;
  l.setParameter = LibSetParameter;
  l.createIterator = LibCreateIterator;
  l.getNext = LibGetNext;
  l.freeIterator = LibFreeIterator;
  l.unused = nullptr;
  l.zero2 = ReturnZero;
  l.freeObject = LibFreeObject;
  l.getParameterNames = LibGetParameterNames;
  l.findParameterByEntryId = LibFindParameterByEntryId;
  l.getScope = LibGetScope;
  l.setScope = LibSetScope;
  l.parameterIdInit = LibParameterIdInit;
  l.parameterIdFree = LibParameterIdFree;
  l.parameterIdSetLastLevel = LibParameterIdSetLastLevel;
  l.parameterIdPushLevel = LibParameterIdPushLevel;
  l.parameterIdPopLevel = LibParameterIdPopLevel;
  l.parameterIdGetLevel = LibParameterIdGetLevel;
  l.parameterIdSubId = LibParameterIdSubId;
  l.parameterIdAssign = LibParameterIdAssign;
  l.parameterIdIsEqual = LibParameterIdIsEqual;
  l.userDataAdd = LibUserDataAdd;
  l.userDataSet = LibUserDataSet;
  l.userDataGet = LibUserDataGet;
  l.userDataRemove = LibUserDataRemove;
  l.userDataCopy = LibUserDataCopy;
  l.userDataBrowseStart = LibUserDataBrowseStart;
  l.userDataBrowseNext = LibUserDataBrowseNext;
  l.userDataBrowseEnd = LibUserDataBrowseEnd;
  l.userDataDefaults = LibUserDataDefaults;
  l.loadForElements = LibLoadForElements;
  l.findParameter = LibFindParameter;
  l.firstElement = LibFirstElement;
  l.nextElement = LibNextElement;
  l.firstChildElement = LibFirstChildElement;
  l.elementData = LibElementData;
  // Without the library plug-ins cannot describe their elements: the start-up stops.
  g_installed =
    InstallLibrary(DESCRIPTION_LIBRARY_ID, &l.header, DESCRIPTION_LIBRARY_VERSION, int32(sizeof l));
  // 1 tells the module system the start succeeded.
  return g_installed ? 1 : 0;
}

void DescriptionLibraryEnd()
{
  if (!g_installed) return;
  // The record is removed by id only when this module installed it.
  RemoveLibrary(DESCRIPTION_LIBRARY_ID);
  g_installed = false;
}
