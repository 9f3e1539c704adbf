// What the material tests share: writing and reading atoms through chunked files in memory.
#pragma once

#include <functional>
#include <vector>

#include "../scene/scene_test_support.h"
#include "foundation/atom.h"
#include "foundation/ge_filename.h"
#include "foundation/hyper_file.h"

namespace material_test {

// The bytes of what write puts into a file.
inline std::vector<uchar> Bytes(const std::function<bool(HyperFile*)>& write)
{
  return scene_test::WriteChunked([&](HyperFile* file) { EXPECT_TRUE(write(file)); });
}

// Reads one element chunk from the bytes into the atom, as a file of the version; the read's answer and
// the file's error afterwards.
inline bool ReadBack(const std::vector<uchar>& bytes, Atom* atom, int32 version, int32* error = nullptr)
{
  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile file;
  if (!file.Open(scene_test::IDENT, name, HYPERFILE_READ)) return false;
  file.SetFileVersion(version);
  const bool ok = atom->ReadObject(&file, true);
  if (error != nullptr) *error = file.GetError();
  return ok;
}

} // namespace material_test
