// Tags: cloning with the origin chain, the old tag chunk, the expression parameters, undo and state
// messages, and the expression priority value type.
#include "scene/base_tag.h"

#include <new>

#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "gui/windows/emu_window.h"
#include "resource/ge_load_string.h"
#include "scene/base_document.h"
#include "scene/base_object.h"

namespace {

// Registers PriorityData as a value type that is stored as three integers: mode, offset and flag.
// Copy, compare, write and read all work on those three fields.
class PriorityDataType : public CustomDataType
{
public:
  int32 GetId() const override { return CUSTOMDATATYPE_PRIORITY; }
  // With nothrow, a failed allocation gives null instead of throwing.
  void* AllocData() override { return new (std::nothrow) PriorityData; }
  void FreeData(void* data) override { delete static_cast<PriorityData*>(data); }
  bool CopyData(const void* source, void* destination, AliasTable*) override
  {
    if (source == nullptr || destination == nullptr) return false;
    *static_cast<PriorityData*>(destination) = *static_cast<const PriorityData*>(source);
    return true;
  }
  // Tests only for equality, with no ordering: 0 when all three fields match, else 1. For example,
  // {2,0,0} against {2,1,0} gives 1.
  int32 Compare(const void* a, const void* b) override
  {
    const auto* x = static_cast<const PriorityData*>(a);
    const auto* y = static_cast<const PriorityData*>(b);
    return x->mode == y->mode && x->offset == y->offset && x->flag == y->flag ? 0 : 1;
  }
  bool WriteData(const void* data, HyperFile* file) override
  {
    const auto* p = static_cast<const PriorityData*>(data);
    return p != nullptr && file->WriteInt(p->mode) && file->WriteInt(p->offset) && file->WriteInt(p->flag);
  }
  bool ReadData(void* data, HyperFile* file, int32 level) override
  {
    auto* p = static_cast<PriorityData*>(data);
    if (p == nullptr) return false;
    // A negative level succeeds without reading, so the values stay as they are.
    if (level < 0) return true;
    return file->ReadInt(&p->mode) && file->ReadInt(&p->offset) && file->ReadInt(&p->flag);
  }
  const char* GetResourceSymbol() const override { return "PRIORITY"; }
};

} // namespace

// A type that is already registered gives true without a second registration. A failed
// registration deletes the instance it could not hand over.
bool RegisterPriorityDataType()
{
  if (FindCustomDataTypePlugin(CUSTOMDATATYPE_PRIORITY) != nullptr) return true;
  auto* type = new (std::nothrow) PriorityDataType;
  if (type == nullptr) return false;
  if (!RegisterCustomDataTypePlugin(String("PRIORITY"), DATATYPE_INFO_NOGRAPH, type, 0)) {
    delete type;
    return false;
  }
  return true;
}

// dynamic_cast gives null when the list owner is not an object.
BaseObject* BaseTag::GetObject() { return dynamic_cast<BaseObject*>(GetListOwner()); }

Atom* BaseTag::GetClone(int32 flags, AliasTable* translator)
{
  auto* clone = dynamic_cast<BaseTag*>(AllocSameType(REGISTRYTYPE_TAG));
  if (clone == nullptr) return nullptr;
  // Every clone points to the head of the chain. For example, if A is cloned to B (origin A) and B
  // is cloned to C, C also gets origin A.
  clone->origin_ = origin_ != nullptr ? origin_ : this;
  // If the copy fails, the half-made clone is freed and null is returned.
  if (!CopyTo(clone, flags, translator)) {
    delete clone;
    return nullptr;
  }
  return clone;
}

bool BaseTag::CopyData(Atom* destination, int32 flags, AliasTable* translator)
{
  if (!BaseList2D::CopyData(destination, flags, translator)) return false;
  auto* target = dynamic_cast<BaseTag*>(destination);
  // A destination that is not a tag of the same type still counts as success once the base data is
  // copied. Only a same-type tag gets the class's own data.
  if (target == nullptr || target->GetType() != GetType()) return true;
  return CopyData(target, translator);
}

