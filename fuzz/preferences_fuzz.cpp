// Fuzz target of the preferences file: any bytes are read as "Halvane.prf" into a world with the
// built-in classes registered (the recent-file lists are read through them), and whatever was read is
// written again. Nothing may crash, hang or leak; a damaged file leaves the defaults.
#include <cstddef>
#include <cstdint>

#include "app/builtin_classes.h"
#include "app/world.h"
#include "foundation/ge_filename.h"
#include "foundation/hyper_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static const bool registered = RegisterBuiltinClasses();
  if (!registered || size > (1u << 20)) return 0;
  World world;
  Filename source;
  if (!source.SetMemoryRead(data, int32(size))) return 0;
  world.ReadPreferencesFrom(source);
  MemoryFileBuffer buffer;
  Filename target;
  target.SetMemoryWrite(&buffer);
  world.WritePreferencesTo(target);
  buffer.Free();
  return 0;
}
