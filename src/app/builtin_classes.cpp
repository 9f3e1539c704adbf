// The table of built-in classes and file kinds, and its registration. Every built-in class has one row
// here, in the order the classes are registered; the part of the program that builds a class fills in
// the row's allocator, and registers the class nowhere else.
#include "app/builtin_classes.h"

#include <new>

#include "animation/desc_track.h"
#include "animation/kinematic_tag.h"
#include "animation/marker_key.h"
#include "animation/track_kinds.h"
#include "app/file_kinds.h"
#include "app/recent_file.h"
#include "foundation/ge_registry.h"
#include "geometry/point_object.h"
#include "material/base_material.h"
#include "material/texture_paths.h"
#include "objects/camera_object.h"
#include "objects/null_object.h"
#include "objects/particle_object.h"
#include "plugin/graph_plugin.h"
#include "plugin/material_plugin.h"
#include "plugin/object_plugin.h"
#include "plugin/tag_plugin.h"
#include "plugin/track_plugin.h"
#include "plugin/videopost_plugin.h"
#include "resource/module_register.h"
#include "scene/base_document.h"
#include "scene/base_list2d.h"
#include "scene/builtin_tags.h"
#include "scene/compositing_tag.h"
#include "scene/display_tag.h"
#include "scene/node_alloc.h"
#include "scene/plugin_layer.h"
#include "scene/render_data.h"
#include "scene/restriction_tag.h"
#include "scene/scene_hook.h"
#include "scene/texture_tag.h"
#include "scene/vertex_map_tag.h"
#include "scene/weight_tag.h"
#include "timeline/timeline_row.h"
#include "view/base_draw.h"

