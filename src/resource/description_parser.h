// The parameter block grammar of description files: CONTAINER name { ... } with nested elements, each
// with a block of properties. The dialog reader and the parameter GUIs share the value parser and the
// unit rules.
#pragma once

#include "foundation/ge_types.h"

class BaseContainer;
class CResource;
class ContainerData;
class DescriptionElement;
class DescriptionResource;
class DescriptionSet;
class ParameterId;
class PluginEntry;
class TextParser;
struct ResourceDataTypeRecord;

// Automatic ids (groups and sub-containers without an identifier, separators) count up from here for
// the whole run.
constexpr int32 DESCRIPTION_AUTO_ID_FIRST = 536870912;

// Reads one block "{ ... }" into element E of description D. childPrefix stands before the ids of the
// elements created here; parentPath is the full id of the nearest enclosing group-like element; kind is
// E's kind; dataType the resource data type of E's kind, or null. True when the block ended with "}"
// and the parser is still reading; a failure sets the parser state to a syntax error.
bool ParseDescriptionBlock(TextParser& parser, DescriptionElement* element, const ParameterId& childPrefix,
                           const ParameterId& parentPath, int32 kind, const ResourceDataTypeRecord* dataType,
                           DescriptionResource* description);

// Reads one value of a value kind: integers (1, 15, 400006001), reals (19), times in seconds (22),
// vectors (3, 23: three numbers, or one followed by ";" for three equal components) and texts (130,
// 131: an identifier looked up in strings, reported with 13844 when missing). Other kinds read nothing
// and give an empty value.
bool ParseDescriptionValue(TextParser& parser, CResource* strings, int32 kind, ContainerData* value);
// The scale factor of the settings' ELEM_UNIT (1.0 without one).
Real ElementUnitScale(const BaseContainer& settings);
// Multiplies the stored value of the property by factor, by the value's kind.
void ScaleElementValue(BaseContainer& settings, int32 property, Real factor);
// The custom GUI plug-in (type 27) of that name, depth first from entry; null when none.
PluginEntry* FindCustomGuiPlugin(PluginEntry* first, const char* name);
// The creation defaults of an element of the settings' kind (its container id).
void SetElementDefaults(BaseContainer& settings);
// The message of an identifier that the strings lack: 13844 with identifier, file and line.
void ReportMissingDescriptionString(const TextParser& parser, const char* identifier);
// The next automatic id (from DESCRIPTION_AUTO_ID_FIRST, growing for the whole run).
int32 NextDescriptionAutoId();
// The set that INCLUDE and ACCEPT / REFUSE by name look descriptions up in: the set of the description
// being loaded, else the program's.
DescriptionSet* GetLoadingDescriptionSet();
