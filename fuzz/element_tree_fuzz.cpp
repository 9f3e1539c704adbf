// Fuzz target of element trees: any bytes are read as an element list inside a scene-load context,
// through registered classes with children, tracks and plug-in data, so that element chunks, plug-in
// records, kept missing-plug-in bytes, alias identities and links all see damaged input. What was read
// is linked up, cloned and written again; the tracks read (of every kind, with their sequences and keys)
// are asked for the acting sequence, loop times and loop counts. With bit 1 of the first byte the bytes are read as a scene
// document instead (its lists, time settings, data chunk, scene hooks and render data with video posts).
// Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "animation/base_key.h"
#include "animation/base_sequence.h"
#include "animation/base_track.h"
#include "app/builtin_classes.h"
#include "foundation/container_data.h"
#include "foundation/container_link.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "render/video_post.h"
#include "scene/alias_link.h"
#include "scene/base_document.h"
#include "scene/base_list4d.h"
#include "scene/base_tag.h"
#include "scene/load_context.h"

namespace {
constexpr int32 IDENT = int32(GeFourCC("HLV6"));
constexpr int32 TYPE_ITEM = 5155; // read as objects are
constexpr int32 TYPE_PLUGIN = 900200;

class Item : public BaseList4D
{
public:
  int32 GetType() const override { return TYPE_ITEM; }
  Atom* GetClone(int32 flags, AliasTable* translator) override
  {
    return CloneWithChildren(REGISTRYTYPE_OBJECT, flags, translator);
  }
};

class Track : public BaseList2D
{
public:
  int32 GetType() const override { return NODE_TYPE_TRACK; }
};

class Provisional : public BaseList4D
{
public:
  int32 GetType() const override { return 5160; }
  int32 GetReplacementType() const override { return GetSettings().GetInt(1, 0); }
};

class PluginValue : public NodeData
{
public:
  bool Write(BaseList2D*, HyperFile* file) override { return file->WriteInt(value); }
  bool Read(BaseList2D*, HyperFile* file, int32) override { return file->ReadInt(&value); }
  bool CopyTo(NodeData* destination, int32, AliasTable*) const override
  {
    static_cast<PluginValue*>(destination)->value = value;
    return true;
  }
  int32 value = 0;
};

NodePlugin g_item, g_track, g_provisional, g_plugin;

void RegisterClasses()
{
  static bool done = false;
  if (done) return;
  done = true;
  InstallAliasLinks();
  g_item.id = TYPE_ITEM;
  g_item.allocElement = []() -> ListNode* { return new Item; };
  g_track.id = NODE_TYPE_TRACK;
  g_track.allocElement = []() -> ListNode* { return new Track; };
  g_provisional.id = 5160;
  g_provisional.allocElement = []() -> ListNode* { return new Provisional; };
  g_plugin.id = TYPE_PLUGIN;
  g_plugin.level = 1;
  g_plugin.allocData = []() -> NodeData* { return new PluginValue; };
  RegisterNodePlugin(REGISTRYTYPE_OBJECT, &g_item);
  RegisterNodePlugin(REGISTRYTYPE_TRACK, &g_track);
  RegisterNodePlugin(REGISTRYTYPE_OBJECT, &g_provisional);
  RegisterNodePlugin(REGISTRYTYPE_SCENEHOOK, &g_plugin);
  // The document's classes from the program's own table.
  RegisterBuiltinClasses();
  RegisterVideoPosts();
  RegisterPriorityDataType();
  InitDocumentGlobals();
  std::atexit([] {
    FreeDocumentGlobals();
    FreeVideoPosts();
    FreeBuiltinClasses();
    FreeCustomDataTypes();
  });
}

// The bytes read as a scene document, which is then cloned and written back.
void FuzzDocument(std::vector<uchar>& bytes, bool withLayout)
{
  BaseDocument document;
  {
    Filename name;
    name.SetMemoryRead(bytes.data(), int32(bytes.size()));
    HyperFile hf;
    if (!hf.Open(IDENT, name, HYPERFILE_READ)) return;
    LoadContext context;
    BaseContainer layout;
    if (withLayout) context.layout = &layout;
    context.Attach(&hf);
    uchar type = 0;
    int32 id = 0, level = 0;
    const bool ok = hf.ReadValueType(&type) && type == HYPERFILE_CHUNK_START &&
                    hf.ReadChunkStart(&id, &level) && document.Read(&hf, id, level);
    if (ok) context.Finish();
    LoadContext::Detach(&hf);
    hf.Close();
  }
  BaseDocument* copy = static_cast<BaseDocument*>(document.GetClone(0, nullptr));
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile out;
  if (out.Open(IDENT, name, HYPERFILE_WRITE)) {
    (copy != nullptr ? copy : &document)->Write(&out);
    out.Close();
  }
  buffer.Free();
  delete copy;
}

// What evaluation asks of tracks read from damaged files: times that are not finite, sequences ending
// before their start and keys out of order must neither hang nor crash.
void ExerciseTracks(ListNode* node)
{
  for (; node != nullptr; node = node->GetNext()) {
    ExerciseTracks(node->GetDown());
    BaseList2D* element = node->AsNamed();
    if (element == nullptr) continue;
    for (ListNode* t = element->GetFirstTrack(); t != nullptr; t = t->GetNext()) {
      if (!t->IsInstanceOf(NODE_TYPE_TRACK)) continue;
      auto* track = static_cast<BaseTrack*>(t);
      for (Real seconds : {-20000.0f, -1.0f, 0.0f, 0.5f, 3.0f, 1.0e9f}) {
        BaseTime time;
        time.SetSecond(seconds);
        track->FindSequence(time, false);
        track->FindSequence(time, true);
      }
      for (BaseSequence* s = track->GetFirstSequence(); s != nullptr;
           s = static_cast<BaseSequence*>(s->GetNext())) {
        s->GetLoopTime(1.0e9f, 25);
        s->GetLoopTime(s->GetEnd().GetSecond(), 0);
        s->GetRelativePosition(0.5f, 30);
        ContainerData loops;
        s->GetParameter(ParameterId(ParameterIdLevel(SEQUENCE_LOOPS)), loops, 0);
        s->SetParameter(ParameterId(ParameterIdLevel(SEQUENCE_LOOPS)), loops, 0);
      }
      track->IsVectorComponent();
      track->GetName();
    }
  }
}

void WriteBack(GeListHead& list)
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile out;
  if (out.Open(IDENT, name, HYPERFILE_WRITE)) {
    list.Write(&out);
    out.Close();
  }
  buffer.Free();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  RegisterClasses();
  if (size < 1 || size > (1u << 20)) return 0;
  // The first byte picks the file version: old files take the conversion paths.
  std::vector<uchar> bytes(data + 1, data + size);
  const int32 version = (data[0] & 1) != 0 ? 7499 : 8000;
  if ((data[0] & 2) != 0) {
    FuzzDocument(bytes, (data[0] & 4) != 0);
    return 0;
  }

  GeListHead list;
  {
    Filename name;
    name.SetMemoryRead(bytes.data(), int32(bytes.size()));
    HyperFile hf;
    if (!hf.Open(IDENT, name, HYPERFILE_READ)) return 0;
    hf.SetFileVersion(version);
    LoadContext context;
    context.Attach(&hf);
    uchar type = 0;
    int32 id = 0, level = 0;
    const bool ok = hf.ReadValueType(&type) && type == HYPERFILE_CHUNK_START &&
                    hf.ReadChunkStart(&id, &level) && list.Read(&hf, id, level) && hf.GetError() == 0;
    if (ok) context.Finish();
    LoadContext::Detach(&hf);
    hf.Close();
  }
  ExerciseTracks(list.GetFirst());
  GeListHead* copy = static_cast<GeListHead*>(list.GetClone(0, nullptr));
  WriteBack(list);
  if (copy != nullptr) {
    WriteBack(*copy);
    delete copy;
  }
  return 0;
}
