// The load context of a scene read: alias keys collected through the alias table, which reading
// uses the way copying does: an identity read is the "copy" recorded for its key, a link read is a link
// to that key.
#include "scene/load_context.h"

#include <new>

#include "foundation/ge_alias_table.h"
#include "foundation/hyper_file.h"

SceneLoadContext::SceneLoadContext() { AliasTable::Alloc(&aliases_); }

SceneLoadContext::~SceneLoadContext() { AliasTable::Free(&aliases_); }

void SceneLoadContext::Attach(HyperFile* file)
{
  if (file != nullptr) file->SetLoadContext(this);
}

void SceneLoadContext::Detach(HyperFile* file)
{
  if (file != nullptr) file->SetLoadContext(nullptr);
}

SceneLoadContext* SceneLoadContext::Of(const HyperFile* file)
{
  return file == nullptr ? nullptr : static_cast<SceneLoadContext*>(file->GetLoadContext());
}

bool SceneLoadContext::RegisterIdentity(const uchar key[8], SmartLinkTarget* identity)
{
  return aliases_ != nullptr && aliases_->AddCopy(key, identity);
}

bool SceneLoadContext::RegisterLink(const uchar key[8], SmartLink* link)
{
  return aliases_ != nullptr && aliases_->AddLink(key, link, nullptr);
}

void SceneLoadContext::Finish()
{
  // No link is given back: a key without an identity in this file names nothing here.
  if (aliases_ != nullptr) aliases_->Translate(false);
}

bool SceneLoadContext::AddOldMaterialKey(int32 key, BaseList2D* material)
{
  try {
    oldMaterials_.emplace_back(key, material);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

BaseList2D* SceneLoadContext::FindOldMaterial(int32 key) const
{
  for (const auto& entry : oldMaterials_)
    if (entry.first == key) return entry.second;
  return nullptr;
}
