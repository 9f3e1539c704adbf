// Undo of a document of 10,000 objects: recording a group of 1,000 UNDO_CHANGE entries, and undoing
// and redoing that group. The goal: a step in either direction within three times the recording.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/builtin_classes.h"
#include "objects/null_object.h"
#include "scene/base_document.h"
#include "scene/base_undo.h"

namespace {

constexpr int32 OBJECTS = 10000;
// OBJECTS / CHANGES = 10, so Record touches every tenth object: indices 0, 10, ..., 9990.
constexpr int32 CHANGES = 1000;

struct Scene
{
  Scene()
  {
    // Registration runs once per process, even though each benchmark builds its own Scene.
    static const bool registered = RegisterBuiltinClasses();
    (void)registered;
    document = std::make_unique<BaseDocument>();
    for (int32 i = 0; i < OBJECTS; ++i) {
      auto* object = static_cast<BaseObject*>(NullObject::Alloc());
      object->SetName(String::FromLong(i));
      document->InsertObjectLast(object);
      objects.push_back(object);
    }
  }
  void Record()
  {
    // A single StartUndo/EndUndo bracket makes the 1,000 entries one group, which one DoUndo
    // reverts.
    document->StartUndo();
    for (int32 i = 0; i < CHANGES; ++i)
      document->AddUndo(UNDO_CHANGE, objects[size_t(i * (OBJECTS / CHANGES))]);
    document->EndUndo();
  }
  std::unique_ptr<BaseDocument> document;
  std::vector<BaseObject*> objects;
};

void BM_UndoRecordGroup(benchmark::State& state)
{
  Scene scene;
  for (auto _ : state) {
    scene.Record();
    // The flush is outside the timing and empties the undo list, so each recording starts from the
    // same state.
    state.PauseTiming();
    scene.document->GetUndo()->Flush();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoRecordGroup)->Unit(benchmark::kMillisecond);

void BM_UndoGroup(benchmark::State& state)
{
  Scene scene;
  scene.Record();
  for (auto _ : state) {
    scene.document->DoUndo();
    // The untimed redo puts the group back, so the next iteration has something to undo.
    state.PauseTiming();
    scene.document->DoRedo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoGroup)->Unit(benchmark::kMillisecond);

void BM_RedoGroup(benchmark::State& state)
{
  Scene scene;
  scene.Record();
  for (auto _ : state) {
    // The untimed undo makes the group available for the timed redo.
    state.PauseTiming();
    scene.document->DoUndo();
    state.ResumeTiming();
    scene.document->DoRedo();
  }
}
BENCHMARK(BM_RedoGroup)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
