// The scene tests' registrations, files in memory and byte reader.
#include "scene_test_support.h"

#include <cstdio>

#include "app/builtin_classes.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_registry.h"
#include "geometry/point_object.h"
#include "material/base_material.h"
#include "objects/camera_object.h"
#include "objects/null_object.h"
#include "plugin/plugin_host.h"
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

// Plug-in data of the two test scene hooks: a single int that is written, read and copied, so that
// hook data can be followed through a round trip.
class HookData : public PluginDataBase
{
public:
  bool Write(BaseList2D*, HyperFile* file) override { return file->WriteInt(value); }
  bool Read(BaseList2D*, HyperFile* file, int32) override { return file->ReadInt(&value); }
  // The destination is taken as HookData, so it must come from the same plug-in.
  bool CopyTo(PluginDataBase* destination, int32, AliasTable*) const override
  {
    static_cast<HookData*>(destination)->value = value;
    return true;
  }
  int32 value = 0;
};

} // namespace

// The static flag makes every call after the first return at once; it is set before any step runs,
// so a later call never retries a step that failed.
void RegisterSceneClasses()
{
  static bool done = false;
  if (done) return;
  done = true;
  InstallAliasLinks();
  RegisterPriorityDataType();
  InitDocumentGlobals();
  ASSERT_TRUE(RegisterBuiltinClasses());
  // The program's post effects register through the plug-in host, as at start-up.
  ASSERT_TRUE(PluginHostModuleStart());
  ASSERT_TRUE(RegisterVideoPosts());
  // The entries are static so that they outlive this call; RegisterNodePlugin receives their
  // addresses.
  static NodePlugin plugins[2];
  size_t n = 0;
  // Both hooks use the HookData class and differ only in their id.
  for (int32 id : {HOOK_A, HOOK_B}) {
    plugins[n].id = id;
    plugins[n].allocData = []() -> PluginDataBase* { return new HookData; };
    ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_SCENEHOOK, &plugins[n]));
    ++n;
  }
}

// Runs the callback against a HyperFile on a memory buffer and copies the bytes out after Close,
// so they hold the header and all that the callback wrote; the buffer is freed after the copy.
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

// A context, when given, is attached before the document writes, so the write can use it.
std::vector<uchar> WriteDocument(BaseDocument* document, SceneLoadContext* context)
{
  return WriteChunked([&](HyperFile* hf) {
    if (context != nullptr) context->Attach(hf);
    EXPECT_TRUE(document->Write(hf));
  });
}

// The bytes must begin with a chunk start, whose id and level are passed to document->Read. Finish
// runs only after a successful read, the error code is reported either way, and without a context
// a local one serves.
bool ReadDocument(const std::vector<uchar>& bytes, BaseDocument* document, SceneLoadContext* context,
                  int32* error)
{
  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile hf;
  if (!hf.Open(IDENT, name, HYPERFILE_READ)) return false;
  SceneLoadContext own;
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

// Wraps the callback's values in chunk id at the given level, inside an outer chunk of the
// element's own type, which is the layout ReadObject reads; it then reads them back at the given
// version.
int32 ReadChunkInto(BaseList2D* element, int32 id, int32 level, const std::function<void(HyperFile*)>& write,
                    int32 version, SceneLoadContext* context)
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
  EXPECT_TRUE(hf.Open(IDENT, name, HYPERFILE_READ));
  hf.SetFileVersion(version);
  if (context != nullptr) context->Attach(&hf);
  const bool read = element->ReadObject(&hf, true);
  // A read that fails without setting an error is reported as HYPERFILE_ERROR_FORMAT, so a failure
  // is never returned as HYPERFILE_ERROR_NONE.
  return read || hf.GetError() != HYPERFILE_ERROR_NONE ? hf.GetError() : HYPERFILE_ERROR_FORMAT;
}

void ReadOneChunk(BaseList2D* element, int32 id, int32 level, const std::function<void(HyperFile*)>& write,
                  int32 version, SceneLoadContext* context)
{
  EXPECT_EQ(ReadChunkInto(element, id, level, write, version, context), HYPERFILE_ERROR_NONE);
}

namespace {
// Big-endian 32-bit value starting at at; every caller has already checked that four bytes are
// there.
uint32 Long(const std::vector<uchar>& b, size_t at)
{
  return uint32(b[at]) << 24 | uint32(b[at + 1]) << 16 | uint32(b[at + 2]) << 8 | uint32(b[at + 3]);
}
} // namespace

namespace {
// The values after the header; false, with what is wrong, when the bytes do not parse.
bool TokenizeChecked(const std::vector<uchar>& bytes, std::vector<Token>* out, std::string* problem);
} // namespace

