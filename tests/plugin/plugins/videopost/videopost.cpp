// A plug-in library of video post effects, registered from filled records as any library registers
// them: an automatic effect ("Always", a buffer effect) and one the user adds to the render settings
// ("Chosen", which wants the preparation call). Each logs its calls, one line each, to the file that
// HLV_TEST_PLUGIN_LOG names; VIDEOPOST_SET_ANSWER sets from an int32 what the effect's Execute answers
// (-1: its AllocData refuses instead), and the data query answers its argument for the value 7.
#include <cstdio>
#include <cstdlib>

#include "hlv_string.h"
#include "hlv_videopost_plugin.h"

namespace {

constexpr int32 ID_ALWAYS = 1030301;
constexpr int32 ID_CHOSEN = 1030302;
constexpr int32 VIDEOPOST_SET_ANSWER = 1030390;
constexpr int32 REFUSE_DATA = -1;

void Log(const char* call, long id, long a = 0, long b = 0)
{
  const char* path = std::getenv("HLV_TEST_PLUGIN_LOG");
  FILE* file = path != nullptr ? std::fopen(path, "a") : nullptr;
  if (file == nullptr) return;
  std::fprintf(file, "%s %ld %ld %ld\n", call, id, a, b);
  std::fclose(file);
}

template <int32 ID, int32 RENDER_INFO>
class Effect : public VideoPostEffect
{
public:
  static PluginDataBase* Make() { return new Effect; }
  bool AllocData(BaseList2D*, WorkerThread*, BaseDocument*) override
  {
    Log("alloc", ID);
    return answer_ != REFUSE_DATA;
  }
  int32 GetRenderInfo(BaseList2D*) override { return RENDER_INFO; }
  int32 Execute(BaseList2D*, VideoPostData* data) override
  {
    Log(data->open ? "open" : "close", ID, data->pass);
    return answer_ == REFUSE_DATA ? 0 : answer_;
  }
  void Prepare(BaseList2D*, void*) override { Log("prepare", ID); }
  bool Message(BaseList2D*, int32 id, void* data) override
  {
    if (id == VIDEOPOST_SET_ANSWER) answer_ = *static_cast<const int32*>(data);
    if (id != MSG_VIDEOPOST_DATA) return true;
    auto* query = static_cast<VideoPostQueryRequest*>(data);
    if (query->query == 1)
      query->result = query->value == 7 ? query->argument : nullptr;
    else
      Log("release", ID);
    return true;
  }

private:
  int32 answer_ = 0;
};

void Register(int32 id, const char* name, int32 info, int32 priority, PluginDataAllocator allocator)
{
  VideoPostPluginRecord record;
  FillVideoPostPluginCallbacks(&record, allocator, info, priority, 0, HLV_API_VERSION);
  HlvString text(name);
  const bool done = RegisterPluginRecord(PLUGINTYPE_VIDEOPOST, id, text.Get(), &record, int32(sizeof record));
  Log(done ? "registered" : "refused", id);
}

} // namespace

bool PluginStart()
{
  Register(ID_ALWAYS, "Always", VIDEOPOST_INFO_AUTOMATIC, 300,
           Effect<ID_ALWAYS, VIDEOPOST_RENDERINFO_BUFFER>::Make);
  Register(ID_CHOSEN, "Chosen", 0, 100, Effect<ID_CHOSEN, VIDEOPOST_RENDERINFO_PREPARE>::Make);
  return true;
}

void PluginEnd() {}

bool PluginMessage(int32, void*) { return false; }
