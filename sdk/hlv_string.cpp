// Host strings for plug-ins.
#include "hlv_string.h"

namespace {

// Answers null when there is no master table, so every caller tests both the table and the single
// entry it needs before calling.
ApiString* Strings()
{
  PluginApiTable* api = HlvGetApi();
  return api != nullptr ? api->string : nullptr;
}

} // namespace

HlvString::HlvString(const char* text)
{
  ApiString* strings = Strings();
  // A null text, a missing table or a missing entry leaves string_ null, and Get then answers
  // null.
  if (strings != nullptr && strings->AllocFromCString != nullptr && text != nullptr)
    string_ = strings->AllocFromCString(text, -1, 0);
}

HlvString::~HlvString()
{
  ApiString* strings = Strings();
  // Free is called only for a string that was actually made.
  if (string_ != nullptr && strings != nullptr && strings->Free != nullptr) strings->Free(string_);
}
