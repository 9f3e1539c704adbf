// Description resources: for one kind of scene element, which parameters it has and how the parameter
// editor shows them. Each description has a name ("Obase") and an id (the type id of the element kind it
// describes); it is registered at start-up and read from three files the first time anything asks for
// it: the symbol header description/<name>.h and the parameter block description/<name>.res below the
// resource folder's "res", and the strings description/<name>.str of the language folder. Loaded
// descriptions live in the one description set until the program ends.
#pragma once

#include "foundation/base_container.h"
#include "foundation/ge_string.h"
#include "foundation/ge_types.h"
#include "foundation/ge_vector.h"
#include "foundation/list_node.h"
#include "resource/commands.h"
#include "resource/parameter_id.h"
#include "resource/resource_set.h"
#include "resource/symbol_table.h"

class GeResource;
class DescriptionIndex;
class DescriptionSet;

// Element kinds: the id of an element's settings container. Every other kind is the id of a registered
// resource data type.
enum : int32
{
  DESCKIND_GROUP = 1,
  DESCKIND_SUBCONTAINER = 5, // children live one level deeper, under the element's id
  DESCKIND_MULTIPLEDATA = 6, // like a sub-container
  DESCKIND_TEXTURE = 7,
  DESCKIND_BUTTON = 8,
  DESCKIND_DYNAMIC = 10,
  DESCKIND_SEPARATOR = 11,
};

// Properties of an element: ids in its settings container.
enum : int32
{
  ELEM_NAME = 1,
  ELEM_SHORTNAME = 2,
  ELEM_MIN = 5,
  ELEM_MAX = 6,
  ELEM_MINEX = 7,
  ELEM_MAXEX = 8,
  ELEM_STEP = 9,
  ELEM_ANIMATE = 10, // 0 off, 1 on, 2 mixed
  ELEM_UNIT = 12,    // a four-character unit code
  ELEM_CYCLE = 14,   // container: value id -> String
  ELEM_HIDDEN = 15,
  ELEM_DEFAULT = 16,
  ELEM_ACCEPT = 17, // container: type id -> String
  ELEM_SEPARATORLINE = 18,
  ELEM_REFUSE = 19, // container: type id -> String
  ELEM_PARENTID = 20,
  ELEM_CUSTOMGUI = 21,
  ELEM_COLUMNS = 22,
  ELEM_LAYOUTGROUP = 23,
  ELEM_USERDATA_A = 24, // both set on elements that come from an element's user parameters
  ELEM_OPEN = 25,
  ELEM_USERDATA_B = 26,
  ELEM_MINSLIDER = 27,
  ELEM_MAXSLIDER = 28,
  ELEM_SCALEV = 29,
  ELEM_INPORT = 50,
  ELEM_OUTPORT = 51,
  ELEM_STATICPORT = 52,
  ELEM_NEEDCONNECTION = 53,
  ELEM_MULTIPLE = 54,
  ELEM_PORTONLY = 55,
  ELEM_CREATEPORT = 56,
  ELEM_MINPORTS = 57,
  ELEM_MAXPORTS = 58,
  ELEM_NOTMOVABLE = 59,
  ELEM_EDITPORT = 60,
  ELEM_ITERATOR = 61,
};

// Values of ELEM_ANIMATE.
constexpr int32 ELEM_ANIMATE_OFF = 0;
constexpr int32 ELEM_ANIMATE_ON = 1;
constexpr int32 ELEM_ANIMATE_MIXED = 2;

// Unit codes of ELEM_UNIT.
constexpr int32 DESCUNIT_REAL = int32(GeFourCC("frea"));
constexpr int32 DESCUNIT_PERCENT = int32(GeFourCC("fpct"));
constexpr int32 DESCUNIT_DEGREE = int32(GeFourCC("fdgr"));
constexpr int32 DESCUNIT_METER = int32(GeFourCC("fmet"));
constexpr int32 DESCUNIT_LONG = int32(GeFourCC("flng"));

// The id of every description's root element: the single level {1000491, 0, 0}.
constexpr int32 DESCRIPTION_ROOT_ID = 1000491;
// Messages of the description readers.
constexpr int32 IDS_DESCRIPTION_MISSING_STRING = 13844; // identifier, file, line
constexpr int32 IDS_DESCRIPTION_WRONG_NAME = 13845;
// Start order of the description module (after the world; before any description is read).
constexpr int32 DESCRIPTION_MODULE_PRIORITY = 10000;

// One node of a description's element tree.
class DescriptionElement : public ListNode
{
public:
  DescriptionElement() = default;

  int32 GetType() const override { return 0; }
  bool IsInstanceOf(int32 type) const override { return type == 0; }
  // Copies id and settings, replaces the target's children by clones of this one's.
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;
  Atom* GetClone(int32 flags, AliasTable* translator) override;

  ParameterId& GetId() { return id_; }
  const ParameterId& GetId() const { return id_; }
  // Its container id is the element kind.
  BaseContainer& GetSettings() { return settings_; }
  const BaseContainer& GetSettings() const { return settings_; }
  int32 GetKind() const { return settings_.GetId(); }

