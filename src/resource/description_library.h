// The description function library: how plug-ins, which never link against the program, reach
// descriptions, ParameterIds and the user parameters of nodes. The program installs one record under
// DESCRIPTION_LIBRARY_ID; a caller looks it up with the size it needs (LIBRARY_NEEDS) and calls only the
// slots that the installed record covers. The slot order is the interface: new slots go at the end.
// Every slot that takes a Description answers 0, null or false for a null one.
#pragma once

#include "foundation/ge_types.h"
#include "plugin/library.h"

class Atom;
class AtomArray;
class BaseContainer;
class Description;
class DescriptionElement;
class DescriptionIterator;
class DescriptionResource;
class GeResource;
class ParameterId;
class String;
struct ParameterIdLevel;
struct ResourceDataTypeRecord;

constexpr int32 DESCRIPTION_LIBRARY_ID = 1000467;
constexpr int32 DESCRIPTION_LIBRARY_VERSION = 1000;
// Started before everything that may look the library up.
constexpr int32 DESCRIPTION_LIBRARY_PRIORITY = 1000;

// A walk over the user parameters of a node, made by userDataBrowseStart.
struct UserDataBrowse;

struct DescriptionLibrary
{
  LibraryHeader header;

  // False when the description set does not exist.
  bool (*registerDescription)(int32 id, const String& name, GeResource* resource);
  Description* (*create)();
  void (*free)(Description** description);
  bool (*setResource)(Description* description, DescriptionResource* resource, bool copy);
  bool (*loadById)(Description* description, int32 id);
  bool (*loadByName)(Description* description, const String& name);
  int32 (*zero1)();
  DescriptionResource* (*getResource)(Description* description);
  // A null node list stands for an empty one.
  const BaseContainer* (*getParameter)(Description* description, const ParameterId& id, BaseContainer* out,
                                       const AtomArray* nodes);
  BaseContainer* (*getParameterI)(Description* description, const ParameterId& id, const AtomArray* nodes);
  bool (*setParameter)(Description* description, const ParameterId& id, const BaseContainer& settings,
                       const ParameterId& parentId);
  DescriptionIterator* (*createIterator)(Description* description);
  bool (*getNext)(Description* description, DescriptionIterator* iterator, const BaseContainer** settings,
                  ParameterId* id, ParameterId* parentId);
  void (*freeIterator)(Description* description, DescriptionIterator** iterator);
  // Always null: callers test the slot before they call it.
  void (*unused)();
  int32 (*zero2)();
  // Deletes the object (through its deleting destructor) when the description is given.
  void (*freeObject)(Description* description, Atom* object);
  bool (*getParameterNames)(Description* description, BaseContainer* names);
  bool (*findParameterByEntryId)(Description* description, int32 entryId, ParameterId* id);
  const ParameterId* (*getScope)(Description* description);
  bool (*setScope)(Description* description, const ParameterId& scope);

  // ParameterId in storage the caller owns (sizeof(ParameterId) bytes).
  void (*parameterIdInit)(ParameterId* id);
  void (*parameterIdFree)(ParameterId* id);
  bool (*parameterIdSetLastLevel)(ParameterId* id, const ParameterIdLevel& level);
  bool (*parameterIdPushLevel)(ParameterId* id, const ParameterIdLevel& level);
  int32 (*parameterIdPopLevel)(ParameterId* id);
  const ParameterIdLevel* (*parameterIdGetLevel)(const ParameterId* id, int32 index);
  ParameterId* (*parameterIdSubId)(ParameterId* destination, const ParameterId* source, int32 first);
  ParameterId* (*parameterIdAssign)(const ParameterId* source, ParameterId* destination);
  bool (*parameterIdIsEqual)(const ParameterId* a, const ParameterId* b);

  // User parameters, on the container that holds a node's user parameters.
  bool (*userDataAdd)(BaseContainer* userData, ParameterId* id, const BaseContainer& settings);
  bool (*userDataSet)(BaseContainer* userData, const ParameterId& id, const BaseContainer& settings);
  // Null when the id is not a user parameter's or none is stored under it.
  BaseContainer* (*userDataGet)(BaseContainer* userData, const ParameterId& id);
  bool (*userDataRemove)(BaseContainer* userData, const ParameterId& id);
  bool (*userDataCopy)(const BaseContainer* source, BaseContainer* destination);
  UserDataBrowse* (*userDataBrowseStart)(BaseContainer* userData);
  bool (*userDataBrowseNext)(UserDataBrowse* browse, ParameterId* id, const BaseContainer** settings);
  void (*userDataBrowseEnd)(UserDataBrowse** browse);
  // The creation defaults of an element of the kind, both names set to name.
  bool (*userDataDefaults)(int32 kind, const String& name, BaseContainer* settings);

  bool (*loadForElements)(Description* description, const ParameterId& id, const AtomArray* nodes,
                          const ResourceDataTypeRecord* dataType, const BaseContainer* settings,
                          ParameterId* found);
  bool (*findParameter)(Description* description, const ParameterId& id, const AtomArray* nodes,
                        ParameterId* found);

  // The element tree of the current resource.
  DescriptionElement* (*firstElement)(Description* description);
  DescriptionElement* (*nextElement)(Description* description, DescriptionElement* element);
  DescriptionElement* (*firstChildElement)(Description* description, DescriptionElement* element);
  bool (*elementData)(Description* description, DescriptionElement* element, const BaseContainer** settings,
                      ParameterId* id);
};

// The number of function slots; a record is the header and the slots, nothing else.
constexpr int32 DESCRIPTION_LIBRARY_SLOTS = 45;
static_assert(sizeof(DescriptionLibrary) ==
                sizeof(LibraryHeader) + DESCRIPTION_LIBRARY_SLOTS * sizeof(void (*)()),
              "the library record is its header and its slots");

// The module's start (1 when the library is installed) and end.
int32 DescriptionLibraryStart();
void DescriptionLibraryEnd();
