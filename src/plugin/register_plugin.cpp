// RegisterPlugin: the version checks, the refusal of outdated plug-ins, the dispatch by plug-in type,
// and the common steps that put an entry into the registry and the plug-in tree.
#include "plugin/register_plugin.h"

#include <array>

#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_host.h"
#include "system/ge_console.h"
#include "system/ge_plugin_library.h"

namespace {

// Valid plug-in types run from 2 to 29. The table has LAST_PLUGIN_TYPE + 1 slots so a type can
// index it directly; slots 0 and 1 stay null.
constexpr int32 FIRST_PLUGIN_TYPE = 2;
constexpr int32 LAST_PLUGIN_TYPE = 29;

// A function-local static is made on first use, so registrars running during other modules' static
// initialisation find it ready whatever the initialisation order.
std::array<PluginTypeFunction, LAST_PLUGIN_TYPE + 1>& TypeFunctions()
{
  static std::array<PluginTypeFunction, LAST_PLUGIN_TYPE + 1> functions{};
  return functions;
}

// Plug-ins of the first interface generations that were never updated and do not work with this host.
constexpr int32 OUTDATED_PLUGIN_IDS[] = {
  1000104, 1000123, 1000125, 1000129, 1001203, 1001214, 1001216, 1001222, 1001224, 1001231, 1001232, 1001235,
  1001238, 1001258, 1001261, 1001266, 1001267, 1001271, 1001272, 1001273, 1001274, 1001277, 1004202};

bool CheckPluginCompatibility(int32 id, int32 version, const Filename& folder)
{
  // These two ids always pass. So does any version above 6300. At or below 6300, ids under 1000000
  // and the listed ids are refused, and so is a folder with the name checked below. An id that
  // passes here still meets the version checks in RegisterPlugin.
  if (id == 8803 || id == 8808) return true;
  if (version > 6300) return true;
  if (id < 1000000) return false;
  for (int32 outdated : OUTDATED_PLUGIN_IDS)
    if (id == outdated) return false;
  Filename name = Filename::FilenameFromLastPart(folder.GetLastString());
  name.DelSuffix();
  return name.GetFullString().ToLower() != String("quarnnut fresnel");
}

// The name as the console shows it: 8-bit text of at most 256 bytes.
String ConsoleName(const String& name)
{
  // 256 bytes of text plus the terminator.
  char text[257];
  name.GetCString(text, sizeof(text));
  return String(text);
}

void ReportRefusal(const String& name, const String& reason)
{
  GeConsoleOut(String("Plugin '"));
  GeConsoleOut(ConsoleName(name));
  GeConsoleOut(reason);
  GeConsoleOut("\n");
}

// The "#$" rule: a name beginning with the marker carries a two-character sort prefix after it.
String WithoutSortPrefix(const String& name)
{
  // The marker and the two characters after it are dropped, so "#$01Cube" becomes "Cube".
  if (name.GetLength() >= 2 && name.Left(2) == String("#$")) return name.SubStr(4, name.GetLength() - 4);
  return name;
}

void PlaceInTree(PluginEntry* entry)
{
  // The first entry of a file goes under the current parent and later entries go after the
  // previous one. Updating the previous entry keeps the tree in registration order.
  if (PluginEntry* previous = GetPreviousPluginEntry())
    entry->InsertAfter(previous);
  else
    entry->InsertUnder(GetCurrentPluginParent());
  SetPreviousPluginEntry(entry);
}

} // namespace

PluginTypeRegistrar::PluginTypeRegistrar(int32 type, PluginTypeFunction function)
{
  // Types outside 2 to 29 are ignored. A second registrar for the same type replaces the first
  // one's function.
  if (type >= FIRST_PLUGIN_TYPE && type <= LAST_PLUGIN_TYPE) TypeFunctions()[size_t(type)] = function;
}

PluginTypeFunction GetPluginTypeFunction(int32 type)
{
  if (type < FIRST_PLUGIN_TYPE || type > LAST_PLUGIN_TYPE) return nullptr;
  return TypeFunctions()[size_t(type)];
}

