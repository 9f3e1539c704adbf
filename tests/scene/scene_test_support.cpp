// The scene tests' registrations, files in memory and byte reader.
#include "scene_test_support.h"

#include "app/builtin_classes.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_registry.h"
#include "geometry/point_object.h"
#include "material/base_material.h"
#include "objects/camera_object.h"
#include "objects/null_object.h"
#include "render/video_post.h"
#include "scene/alias_link.h"
#include "scene/base_document.h"
#include "scene/builtin_tags.h"
#include "scene/load_context.h"
#include "scene/render_data.h"
#include "scene/scene_hook.h"
#include "timeline/timeline_row.h"
#include "view/base_draw.h"

namespace scene_test {

namespace {

class HookData : public NodeData
{
public:
  bool Write(BaseList2D*, HyperFile* file) override { return file->WriteInt(value); }
  bool Read(BaseList2D*, HyperFile* file, int32) override { return file->ReadInt(&value); }
  bool CopyTo(NodeData* destination, int32, AliasTable*) const override
  {
    static_cast<HookData*>(destination)->value = value;
    return true;
  }
  int32 value = 0;
};

} // namespace

void RegisterSceneClasses()
{
  static bool done = false;
  if (done) return;
  done = true;
  InstallAliasLinks();
  RegisterPriorityDataType();
  InitDocumentGlobals();
  ASSERT_TRUE(RegisterBuiltinClasses());
  ASSERT_TRUE(RegisterVideoPosts());
  static NodePlugin plugins[2];
  size_t n = 0;
  for (int32 id : {HOOK_A, HOOK_B}) {
    plugins[n].id = id;
    plugins[n].allocData = []() -> NodeData* { return new HookData; };
    ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_SCENEHOOK, &plugins[n]));
    ++n;
  }
}

std::vector<uchar> WriteChunked(const std::function<void(HyperFile*)>& write)
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile hf;
  EXPECT_TRUE(hf.Open(IDENT, name, HYPERFILE_WRITE));
  write(&hf);
  EXPECT_TRUE(hf.Close());
  std::vector<uchar> bytes(static_cast<uchar*>(buffer.data), static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  return bytes;
}

std::vector<uchar> WriteElement(BaseList2D* element)
{
  return WriteChunked([&](HyperFile* hf) { EXPECT_TRUE(element->WriteObject(hf)); });
}

std::vector<uchar> WriteDocument(BaseDocument* document, LoadContext* context)
{
  return WriteChunked([&](HyperFile* hf) {
    if (context != nullptr) context->Attach(hf);
    EXPECT_TRUE(document->Write(hf));
  });
}

bool ReadDocument(const std::vector<uchar>& bytes, BaseDocument* document, LoadContext* context, int32* error)
{
  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  if (!hf.Open(IDENT, name, HYPERFILE_READ)) return false;
  LoadContext own;
  (context != nullptr ? context : &own)->Attach(&hf);
  uchar type = 0;
  int32 id = 0, level = 0;
  bool ok = hf.ReadValueType(&type) && type == HYPERFILE_CHUNK_START && hf.ReadChunkStart(&id, &level) &&
            document->Read(&hf, id, level);
  if (ok) (context != nullptr ? context : &own)->Finish();
  if (error != nullptr) *error = hf.GetError();
  hf.Close();
  return ok;
}

void ReadOneChunk(BaseList2D* element, int32 id, int32 level, const std::function<void(HyperFile*)>& write,
                  int32 version, LoadContext* context)
{
  const std::vector<uchar> bytes = WriteChunked([&](HyperFile* hf) {
    hf->WriteChunkStart(element->GetType(), 0);
    hf->WriteChunkStart(id, level);
    write(hf);
    hf->WriteChunkEnd();
    hf->WriteChunkEnd();
  });
  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_READ));
  hf.SetFileVersion(version);
  if (context != nullptr) context->Attach(&hf);
  EXPECT_TRUE(element->ReadObject(&hf, true));
  EXPECT_EQ(hf.GetError(), HYPERFILE_ERROR_NONE);
}

namespace {
uint32 Long(const std::vector<uchar>& b, size_t at)
{
  return uint32(b[at]) << 24 | uint32(b[at + 1]) << 16 | uint32(b[at + 2]) << 8 | uint32(b[at + 3]);
}
} // namespace

std::vector<Token> Tokenize(const std::vector<uchar>& bytes)
{
  std::vector<Token> tokens;
  size_t at = 8;
  int32 depth = 0;
  auto fixed = [](int32 type) -> int32 {
    switch (type) {
      case 2: return 0;
      case 11:
      case 12:
      case 21: return 1;
      case 13:
      case 14: return 2;
      case 15:
      case 16:
      case 19: return 4;
      case 1:
      case 20:
      case 22: return 8;
      case 23: return 12;
      case 24: return 24;
      case 25: return 48;
      case 26: return 96;
      default: return -1;
    }
  };
  while (at < bytes.size()) {
    Token token;
    token.offset = at;
    token.type = bytes[at++];
    token.depth = depth;
    const int32 size = fixed(token.type);
    if (size >= 0) {
      if (at + size_t(size) > bytes.size()) return {};
      if (token.type == 1) {
        token.id = int32(Long(bytes, at));
        token.level = int32(Long(bytes, at + 4));
        ++depth;
      } else if (token.type == 2) {
        token.depth = --depth;
      } else if (token.type == 15) {
        token.number = int32(Long(bytes, at));
      } else if (token.type == 21) {
        token.number = bytes[at];
      }
      at += size_t(size);
    } else {
      // Counted values: a LONG byte count, then the bytes (arrays add no more than their count says).
      if (at + 4 > bytes.size()) return {};
      const size_t count = Long(bytes, at);
      at += 4 + count;
      if (at > bytes.size()) return {};
    }
    tokens.push_back(token);
  }
  return tokens;
}

std::vector<Token> AtDepth(const std::vector<Token>& tokens, int32 depth)
{
  std::vector<Token> result;
  for (const Token& token : tokens)
    if (token.depth == depth) result.push_back(token);
  return result;
}

} // namespace scene_test
