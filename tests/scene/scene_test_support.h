// What the document, object, tag and undo tests share: the registration of the scene's classes, files
// in memory, and a reader of chunked-file bytes written from the byte layout alone.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/ge_filename.h"
#include "foundation/hyper_file.h"
#include "scene/base_list2d.h"

class BaseDocument;
class SceneLoadContext;

namespace scene_test {

constexpr int32 IDENT = int32(GeFourCC("HLV6"));
constexpr int32 HOOK_A = 900301;
constexpr int32 HOOK_B = 900302;

// Registers every class of the scene core and its stand-ins once per process, and two scene hooks.
void RegisterSceneClasses();

// The bytes of a chunked file in memory that write fills (its header included).
std::vector<uchar> WriteChunked(const std::function<void(HyperFile*)>& write);
std::vector<uchar> WriteElement(BaseList2D* element);
// The document's own form: the document writes its outer chunk itself.
std::vector<uchar> WriteDocument(BaseDocument* document, SceneLoadContext* context = nullptr);
// Reads the outer document chunk and hands it to the document; the result of its Read.
bool ReadDocument(const std::vector<uchar>& bytes, BaseDocument* document,
                  SceneLoadContext* context = nullptr, int32* error = nullptr);

// Reads into the element an element chunk holding one chunk (id, level) that write fills, as a file of
// the version, with the load context when one is given; the file's error afterwards (-100 when the read
// failed without one).
int32 ReadChunkInto(BaseList2D* element, int32 id, int32 level, const std::function<void(HyperFile*)>& write,
                    int32 version = 8000, SceneLoadContext* context = nullptr);
// The same for reads that must succeed.
void ReadOneChunk(BaseList2D* element, int32 id, int32 level, const std::function<void(HyperFile*)>& write,
                  int32 version = 8000, SceneLoadContext* context = nullptr);

// One value of a chunked file, as the byte layout gives it.
struct Token
{
  int32 type = 0;     // the value type byte
  int32 id = 0;       // chunk starts: the id
  int32 level = 0;    // chunk starts: the level
  int32 depth = 0;    // chunk nesting before the value
  int64_t number = 0; // LONG and BOOL values
  size_t offset = 0;  // of the type byte
};
// Every value after the 8-byte header; an empty list when the bytes do not parse.
std::vector<Token> Tokenize(const std::vector<uchar>& bytes);
// A whole scene file checked from the byte layout alone: the magic and ident "HLV6", every value of a
// known type with its payload inside the file, every chunk closed, one document chunk (110059) whose
// first value is the version chunk (110024 holding one LONG), and nothing after it. Empty when the
// file is sound, else what is wrong.
std::string CheckSceneFile(const std::vector<uchar>& bytes);
// The bytes of a file on disk (empty when it cannot be read).
std::vector<uchar> ReadFileBytes(const std::string& path);
// The chunk starts and ends at one depth inside the first chunk, with the values at that depth.
std::vector<Token> AtDepth(const std::vector<Token>& tokens, int32 depth);

} // namespace scene_test
