// ModuleRegister: the start-up list of the program's modules. Every module that must be prepared
// before use and cleaned up at the end declares one static record with a priority, a start and an end
// function; the record adds itself to the process-wide list during static initialisation. The
// start-up runs the start functions band by band in ascending priority, the shut-down the end
// functions of a band in reverse order.
//
// Priority bands, called at fixed points of the start-up:
//   0 - 9999            before the world exists (symbols 2000, strings and colours 2010, commands 2020)
//   10000 - 19999       after the world, the preferences and the GUI toolkit
//   20000 - 2147483647  after the first document and the plug-in libraries
// Records of equal priority start in no defined order: the sort is not stable.
#pragma once

#include "foundation/ge_types.h"

using ModuleStartFunction = int32 (*)();
using ModuleEndFunction = void (*)();

// The list holds at most this many records; a registration beyond it is refused and reported.
constexpr int32 MODULELIST_CAPACITY = 1000;
// The mark of a record that is in a list.
constexpr uint32 MODULEREGISTER_MARK = 0xFEEDBACC;

constexpr int32 MODULEBAND_FIRST_LOW = 0;
constexpr int32 MODULEBAND_FIRST_HIGH = 9999;
constexpr int32 MODULEBAND_SECOND_LOW = 10000;
constexpr int32 MODULEBAND_SECOND_HIGH = 19999;
constexpr int32 MODULEBAND_THIRD_LOW = 20000;
constexpr int32 MODULEBAND_THIRD_HIGH = 2147483647;

class ModuleRegister;

// An ordered list of records. The program has one (ModuleRegister's); tests build their own.
class ModuleList
{
public:
  // False (reported to the debug sink) when the list is full.
  bool Add(ModuleRegister* record);
  // Sorts the list by ascending priority and runs the start function of every record with
  // lowest <= priority <= highest. 1 when all succeeded (a band without records included); 0 as soon
  // as one answers a value with bit 0 clear, and no later record is started.
  int32 StartBand(int32 lowest, int32 highest);
  // Runs, in reverse list order, the end function of every record in [lowest, highest] whose start
  // function ran (the failing one included) and has not been ended since.
  void EndBand(int32 lowest, int32 highest);
  int32 GetCount() const { return count_; }

private:
  ModuleRegister* entries_[MODULELIST_CAPACITY] = {};
  int32 count_ = 0;
};

class ModuleRegister
{
public:
  // Adds the record to the program's list (or to list when one is given).
  ModuleRegister(int32 priority, ModuleStartFunction start, ModuleEndFunction end,
                 ModuleList* list = nullptr);
  ModuleRegister(const ModuleRegister&) = delete;
  ModuleRegister& operator=(const ModuleRegister&) = delete;

  // The bands of the program's list.
  static int32 StartBand(int32 lowest, int32 highest);
  static void EndBand(int32 lowest, int32 highest);
  static ModuleList& ProgramList();

  int32 GetPriority() const { return priority_; }
  ModuleStartFunction GetStart() const { return start_; }
  ModuleEndFunction GetEnd() const { return end_; }
  uint32 GetMark() const { return mark_; }

private:
  friend class ModuleList;
  int32 priority_;
  ModuleStartFunction start_;
  ModuleEndFunction end_;
  uint32 mark_ = 0;
  bool started_ = false; // its start ran and its end has not
};