namespace {

ListNode* AllocPluginSceneHook() { return new (std::nothrow) PluginSceneHook; }
ListNode* AllocDocument()
{
  auto* document = new (std::nothrow) BaseDocument;
  if (document != nullptr && !document->IsValid()) {
    delete document;
    return nullptr;
  }
  return document;
}

constexpr int32 OBJ = REGISTRYTYPE_OBJECT;
constexpr int32 TRK = REGISTRYTYPE_TRACK;
constexpr int32 SEQ = REGISTRYTYPE_SEQUENCE;
constexpr int32 KEY = REGISTRYTYPE_KEY;
constexpr int32 TAG = REGISTRYTYPE_TAG;
constexpr int32 MAT = REGISTRYTYPE_MATERIAL;
constexpr int32 LIST = REGISTRYTYPE_ANY;

// clang-format off
const BuiltinClass TABLE[] = {
  // File kinds.
  {FILEKIND_SOUND, REGISTRYTYPE_SOUND_FILE, nullptr, GetFileKind(FILEKIND_SOUND)},
  {FILEKIND_CATALOG, REGISTRYTYPE_CATALOG, nullptr, GetFileKind(FILEKIND_CATALOG)},
  {FILEKIND_LAYOUT, REGISTRYTYPE_LAYOUT_FILE, nullptr, GetFileKind(FILEKIND_LAYOUT)},
  {FILEKIND_PALETTE, REGISTRYTYPE_LAYOUT_FILE, nullptr, GetFileKind(FILEKIND_PALETTE)},
  // Objects.
  {5100, OBJ, PolygonObject::Alloc, nullptr}, // obj_polygon (creates its point and polygon tags)
  {5101, OBJ, SplineObject::Alloc, nullptr}, // obj_spline (creates its point tag)
  {5102, OBJ, nullptr, nullptr}, // obj_light
  {5103, OBJ, CameraObject::Alloc, nullptr}, // obj_camera
  {5107, OBJ, nullptr, nullptr}, // obj_loft
  {5116, OBJ, nullptr, nullptr}, // obj_extrude
  {5127, OBJ, nullptr, nullptr}, // obj_subdivio
  {5117, OBJ, nullptr, nullptr}, // obj_lathe
  {5118, OBJ, nullptr, nullptr}, // obj_sweep
  {5123, OBJ, nullptr, nullptr}, // obj_bone
  {5120, OBJ, nullptr, nullptr}, // obj_bezier (runs its initialisation)
  {5125, OBJ, nullptr, nullptr}, // obj_metaball
  {5126, OBJ, nullptr, nullptr}, // obj_instance
  {5109, OBJ, ParticleObject::Alloc, nullptr}, // obj_particle
  {5144, OBJ, nullptr, nullptr}, // obj_boole
  {5137, OBJ, nullptr, nullptr}, // obj_line
  {5140, OBJ, NullObject::Alloc, nullptr}, // obj_null
  {5105, OBJ, nullptr, nullptr}, // obj_sky
  {5108, OBJ, nullptr, nullptr}, // obj_ffd (runs its initialisation)
  {5142, OBJ, nullptr, nullptr}, // obj_symmetry
  {5150, OBJ, nullptr, nullptr}, // obj_array
  {5154, OBJ, PluginObject::Alloc, nullptr}, // obj_pluginobject
  {1001004, OBJ, TimelineRow::AllocRow, nullptr}, // list element with an alias link
  {1001005, OBJ, TimelineRow::AllocChildRow, nullptr}, // list element with an alias link
  // Tags; 5691, 5686 and 5687 share the plug-in tag's allocator.
  {5600, TAG, PointTag::Alloc, nullptr}, // tag_point
  {5711, TAG, nullptr, nullptr},
  {5604, TAG, PolygonTag::Alloc, nullptr}, // tag_polygon
  {5608, TAG, AnchorTag::Alloc, nullptr}, // tag_anchor (AnchorTag)
  {5612, TAG, PhongTag::Alloc, nullptr}, // tag_phong
  {5613, TAG, DisplayTag::Alloc, nullptr}, // tag_display
  {5614, TAG, KinematicTag::Alloc, nullptr}, // tag_kinematic
  {5616, TAG, TextureTag::Alloc, nullptr}, // tag_texture
  {5617, TAG, HermiteTag::Alloc, nullptr}, // tag_hermite2d
  {5630, TAG, nullptr, nullptr}, // tag_particle
  {5685, TAG, nullptr, nullptr}, // tag_bakeparticle
  {5629, TAG, ProtectionTag::Alloc, nullptr}, // tag_protection (ProtectionTag)
  {5636, TAG, MotionblurTag::Alloc, nullptr}, // tag_motionblur
  {5637, TAG, CompositingTag::Alloc, nullptr}, // tag_compositing
  {5684, TAG, nullptr, nullptr}, // tag_metaball
  {5671, TAG, nullptr, nullptr}, // tag_uvw
  {5647, TAG, WWWTag::Alloc, nullptr}, // tag_www
  {5672, TAG, nullptr, nullptr}, // tag_segment
  {5673, TAG, SelectionTag::AllocPolygonSelection, nullptr}, // tag_polyselection
  {5701, TAG, SelectionTag::AllocEdgeSelection, nullptr}, // a selection tag
  {5674, TAG, SelectionTag::AllocPointSelection, nullptr}, // tag_pointselection
  {5675, TAG, nullptr, nullptr}, // tag_zorbelexpression
  {5676, TAG, nullptr, nullptr}, // tag_targetexpression
  {5677, TAG, nullptr, nullptr}, // tag_fixexpression
  {5679, TAG, nullptr, nullptr}, // tag_ikexpression
  {5680, TAG, nullptr, nullptr}, // tag_line
  {5712, TAG, nullptr, nullptr},
  {5682, TAG, VertexmapTag::Alloc, nullptr}, // tag_vertexmap
  {5708, TAG, WeightTag::Alloc, nullptr}, // weight tag
  {5683, TAG, RestrictionTag::Alloc, nullptr}, // tag_restriction
  {5691, TAG, PluginTag::Alloc, nullptr}, // plug-in tag
  {5692, TAG, TransformCopyTag::Alloc, nullptr}, // transform copy
  {5686, TAG, PluginTag::Alloc, nullptr}, // tag_plugin
  {5687, TAG, PluginTag::Alloc, nullptr}, // tag_expressionplugin
  {5688, TAG, nullptr, nullptr}, // tag_dxf
  {5690, TAG, nullptr, nullptr}, // tag_sticktexture
  {5693, TAG, StopTag::Alloc, nullptr}, // tag_stoptag
  // Materials (5703 runs the material initialisation without testing it).
  {5703, MAT, Material::Alloc, nullptr}, // is_material
  {5705, MAT, PluginMaterial::Alloc, nullptr},
  {5707, MAT, PluginShader::Alloc, nullptr},
  // The host class of plug-in video post effects.
  {110066, REGISTRYTYPE_VIDEOPOST, PluginVideoPost::Alloc, nullptr},
  // Track kinds; kind 52nn and class 53nn share one allocator.
  {5201, TRK, FadeTrack::Alloc, nullptr}, // anim_fade
  {5202, TRK, PositionTrack::Alloc, nullptr}, // anim_pos
  {5203, TRK, ScaleTrack::Alloc, nullptr}, // anim_scale
  {5204, TRK, RotationTrack::Alloc, nullptr}, // anim_rot
  {5205, TRK, AlignToSplineTrack::Alloc, nullptr}, // anim_aligntospline
  {5206, TRK, KinematicTrack::Alloc, nullptr}, // anim_kinematic
  {5207, TRK, AlignToPathTrack::Alloc, nullptr}, // anim_aligntopath
  {5208, TRK, TargetTrack::Alloc, nullptr}, // anim_target
  {5209, TRK, TextureTrack::Alloc, nullptr}, // anim_texture
  {5220, TRK, ParameterTrack::Alloc, nullptr}, // anim_parameter
  {5224, TRK, DescTrack::Alloc, nullptr}, // parameter tracks
  {5225, TRK, DataTrack::Alloc, nullptr},
  {5211, TRK, PulsateTrack::Alloc, nullptr}, // anim_pulsate
  {5212, TRK, VibrateTrack::Alloc, nullptr}, // anim_vibrate
  {5210, TRK, MorphTrack::Alloc, nullptr}, // anim_morph
  {5215, TRK, MarkerTrack::Alloc, nullptr}, // anim_marker
  {5214, TRK, PLATrack::Alloc, nullptr}, // anim_pla
  {5216, TRK, FolderTrack::Alloc, nullptr}, // anim_folder
  {5217, TRK, SoundTrack::Alloc, nullptr}, // anim_sound
  {5221, TRK, PluginTrack::Alloc, nullptr}, // anim_cplugin
  {5226, TRK, HierarchyMorphTrack::Alloc, nullptr},
  {5227, TRK, BlendTrack::Alloc, nullptr},
  // Sequence kinds; kind 52nn and class 54nn share one allocator.
  {5201, SEQ, FadeSequence::Alloc, nullptr},
  {5202, SEQ, PositionSequence::Alloc, nullptr},
  {5203, SEQ, ScaleSequence::Alloc, nullptr},
  {5204, SEQ, RotationSequence::Alloc, nullptr},
  {5205, SEQ, AlignToSplineSequence::Alloc, nullptr},
  {5206, SEQ, KinematicSequence::Alloc, nullptr},
  {5207, SEQ, AlignToPathSequence::Alloc, nullptr},
  {5208, SEQ, TargetSequence::Alloc, nullptr},
  {5209, SEQ, TextureSequence::Alloc, nullptr},
  {5220, SEQ, ParameterSequence::Alloc, nullptr},
  {5224, SEQ, DescSequence::Alloc, nullptr}, // parameter tracks
  {5225, SEQ, DataSequence::Alloc, nullptr},
  {5211, SEQ, PulsateSequence::Alloc, nullptr},
  {5212, SEQ, VibrateSequence::Alloc, nullptr},
  {5210, SEQ, MorphSequence::Alloc, nullptr},
  {5215, SEQ, MarkerSequence::Alloc, nullptr},
  {5214, SEQ, PLASequence::Alloc, nullptr},
  {5216, SEQ, FolderSequence::Alloc, nullptr},
  {5217, SEQ, SoundSequence::Alloc, nullptr},
  {5221, SEQ, PluginSequence::Alloc, nullptr},
  {5226, SEQ, HierarchyMorphSequence::Alloc, nullptr},
  {5227, SEQ, BlendSequence::Alloc, nullptr},
  // Key kinds; kind 52nn and class 55nn share one allocator (5219, anim_time, with the time key 5519).
  {5201, KEY, FadeKey::Alloc, nullptr},
  {5202, KEY, PositionKey::Alloc, nullptr},
  {5203, KEY, ScaleKey::Alloc, nullptr},
  {5204, KEY, RotationKey::Alloc, nullptr},
  {5205, KEY, AlignToSplineKey::Alloc, nullptr},
  {5206, KEY, KinematicKey::Alloc, nullptr},
  {5207, KEY, AlignToPathKey::Alloc, nullptr},
  {5208, KEY, TargetKey::Alloc, nullptr},
  {5209, KEY, TextureKey::Alloc, nullptr},
  {5220, KEY, ParameterKey::Alloc, nullptr},
  {5224, KEY, DescKey::Alloc, nullptr}, // parameter tracks
  {5225, KEY, DataKey::Alloc, nullptr},
  {5211, KEY, PulsateKey::Alloc, nullptr},
  {5212, KEY, VibrateKey::Alloc, nullptr},
  {5210, KEY, MorphKey::Alloc, nullptr},
  {5215, KEY, MarkerKey::Alloc, nullptr},
  {5214, KEY, PLAKey::Alloc, nullptr},
  {5216, KEY, FolderKey::Alloc, nullptr},
  {5217, KEY, SoundKey::Alloc, nullptr},
  {5219, KEY, TimeKey::Alloc, nullptr},
  {5221, KEY, PluginKey::Alloc, nullptr},
  {5226, KEY, HierarchyMorphKey::Alloc, nullptr},
  // Track classes; the plug-in track 5313 shares the allocator of 5321.
  {5301, TRK, FadeTrack::Alloc, nullptr},
  {5302, TRK, PositionTrack::Alloc, nullptr},
  {5303, TRK, ScaleTrack::Alloc, nullptr},
  {5304, TRK, RotationTrack::Alloc, nullptr},
  {5305, TRK, AlignToSplineTrack::Alloc, nullptr},
  {5306, TRK, KinematicTrack::Alloc, nullptr},
  {5307, TRK, AlignToPathTrack::Alloc, nullptr},
  {5308, TRK, TargetTrack::Alloc, nullptr},
  {5309, TRK, TextureTrack::Alloc, nullptr},
  {5320, TRK, ParameterTrack::Alloc, nullptr},
  {5324, TRK, DescTrack::Alloc, nullptr},
  {5325, TRK, DataTrack::Alloc, nullptr},
  {5311, TRK, PulsateTrack::Alloc, nullptr},
  {5312, TRK, VibrateTrack::Alloc, nullptr},
  {5310, TRK, MorphTrack::Alloc, nullptr},
  {5315, TRK, MarkerTrack::Alloc, nullptr},
  {5314, TRK, PLATrack::Alloc, nullptr},
  {5316, TRK, FolderTrack::Alloc, nullptr},
  {5317, TRK, SoundTrack::Alloc, nullptr},
  {5321, TRK, PluginTrack::Alloc, nullptr},
  {5326, TRK, HierarchyMorphTrack::Alloc, nullptr},
  {5327, TRK, BlendTrack::Alloc, nullptr},
  {5313, TRK, PluginTrack::Alloc, nullptr},
  // Sequence classes; the plug-in sequence 5413 shares the allocator of 5421.
  {5401, SEQ, FadeSequence::Alloc, nullptr},
  {5402, SEQ, PositionSequence::Alloc, nullptr},
  {5403, SEQ, ScaleSequence::Alloc, nullptr},
  {5404, SEQ, RotationSequence::Alloc, nullptr},
  {5405, SEQ, AlignToSplineSequence::Alloc, nullptr},
  {5406, SEQ, KinematicSequence::Alloc, nullptr},
  {5407, SEQ, AlignToPathSequence::Alloc, nullptr},
  {5408, SEQ, TargetSequence::Alloc, nullptr},
  {5409, SEQ, TextureSequence::Alloc, nullptr},
  {5420, SEQ, ParameterSequence::Alloc, nullptr},
  {5424, SEQ, DescSequence::Alloc, nullptr},
  {5425, SEQ, DataSequence::Alloc, nullptr},
  {5411, SEQ, PulsateSequence::Alloc, nullptr},
  {5412, SEQ, VibrateSequence::Alloc, nullptr},
  {5410, SEQ, MorphSequence::Alloc, nullptr},
  {5415, SEQ, MarkerSequence::Alloc, nullptr},
  {5414, SEQ, PLASequence::Alloc, nullptr},
  {5416, SEQ, FolderSequence::Alloc, nullptr},
  {5417, SEQ, SoundSequence::Alloc, nullptr},
  {5421, SEQ, PluginSequence::Alloc, nullptr},
  {5426, SEQ, HierarchyMorphSequence::Alloc, nullptr},
  {5427, SEQ, BlendSequence::Alloc, nullptr},
  {5413, SEQ, PluginSequence::Alloc, nullptr},
  // Key classes; the time key 5519 shares the allocator of kind 5219, the plug-in key 5513 that of 5521.
  {5519, KEY, TimeKey::Alloc, nullptr},
  {5501, KEY, FadeKey::Alloc, nullptr},
  {5502, KEY, PositionKey::Alloc, nullptr},
  {5503, KEY, ScaleKey::Alloc, nullptr},
  {5504, KEY, RotationKey::Alloc, nullptr},
  {5505, KEY, AlignToSplineKey::Alloc, nullptr},
  {5506, KEY, KinematicKey::Alloc, nullptr},
  {5507, KEY, AlignToPathKey::Alloc, nullptr},
  {5508, KEY, TargetKey::Alloc, nullptr},
  {5509, KEY, TextureKey::Alloc, nullptr},
  {5520, KEY, ParameterKey::Alloc, nullptr},
  {5524, KEY, DescKey::Alloc, nullptr},
  {5525, KEY, DataKey::Alloc, nullptr},
  {5511, KEY, PulsateKey::Alloc, nullptr},
  {5512, KEY, VibrateKey::Alloc, nullptr},
  {5510, KEY, MorphKey::Alloc, nullptr},
  {5515, KEY, MarkerKey::Alloc, nullptr},
  {5514, KEY, PLAKey::Alloc, nullptr},
  {5516, KEY, FolderKey::Alloc, nullptr},
  {5517, KEY, SoundKey::Alloc, nullptr},
  {5521, KEY, PluginKey::Alloc, nullptr},
  {5526, KEY, HierarchyMorphKey::Alloc, nullptr},
  {5513, KEY, PluginKey::Alloc, nullptr},
  // List elements.
  {110300, LIST, AllocRecentFileEntry, nullptr}, // v6_lastlist, the recent-file entry
  {110305, LIST, BaseDraw::Alloc, nullptr},             // v6_basedraw
  {110304, LIST, RenderData::Alloc, nullptr},             // v6_renderdata
  {110058, LIST, nullptr, nullptr},              // v6_basedia, the browser's catalog entry
  {110306, LIST, ViewPanel::Alloc, nullptr},             // v6_viewpanel
  {110059, LIST, AllocDocument, nullptr},             // v6_basedocument
  // Host classes of plug-in elements; the last one the scene-hook node.
  {110061, REGISTRYTYPE_GRAPH_NODE, PluginLayerNode::Alloc, nullptr},
  {110062, REGISTRYTYPE_GRAPH_NODE, PluginNode::Alloc, nullptr},
  {110065, REGISTRYTYPE_GRAPH_NODE, AllocPluginSceneHook, nullptr},
};
// clang-format on

constexpr int32 ROW_COUNT = int32(sizeof(TABLE) / sizeof(TABLE[0]));
static_assert(ROW_COUNT == 213);

// The class registrations, one per row (the registry keeps pointers to them).
NodePlugin g_records[ROW_COUNT];

void* RowData(int32 row)
{
  const BuiltinClass& entry = TABLE[row];
  if (entry.record != nullptr) return entry.record;
  if (entry.alloc == nullptr) return nullptr;
  g_records[row].id = entry.id;
  g_records[row].allocElement = entry.alloc;
  return &g_records[row];
}

int32 BuiltinClassesStart() { return RegisterBuiltinClasses() ? 1 : 0; }

ModuleRegister g_module(BUILTIN_CLASSES_PRIORITY, BuiltinClassesStart, FreeBuiltinClasses);

} // namespace

