// FileLoader: the base of every loader record registered under a loader family's registry type (scene
// loaders, catalogs, layout files, image and movie loaders, sound files). File identification asks each
// registered record whether a file is its own from the first bytes of the file.
#pragma once

#include "foundation/ge_types.h"

class Filename;

class FileLoader
{
public:
  virtual ~FileLoader() = default;
  // True when the file is one this loader reads; head holds the first length bytes of the file.
  virtual bool Identify(const Filename& name, const uchar* head, int32 length) = 0;
};

// Reads the first bytes of a file for identification: at most capacity bytes into head, which the
// caller clears so that loaders may look past the end of a short file. The count read, -1 when the file
// cannot be opened, -2 when reading fails.
int32 ReadFileHead(const Filename& name, uchar* head, int32 capacity);
