// The slots of the string services table that plug-ins need so far: making, reading and freeing host
// strings, and the shared empty String of word 0.
#include <new>

#include "foundation/ge_string.h"
#include "hlv_api.h"
#include "plugin/plugin_api_table.h"

namespace {

ApiString g_strings{};

String* AllocFromCString(const char* text, int32 length, int32 mode)
{
  auto* string = new (std::nothrow) String;
  if (string != nullptr && text != nullptr) string->SetCString(text, length, mode);
  return string;
}

void Free(String* string) { delete string; }

int32 GetCString(const String* string, char* buffer, int32 max, int32 mode)
{
  return string != nullptr ? string->GetCString(buffer, max, mode) : 0;
}

void FillStrings(PluginApiTable* table)
{
  static const String empty;
  g_strings.empty = &empty;
  g_strings.AllocFromCString = AllocFromCString;
  g_strings.Free = Free;
  g_strings.GetCString = GetCString;
  table->string = &g_strings;
}

ApiTableFiller g_filler(0, FillStrings);

} // namespace