bool RegisterPlugin(int32 sdkVersion, int32 type, int32 id, const String* name, const void* record,
                    int32 recordSize)
{
  // Nothing can register before the host's state exists.
  if (name == nullptr || record == nullptr || !PluginHostStarted()) return false;
  // Traced: id 1000500 at version 6000 passes this check, then is refused below as needing the
  // emulation layer, since 6000 is below 7500.
  if (!CheckPluginCompatibility(id, sdkVersion, GetCurrentPluginFolder())) return false;
  if (sdkVersion > PLUGIN_API_VERSION) {
    // The message shows the version divided by a thousand.
    ReportRefusal(*name,
                  String("' requires at least V") + String::FromReal(float(sdkVersion) * 0.001f, 1, 3));
    return false;
  }
  if (sdkVersion < 7500) {
    ReportRefusal(*name, String("' could not be registered (emulation layer missing)"));
    return false;
  }
  if (sdkVersion < 7600) {
    ReportRefusal(*name, String("' could not be registered (outdated R8 SDK)"));
    return false;
  }
  const PluginTypeFunction function = GetPluginTypeFunction(type);
  // A type with no declared function fails. Libraries and the program pass no script context.
  return function != nullptr && function(id, *name, record, recordSize, nullptr);
}

bool RegisterPluginInternal(int32 type, int32 id, const String* name, const void* record, int32 recordSize)
{
  return RegisterPlugin(PLUGIN_API_VERSION, type, id, name, record, recordSize);
}

bool CheckUniquePluginId(int32 id, const Filename& currentFile, int32 type)
{
  // The lookup is by id and type, so the same id under another type does not collide.
  PluginEntry* found = FindPluginEntry(id, type);
  if (found == nullptr) return true;
  GeConsoleOut("\n");
  GeConsoleOut("  The plugin ID '");
  GeConsoleOut(String::FromLong(id));
  GeConsoleOut("' in file: '");
  GeConsoleOut(currentFile.GetLastString());
  GeConsoleOut("'\n");
  GeConsoleOut("  collides with the same ID in file: '");
  GeConsoleOut(found->GetFile().GetLastString());
  GeConsoleOut("'\n \n");
  GeConsoleOut("  You have to use a unique ID for registering your plugin!\n");
  GeConsoleOut("  Please obtain a personal plugin number from the developer service of Halvane\n");
  GeConsoleOut("  (see the plug-in pages of the Halvane developer documentation),\n");
  GeConsoleOut("  then please contact the author of the wrong plugin not to use your personal number!\n");
  GeConsoleOut("\n");
  return false;
}

bool RegisterPluginEntry(PluginEntry* entry, int32 id, const String& name, int32 info, int32 registryType,
                         void* registryData, const String** recordName)
{
  if (entry == nullptr) return false;
  // recordName points at the name stored in the entry, so it stays valid only as long as the entry
  // does.
  entry->SetName(WithoutSortPrefix(name));
  if (recordName != nullptr) *recordName = &entry->GetName();
  const Filename& file = GetCurrentPluginFile();
  // The id check comes before RegistryAdd, so a collision leaves the registry unchanged.
  if (!CheckUniquePluginId(id, file, entry->GetPluginType())) return false;
  // The registry entry is withdrawn again when a later step fails: it must never outlive the entry
  // that its data belongs to.
  RegistryAdd(id, registryType, registryData);
  SetPluginEntryFile(entry, file, id, info);
  PlaceInTree(entry);
  return true;
}

bool AddPluginEntry(PluginEntry* entry, int32 id, int32 info, const String& name)
{
  // Unlike RegisterPluginEntry, the name is stored as given, with no "#$" rule, and no registry
  // entry is made.
  if (entry == nullptr) return false;
  entry->SetName(name);
  const Filename& file = GetCurrentPluginFile();
  if (!CheckUniquePluginId(id, file, entry->GetPluginType())) return false;
  SetPluginEntryFile(entry, file, id, info);
  PlaceInTree(entry);
  return true;
}