const BuiltinClass* GetBuiltinClasses(int32* count)
{
  if (count != nullptr) *count = ROW_COUNT;
  return TABLE;
}

bool RegisterBuiltinClasses()
{
  for (int32 row = 0; row < ROW_COUNT; ++row) {
    void* data = RowData(row);
    if (data != nullptr && !RegistryAdd(TABLE[row].id, TABLE[row].registryType, data)) return false;
  }
  return true;
}

void FreeBuiltinClasses()
{
  for (int32 row = 0; row < ROW_COUNT; ++row) {
    const BuiltinClass& entry = TABLE[row];
    // Only the table's own entries: an id taken by another registration stays with it.
    RegistryEntry* found = nullptr;
    if (entry.registryType == REGISTRYTYPE_ANY)
      FindNodePluginOfType(entry.id, REGISTRYTYPE_ANY, &found);
    else
      found = RegistryFind(entry.id, entry.registryType);
    if (found != nullptr && found->GetData() != nullptr &&
        (found->GetData() == entry.record || found->GetData() == &g_records[row]))
      delete found;
  }
}

BaseList2D* NewMaterialById(int32 id)
{
  BaseList2D* material = NewElementById(id, REGISTRYTYPE_MATERIAL);
  if (material != nullptr && !InitMaterial(material)) {
    delete material;
    return nullptr;
  }
  return material;
}