// Any parse problem gives an empty vector and drops the reason; CheckSceneFile calls
// TokenizeChecked directly to report it.
std::vector<Token> Tokenize(const std::vector<uchar>& bytes)
{
  std::vector<Token> tokens;
  std::string problem;
  if (!TokenizeChecked(bytes, &tokens, &problem)) return {};
  return tokens;
}

// Returns an empty string for a well-formed file, otherwise the first problem found, checking the
// two header words, then the parse, then the chunk structure.
std::string CheckSceneFile(const std::vector<uchar>& bytes)
{
  if (bytes.size() < 8) return "no header";
  if (Long(bytes, 0) != GeFourCC("HLV6")) return "magic is not HLV6";
  if (Long(bytes, 4) != GeFourCC("HLV6")) return "ident is not HLV6";
  std::vector<Token> tokens;
  std::string problem;
  if (!TokenizeChecked(bytes, &tokens, &problem)) return problem;
  if (tokens.size() < 5) return "too few values";
  int32 depth = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    // Type 1 opens a chunk and type 2 closes it, as in TokenizeChecked.
    depth += tokens[i].type == 1 ? 1 : tokens[i].type == 2 ? -1 : 0;
    if (depth < 0) return "chunk end without a start at offset " + std::to_string(tokens[i].offset);
    // If the depth returns to 0 before the last token, something follows the outermost chunk.
    if (depth == 0 && i + 1 != tokens.size())
      return "values after the document chunk at offset " + std::to_string(tokens[i + 1].offset);
  }
  if (depth != 0) return "unclosed chunks at the end";
  // Token 0 must open chunk 110059 at level 0, token 1 must open chunk 110024, token 2 must be a
  // single type-15 value and token 3 must close that chunk; the minimum of five tokens leaves room
  // for the outer end as well.
  if (tokens[0].type != 1 || tokens[0].id != 110059 || tokens[0].level != 0) return "no document chunk first";
  if (tokens[1].type != 1 || tokens[1].id != 110024) return "the version chunk is not the first value";
  if (tokens[2].type != 15 || tokens[3].type != 2) return "the version chunk holds more than one LONG";
  return std::string();
}

// A missing or unreadable file gives an empty vector, the same as an empty file.
std::vector<uchar> ReadFileBytes(const std::string& path)
{
  std::vector<uchar> bytes;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    uchar buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
      bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
  }
  return bytes;
}

namespace {
bool TokenizeChecked(const std::vector<uchar>& bytes, std::vector<Token>* out, std::string* problem)
{
  std::vector<Token>& tokens = *out;
  // Parsing starts after the 8-byte header; each value is a type byte followed by its payload.
  size_t at = 8;
  int32 depth = 0;
  // Payload size of a fixed-size type, or -1 for any other type.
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
    // Types 128 to 137 carry a 4-byte byte count before their payload.
    const bool counted = token.type >= 128 && token.type <= 137;
    if (size < 0 && !counted) {
      *problem =
        "unknown value type " + std::to_string(token.type) + " at offset " + std::to_string(token.offset);
      return false;
    }
    if (size >= 0) {
      if (at + size_t(size) > bytes.size()) {
        *problem = "value cut at offset " + std::to_string(token.offset);
        return false;
      }
      if (token.type == 1) {
        token.id = int32(Long(bytes, at));
        token.level = int32(Long(bytes, at + 4));
        ++depth;
      } else if (token.type == 2) {
        // A chunk end takes the depth after the decrement, so it sits at the same depth as its
        // chunk start.
        token.depth = --depth;
      } else if (token.type == 15) {
        token.number = int32(Long(bytes, at));
      } else if (token.type == 21) {
        token.number = bytes[at];
      }
      at += size_t(size);
    } else {
      // Counted values: a LONG byte count, then the bytes (arrays add no more than their count says).
      if (at + 4 > bytes.size()) {
        *problem = "count cut at offset " + std::to_string(token.offset);
        return false;
      }
      const size_t count = Long(bytes, at);
      at += 4 + count;
      if (at > bytes.size()) {
        *problem = "counted value runs past the end at offset " + std::to_string(token.offset);
        return false;
      }
    }
    tokens.push_back(token);
  }
  return true;
}
} // namespace

// Keeps only the tokens at exactly depth: since a chunk's start and end share a depth, depth 0
// gives the outer chunk's start and end, and depth 1 gives the values and chunk markers directly
// inside it.
std::vector<Token> AtDepth(const std::vector<Token>& tokens, int32 depth)
{
  std::vector<Token> result;
  for (const Token& token : tokens)
    if (token.depth == depth) result.push_back(token);
  return result;
}

} // namespace scene_test
