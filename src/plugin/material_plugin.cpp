// Plug-in materials and channel shaders: their render calls through the records of the first item, the
// conversion of old plug-in materials, and the registrations of both plug-in types.
#include "plugin/material_plugin.h"

#include <new>

#include "app/builtin_classes.h"
#include "foundation/base_container.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "plugin/node_plugin_entry.h"
#include "plugin/plugin_api_table.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_node_class.h"
#include "plugin/register_plugin.h"
#include "resource/ge_load_string.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/node_alloc.h"
#include "scene/typed_container.h"

namespace {

// There is one instance per plug-in type, so each registrar passes its own node type and allocator
// to the shared node registration.
template <int32 TYPE, ListNode* (*ALLOC)()>
bool RegisterType(int32 id, const String& name, const void* record, int32 recordSize, void* scriptContext)
{
  // Nodes of id 0 or below could not be told from the host classes and folder entries.
  return id > 0 && RegisterNodePluginOfType(TYPE, ALLOC, id, name, record, recordSize, scriptContext);
}

// These registrars are built at static initialisation. Each binds a plug-in type to the
// RegisterType instance that allocates the matching host class.
const PluginTypeRegistrar g_shader(PLUGINTYPE_SHADER, RegisterType<PLUGINTYPE_SHADER, PluginShader::Alloc>);
const PluginTypeRegistrar g_material(PLUGINTYPE_MATERIAL,
                                     RegisterType<PLUGINTYPE_MATERIAL, PluginMaterial::Alloc>);

// The record of the first item, with its instance; null while the plug-in is missing.
template <class Record>
const Record* FirstRecord(const PluginLayer& node, PluginDataBase** instance)
{
  *instance = node.GetInstance(0);
  // The first item is reinterpreted as the record type the caller names, so callers must ask for
  // the record that matches their node class. Without an instance the answer is null even if an
  // item exists.
  return *instance != nullptr ? reinterpret_cast<const Record*>(node.GetItem(0)) : nullptr;
}

// The standard settings a plug-in material takes from another material.
bool IsTransferredSetting(int32 id)
{
  // For example, 1100 and 1126 pass, while 1105, 1127 to 1129 and 1134 do not.
  return (id >= 1100 && id <= 1102) || (id >= 1108 && id <= 1126) || (id >= 1130 && id <= 1133) ||
         id == 520000000;
}

// The render info bit that each kind of the capability test reads.
int32 CapabilityBit(int32 kind)
{
  // Kinds not listed give 0, which IsChannelUsed treats as unused. For example, kind 6 reads bit
  // 0x2000 of the render info.
  switch (kind) {
    case 2: return 4;
    case 3: return 2;
    case 6: return 0x2000;
    case 7: return 8;
    case 10: return 0x10000000;
    case 11: return 0x4000;
    default: return 0;
  }
}

// Old plug-in materials that became standard materials with a shader in the colour channel: the old
// id and the shader's.
constexpr struct
{
  int32 material;
  int32 shader;
} CONVERTED_MATERIALS[] = {{8800, 5822}, {8801, 5823}, {8804, 5830}, {8805, 5825},
                           {8806, 5826}, {8809, 5827}, {8810, 5828}};

// This is a linear search over the seven pairs. For example, 8804 gives 5830, and 8802 gives 0,
// meaning the material is not converted.
int32 ConvertedShader(int32 oldId)
{
  for (const auto& converted : CONVERTED_MATERIALS)
    if (converted.material == oldId) return converted.shader;
  return 0;
}

constexpr int32 FILE_VERSION_PLUGIN_ITEMS = 7500;

// Slot 0 of the material table: a material of the class id, a plug-in material of the plug-in id.
BaseMaterial* NewMaterialOfType(int32 type, int32 realType)
{
  // For the plug-in class id, the plug-in id is used instead, and a zero plug-in id yields null. A
  // node that is not a BaseMaterial is deleted, so the caller gets null rather than a node of the
  // wrong kind.
  if (type == NODE_TYPE_PLUGINMATERIAL) {
    if (realType == 0) return nullptr;
    type = realType;
  }
  BaseList2D* node = NewMaterialById(type);
  auto* material = dynamic_cast<BaseMaterial*>(node);
  if (material == nullptr) delete node;
  return material;
}

ApiMaterial g_materialTable{};

// The table is one static instance. Filling sets its single entry and points the master table's
// material word at it.
void FillMaterialTable(PluginApiTable* table)
{
  g_materialTable.NewMaterialById = NewMaterialOfType;
  table->material = &g_materialTable;
}

ApiTableFiller g_filler(10, FillMaterialTable);

// The shader's region of the world's icon bitmap.
constexpr int32 SHADER_ICON_X = 72;
constexpr int32 SHADER_ICON_Y = 0;
constexpr int32 SHADER_ICON_SIZE = 24;

} // namespace

