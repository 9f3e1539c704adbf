// Saving and loading native scene files: (a) 100,000 named null objects with one tag each, (b) one
// polygon object of 1,000,000 points and polygons. Each against the floor of writing and reading the
// same file's bytes in one piece through BaseFile. Goals: (b) within 2x of raw for saving and 3x for
// loading; (a) within 5x and 20x.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/builtin_classes.h"
#include "bench_temp_folder.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_base_file.h"
#include "geometry/cpolygon.h"
#include "geometry/point_object.h"
#include "objects/null_object.h"
#include "render/video_post.h"
#include "scene/alias_link.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/builtin_tags.h"
#include "sceneio/native/native_scene.h"

namespace {

constexpr int32 OBJECT_COUNT = 100000;
constexpr int32 MESH_SIZE = 1000000;

void RegisterClasses()
{
  static bool done = false;
  if (done) return;
  done = true;
  InstallAliasLinks();
  RegisterPriorityDataType();
  RegisterBuiltinClasses();
  RegisterVideoPosts();
  InitDocumentGlobals();
}

std::unique_ptr<BaseDocument> ManyObjects()
{
  auto document = std::make_unique<BaseDocument>();
  for (int32 i = 0; i < OBJECT_COUNT; ++i) {
    auto* object = static_cast<NullObject*>(NullObject::Alloc());
    object->SetName(String::FromLong(i));
    object->MakeTag(NODE_TYPE_PROTECTIONTAG);
    document->InsertObjectLast(object);
  }
  return document;
}

std::unique_ptr<BaseDocument> BigMesh()
{
  auto document = std::make_unique<BaseDocument>();
  auto* mesh = static_cast<PolygonObject*>(PolygonObject::Alloc());
  auto* points = static_cast<PointTag*>(mesh->GetTag(NODE_TYPE_POINTTAG));
  auto* polygons = static_cast<PolygonTag*>(mesh->GetTag(NODE_TYPE_POLYGONTAG));
  points->Resize(MESH_SIZE);
  polygons->Resize(MESH_SIZE);
  auto* point = static_cast<Vector*>(points->GetDataAddress());
  auto* polygon = static_cast<CPolygon*>(polygons->GetDataAddress());
  for (int32 i = 0; i < MESH_SIZE; ++i) {
    point[i] = Vector(Real(i), Real(i % 1000), Real(-i));
    polygon[i] = CPolygon(i, (i + 1) % MESH_SIZE, (i + 2) % MESH_SIZE, (i + 3) % MESH_SIZE);
  }
  document->InsertObjectLast(mesh);
  return document;
}

std::string ScenePath(const char* name) { return BenchFolder("scene-file").Path(name); }

void Save(benchmark::State& state, BaseDocument* document, const char* file)
{
  const Filename name(ScenePath(file).c_str());
  NativeSceneSaver saver;
  for (auto _ : state)
    if (!saver.Save(nullptr, name, document, 0)) state.SkipWithError("save failed");
}

void Load(benchmark::State& state, const char* file)
{
  const Filename name(ScenePath(file).c_str());
  NativeSceneLoader loader;
  for (auto _ : state) {
    state.PauseTiming();
    auto document = std::make_unique<BaseDocument>();
    state.ResumeTiming();
    String error;
    int32 imported = 0;
    if (loader.Load(nullptr, name, document.get(), SCENELOAD_OBJECTS | SCENELOAD_MATERIALS, &error,
                    &imported) != 0)
      state.SkipWithError("load failed");
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
}

// The file's bytes, as the native saver wrote them.
std::vector<uchar> FileBytes(const char* file)
{
  BaseFile in;
  std::vector<uchar> bytes;
  if (!in.Open(Filename(ScenePath(file).c_str()), GE_READ, FILE_NODIALOG, GE_MOTOROLA)) return bytes;
  bytes.resize(size_t(in.GetLength()));
  in.ReadBytes(bytes.data(), int32(bytes.size()));
  in.Close();
  return bytes;
}

void RawWrite(benchmark::State& state, const char* scene, const char* raw)
{
  const std::vector<uchar> bytes = FileBytes(scene);
  const Filename name(ScenePath(raw).c_str());
  for (auto _ : state) {
    BaseFile out;
    out.Open(name, GE_WRITE, FILE_NODIALOG, GE_MOTOROLA);
    out.WriteBytes(bytes.data(), int32(bytes.size()));
    if (!out.Close()) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(int64(state.iterations()) * int64(bytes.size()));
}

// Reads the scene file itself: the page cache holds a file written in one block in larger pieces than one
// written piece by piece, which would make the floor faster than the same read of the loader's file.
void RawRead(benchmark::State& state, const char* scene)
{
  const Filename name(ScenePath(scene).c_str());
  std::vector<uchar> bytes;
  for (auto _ : state) {
    BaseFile in;
    in.Open(name, GE_READ, FILE_NODIALOG, GE_MOTOROLA);
    bytes.resize(size_t(in.GetLength()));
    in.ReadBytes(bytes.data(), int32(bytes.size()));
    in.Close();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(int64(state.iterations()) * int64(bytes.size()));
}

void BM_SaveObjects(benchmark::State& state)
{
  RegisterClasses();
  auto document = ManyObjects();
  Save(state, document.get(), "objects.hlv");
}
void BM_RawWriteObjects(benchmark::State& state) { RawWrite(state, "objects.hlv", "objects.raw"); }
void BM_LoadObjects(benchmark::State& state) { Load(state, "objects.hlv"); }
void BM_RawReadObjects(benchmark::State& state) { RawRead(state, "objects.hlv"); }

void BM_SaveMesh(benchmark::State& state)
{
  RegisterClasses();
  auto document = BigMesh();
  Save(state, document.get(), "mesh.hlv");
}
void BM_RawWriteMesh(benchmark::State& state) { RawWrite(state, "mesh.hlv", "mesh.raw"); }
void BM_LoadMesh(benchmark::State& state) { Load(state, "mesh.hlv"); }
void BM_RawReadMesh(benchmark::State& state) { RawRead(state, "mesh.hlv"); }

// The saves run first: the other cases use the files they write.
BENCHMARK(BM_SaveObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWriteObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWriteMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMesh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawReadMesh)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
