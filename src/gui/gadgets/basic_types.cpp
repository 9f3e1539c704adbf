// The catalogue of the basic parameter types and the module that registers it. Each type carries its
// keyword, its name string, its info word and the description settings that a parameter of the type
// starts with; the value operations are basic_value_handlers'.
#include "gui/gadgets/basic_types.h"

#include <new>
#include <utility>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_memory.h"
#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"
#include "gui/gadgets/basic_value_handlers.h"
#include "plugin/plugin_entry.h"
#include "resource/description_resource.h"
#include "resource/ge_load_string.h"
#include "resource/module_register.h"
#include "resource/resource_data_graph.h"

namespace {

// Name strings.
enum : int32
{
  // These are name-string ids for GeLoadString. A data type and its standard GUI kind load the
  // same name.
  IDS_DATATYPE_STRING = 16515,
  IDS_DATATYPE_MULTISTRING = 16516,
  IDS_DATATYPE_STATICTEXT = 16517,
  IDS_DATATYPE_LONG = 16518,
  IDS_DATATYPE_LONGSLIDER = 16519,
  IDS_DATATYPE_BOOL = 16520,
  IDS_DATATYPE_REAL = 16521,
  IDS_DATATYPE_REALSLIDER = 16522,
  IDS_DATATYPE_REALSLIDERONLY = 16523,
  IDS_DATATYPE_VECTOR = 16524,
  IDS_DATATYPE_MATRIX = 16525,
  IDS_DATATYPE_COLOR = 16526,
  IDS_DATATYPE_LINK = 16527,
  IDS_DATATYPE_FILENAME = 16528,
  IDS_DATATYPE_BASETIME = 16665,
  IDS_DATATYPE_TEXTURE = 16666,
};

// Info words of the registrations.
constexpr int32 INFO_PLAIN = DATATYPE_INFO_NOGRAPH;
// Only the vector registration uses this word. It adds gadget replacement to sub-parameters and
// no-graph; the matrix word below has sub-parameters and no-graph only.
constexpr int32 INFO_VECTOR =
  DATATYPE_INFO_SUBPARAMETERS | DATATYPE_INFO_NOGRAPH | DATATYPE_INFO_REPLACEGADGET;
constexpr int32 INFO_MATRIX = DATATYPE_INFO_SUBPARAMETERS | DATATYPE_INFO_NOGRAPH;
// No info flags; the colour, link, filename and texture registrations use it.
constexpr int32 INFO_OFFERED = 0;

// The widest range of integer parameters leaves out -2147483648, so that negating a limit stays in range.
constexpr int32 LONG_MIN_DEFAULT = -2147483647;
constexpr int32 LONG_MAX_DEFAULT = 2147483647;
// This is the symmetric limit for real parameters and for each vector component: -10000000 to
// 10000000.
constexpr Real REAL_LIMIT_DEFAULT = 10000000.0f;
constexpr Real TIME_LIMIT_SECONDS = 10000.0f;
// With the 0.01 step below, the default colour range of 0 to 100 holds 10000 steps per component.
constexpr Real COLOR_MAX_DEFAULT = 100.0f;
constexpr Real COLOR_STEP_DEFAULT = 0.01f;

// A null keyword entry ends each property table. The tables are static, so the pointers kept by
// the type objects stay valid.
const ResourceDataTypeKeyword LINK_PROPERTIES[] = {{1, DESC_BASICTYPE_FLAG, "HIDE_ICON"}, {0, 0, nullptr}};
const ResourceDataTypeKeyword FILENAME_PROPERTIES[] = {{1, DESC_BASICTYPE_FLAG, "DIRECTORY"},
                                                       {0, 0, nullptr}};

// The registrations delete the type objects they own, so they are made with new (std::nothrow): null
// when memory runs out, which then fails the registration.
template <class T, class... Args>
T* NewTypeObject(Args&&... args)
{
  // The arguments are forwarded unchanged to T's constructor.
  return new (std::nothrow) T(std::forward<Args>(args)...);
}

// Defaults

void SetNames(BaseContainer& settings)
{
  // Each type that calls this starts with an empty name and an empty short name.
  settings.SetString(ELEM_NAME, String());
  settings.SetString(ELEM_SHORTNAME, String());
}

// Every type that has ELEM_MIN and ELEM_MAX also gets 0 in both ELEM_MINEX and ELEM_MAXEX here.
void SetLimitFlags(BaseContainer& settings)
{
  settings.SetInt(ELEM_MINEX, 0);
  settings.SetInt(ELEM_MAXEX, 0);
}

void FillStringDefaults(BaseContainer& settings)
{
  SetNames(settings);
  settings.SetInt(ELEM_ANIMATE, 1);
  settings.SetInt(ELEM_CUSTOMGUI, CUSTOMGUI_STRING);
}

// The integer range runs from -2147483647 to 2147483647 with step 1 and the integer unit.
void FillLongDefaults(BaseContainer& settings)
{
  SetNames(settings);
  settings.SetInt(ELEM_MIN, LONG_MIN_DEFAULT);
  settings.SetInt(ELEM_MAX, LONG_MAX_DEFAULT);
  SetLimitFlags(settings);
  settings.SetInt(ELEM_STEP, 1);
  settings.SetInt(ELEM_ANIMATE, 1);
  settings.SetInt(ELEM_UNIT, DESCUNIT_LONG);
  settings.SetInt(ELEM_CUSTOMGUI, CUSTOMGUI_LONG);
}

void FillRealDefaults(BaseContainer& settings)
{
  SetNames(settings);
  settings.SetFloat(ELEM_MIN, -REAL_LIMIT_DEFAULT);
  settings.SetFloat(ELEM_MAX, REAL_LIMIT_DEFAULT);
  SetLimitFlags(settings);
  settings.SetFloat(ELEM_STEP, 1.0f);
  settings.SetInt(ELEM_ANIMATE, 1);
  settings.SetInt(ELEM_UNIT, DESCUNIT_REAL);
  settings.SetInt(ELEM_CUSTOMGUI, CUSTOMGUI_REAL);
}

// Each component copies the real defaults: a range of plus or minus 10000000 with step 1.
void FillVectorDefaults(BaseContainer& settings)
{
  SetNames(settings);
  settings.SetVector(ELEM_MIN, Vector(-REAL_LIMIT_DEFAULT, -REAL_LIMIT_DEFAULT, -REAL_LIMIT_DEFAULT));
  settings.SetVector(ELEM_MAX, Vector(REAL_LIMIT_DEFAULT, REAL_LIMIT_DEFAULT, REAL_LIMIT_DEFAULT));
  SetLimitFlags(settings);
  settings.SetVector(ELEM_STEP, Vector(1.0f, 1.0f, 1.0f));
  settings.SetInt(ELEM_ANIMATE, 1);
  settings.SetInt(ELEM_UNIT, DESCUNIT_REAL);
  settings.SetInt(ELEM_CUSTOMGUI, CUSTOMGUI_VECTOR);
}

void FillMatrixDefaults(BaseContainer& settings)
{
  SetNames(settings);
  settings.SetInt(ELEM_ANIMATE, 1);
  settings.SetInt(ELEM_CUSTOMGUI, CUSTOMGUI_MATRIX);
}

// Unlike most fill functions, this one sets no names. The limits are plus and minus 10000 seconds,
// with a step of one.
void FillTimeDefaults(BaseContainer& settings)
{
  settings.SetTime(ELEM_MIN, BaseTime(-TIME_LIMIT_SECONDS, 1.0f));
  settings.SetTime(ELEM_MAX, BaseTime(TIME_LIMIT_SECONDS, 1.0f));
  SetLimitFlags(settings);
  settings.SetTime(ELEM_STEP, BaseTime(1.0f, 1.0f));
  settings.SetInt(ELEM_ANIMATE, 1);
  settings.SetInt(ELEM_CUSTOMGUI, CUSTOMGUI_BASETIME);
}

void FillLinkDefaults(BaseContainer& settings)
{
  SetNames(settings);
  settings.SetInt(ELEM_ANIMATE, 1);
  settings.SetInt(ELEM_CUSTOMGUI, CUSTOMGUI_LINK);
  // A link without an ACCEPT list takes every element.
  BaseContainer accept;
  accept.SetString(LINK_DEFAULT_ACCEPT, String());
  settings.SetContainer(ELEM_ACCEPT, accept);
}

void FillFilenameDefaults(BaseContainer& settings)
{
  settings.SetInt(ELEM_ANIMATE, 1);
  settings.SetInt(ELEM_CUSTOMGUI, CUSTOMGUI_FILENAME);
}

// This must run after FillStringDefaults so that its animate value of 0 and the static-text GUI
// replace the string values.
void FillStaticTextDefaults(BaseContainer& settings)
{
  FillStringDefaults(settings);
  settings.SetInt(ELEM_ANIMATE, 0);
  settings.SetInt(ELEM_CUSTOMGUI, CUSTOMGUI_STATICTEXT);
}

// A bool is stored as an integer from 0 to 1 with step 1.
void FillBoolDefaults(BaseContainer& settings)
{
  settings.SetInt(ELEM_MIN, 0);
  settings.SetInt(ELEM_MAX, 1);
  SetLimitFlags(settings);
  settings.SetInt(ELEM_STEP, 1);
  settings.SetInt(ELEM_ANIMATE, 1);
  settings.SetInt(ELEM_CUSTOMGUI, CUSTOMGUI_BOOL);
}

void FillColorDefaults(BaseContainer& settings)
{
  settings.SetVector(ELEM_MIN, Vector(0.0f, 0.0f, 0.0f));
  settings.SetVector(ELEM_MAX, Vector(COLOR_MAX_DEFAULT, COLOR_MAX_DEFAULT, COLOR_MAX_DEFAULT));
  SetLimitFlags(settings);
  settings.SetVector(ELEM_STEP, Vector(COLOR_STEP_DEFAULT, COLOR_STEP_DEFAULT, COLOR_STEP_DEFAULT));
  settings.SetInt(ELEM_ANIMATE, 1);
  settings.SetInt(ELEM_UNIT, DESCUNIT_REAL);
  settings.SetInt(ELEM_CUSTOMGUI, CUSTOMGUI_COLOR);
}

void FillTextureDefaults(BaseContainer& settings)
{
  settings.SetInt(ELEM_ANIMATE, 1);
  settings.SetInt(ELEM_CUSTOMGUI, CUSTOMGUI_TEXTURE);
}

using FillFunction = void (*)(BaseContainer&);

// A custom data type of the catalogue: the value operations of Handler with a keyword, a node-graph
// value type, defaults and properties.
template <class Handler>
class CatalogueDataType final : public Handler
{
public:
  // Only the pointers to the symbol and the properties are kept, so they must outlive the type.
  // Here they are literals and static tables.
  CatalogueDataType(const char* symbol, int32 valueType, FillFunction fill,
                    const ResourceDataTypeKeyword* properties = nullptr)
      : symbol_(symbol), valueType_(valueType), fill_(fill), properties_(properties)
  {}
  const char* GetResourceSymbol() const override { return symbol_; }
  int32 GetValueTypeId() const override { return valueType_; }
  const ResourceDataTypeKeyword* GetProperties() const override { return properties_; }
  // A null container is ignored; otherwise the stored fill function writes the defaults.
  void FillDefaults(BaseContainer* settings) override
  {
    if (settings != nullptr) fill_(*settings);
  }

private:
  const char* symbol_;
  int32 valueType_;
  FillFunction fill_;
  const ResourceDataTypeKeyword* properties_;
};

// A resource data type of the catalogue, on the registration record of its base type.
class CatalogueResourceType : public ResourceDataType
{
public:
  // The base record is kept as a pointer, and GetBaseType reads its id on every call, so the
  // record must stay registered.
  CatalogueResourceType(int32 id, const CustomDataTypeRecord* base, const char* symbol, FillFunction fill)
      : id_(id), base_(base), symbol_(symbol), fill_(fill)
  {}
  int32 GetId() const override { return id_; }
  int32 GetBaseType() const override { return base_->id; }
  const CustomDataTypeRecord* GetBaseRecord() const { return base_; }
  const char* GetResourceSymbol() const override { return symbol_; }
  void FillDefaults(BaseContainer* settings) override
  {
    if (settings != nullptr) fill_(*settings);
  }

private:
  int32 id_;
  const CustomDataTypeRecord* base_;
  const char* symbol_;
  FillFunction fill_;
};

class ColorResourceType final : public CatalogueResourceType
{
public:
  // This registers the colour type on the vector base record with id DATATYPE_COLOR and the colour
  // defaults.
  explicit ColorResourceType(const CustomDataTypeRecord* base)
      : CatalogueResourceType(DATATYPE_COLOR, base, "COLOR", FillColorDefaults)
  {}
  int32 GetDescriptionFlags() const override { return DATATYPE_INFO_SUBPARAMETERS; }
  // Sub-descriptions come from the base record's type, so colour sub-parameters follow the vector
  // layout.
  bool GetSubDescription(const void* value, Description* description, int32& flags,
                         const BaseContainer* settings) override
  {
    return GetColorSubDescription(GetBaseRecord()->type, value, description, flags, settings);
  }
};

// A parameter GUI kind without an object of its own: the parameter editor builds the standard gadget
// from its id. The colour GUI's object belongs to the GUI toolkit; until that exists it has none either.
class BasicGuiType final : public CustomGuiType
{
public:
  // Each GUI kind accepts exactly one resource data type.
  BasicGuiType(int32 id, const char* symbol, int32 accepted) : id_(id), symbol_(symbol), accepted_(accepted)
  {}
  int32 GetId() const override { return id_; }
  const char* GetSymbol() const override { return symbol_; }
  // The returned pointer refers to the member accepted_, so it is valid only while this object
  // lives; the count is always 1.
  int32 GetResourceDataTypes(const int32** types) const override
  {
    *types = &accepted_;
    return 1;
  }

private:
  int32 id_;
  const char* symbol_;
  int32 accepted_;
};

// Each registration takes over its object on success; a failed one leaves it to be deleted here.
template <class T>
bool Owned(bool registered, T* object)
{
  // After a failed registration the caller still owns the object, so it is deleted here and the
  // false is passed on.
  if (!registered) delete object;
  return registered;
}

// The info word defaults to 0; only the colour GUI passes a flag (folding).
bool RegisterGui(int32 id, const char* symbol, int32 accepted, int32 nameId, int32 info = 0)
{
  BasicGuiType* type = NewTypeObject<BasicGuiType>(id, symbol, accepted);
  return type != nullptr && Owned(RegisterCustomGuiPlugin(GeLoadString(nameId), info, type), type);
}

template <class Handler>
bool RegisterData(const char* symbol, int32 valueType, FillFunction fill, int32 nameId, int32 info,
                  const ResourceDataTypeKeyword* properties = nullptr)
{
  // A failed allocation gives false before any registration is tried.
  auto* type = NewTypeObject<CatalogueDataType<Handler>>(symbol, valueType, fill, properties);
  return type != nullptr && Owned(RegisterCustomDataTypePlugin(GeLoadString(nameId), info, type, 0), type);
}

bool RegisterResource(CatalogueResourceType* type, int32 nameId, int32 info)
{
  return type != nullptr && Owned(RegisterResourceDataTypePlugin(GeLoadString(nameId), info, type, 0), type);
}

bool RegisterPlainResource(int32 id, int32 baseId, const char* symbol, FillFunction fill, int32 nameId,
                           int32 info)
{
  // The base type is looked up before any allocation, so a base type that is not yet registered
  // fails without creating anything.
  const CustomDataTypeRecord* base = FindCustomDataTypePlugin(baseId);
  if (base == nullptr) return false;
  return RegisterResource(NewTypeObject<CatalogueResourceType>(id, base, symbol, fill), nameId, info);
}

// This turns the registration result into the 1 or 0 that the module register expects.
int32 StartBasicTypes() { return RegisterBasicTypes() ? 1 : 0; }

} // namespace

