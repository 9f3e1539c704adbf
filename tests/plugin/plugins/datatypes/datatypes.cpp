// A plug-in library of one custom data type, one resource data type and one custom GUI type, registered
// through the interface library's records as any library registers them. The custom type "Pair" holds
// two integers, the resource type "PAIRKIND" describes it, and the GUI "PAIRGUI" shows that kind. Every
// registration's answer goes into the file HLV_TEST_PLUGIN_LOG names, one line each.
#include <cstdio>
#include <cstdlib>

#include "hlv_custom_types.h"
#include "hlv_node_tables.h"
#include "hlv_string.h"

namespace {

constexpr int32 ID_PAIR = 1090101;
constexpr int32 ID_PAIR_KIND = 1090102;
constexpr int32 ID_PAIR_GUI = 1090103;
// A resource data type that describes no value type: refused and withdrawn.
constexpr int32 ID_EMPTY_KIND = 1090104;

void Record(const char* what, long id)
{
  const char* path = std::getenv("HLV_TEST_PLUGIN_LOG");
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  std::fprintf(file, "%s %ld\n", what, id);
  std::fclose(file);
}

struct Pair
{
  int32 a = 0;
  int32 b = 0;
};

class PairType : public CustomDataTypeData
{
public:
  int32 GetId() const override { return ID_PAIR; }
  void* AllocData() override { return new Pair; }
  void FreeData(void* data) override { delete static_cast<Pair*>(data); }
  bool CopyData(const void* source, void* destination, AliasTable*) override
  {
    *static_cast<Pair*>(destination) = *static_cast<const Pair*>(source);
    return true;
  }
  int32 Compare(const void* a, const void* b) override
  {
    const Pair& x = *static_cast<const Pair*>(a);
    const Pair& y = *static_cast<const Pair*>(b);
    return x.a == y.a && x.b == y.b ? 0 : 1;
  }
  bool WriteData(const void* data, HyperFile* file) override
  {
    const Pair& pair = *static_cast<const Pair*>(data);
    return HlvWriteInt(file, pair.a) && HlvWriteInt(file, pair.b);
  }
  bool ReadData(void* data, HyperFile* file, int32) override
  {
    Pair& pair = *static_cast<Pair*>(data);
    return HlvReadInt(file, &pair.a) && HlvReadInt(file, &pair.b);
  }
  const char* GetResourceSymbol() const override { return "PAIR"; }
};

class Kind : public ResourceDataTypeData
{
public:
  Kind(int32 id, int32 base) : id_(id), base_(base) {}
  int32 GetId() const override { return id_; }
  int32 GetBaseType() const override { return base_; }
  const char* GetResourceSymbol() const override { return "PAIRKIND"; }

private:
  int32 id_;
  int32 base_;
};

class PairGui : public CustomGuiData
{
public:
  int32 GetId() const override { return ID_PAIR_GUI; }
  const char* GetSymbol() const override { return "PAIRGUI"; }
  int32 GetResourceDataTypes(const int32** types) const override
  {
    static const int32 shown[] = {ID_PAIR_KIND};
    *types = shown;
    return 1;
  }
};

void Registered(long id, bool done) { Record(done ? "registered" : "refused", id); }

} // namespace

bool PluginStart()
{
  HlvString pair("Pair"), kind("Pair kind"), gui("Pair gadget"), empty("Empty kind");
  Registered(ID_PAIR, RegisterCustomDataTypeRecord(pair.Get(), 0, new PairType, 2));
  Registered(ID_PAIR_KIND, RegisterResourceDataTypeRecord(kind.Get(), 0, new Kind(ID_PAIR_KIND, ID_PAIR), 0));
  Registered(ID_EMPTY_KIND, RegisterResourceDataTypeRecord(empty.Get(), 0, new Kind(ID_EMPTY_KIND, 0), 0));
  Registered(ID_PAIR_GUI, RegisterCustomGuiRecord(gui.Get(), 0, new PairGui));
  return true;
}

void PluginEnd() {}

bool PluginMessage(int32, void*) { return false; }