// Texts are compared one by one, so each appears once. A failed allocation leaves the list
// unchanged and answers false, just as a duplicate does.
bool RenderProblemList::Add(const String& text)
{
  for (const String& known : texts_)
    if (known == text) return false;
  try {
    texts_.push_back(text);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

PluginMaterial::~PluginMaterial()
{
  // Render data goes first, while the first item still exists, so the plug-in's FreeRender can
  // still be reached through its record.
  FreeRender();
  FreeItems();
}

int32 PluginMaterial::GetType() const { return PluginNodeType(*this, NODE_TYPE_PLUGINMATERIAL); }

bool PluginMaterial::IsInstanceOf(int32 type) const
{
  // A node answers both to its plug-in id and to the host class id, as well as to every type of a
  // standard material.
  return type == GetType() || type == NODE_TYPE_PLUGINMATERIAL || BaseMaterial::IsInstanceOf(type);
}

Atom* PluginMaterial::GetClone(int32 flags, AliasTable* translator)
{
  return FillClone(this, new (std::nothrow) PluginMaterial, flags, translator);
}

ListNode* PluginMaterial::Alloc() { return new (std::nothrow) PluginMaterial; }

const MaterialPluginRecord* PluginMaterial::Record(PluginDataBase** instance) const
{
  return FirstRecord<MaterialPluginRecord>(*this, instance);
}

bool PluginMaterial::ReadChunk(HyperFile* file, int32 id, int32 level)
{
  if (file == nullptr) return false;
  if (id == CHUNK_OLD_MATERIAL_DATA) {
    // Three values and a text that later versions keep elsewhere.
    int32 value = 0;
    // The three values and the text are read and thrown away. Reading stops at the first failure,
    // and the chunk still counts as handled.
    String text;
    for (int32 i = 0; i < 3; ++i)
      if (!file->ReadInt(&value)) return true;
    if (file->ReadString(&text)) file->SkipToEndChunk();
    return true;
  }
  if (id == CHUNK_OLD_PLUGIN_MATERIAL) {
    // A plug-in that could not read its data leaves the file in the middle of the chunk.
    if (level >= 0 && !ReadOldPluginMaterial(file, level) && file->GetError() == HYPERFILE_ERROR_NONE)
      file->SetError(HYPERFILE_ERROR_FORMAT);
    return true;
  }
  return BaseMaterial::ReadChunk(file, id, level);
}

bool PluginMaterial::Read(HyperFile* file, int32 id, int32 level)
{
  // The base reader goes first. Only the wrapped-material chunk is taken here, and it counts as
  // handled even when a negative level skips reading its elements.
  if (BaseMaterial::Read(file, id, level)) return true;
  if (file == nullptr || id != CHUNK_WRAPPED_MATERIAL) return false;
  if (level >= 0) ReadElements(file);
  return true;
}

bool PluginMaterial::ReadOldPluginMaterial(HyperFile* file, int32 level)
{
  // Existing items are freed first, so the data read here replaces them rather than adding to
  // them.
  FreeItems();
  int32 oldId = 0;
  if (!file->ReadInt(&oldId)) return false;
  const int32 shaderId = ConvertedShader(oldId);
  // When the material is not converted, the old id serves as both the stored id and the plug-in
  // id.
  if (shaderId == 0) return ReadPluginData(file, oldId, oldId, level);

  // The old material's data goes to the shader that took its place, in the colour channel of a
  // standard material under this node.
  auto* material = static_cast<Material*>(Material::Alloc());
  auto* shader = static_cast<PluginShader*>(PluginShader::Alloc());
  bool done = material != nullptr && shader != nullptr;
  if (done) {
    // Success needs both allocations, the shader reading the old data under its new shader id, and
    // the shader accepting the conversion message that carries the new material.
    material->InsertUnderLast(this);
    done = shader->ReadPluginData(file, oldId, shaderId, level) &&
           shader->Message(MSG_MATERIAL_CONVERTED, material);
  }
  if (!done) {
    file->SetError(ELEMENT_ERROR_MEMORY);
    delete shader;
    delete material;
    return false;
  }
  // The shader joins the channel only after everything succeeded. For example, old id 8801 becomes
  // a standard material with shader 5823 in its colour channel.
  material->GetChannel(CHANNEL_COLOR)->SetShader(shader);
  return true;
}

bool PluginMaterial::Message(int32 id, void* data)
{
  // BaseMaterial::Message is bypassed for undo so that only this whole-material entry is recorded.
  // Every other message goes through the base material.
  if (id != MSG_ADD_UNDO) return BaseMaterial::Message(id, data);
  // In place of the base material's entry: the plug-in's data is the material's.
  if (auto* document = static_cast<BaseDocument*>(data)) document->AddUndo(UNDO_MATERIAL_DATA, this);
  return BaseList2D::Message(id, data);
}

bool PluginMaterial::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  // The update message is sent before the base stores the value.
  Message(MSG_UPDATE, nullptr);
  return BaseMaterial::SetParameter(id, value, flags);
}

bool PluginMaterial::Compare(const BaseMaterial* other) const
{
  // A different type is never equal. If either side has no first item, the matching type alone
  // decides.
  if (other == nullptr || other->GetType() != GetType()) return false;
  auto* that = dynamic_cast<const PluginMaterial*>(other);
  if (that == nullptr || GetItem(0) == nullptr || that->GetItem(0) == nullptr) return true;
  BaseContainer mine, theirs;
  // The settings are gathered through the plug-in's message on both sides. Message is not const,
  // hence the casts.
  const_cast<PluginMaterial*>(this)->Message(MSG_MATERIAL_GIVE_SETTINGS, &mine);
  const_cast<PluginMaterial*>(that)->Message(MSG_MATERIAL_GIVE_SETTINGS, &theirs);
  return ContainersEqual(mine, theirs);
}

bool PluginMaterial::CollectTextures(BaseDocument* document, void* list, int32 flags)
{
  const Filename none;
  const String name = GetName();
  const String extra;
  CollectTexturesData data;
  // Without a document, an empty filename stands in. The strings live on this stack frame, so the
  // pointers in data are valid only during the message call.
  data.documentPath = document != nullptr ? &document->GetDocumentPath() : &none;
  data.ownerName = &name;
  data.list = list;
  data.flags = flags;
  data.channel = -1;
  data.extra = &extra;
  Message(MSG_MATERIAL_COLLECT_TEXTURES, &data);
  return true;
}

int32 PluginMaterial::CheckShaders(int32 a, int32 b, int32 c, int32 d)
{
  PluginDataBase* instance = nullptr;
  const MaterialPluginRecord* record = Record(&instance);
  // The result is 1 when the plug-in or its callback is missing.
  if (record == nullptr || record->CheckShaders == nullptr) return 1;
  return record->CheckShaders(instance, this, a, b, c, d);
}

int32 PluginMaterial::GetRenderInfo()
{
  PluginDataBase* instance = nullptr;
  const MaterialPluginRecord* record = Record(&instance);
  if (record == nullptr || record->GetRenderInfo == nullptr) return 0;
  return record->GetRenderInfo(instance, this);
}

int32 PluginMaterial::InitRender(const RenderInitData* data)
{
  PluginDataBase* instance = nullptr;
  const MaterialPluginRecord* record = Record(&instance);
  // For a missing plug-in, a problem text is added, at most once per distinct text, and 0 is
  // returned rather than an error code.
  if (record == nullptr) {
    if (data != nullptr && data->problems != nullptr) {
      String text = GetName() + String(" ") + GeLoadString(IDS_PLUGIN_MISSING);
      String missing;
      const PluginLayerItem* first = GetItemAt(0);
      // The missing plug-in's name is appended only when the first item holds preserved data and a
      // name is found.
      if (first != nullptr && first->preserved != nullptr && GetPluginName(&missing))
        text += String(" ") + missing;
      data->problems->Add(text);
    }
    return 0;
  }
  // Freeing first lets a repeated InitRender drop the previous copy and call the plug-in's
  // FreeRender before starting again. renderData_ is a snapshot of the settings at this moment.
  FreeRender();
  renderData_ = new (std::nothrow) BaseContainer(GetSettings());
  if (renderData_ == nullptr) return INITRENDER_OUT_OF_MEMORY;
  return record->InitRender != nullptr ? record->InitRender(instance, this, data) : 0;
}

void PluginMaterial::FreeRender()
{
  // The guard on renderData_ makes the plug-in's FreeRender run at most once per successful
  // InitRender. Later calls, such as the destructor's, do nothing.
  if (renderData_ == nullptr) return;
  delete renderData_;
  renderData_ = nullptr;
  PluginDataBase* instance = nullptr;
  const MaterialPluginRecord* record = Record(&instance);
  if (record != nullptr && record->FreeRender != nullptr) record->FreeRender(instance, this);
}

void PluginMaterial::RenderNotify(void* a, void* b)
{
  PluginDataBase* instance = nullptr;
  const MaterialPluginRecord* record = Record(&instance);
  if (record != nullptr && record->RenderNotify != nullptr) record->RenderNotify(instance, this, a, b);
}

// The member pointer selects which sample callback runs. Nothing is called for a null sample or a
// missing plug-in or callback.
void PluginMaterial::CallSample(SampleCall call, VolumeData* sample)
{
  PluginDataBase* instance = nullptr;
  const MaterialPluginRecord* record = Record(&instance);
  if (record != nullptr && record->*call != nullptr && sample != nullptr)
    (record->*call)(instance, this, sample);
}

void PluginMaterial::Displace(VolumeData* sample) { CallSample(&MaterialPluginRecord::Displace, sample); }
void PluginMaterial::ChangeNormal(VolumeData* sample)
{
  CallSample(&MaterialPluginRecord::ChangeNormal, sample);
}
void PluginMaterial::CalcTransparency(VolumeData* sample)
{
  CallSample(&MaterialPluginRecord::CalcTransparency, sample);
}
void PluginMaterial::CalcAlpha(VolumeData* sample) { CallSample(&MaterialPluginRecord::CalcAlpha, sample); }
void PluginMaterial::CalcVolumetric(VolumeData* sample)
{
  CallSample(&MaterialPluginRecord::CalcVolumetric, sample);
}

VolumeData* PluginMaterial::CalcSurface(VolumeData* sample)
{
  PluginDataBase* instance = nullptr;
  const MaterialPluginRecord* record = Record(&instance);
  // Without the plug-in or its callback, the sample is given a white surface and returned. With
  // one, a null sample yields null without a call.
  if (record == nullptr || record->CalcSurface == nullptr) {
    SetWhiteSurface(sample);
    return sample;
  }
  return sample != nullptr ? record->CalcSurface(instance, this, sample) : nullptr;
}

bool PluginMaterial::IsChannelUsed(int32 kind)
{
  // Kind 0 is always used. For example, kind 3 counts as used only when bit 2 of the render info
  // is set.
  if (kind == 0) return true;
  const int32 bit = CapabilityBit(kind);
  return bit != 0 && (GetRenderInfo() & bit) != 0;
}

Vector PluginMaterial::GetChannelDisplayColor(int32 kind)
{
  // Kind -1 is left to the base material. Kind 0, and kind 2 with the white-bump flag set, show
  // white, and every other kind shows a default vector.
  if (kind == -1) return BaseMaterial::GetChannelDisplayColor(kind);
  if (kind == 0 || (kind == 2 && (GetRenderInfo() & MATERIAL_RENDERINFO_WHITE_BUMP) != 0))
    return Vector(1, 1, 1);
  return Vector();
}

void PluginMaterial::MergeSettings(const BaseContainer& source)
{
  // Only transferred ids are copied into the host settings. The whole source is then passed to the
  // plug-in, which is why its constness is cast away for the message.
  for (int32 i = 0; i < source.GetCount(); ++i) {
    const int32 id = source.GetIndexId(i);
    if (!IsTransferredSetting(id)) continue;
    if (const ContainerData* value = source.GetData(id)) GetSettings().SetData(id, *value);
  }
  Message(MSG_MATERIAL_TAKE_SETTINGS, const_cast<BaseContainer*>(&source));
}

void PluginMaterial::CopySettings(BaseContainer* target)
{
  if (target == nullptr) return;
  // The host settings are copied first, so the plug-in's message can add to them or overwrite
  // them.
  target->CopyFrom(GetSettings());
  Message(MSG_MATERIAL_GIVE_SETTINGS, target);
}

PluginShader::~PluginShader() { FreeItems(); }

int32 PluginShader::GetType() const { return PluginNodeType(*this, NODE_TYPE_PLUGINSHADER); }

bool PluginShader::IsInstanceOf(int32 type) const
{
  return type == GetType() || type == NODE_TYPE_PLUGINSHADER || BaseList2D::IsInstanceOf(type);
}

Atom* PluginShader::GetClone(int32 flags, AliasTable* translator)
{
  return FillClone(this, new (std::nothrow) PluginShader, flags, translator);
}

ListNode* PluginShader::Alloc() { return new (std::nothrow) PluginShader; }

PluginShader* PluginShader::Alloc(int32 pluginId)
{
  // Plug-in id 0 gives null without a lookup. An element that is not a PluginShader is deleted.
  BaseList2D* node = pluginId != 0 ? NewElementById(pluginId, REGISTRYTYPE_SHADER) : nullptr;
  auto* shader = dynamic_cast<PluginShader*>(node);
  if (shader == nullptr) delete node;
  return shader;
}

const ShaderPluginRecord* PluginShader::Record(PluginDataBase** instance) const
{
  return FirstRecord<ShaderPluginRecord>(*this, instance);
}

bool PluginShader::Message(int32 id, void* data)
{
  // The shader belongs to the material whose channel holds it: changes are the material's.
  auto* material = dynamic_cast<BaseMaterial*>(GetListOwner());
  // The owner of the list, as a material, takes the undo entry. A state query sets value 4 in the
  // flags and marks the material's preview dirty and updates it. The base message then runs in
  // every case.
  if (id == MSG_ADD_UNDO) {
    if (auto* document = static_cast<BaseDocument*>(data); document != nullptr && material != nullptr)
      document->AddUndo(UNDO_MATERIAL_DATA, material);
  } else if (id == MSG_QUERY_STATE) {
    if (auto* state = static_cast<QueryStateData*>(data)) state->flags |= 4;
    if (material != nullptr) {
      material->SetPreviewDirty(true);
      material->Message(MSG_UPDATE, nullptr);
    }
  }
  return BaseList2D::Message(id, data);
}

bool PluginShader::GetIcon(IconData* icon) const
{
  if (icon == nullptr) return false;
  *icon = IconData(GetWorldIconBitmap(), SHADER_ICON_X, SHADER_ICON_Y, SHADER_ICON_SIZE, SHADER_ICON_SIZE);
  return true;
}

int32 PluginShader::GetRenderInfo()
{
  PluginDataBase* instance = nullptr;
  const ShaderPluginRecord* record = Record(&instance);
  return record != nullptr && record->GetRenderInfo != nullptr ? record->GetRenderInfo(instance, this) : 0;
}

int32 PluginShader::InitRender(const RenderInitData* data)
{
  PluginDataBase* instance = nullptr;
  const ShaderPluginRecord* record = Record(&instance);
  // Unlike the material, which answers 0, a shader without its plug-in or callback reports
  // INITRENDER_PLUGIN_MISSING.
  if (record == nullptr || record->InitRender == nullptr) return INITRENDER_PLUGIN_MISSING;
  return record->InitRender(instance, this, data);
}

void PluginShader::FreeRender()
{
  PluginDataBase* instance = nullptr;
  const ShaderPluginRecord* record = Record(&instance);
  if (record != nullptr && record->FreeRender != nullptr) record->FreeRender(instance, this);
}

bool PluginShader::Check(int32 a, int32 b, int32 c, int32 d)
{
  PluginDataBase* instance = nullptr;
  const ShaderPluginRecord* record = Record(&instance);
  // The check passes when the plug-in or its callback is missing.
  return record == nullptr || record->Check == nullptr || record->Check(instance, this, a, b, c, d);
}

Vector PluginShader::Output(const ChannelData* data)
{
  PluginDataBase* instance = nullptr;
  const ShaderPluginRecord* record = Record(&instance);
  // The colour starts black and stays black unless the plug-in writes into it.
  Real color[3] = {0.0f, 0.0f, 0.0f};
  if (record != nullptr && record->Output != nullptr) record->Output(instance, this, data, color);
  return Vector(color[0], color[1], color[2]);
}

Vector PluginShader::Output(const Vector& point, const Vector& normal, const Vector& uvw, Real offset,
                            Real scale)
{
  ChannelData data;
  // The two arrays are parallel: uvw goes into data.uvw, point into data.extra, and normal into
  // data.delta, one component per element.
  const Vector* vectors[] = {&uvw, &point, &normal};
  Real* fields[] = {data.uvw, data.extra, data.delta};
  for (int32 i = 0; i < 3; ++i) {
    fields[i][0] = vectors[i]->x;
    fields[i][1] = vectors[i]->y;
    fields[i][2] = vectors[i]->z;
  }
  data.offset = offset;
  data.scale = scale;
  return Output(&data);
}

bool RegisterMaterialPlugin(int32 id, const String& name, int32 info, PluginDataAllocator allocator,
                            int32 level)
{
  // A null allocator is refused. The record is filled on the stack and handed over together with
  // its size.
  if (allocator == nullptr) return false;
  MaterialPluginRecord record;
  FillMaterialPluginCallbacks(&record, allocator, info, level, HLV_API_VERSION);
  return RegisterPluginInternal(PLUGINTYPE_MATERIAL, id, &name, &record, int32(sizeof record));
}

bool RegisterShaderPlugin(int32 id, const String& name, int32 info, PluginDataAllocator allocator,
                          int32 level)
{
  if (allocator == nullptr) return false;
  ShaderPluginRecord record;
  FillShaderPluginCallbacks(&record, allocator, info, level, HLV_API_VERSION);
  return RegisterPluginInternal(PLUGINTYPE_SHADER, id, &name, &record, int32(sizeof record));
}

namespace {

// The first entry of a material or shader plug-in, depth first.
PluginEntry* FindMaterialEntry(PluginEntry* entry)
{
  // Siblings are searched in order, each entry before its children. The first material or shader
  // entry found is returned.
  for (; entry != nullptr; entry = entry->GetNext()) {
    const int32 type = entry->GetPluginType();
    if (type == PLUGINTYPE_MATERIAL || type == PLUGINTYPE_SHADER) return entry;
    if (PluginEntry* below = FindMaterialEntry(entry->GetDown())) return below;
  }
  return nullptr;
}

} // namespace

void FreeMaterialPlugins()
{
  while (PluginEntry* entry = FindMaterialEntry(GetFirstPluginEntry())) delete entry;
}