  DescriptionElement* GetNextElement() const { return static_cast<DescriptionElement*>(GetNext()); }
  DescriptionElement* GetFirstChild() const { return static_cast<DescriptionElement*>(GetDown()); }
  DescriptionElement* GetParentElement() const { return static_cast<DescriptionElement*>(GetUp()); }

private:
  ParameterId id_;
  BaseContainer settings_;
};

// The registration of one description (registry type 27 under its id); never freed while the program
// runs; the description set deletes the records at its end.
struct DescriptionRegistration
{
  int32 id = 0;
  String name;
  GeResource* resource = nullptr; // whose folders hold the files
  int32 state = 0;
  DescriptionRegistration* next = nullptr; // the next in registration order
};

// One loaded description: its element tree, its own strings and its symbols.
class DescriptionResource : public CResourceObject
{
public:
  DescriptionResource();
  ~DescriptionResource() override;

  // Descriptions are never cloned as a whole.
  CResourceObject* Clone() const override { return nullptr; }
  // Replaces the target's element tree by a copy of this one's; name, id, strings and symbols of a
  // DescriptionResource target stay.
  void CopyTo(CResourceObject* destination) const override;

  // Reads the three files of one description and adds it to the set. True when it was loaded (or was
  // already); false, with nothing kept, when a file is missing or faulty.
  static bool Load(DescriptionSet* set, DescriptionRegistration* entry);

  // The root element: id {1000491, 0, 0}, empty settings.
  DescriptionElement* GetRoot() { return &root_; }
  const DescriptionElement* GetRoot() const { return &root_; }
  // One object per string identifier: data entry 0 the text, entry 1 the second text when given.
  CResource& GetStrings() { return strings_; }
  SymbolTable& GetSymbols() { return symbols_; }
  // Empties the element tree (root settings and all elements).
  void ClearTree();

  // The index of the element tree, null when none is built. Only the owner of a resource builds one,
  // and it drops it whenever it changes the tree; a description of the set gets its index when it is
  // loaded and never changes after that, so readers on any thread may share it.
  const DescriptionIndex* GetIndex() const { return index_; }
  // False when memory runs out (lookups then walk the tree).
  bool BuildIndex();
  void DropIndex();

  // True for a description held by the set: it is only read from then on, so what is learnt from it
  // holds until the descriptions change.
  bool IsShared() const { return shared_; }
  void MarkShared() { shared_ = true; }

private:
  DescriptionElement root_;
  DescriptionIndex* index_ = nullptr; // owned
  bool shared_ = false;
  CResource strings_;
  SymbolTable symbols_;
};

// The program's one set of loaded descriptions ('rdst'): the lookups load a missing description first.
class DescriptionSet : public CResource
{
public:
  DescriptionSet();
  // Also deletes the record of every description registration.
  ~DescriptionSet() override;

  // Adding, taking out or deleting descriptions forgets what the description cache remembers.
  void Flush() override;
  void Changed() override;

  CResourceObject* FindByName(const String& name) override;
  CResourceObject* FindById(int32 id) override;
  // The same, typed; null when the description is not registered or does not load.
  DescriptionResource* FindDescriptionByName(const String& name);
  DescriptionResource* FindDescriptionById(int32 id);
  // The search of the base set, without loading.
  CResourceObject* FindLoadedByName(const String& name) { return CResource::FindByName(name); }
};

// A new empty description set (the command resource module makes the program's).
CResource* NewDescriptionSet();
// The program's description set; null outside the command resource module's lifetime.
DescriptionSet* GetProgramDescriptionSet();

// Registers a description name and id with the folders of resource (null: the program's). False, with
// nothing kept, when the id is registered already, memory runs out or the description set does not
// exist.
bool RegisterDescription(int32 id, const String& name, GeResource* resource);
// The registration of an id, or null.
DescriptionRegistration* FindDescriptionRegistration(int32 id);

// The description cache: which description the elements of one type use, so that code setting parameters
// every frame does not search for it each time. Each thread remembers its own answers, so neither side
// takes a lock; every answer is forgotten when a description is registered, loaded or freed.
// The remembered description of type in found (null when the type has none) and true; false when nothing
// is remembered, and then stamp marks the state that RememberDescription stores the searched answer for
// (taken before the search, so that an answer found across a change is never kept).
bool FindRememberedDescription(int32 type, DescriptionResource** found, uint32* stamp);
void RememberDescription(int32 type, DescriptionResource* found, uint32 stamp);

// What a clamped setter needs of one vector parameter of a shared description, so that setting one
// component every frame does not search the description and read its settings each time.
struct VectorLimits
{
  // The parameter's type (the id of its settings); 0 when the description has no such parameter.
  int32 kind = 0;
  bool hasMin = false;
  bool hasMax = false;
  Vector min;
  Vector max;
};
// Remembered per thread like the descriptions, and forgotten with them. The remembered limits (valid
// until this thread remembers other limits), or null with stamp set as FindRememberedDescription sets
// it; RememberLimits keeps nothing found across a change.
const VectorLimits* FindRememberedLimits(const DescriptionResource* description,
                                         const ParameterIdLevel& parameter, uint32* stamp);
void RememberLimits(const DescriptionResource* description, const ParameterIdLevel& parameter,
                    const VectorLimits& limits, uint32 stamp);

// The module's start: registers the built-in descriptions, then the DESCID data type; 1 when the data
// type was registered.
int32 DescriptionModuleStart();
void DescriptionModuleEnd();