// The order matters: plain resources and the colour type look up their base record (DA_STRING,
// DA_LONG, DA_VECTOR) by id, so those base types must be registered in an earlier group. The first
// failed group returns false, and nothing here undoes the earlier registrations.
bool RegisterBasicTypes()
{
  // The node graph's placeholder types.
  if (!RegisterUndefinedGraphType() || !RegisterUndefinedDataType()) return false;

  // The parts of vectors and matrices; a missing description only leaves them without one.
  RegisterDescription(DA_VECTOR, String("Dvector"), nullptr);
  RegisterDescription(DA_MATRIX, String("Dmatrix"), nullptr);

  if (!RegisterGui(CUSTOMGUI_STRING, "STRING", DA_STRING, IDS_DATATYPE_STRING) ||
      !RegisterGui(CUSTOMGUI_MULTISTRING, "MULTISTRING", DA_STRING, IDS_DATATYPE_MULTISTRING) ||
      !RegisterData<StringValueType>("STRING", GRAPH_VALUETYPE_STRING, FillStringDefaults,
                                     IDS_DATATYPE_STRING, INFO_PLAIN))
    return false;

  // The static-text resource is built on the DA_STRING record, which must exist by this point.
  if (!RegisterGui(CUSTOMGUI_STATICTEXT, "STATICTEXT", DATATYPE_STATICTEXT, IDS_DATATYPE_STATICTEXT) ||
      !RegisterPlainResource(DATATYPE_STATICTEXT, DA_STRING, "STATICTEXT", FillStaticTextDefaults,
                             IDS_DATATYPE_STATICTEXT, DATATYPE_INFO_NOGRAPH_ALT))
    return false;

  if (!RegisterGui(CUSTOMGUI_LONG, "LONG", DA_LONG, IDS_DATATYPE_LONG) ||
      !RegisterGui(CUSTOMGUI_LONGSLIDER, "LONGSLIDER", DA_LONG, IDS_DATATYPE_LONGSLIDER) ||
      !RegisterData<LongValueType>("LONG", GRAPH_VALUETYPE_LONG, FillLongDefaults, IDS_DATATYPE_LONG,
                                   INFO_PLAIN) ||
      !RegisterGui(CUSTOMGUI_BOOL, "BOOL", DATATYPE_BOOL, IDS_DATATYPE_BOOL) ||
      !RegisterPlainResource(DATATYPE_BOOL, DA_LONG, "BOOL", FillBoolDefaults, IDS_DATATYPE_BOOL, INFO_PLAIN))
    return false;

  if (!RegisterGui(CUSTOMGUI_REAL, "REAL", DA_REAL, IDS_DATATYPE_REAL) ||
      !RegisterGui(CUSTOMGUI_REALSLIDER, "REALSLIDER", DA_REAL, IDS_DATATYPE_REALSLIDER) ||
      !RegisterGui(CUSTOMGUI_REALSLIDERONLY, "REALSLIDERONLY", DA_REAL, IDS_DATATYPE_REALSLIDERONLY) ||
      !RegisterData<RealValueType>("REAL", GRAPH_VALUETYPE_REAL, FillRealDefaults, IDS_DATATYPE_REAL,
                                   INFO_PLAIN) ||
      !RegisterGui(CUSTOMGUI_VECTOR, "VECTOR", DA_VECTOR, IDS_DATATYPE_VECTOR) ||
      !RegisterData<VectorValueType>("VECTOR", GRAPH_VALUETYPE_VECTOR, FillVectorDefaults,
                                     IDS_DATATYPE_VECTOR, INFO_VECTOR) ||
      !RegisterGui(CUSTOMGUI_MATRIX, "MATRIX", DA_MATRIX, IDS_DATATYPE_MATRIX) ||
      !RegisterData<MatrixValueType>("MATRIX", GRAPH_VALUETYPE_MATRIX, FillMatrixDefaults,
                                     IDS_DATATYPE_MATRIX, INFO_MATRIX))
    return false;

  // The colour type needs the vector record to exist; it is looked up only after the vector data
  // type's group has succeeded.
  const CustomDataTypeRecord* vector = FindCustomDataTypePlugin(DA_VECTOR);
  if (vector == nullptr ||
      !RegisterGui(CUSTOMGUI_COLOR, "COLOR", DATATYPE_COLOR, IDS_DATATYPE_COLOR, CUSTOMGUI_INFO_FOLDING) ||
      !RegisterResource(NewTypeObject<ColorResourceType>(vector), IDS_DATATYPE_COLOR, INFO_OFFERED))
    return false;

  // Link and filename carry their property tables and register with no info flags; the time type
  // follows with a GUI of its own.
  if (!RegisterData<LinkValueType>("LINK", DA_ALIASLINK, FillLinkDefaults, IDS_DATATYPE_LINK, INFO_OFFERED,
                                   LINK_PROPERTIES) ||
      !RegisterData<FilenameValueType>("FILENAME", DA_FILENAME, FillFilenameDefaults, IDS_DATATYPE_FILENAME,
                                       INFO_OFFERED, FILENAME_PROPERTIES) ||
      !RegisterGui(CUSTOMGUI_BASETIME, "BASETIME", DA_TIME, IDS_DATATYPE_BASETIME) ||
      !RegisterData<TimeValueType>("BASETIME", GRAPH_VALUETYPE_BASETIME, FillTimeDefaults,
                                   IDS_DATATYPE_BASETIME, INFO_PLAIN))
    return false;

  // The texture resource, on the DA_STRING base, is registered last, and its result is the
  // function's result.
  return RegisterPlainResource(DATATYPE_TEXTURE, DA_STRING, "TEXTURE", FillTextureDefaults,
                               IDS_DATATYPE_TEXTURE, INFO_OFFERED);
}

// Only the placeholder types are freed here; the other type objects were handed to their
// registrations.
void FreeBasicTypes() { FreeUndefinedTypes(); }

// The module register runs StartBasicTypes at start-up and FreeBasicTypes at shutdown, ordered by
// BASICTYPES_MODULE_PRIORITY.
ModuleRegister BasicTypesRegister(BASICTYPES_MODULE_PRIORITY, StartBasicTypes, FreeBasicTypes);
