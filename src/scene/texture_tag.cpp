// The texture tag, its projection record and the module that holds the tag's icon bitmaps.
#include "scene/texture_tag.h"

#include <cmath>
#include <new>

#include "bitmap/base_bitmap.h"
#include "bitmap/image_filter.h"
#include "foundation/container_data.h"
#include "foundation/ge_debug_sink.h"
#include "foundation/ge_filename.h"
#include "foundation/hyper_file.h"
#include "gui/windows/emu_window.h"
#include "material/base_material.h"
#include "resource/description.h"
#include "resource/description_resource.h"
#include "resource/ge_load_string.h"
#include "resource/module_register.h"
#include "resource/string_table.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/load_context.h"

namespace {

constexpr int32 STRING_TEXTURE_KIND = 11572;
constexpr int32 STRING_TEXTURE_TAG = 16314;
constexpr int32 ICON_BITMAP_SIZE = 22;
constexpr int32 PLAIN_DRAW_MODE = 1;
// Lengths this close to zero count as no tiling; see TilesOf.
constexpr Real TILES_EPSILON = 0.0001f;
constexpr int32 FILE_VERSION_MATERIAL_KEYS = 7500;

// Filled in by another module; each member that is still null means the tag skips that call.
TextureTagHooks g_hooks;

// Both exist empty from program load; the module start gives them their pixels.
BaseBitmap& DefaultIcon()
{
  static BaseBitmap bitmap;
  return bitmap;
}

BaseBitmap& ScratchIcon()
{
  static BaseBitmap bitmap;
  return bitmap;
}

// Reports the start's success as 1 and its failure as 0.
int32 ModuleStart() { return TextureTagModuleStart() ? 1 : 0; }

// Registering at program load ties TextureTagModuleStart and TextureTagModuleEnd to the module's
// start and end at TEXTURE_TAG_MODULE_PRIORITY.
ModuleRegister g_module(TEXTURE_TAG_MODULE_PRIORITY, ModuleStart, TextureTagModuleEnd);

// Tiles are the reciprocal of the length: length 0.25 gives 4 tiles; a length within TILES_EPSILON
// of zero, on either side, gives 0 instead of a huge count.
Real TilesOf(Real length) { return std::fabs(length) > TILES_EPSILON ? 1.0f / length : 0.0f; }
// The inverse of TilesOf: 4 tiles give length 0.25, and 0 tiles give length 0, which TilesOf maps
// back to 0.
Real LengthOf(Real tiles) { return tiles != 0.0f ? 1.0f / tiles : 0.0f; }

Real VectorLength(const Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// One component (1000 x, 1001 y, 1002 z) of a vector, or the whole vector for no second level; null for
// any other second level.
Real* Component(Vector& v, const ParameterId& id)
{
  // With fewer than two levels there is no component to point at; both callers test IsWhole first,
  // so such ids are answered as whole vectors before reaching here.
  if (id.GetCount() < 2) return nullptr;
  switch (id.GetLevel(1).id) {
    case 1000: return &v.x;
    case 1001: return &v.y;
    case 1002: return &v.z;
    default: return nullptr;
  }
}
// A second level of id 0 also counts as the whole vector.
bool IsWhole(const ParameterId& id) { return id.GetCount() < 2 || id.GetLevel(1).id == 0; }

// The preview of the material scaled into the scratch bitmap, else the default icon.
BaseBitmap* IconBitmapOf(const BaseMaterial* material)
{
  // The scratch bitmap is shared, so each call with a previewed material overwrites the pixels of
  // the last one; a returned scratch pointer shows this material only until the next call.
  if (material != nullptr) {
    BaseBitmap* preview = material->GetPreview(true);
    // A material without a preview shows the default icon.
    if (preview != nullptr && preview->GetWidth() > 0 &&
        preview->ScaleTo(&ScratchIcon(), 256, true, false) != 0)
      return &ScratchIcon();
  }
  // Without loaded pixels in the default icon, as before the module start or after a failed one,
  // the answer is null.
  return DefaultIcon().GetWidth() > 0 ? &DefaultIcon() : nullptr;
}

} // namespace

// The one hook set for all texture tags; other modules fill in its members.
TextureTagHooks& GetTextureTagHooks() { return g_hooks; }

bool TextureTagModuleStart()
{
  BaseBitmap& scratch = ScratchIcon();
  BaseBitmap& icon = DefaultIcon();
  // The scratch bitmap is set up first as a 22 by 22, 24-bit plain bitmap; if that fails the start
  // stops before any file is read.
  if (scratch.Init(ICON_BITMAP_SIZE, ICON_BITMAP_SIZE, 24, DRAWPORT_KIND_PLAIN) <= 0) return false;
  // The file is material.tif in the bmp folder of the resource path.
  const Filename name =
    Filename::Add(Filename::Add(GeGetResourcePath(), Filename("bmp")), Filename("material.tif"));
  // When the load fails the scratch bitmap keeps its pixels until TextureTagModuleEnd frees them.
  if (icon.Load(name) != IMAGE_RESULT_OK) {
    GeDebugSink("material.tif could not be loaded", __LINE__, __FILE__);
    return false;
  }
  // Two red diagonals, from (0, 0) to (21, 21) and from (0, 21) to (21, 0), are drawn over the
  // loaded icon.
  icon.SetPenRGB(255, 0, 0);
  icon.DrawLine(0, 0, ICON_BITMAP_SIZE - 1, ICON_BITMAP_SIZE - 1);
  icon.DrawLine(0, ICON_BITMAP_SIZE - 1, ICON_BITMAP_SIZE - 1, 0);
  return true;
}

void TextureTagModuleEnd()
{
  // Frees the pixels of both bitmaps; the bitmap objects themselves remain as function statics.
  ScratchIcon().FreeImage();
  DefaultIcon().FreeImage();
}

// --- The projection --------------------------------------------------------------------------------

BaseMaterial* TextureProjection::GetMaterial(const BaseDocument* document) const
{
  // The link is resolved in the given document, asking for a node of NODE_TYPE_BASEMATERIAL.
  return static_cast<BaseMaterial*>(material.GetLink(document, NODE_TYPE_BASEMATERIAL));
}

void TextureProjection::SetRotation(const Vector& hpb)
{
  // Angles and matrix are set together so that rotationMatrix always matches rotation;
  // SetParameter changes the rotation only through here for that reason.
  rotation = hpb;
  Matrix::SetRotHPB(rotationMatrix, hpb);
}

Matrix TextureProjection::GetMl() const
{
  Matrix axes;
  // The axes are rotationMatrix times correction, each then scaled by its size component; SetMl
  // builds correction so that this product gives back the normalised axes it was handed.
  Matrix::Mul(axes, rotationMatrix, correction);
  return Matrix(position, axes.v1 * size.x, axes.v2 * size.y, axes.v3 * size.z);
}

Matrix TextureProjection::GetMln() const
{
  Matrix m;
  // Built from rotation alone: neither size nor correction enters, so the axes have unit length.
  Matrix::SetRotHPB(m, rotation);
  m.off = position;
  return m;
}

void TextureProjection::SetMl(const Matrix& m)
{
  position = m.off;
  // Each size component is the length of its axis: axes (2, 0, 0), (0, 3, 0) and (0, 0, 1) give
  // size (2, 3, 1).
  size = Vector(VectorLength(m.v1), VectorLength(m.v2), VectorLength(m.v3));
  // When all three axes have zero length the orientation is reset to identity, keeping the
  // position and the zero size.
  if (size.x == 0.0f && size.y == 0.0f && size.z == 0.0f) {
    rotation = Vector();
    rotationMatrix = Matrix();
    correction = Matrix();
    return;
  }
  // An axis of zero length stays zero, since only non-zero lengths are divided out.
  Matrix normal(Vector(), m.v1, m.v2, m.v3);
  if (size.x != 0.0f) normal.v1 = m.v1 * (1.0f / size.x);
  if (size.y != 0.0f) normal.v2 = m.v2 * (1.0f / size.y);
  if (size.z != 0.0f) normal.v3 = m.v3 * (1.0f / size.z);
  // The angles come from the normalised axes; correction then holds what the HPB rotation alone
  // does not reproduce, so GetMl rebuilds the axes exactly.
  SetRotation(Matrix::GetHPB(normal));
  Matrix inverse;
  Matrix::Invert(inverse, rotationMatrix);
  Matrix::Mul(correction, inverse, normal);
  // Only the axes matter to correction, so its offset is cleared.
  correction.off = Vector();
}

bool TextureProjection::Write(HyperFile* file)
{
  // The order of fields is the file layout that Read follows; the two zero ints fill the places
  // Read takes as a spare value and an old material key, and the false bool the place it reads and
  // discards. The first failed write stops the rest.
  return file->WriteChunkStart(CHUNK_TEXTURE_PROJECTION, TEXTURE_PROJECTION_LEVEL) &&
         file->WriteVector(position) && file->WriteVector(size) && file->WriteVector(rotation) &&
         file->WriteMatrix(rotationMatrix) && file->WriteMatrix(correction) && file->WriteFloat(offsetX) &&
         file->WriteFloat(offsetY) && file->WriteFloat(lengthX) && file->WriteFloat(lengthY) &&
         file->WriteBool(tile != 0) && file->WriteBool(seamless != 0) && file->WriteBool(mix != 0) &&
         file->WriteInt(projectionKind) && file->WriteInt(side) && file->WriteInt(0) && file->WriteInt(0) &&
         file->WriteString(restriction) && file->WriteBool(false) && material.Write(file) &&
         file->WriteChunkEnd();
}

bool TextureProjection::Read(HyperFile* file, int32 id, int32 level)
{
  // Any chunk but the projection's is declined, so TextureTag::Read can offer chunks here after
  // the base tag.
  if (id != CHUNK_TEXTURE_PROJECTION) return false;
  bool flags[3] = {};
  int32 spare = 0, materialKey = 0;
  // The reads run in the order Write wrote them, and the first failure stops the rest.
  bool ok = level >= 0 && file->ReadVector(&position) && file->ReadVector(&size) &&
            file->ReadVector(&rotation) && file->ReadMatrix(&rotationMatrix) &&
            file->ReadMatrix(&correction) && file->ReadFloat(&offsetX) && file->ReadFloat(&offsetY) &&
            file->ReadFloat(&lengthX) && file->ReadFloat(&lengthY) && file->ReadBool(&flags[0]) &&
            file->ReadBool(&flags[1]) && file->ReadBool(&flags[2]) && file->ReadInt(&projectionKind) &&
            file->ReadInt(&side) && file->ReadInt(&spare) && file->ReadInt(&materialKey);
  if (ok) {
    // The three flags are kept as 0 or 1 in int fields.
    tile = flags[0] ? 1 : 0;
    seamless = flags[1] ? 1 : 0;
    mix = flags[2] ? 1 : 0;
    SceneLoadContext* context = SceneLoadContext::Of(file);
    // Files before version 7500 name the material by a key that the load context maps to a
    // material; newer files carry the link itself.
    if (context != nullptr && file->GetFileVersion() < FILE_VERSION_MATERIAL_KEYS)
      material.SetLink(context->FindOldMaterial(materialKey));
  }
  bool unused = false;
  // Level 1 adds the restriction string, level 2 the discarded bool and level 3 the material link;
  // each needs everything before it to have been read.
  ok = ok && level > 0 && file->ReadString(&restriction);
  ok = ok && level > 1 && file->ReadBool(&unused);
  if (ok && level > 2) material.Read(file);
  // Skipping leaves the file at the chunk end whatever level the chunk had, so the next chunk is
  // read from its start.
  file->SkipToEndChunk();
  return true;
}

bool TextureProjection::CopyData(Atom* destination, int32, AliasTable* translator)
{
  // The destination is taken to be a TextureProjection with no check.
  auto* target = static_cast<TextureProjection*>(destination);
  target->position = position;
  target->size = size;
  target->rotation = rotation;
  target->rotationMatrix = rotationMatrix;
  target->correction = correction;
  target->offsetX = offsetX;
  target->offsetY = offsetY;
  target->lengthX = lengthX;
  target->lengthY = lengthY;
  target->tile = tile;
  target->seamless = seamless;
  target->mix = mix;
  target->projectionKind = projectionKind;
  target->side = side;
  target->restriction = restriction;
  // The material link is copied with the translator passed on, apart from the plain fields above.
  material.CopyTo(&target->material, translator);
  return true;
}

// --- The tag ---------------------------------------------------------------------------------------

TextureTag::TextureTag() { projection_.material.SetHolder(this); }

String TextureTag::GetDefaultName() const { return GeLoadString(STRING_TEXTURE_TAG); }

BaseMaterial* TextureTag::GetMaterial() const
{
  // GetDocument is not const, hence the cast.
  return projection_.GetMaterial(const_cast<TextureTag*>(this)->GetDocument());
}

String TextureTag::GetPluginDisplayName() const
{
  String name = GeLoadString(STRING_TEXTURE_KIND);
  // Without a linked material the name is the kind alone.
  if (const BaseMaterial* material = GetMaterial())
    name += String("|\"") + material->GetName() + String("\"");
  return name;
}

bool TextureTag::GetPluginIcon(IconData* icon) const
{
  if (icon == nullptr) return false;
  // The answer may point into the shared scratch bitmap, whose pixels the next IconBitmapOf call
  // replaces.
  BaseBitmap* bitmap = IconBitmapOf(GetMaterial());
  // Before the module started there is no icon of its own: the default region of the tag icons.
  if (bitmap == nullptr) return BaseTag::GetPluginIcon(icon);
  *icon = IconData(bitmap, 0, 0, bitmap->GetWidth(), bitmap->GetHeight());
  return true;
}

void TextureTag::DrawIcon(int32 x, int32 y, EmuWindow* target)
{
  if (target == nullptr) return;
  // The frame is drawn first at ICON_SIZE, then the material bitmap one pixel in, scaled from its
  // full size to 22 by 22; a missing bitmap is skipped.
  if (BaseBitmap* frame = GetWorldIconBitmap())
    target->DrawBitmap(frame, x, y, ICON_SIZE, ICON_SIZE, 0, 0, ICON_SIZE, ICON_SIZE, PLAIN_DRAW_MODE);
  if (BaseBitmap* bitmap = IconBitmapOf(GetMaterial()))
    target->DrawBitmap(bitmap, x + 1, y + 1, ICON_BITMAP_SIZE, ICON_BITMAP_SIZE, 0, 0, bitmap->GetWidth(),
                       bitmap->GetHeight(), PLAIN_DRAW_MODE);
}

bool TextureTag::PrepareMaterial(void* a, void* b, void* c)
{
  BaseMaterial* material = GetMaterial();
  // Without a material there is nothing to prepare, and the tag reports success.
  return material == nullptr || material->PrepareChannels(a, this, b, c);
}

// The base data is written first, then the projection chunk, matching the order Read tries them.
bool TextureTag::Write(HyperFile* file) { return BaseList2D::Write(file) && projection_.Write(file); }

bool TextureTag::Read(HyperFile* file, int32 id, int32 level)
{
  // Chunks the base tag declines are offered to the projection.
  return BaseTag::Read(file, id, level) || projection_.Read(file, id, level);
}

bool TextureTag::CopyData(BaseTag* destination, AliasTable* translator)
{
  // Only the projection is copied, with no flags.
  return projection_.CopyTo(&static_cast<TextureTag*>(destination)->projection_, 0, translator);
}

bool TextureTag::Message(int32 id, void* data)
{
  if (id == MSG_DESCRIPTION_COMMAND && data != nullptr) {
    const auto* command = static_cast<const DescriptionCommand*>(data);
    // The edit button asks the hook, when set, to run COMMAND_PAINT_TEXTURE, and the message is
    // answered here without reaching BaseTag::Message.
    if (command->id.GetLevel(0).id == TEXTURETAG_EDIT) {
      if (g_hooks.command != nullptr) g_hooks.command(COMMAND_PAINT_TEXTURE);
      return true;
    }
  } else if (id == MSG_MARK_MATERIALS) {
    ContainerData current, override;
    Real weight = 0.0f;
    // current receives the parameter's value and override the animated override, both read as
    // material links below.
    GetAnimatedParameter(ParameterId(ParameterIdLevel(TEXTURETAG_MATERIAL)), current, override, weight, 0);
    BaseDocument* document = GetDocument();
    BaseList2D* material = current.GetLink(document, NODE_TYPE_BASEMATERIAL);
    // With no data both the current and the overriding material are marked with BIT_MATMARK.
    if (data == nullptr) {
      if (material != nullptr) material->SetBit(BIT_MATMARK);
      if (BaseList2D* animated = override.GetLink(document, NODE_TYPE_BASEMATERIAL))
        animated->SetBit(BIT_MATMARK);
    } else {
      const auto* change = static_cast<const MarkMaterialsData*>(data);
      // With data only a current material equal to oldMaterial is replaced; the undo is recorded
      // before the change and the object marked dirty after it.
      if (material != nullptr && material == change->oldMaterial) {
        if (document != nullptr) document->AddUndo(UNDO_CHANGE_SMALL, this);
        projection_.SetMaterial(change->newMaterial);
        if (BaseObject* object = GetObject()) object->Message(MSG_MARK_DIRTY, nullptr);
      }
    }
  }
  // Every other message, and any description command but the edit button, reaches
  // BaseTag::Message.
  return BaseTag::Message(id, data);
}

bool TextureTag::GetDescription(Description* description, int32 flags)
{
  if (!BaseTag::GetDescription(description, flags)) return false;
  // Without the hook, or while another tag is painted, the description stays as the base tag built
  // it.
  if (description == nullptr || g_hooks.paintedTag == nullptr || g_hooks.paintedTag() != this) return true;
  // While the painting module paints this tag's texture its edit button shows and the choices that
  // would change what is painted hide.
  static const struct
  {
    int32 id;
    int32 hidden;
  } changes[] = {
    {TEXTURETAG_MATERIAL, 1}, {TEXTURETAG_RESTRICTION, 1}, {TEXTURETAG_EDIT, 0},
    {TEXTURETAG_MIX, 1},      {TEXTURETAG_SEAMLESS, 1},    {TEXTURETAG_TILE, 1},
  };
  // Ids the description does not hold are passed over.
  for (const auto& change : changes)
    if (BaseContainer* settings =
          description->GetParameterI(ParameterId(ParameterIdLevel(change.id)), nullptr))
      settings->SetInt(ELEM_HIDDEN, change.hidden);
  return true;
}

bool TextureTag::GetParameter(const ParameterId& id, ContainerData& value, int32 flags)
{
  TextureProjection& p = projection_;
  const int32 first = id.GetLevel(0).id;
  // Stays true for every answered id; unknown ids and unknown vector components clear it so the
  // base tag answers them.
  bool handled = true;
  switch (first) {
    case TEXTURETAG_OX: value = ContainerData(p.offsetX); break;
    case TEXTURETAG_OY: value = ContainerData(p.offsetY); break;
    case TEXTURETAG_LENX: value = ContainerData(p.lengthX); break;
    case TEXTURETAG_LENY: value = ContainerData(p.lengthY); break;
    case TEXTURETAG_PROJECTION: value = ContainerData(p.projectionKind); break;
    case TEXTURETAG_SIDE: value = ContainerData(p.side); break;
    case TEXTURETAG_RESTRICTION: value = ContainerData(p.restriction); break;
    case TEXTURETAG_TILE: value = ContainerData(p.tile); break;
    case TEXTURETAG_SEAMLESS: value = ContainerData(p.seamless); break;
    case TEXTURETAG_MIX: value = ContainerData(p.mix); break;
    case TEXTURETAG_MATERIAL: value = ContainerData(static_cast<const ContainerLink&>(p.material)); break;
    // Tiles are not stored: they are derived from the lengths on each read.
    case TEXTURETAG_TILESX: value = ContainerData(TilesOf(p.lengthX)); break;
    case TEXTURETAG_TILESY: value = ContainerData(TilesOf(p.lengthY)); break;
    case TEXTURETAG_POSITION:
    case TEXTURETAG_SIZE:
    case TEXTURETAG_ROTATION: {
      // A reference to the chosen vector of the projection.
      Vector& v = first == TEXTURETAG_POSITION ? p.position : first == TEXTURETAG_SIZE ? p.size : p.rotation;
      if (IsWhole(id))
        value = ContainerData(v);
      else if (const Real* component = Component(v, id))
        value = ContainerData(*component);
      else
        handled = false;
      break;
    }
    default: handled = false; break;
  }
  if (handled) flags |= PARAMFLAG_HANDLED;
  return BaseTag::GetParameter(id, value, flags);
}

bool TextureTag::SetParameter(const ParameterId& id, const ContainerData& value, int32 flags)
{
  TextureProjection& p = projection_;
  const int32 first = id.GetLevel(0).id;
  const int32 type = value.GetType();
  // A value of a kind the parameter cannot take changes nothing.
  const bool number = type == DA_LONG || type == DA_REAL;
  bool handled = true;
  switch (first) {
    case TEXTURETAG_OX:
    case TEXTURETAG_OY:
    case TEXTURETAG_LENX:
    case TEXTURETAG_LENY:
    case TEXTURETAG_TILESX:
    case TEXTURETAG_TILESY:
      // A value of another kind breaks out with handled still true, so the parameter is flagged
      // handled while nothing changes.
      if (!number) break;
      if (first == TEXTURETAG_OX) p.offsetX = value.GetReal();
      if (first == TEXTURETAG_OY) p.offsetY = value.GetReal();
      if (first == TEXTURETAG_LENX) p.lengthX = value.GetReal();
      if (first == TEXTURETAG_LENY) p.lengthY = value.GetReal();
      // Tiles are stored as a length: setting TEXTURETAG_TILESX to 4 stores lengthX 0.25.
      if (first == TEXTURETAG_TILESX) p.lengthX = LengthOf(value.GetReal());
      if (first == TEXTURETAG_TILESY) p.lengthY = LengthOf(value.GetReal());
      break;
    case TEXTURETAG_PROJECTION:
    case TEXTURETAG_SIDE:
    case TEXTURETAG_TILE:
    case TEXTURETAG_SEAMLESS:
    case TEXTURETAG_MIX: {
      if (!number) break;
      int32* field = first == TEXTURETAG_PROJECTION ? &p.projectionKind
                     : first == TEXTURETAG_SIDE     ? &p.side
                     : first == TEXTURETAG_TILE     ? &p.tile
                     : first == TEXTURETAG_SEAMLESS ? &p.seamless
                                                    : &p.mix;
      *field = value.GetLong();
      break;
    }
    case TEXTURETAG_RESTRICTION:
      // Only a string changes the restriction.
      if (type == DA_STRING) p.restriction = value.GetString();
      break;
    case TEXTURETAG_MATERIAL:
      // Any value that holds no AliasLink clears the material link.
      if (const auto* link = dynamic_cast<const AliasLink*>(value.GetLinkObject()))
        link->CopyTo(&p.material, nullptr);
      else
        p.material.Clear();
      break;
    case TEXTURETAG_POSITION:
    case TEXTURETAG_SIZE:
    case TEXTURETAG_ROTATION: {
      // The change is made on a copy and written back only after a suitable value; the rotation
      // goes through SetRotation so rotationMatrix follows, while correction is kept.
      Vector v = first == TEXTURETAG_POSITION ? p.position : first == TEXTURETAG_SIZE ? p.size : p.rotation;
      if (IsWhole(id)) {
        if (type != DA_VECTOR) break;
        v = value.GetVector();
      } else if (Real* component = Component(v, id)) {
        if (!number) break;
        *component = value.GetReal();
      } else {
        // An unknown component is left to the base tag.
        handled = false;
        break;
      }
      if (first == TEXTURETAG_POSITION)
        p.position = v;
      else if (first == TEXTURETAG_SIZE)
        p.size = v;
      else
        p.SetRotation(v);
      break;
    }
    default: handled = false; break;
  }
  if (handled) flags |= PARAMFLAG_HANDLED;
  return BaseTag::SetParameter(id, value, flags);
}

// Null when memory runs out.
ListNode* TextureTag::Alloc() { return new (std::nothrow) TextureTag; }
