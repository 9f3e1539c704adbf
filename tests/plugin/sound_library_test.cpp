// The sound function library as a plug-in reaches it: looked up by id through the interface library,
// each slot called only when the installed record covers it, a sound played on SDL's dummy driver.
#include <gtest/gtest.h>

#include "hlv_library.h"
#include "hlv_sound.h"
#include "plugin/library.h"
#include "plugin/plugin_api_table.h"
#include "plugin/sound_library.h"
#include "system/ge_thread_layer.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

// The record when it covers the slot, as a plug-in asks for it.
SoundLibrary* Slot(int32 slot)
{
  return reinterpret_cast<SoundLibrary*>(CheckLibrary(SOUND_LIBRARY_ID, LibrarySlotNeeds(slot), nullptr));
}

TEST(SoundLibrary, APlugInPlaysASoundThroughIt)
{
  GeThreadsInit();
  ASSERT_TRUE(BuildPluginApiTable());
  ASSERT_EQ(SoundLibraryStart(), 1);
  EXPECT_EQ(SoundLibraryStart(), 1) << "started twice, installed once";

  SoundLibrary* library = Slot(SOUND_SLOT_GETPOSITION);
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->header.version, 1000);
  EXPECT_EQ(library->header.size, int32(sizeof(SoundLibrary)));
  EXPECT_EQ(Slot(SOUND_LIBRARY_SLOTS), nullptr) << "no slot beyond the eighth";

  SoundOutputBase* output = Slot(SOUND_SLOT_CREATE)->create();
  ASSERT_NE(output, nullptr);
  std::vector<int16> samples(22050 * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16(i * 97);
  SoundDescription sound;
  sound.bits16 = 1;
  sound.rate = 1;
  sound.count = int32(samples.size());
  sound.data = samples.data();
  ASSERT_TRUE(Slot(SOUND_SLOT_OPEN)->open(output, &sound));
  EXPECT_FALSE(Slot(SOUND_SLOT_ISPLAYING)->isPlaying(output));
  Slot(SOUND_SLOT_PLAY)->play(output, 0, sound.count);
  EXPECT_TRUE(Slot(SOUND_SLOT_ISPLAYING)->isPlaying(output));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(Slot(SOUND_SLOT_GETPOSITION)->getPosition(output), 22050 * 40 / 1000);
  Slot(SOUND_SLOT_STOP)->stop(output);
  EXPECT_FALSE(Slot(SOUND_SLOT_ISPLAYING)->isPlaying(output));
  EXPECT_EQ(Slot(SOUND_SLOT_GETPOSITION)->getPosition(output), 0);
  Slot(SOUND_SLOT_CLOSE)->close(output);

  Slot(SOUND_SLOT_DESTROY)->destroy(&output);
  EXPECT_EQ(output, nullptr);
  Slot(SOUND_SLOT_DESTROY)->destroy(&output); // nothing there: stays null
  EXPECT_EQ(output, nullptr);

  // A null output is refused by every slot that takes one.
  EXPECT_FALSE(library->open(nullptr, &sound));
  library->play(nullptr, 0, 1);
  EXPECT_FALSE(library->isPlaying(nullptr));
  EXPECT_EQ(library->getPosition(nullptr), 0);
  library->destroy(nullptr);
}

TEST(SoundLibrary, IsInstalledAgainOnceTheRegistryLostIt)
{
  ASSERT_TRUE(BuildPluginApiTable());
  ASSERT_EQ(SoundLibraryStart(), 1);
  ASSERT_TRUE(RemoveLibrary(SOUND_LIBRARY_ID));
  EXPECT_EQ(Slot(SOUND_SLOT_CREATE), nullptr);
  EXPECT_EQ(SoundLibraryStart(), 1);
  EXPECT_NE(Slot(SOUND_SLOT_CREATE), nullptr);
}

} // namespace
