// Stand-ins of classes that the conversion of older documents looks for but that no subsystem provides
// yet: the particle tag, the material wrapper of old files, and image savers under the movie-saver ids.
// Kept in one place so that the real classes can replace them.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/ge_registry.h"
#include "material/base_material.h"
#include "scene/base_object.h"
#include "scene/base_tag.h"

namespace conversion_test {

constexpr int32 TYPE_PARTICLETAG = 5630;
constexpr int32 TYPE_MATERIALWRAPPER = 5705;

class ParticleTag : public BaseTag
{
public:
  int32 GetType() const override { return TYPE_PARTICLETAG; }
};

// The wrapper ("chunk_mattiming") holds its material as its child.
class MaterialWrapper : public BaseMaterial
{
public:
  int32 GetType() const override { return TYPE_MATERIALWRAPPER; }
};

// Registers image savers (type 19) under the ids for the lifetime of the object.
class RegisteredSavers
{
public:
  explicit RegisteredSavers(std::vector<int32> ids) : ids_(std::move(ids))
  {
    for (int32 id : ids_) EXPECT_TRUE(RegistryAdd(id, REGISTRYTYPE_BITMAP_SAVER, &marker_));
  }
  ~RegisteredSavers()
  {
    for (int32 id : ids_) RegistryRemove(id, REGISTRYTYPE_BITMAP_SAVER);
  }
  RegisteredSavers(const RegisteredSavers&) = delete;
  RegisteredSavers& operator=(const RegisteredSavers&) = delete;

private:
  std::vector<int32> ids_;
  int marker_ = 0;
};

// Takes the savers registered under the ids out of the registry for the lifetime of the object, so that
// a file can name a saver that is not installed.
class AbsentSavers
{
public:
  explicit AbsentSavers(std::vector<int32> ids)
  {
    for (int32 id : ids)
      if (RegistryEntry* entry = RegistryFind(id, REGISTRYTYPE_BITMAP_SAVER)) {
        taken_.push_back({id, entry->GetData()});
        EXPECT_TRUE(RegistryRemove(id, REGISTRYTYPE_BITMAP_SAVER));
      }
  }
  ~AbsentSavers()
  {
    for (const auto& [id, saver] : taken_) RegistryAdd(id, REGISTRYTYPE_BITMAP_SAVER, saver);
  }
  AbsentSavers(const AbsentSavers&) = delete;
  AbsentSavers& operator=(const AbsentSavers&) = delete;

private:
  std::vector<std::pair<int32, void*>> taken_;
};

} // namespace conversion_test
