// What the node-family test plug-ins share: the log line a call leaves in the file HLV_TEST_PLUGIN_LOG
// names, and node data keeping one value in the scene (42 after Init) that message SET sets and GET
// reads from an int32; the logged registration of a filled record.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "hlv_node_data.h"
#include "hlv_node_tables.h"
#include "hlv_string.h"

namespace {

void Record(const char* what, long a, long b)
{
  const char* path = std::getenv("HLV_TEST_PLUGIN_LOG");
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s %ld %ld\n", what, a, b);
  std::fclose(file);
}

template <class Base, int32 SET, int32 GET>
class ValuedData : public Base
{
public:
  bool Init(BaseList2D*) override
  {
    value = 42;
    return true;
  }
  bool Write(BaseList2D*, HyperFile* file) override { return HlvWriteInt(file, value); }
  bool Read(BaseList2D*, HyperFile* file, int32) override { return HlvReadInt(file, &value); }
  bool CopyTo(PluginDataBase* destination, int32, AliasTable*) const override
  {
    static_cast<ValuedData*>(destination)->value = value;
    return true;
  }
  bool Message(BaseList2D*, int32 id, void* data) override
  {
    if (id == SET) value = *static_cast<const int32*>(data);
    if (id == GET) *static_cast<int32*>(data) = value;
    return true;
  }
  int32 value = 0;
};

// Registers the record under the name and logs "registered" or "refused" with the id and type.
template <class Filled>
void AddRecord(int32 type, int32 id, const char* name, const Filled& record)
{
  HlvString text(name);
  const bool done = RegisterPluginRecord(type, id, text.Get(), &record, int32(sizeof record));
  Record(done ? "registered" : "refused", id, type);
}

} // namespace