bool BaseTag::CopyData(BaseTag*, AliasTable*) { return true; }

bool BaseTag::Read(HyperFile* file, int32 id, int32 level)
{
  // Chunks the base layer knows are handled first; the old tag chunk is only checked for ids it
  // leaves.
  if (BaseList2D::Read(file, id, level)) return true;
  // For files up to version 7499, reads the settings container and skips to the end of the chunk
  // only if that read succeeds. It answers true either way.
  if (id == CHUNK_OLD_TAG && file->GetFileVersion() <= FILE_VERSION_OLD_TAG) {
    if (file->ReadContainer(&GetSettings(), false)) file->SkipToEndChunk();
    return true;
  }
  return false;
}

bool BaseTag::Message(int32 id, void* data)
{
  if (id == MSG_ADD_UNDO) {
    // The data of this message is the document that records the undo.
    if (auto* document = static_cast<BaseDocument*>(data)) document->AddUndo(UNDO_TAG_DATA, this);
  } else if (id == MSG_QUERY_STATE) {
    BaseObject* object = GetObject();
    // A tag on no object answers true without touching the state.
    if (object == nullptr) return true;
    if (auto* state = static_cast<QueryStateData*>(data))
      state->flags |= (object->GetBit(BIT_ACTIVE) ? 1 : 2) | 4;
  }
  // The base layer still receives every message, handled here or not.
  return BaseList2D::Message(id, data);
}

bool BaseTag::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  // Only runs when no earlier layer has supplied a value. A missing enable switch reads as 1. A
  // missing priority, or one of another type, reads as the defaults: mode 2, offset 0, flag 0.
  if ((flags & PARAMFLAG_HANDLED) == 0) {
    const int32 first = id.GetLevel(0).id;
    if (first == TAGEXPR_ENABLE) {
      value = ContainerData(GetSettings().GetInt(TAGEXPR_ENABLE, 1));
      flags |= PARAMFLAG_HANDLED;
    } else if (first == TAGEXPR_PRIORITY) {
      const ContainerData* stored = GetSettings().GetData(TAGEXPR_PRIORITY);
      if (stored != nullptr && stored->GetType() == CUSTOMDATATYPE_PRIORITY) {
        value = *stored;
      } else {
        const PriorityData defaults;
        value = ContainerData();
        value.InitCustomData(CUSTOMDATATYPE_PRIORITY, &defaults);
      }
      flags |= PARAMFLAG_HANDLED;
    }
  }
  // The named-element layer does nothing more for a value already supplied.
  if ((flags & PARAMFLAG_HANDLED) != 0) return true;
  return BaseList2D::GetParameter(id, value, flags);
}

bool BaseTag::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  const bool result = BaseList2D::SetParameter(id, value, flags);
  // The owning object is marked dirty after every set, whatever the result, so its caches see the
  // change.
  if (BaseObject* object = GetObject()) object->Message(MSG_MARK_DIRTY, nullptr);
  return result;
}

String BaseTag::GetExtraText() const
{
  return GeLoadString((GetInfo() & TAG_INFO_EXPRESSION) != 0 ? STRING_EXPRESSION_TAG_KIND : STRING_TAG_KIND);
}

void BaseTag::DrawIcon(int32 x, int32 y, EmuWindow* target)
{
  IconData icon;
  icon.Clear();
  // Draws nothing without a target, an icon or its bitmap. Clearing the icon first keeps the
  // bitmap test valid when no icon is found.
  if (target == nullptr || !GetPluginIcon(&icon) || icon.bmp == nullptr) return;
  target->DrawBitmap(icon.bmp, x, y, ICON_SIZE, ICON_SIZE, icon.x, icon.y, icon.w, icon.h, ICON_DRAW_MODE);
}

bool BaseTag::PrepareMaterial(void*, void*, void*) { return true; }

// 0 does not stop the scene-execution pass.
int32 BaseTag::Execute(BaseDocument*, BaseObject*, void*, int32, int32) { return 0; }

// false lets the pass add the tag itself.
bool BaseTag::AddToExecution(void*) { return false; }
