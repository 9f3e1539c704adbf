// The clipboard slot and the scene clipboard: objects and materials copied from one document and pasted
// into it or another, with their names, materials, placement, selection and undo; the world's slot.
#include <gtest/gtest.h>

#include <string>

#include "app/world.h"
#include "foundation/container_data.h"
#include "foundation/ge_registry.h"
#include "material/base_material.h"
#include "objects/null_object.h"
#include "scene/atom_array.h"
#include "scene/base_document.h"
#include "scene/base_tag.h"
#include "scene/clipboard.h"
#include "scene/plugin_layer.h"
#include "scene/typed_container.h"
#include "scene_test_support.h"

using namespace scene_test;

namespace {

constexpr int32 TYPE_MATERIAL_USER = 900510;
constexpr int32 LINK_ID = 1;

// A tag that links a material and marks it when asked, as texture tags do.
class MaterialUser : public BaseTag
{
public:
  int32 GetType() const override { return TYPE_MATERIAL_USER; }
  bool Message(int32 id, void* data) override
  {
    // On MSG_MARK_MATERIALS the tag sets BIT_MATMARK on the material it links; a tag with no link
    // marks nothing, and every message still goes on to BaseTag.
    if (id == MSG_MARK_MATERIALS)
      if (BaseList2D* material = Used()) material->SetBit(BIT_MATMARK);
    return BaseTag::Message(id, data);
  }
  // Resolves the link through the tag's current document, so the same tag answers differently once
  // it sits in another document; the tests use this to check that a pasted tag points into the
  // target.
  BaseList2D* Used() { return GetContainerLink(GetSettings(), LINK_ID, GetDocument()); }
};

class ClipboardTest : public ::testing::Test
{
protected:
  // Registration happens per test and TearDown undoes it, so the tag type exists only while a test
  // runs.
  void SetUp() override
  {
    RegisterSceneClasses();
    user_.id = TYPE_MATERIAL_USER;
    // The factory lets MakeTag(TYPE_MATERIAL_USER) in Use build a MaterialUser, which is why later
    // code may static_cast the tag back.
    user_.allocElement = []() -> ListNode* { return new MaterialUser; };
    // A fatal failure in SetUp skips the test body, so no test runs without the tag type.
    ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_TAG, &user_));
  }
  // Frees the type id so the next SetUp can register it again.
  void TearDown() override { UnregisterNodePlugin(REGISTRYTYPE_TAG, TYPE_MATERIAL_USER); }

  // A null parent inserts at the top level, and a null predecessor puts the object first;
  // Null(doc, "a"), then "b", then "c" leaves the order "c b a".
  static NullObject* Null(BaseDocument& doc, const char* name, BaseObject* parent = nullptr)
  {
    auto* object = static_cast<NullObject*>(NullObject::Alloc());
    object->SetName(String(name));
    doc.InsertObject(object, parent, nullptr);
    return object;
  }
  // The value is stored at settings id 1000, which is what the reuse cases vary;
  // InsertMaterialLast keeps creation order, e.g. "wood stone glass".
  static BaseMaterial* NewMaterial(BaseDocument& doc, const char* name, int32 value = 0)
  {
    auto* material = static_cast<BaseMaterial*>(Material::Alloc());
    material->SetName(String(name));
    material->GetSettings().SetInt(1000, value);
    doc.InsertMaterialLast(material);
    return material;
  }
  // EXPECT rather than ASSERT because the helper returns a value; a failure is recorded and the
  // tag is still returned.
  static MaterialUser* Use(BaseObject* object, BaseMaterial* material)
  {
    auto* tag = static_cast<MaterialUser*>(object->MakeTag(TYPE_MATERIAL_USER));
    EXPECT_NE(tag, nullptr);
    EXPECT_TRUE(SetContainerLink(tag->GetSettings(), LINK_ID, material));
    return tag;
  }
  // Copies the objects as the editor does with its selection.
  static bool Copy(BaseClip& clip, BaseDocument& doc, std::initializer_list<BaseObject*> objects)
  {
    // work is scratch for CopyObjects; the first test shows it ends up holding only the top-level
    // objects that were stored.
    AtomArray selected, work;
    for (BaseObject* o : objects) selected.Append(o);
    return clip.CopyObjects(&doc, selected, work);
  }
  // Lists siblings separated by spaces, with each node's children in parentheses, recursively; a
  // box with a child lid followed by old reads "box(lid) old".
  static std::string Names(const ListNode* first)
  {
    std::string text;
    for (const ListNode* node = first; node != nullptr; node = node->GetNext()) {
      text += static_cast<const BaseList2D*>(node)->GetName().GetUtf8();
      if (node->GetDown() != nullptr) text += "(" + Names(node->GetDown()) + ")";
      text += node->GetNext() != nullptr ? " " : "";
    }
    return text;
  }
  // Counts siblings only, not their children.
  static int32 Count(const ListNode* first)
  {
    int32 n = 0;
    for (; first != nullptr; first = first->GetNext()) ++n;
    return n;
  }
  // The cast assumes object content, so call it only after a successful CopyObjects or a kind
  // check.
  static ObjectClip* Objects(BaseClip& clip) { return static_cast<ObjectClip*>(clip.GetContent()); }

  NodePlugin user_;
};

// The child is selected and listed before its parent; because the parent carries it, the clip
// should hold one tree and work a single entry.
TEST_F(ClipboardTest, AParentAndItsSelectedChildAreStoredOnce)
{
  BaseDocument doc;
  NullObject* parent = Null(doc, "parent");
  NullObject* child = Null(doc, "child", parent);
  parent->SetBit(BIT_ACTIVE);
  child->SetBit(BIT_ACTIVE);
  AtomArray selected, work;
  selected.Append(child);
  selected.Append(parent);
  BaseClip clip;
  ASSERT_TRUE(clip.CopyObjects(&doc, selected, work));
  ASSERT_EQ(clip.GetKind(), CLIP_OBJECTS);
  EXPECT_EQ(work.GetCount(), 1);
  EXPECT_EQ(work.GetIndex(0), parent);
  EXPECT_EQ(Names(Objects(clip)->objects.GetFirst()), "parent(child)");
  auto* stored = static_cast<BaseObject*>(Objects(clip)->objects.GetFirst());
  // The copies drop every bit, selection included, while the originals keep theirs.
  EXPECT_EQ(stored->GetAllBits(), 0) << "the copies keep no bits";
  EXPECT_EQ(stored->GetDownObject()->GetAllBits(), 0);
  EXPECT_TRUE(parent->GetBit(BIT_ACTIVE)) << "the document is untouched";
}

// A paste goes in front of the existing objects in clip order, selects the pasted objects and
// deselects the rest.
TEST_F(ClipboardTest, PastedObjectsGetUniqueNamesAreSelectedAndKeepTheirOrder)
{
  BaseDocument source, target;
  NullObject* a = Null(source, "a");
  Null(source, "b");
  NullObject* c = Null(source, "c");
  BaseObject* old = Null(target, "old");
  target.SetActiveObject(old, 0);
  BaseClip clip;
  ASSERT_TRUE(Copy(clip, source, {a, c}));

  ASSERT_TRUE(clip.Paste(&target));
  EXPECT_EQ(Names(target.GetFirstObject()), "a c old");
  EXPECT_FALSE(old->GetBit(BIT_ACTIVE));
  EXPECT_TRUE(target.GetFirstObject()->GetBit(BIT_ACTIVE));
  EXPECT_TRUE(target.GetFirstObject()->GetNext()->AsNamed()->GetBit(BIT_ACTIVE));

  // The first paste into source clashes with a and c and gives "a.1 c.1 c b a"; the second one
  // puts "a.2 c.2" in front of that.
  ASSERT_TRUE(clip.Paste(&source));
  ASSERT_TRUE(clip.Paste(&source));
  EXPECT_EQ(Names(source.GetFirstObject()), "a.2 c.2 a.1 c.1 c b a");
}

// Copied alone, the child leaves its parent behind, so its stored local matrix must equal its old
// global one, with the parent's offset, rotation and scale built in.
TEST_F(ClipboardTest, AChildCopiedAloneKeepsItsPlaceInSpace)
{
  BaseDocument doc;
  NullObject* parent = Null(doc, "parent");
  NullObject* child = Null(doc, "child", parent);
  parent->SetPosition(Vector(10, 0, 0));
  parent->SetRotation(Vector(0.5f, 0.25f, 0));
  parent->SetScale(Vector(2, 2, 2));
  child->SetPosition(Vector(1, 2, 3));
  // Taken before the copy, from the child still under its parent.
  const Matrix global = child->GetMg();
  BaseClip clip;
  ASSERT_TRUE(Copy(clip, doc, {child}));
  const Matrix local = static_cast<BaseObject*>(Objects(clip)->objects.GetFirst())->GetMl();
  for (const auto& [a, b] : {std::pair{local.off, global.off},
                             {local.v1, global.v1},
                             {local.v2, global.v2},
                             {local.v3, global.v3}}) {
    // Each component is compared with a 1e-4 tolerance, since the rotation makes exact float
    // equality unlikely.
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  }
}

TEST_F(ClipboardTest, MaterialsTravelWithTheObjectsAndEqualOnesAreReused)
{
  BaseDocument source;
  BaseMaterial* wood = NewMaterial(source, "wood", 1);
  NewMaterial(source, "unused");
  NullObject* box = Null(source, "box");
  Use(box, wood);
  BaseClip clip;
  ASSERT_TRUE(Copy(clip, source, {box}));
  // "unused" is linked by no tag, so it stays behind.
  EXPECT_EQ(Names(Objects(clip)->materials.GetFirst()), "wood") << "only the used material";

  struct Case
  {
    const char* what;
    const char* existing; // the name of a material the target has already, or null
    int32 value;
    int32 materials; // afterwards
    bool linksExisting;
  };
  // A material is reused only when both its name and its value at id 1000 match; "oak" with value
  // 1 has equal settings and another name, so the target ends with two materials.
  const Case cases[] = {
    {"an empty document gets the material", nullptr, 0, 1, false},
    {"an equal material of the same name is used", "wood", 1, 1, true},
    {"an equal material of another name is not", "oak", 1, 2, false},
    {"a material of the name with other settings is not", "wood", 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BaseDocument target;
    // The existing material goes in before the paste, so a pasted one that comes first was put in
    // front of it.
    BaseMaterial* existing = c.existing != nullptr ? NewMaterial(target, c.existing, c.value) : nullptr;
    ASSERT_TRUE(clip.Paste(&target));
    EXPECT_EQ(Count(target.GetFirstMaterial()), c.materials);
    auto* pasted = static_cast<MaterialUser*>(target.GetFirstObject()->GetTag(TYPE_MATERIAL_USER));
    ASSERT_NE(pasted, nullptr);
    BaseList2D* linked = pasted->Used();
    ASSERT_NE(linked, nullptr);
    // The link must resolve inside the target, not back into the source.
    EXPECT_EQ(linked->GetDocument(), &target);
    if (c.linksExisting) {
      EXPECT_EQ(linked, existing);
    } else {
      EXPECT_EQ(linked, target.GetFirstMaterial()) << "the pasted material comes first";
      // In the fourth case a "wood" is already there, yet the pasted material keeps the name;
      // material clips, by contrast, get suffixes.
      EXPECT_EQ(linked->GetName(), String("wood")) << "without a unique name";
      EXPECT_TRUE(linked->GetBit(BIT_ACTIVE));
    }
  }
  // Pasting leaves the source tag's link untouched.
  EXPECT_EQ(static_cast<MaterialUser*>(box->GetTag(TYPE_MATERIAL_USER))->Used(), wood);
}

TEST_F(ClipboardTest, EveryPastedElementIsUndoneAndAFailedCopyKeepsTheOldContent)
{
  BaseDocument source, target;
  NullObject* box = Null(source, "box");
  Null(source, "lid", box);
  Use(box, NewMaterial(source, "wood"));
  BaseClip clip;
  ASSERT_TRUE(Copy(clip, source, {box}));
  Null(target, "old");

  // The paste lies between StartUndo and EndUndo, so one DoUndo takes back the objects and their
  // material together.
  target.StartUndo();
  ASSERT_TRUE(clip.Paste(&target));
  target.EndUndo();
  EXPECT_EQ(Names(target.GetFirstObject()), "box(lid) old");
  EXPECT_EQ(Count(target.GetFirstMaterial()), 1);
  ASSERT_TRUE(target.DoUndo());
  EXPECT_EQ(Names(target.GetFirstObject()), "old");
  // The material that came along with the objects is undone as well, leaving no materials.
  EXPECT_EQ(target.GetFirstMaterial(), nullptr);
  ASSERT_TRUE(target.DoRedo());
  EXPECT_EQ(Names(target.GetFirstObject()), "box(lid) old");

  // An object of a class that cannot be cloned fails the copy; the slot keeps what it had.
  struct Uncloneable : NullObject
  {
    int32 GetType() const override { return 900511; }
  };
  Uncloneable* odd = new Uncloneable;
  source.InsertObject(odd, nullptr, nullptr);
  // The content pointer is recorded so the check can prove that the very same content survives,
  // not merely the same kind.
  void* before = clip.GetContent();
  EXPECT_FALSE(Copy(clip, source, {odd}));
  EXPECT_EQ(clip.GetKind(), CLIP_OBJECTS);
  EXPECT_EQ(clip.GetContent(), before);
}

// CopyMaterials takes only the materials with BIT_ACTIVE, in document order, and leaves glass
// behind.
TEST_F(ClipboardTest, MaterialClips)
{
  BaseDocument doc;
  BaseMaterial* wood = NewMaterial(doc, "wood");
  BaseMaterial* stone = NewMaterial(doc, "stone");
  NewMaterial(doc, "glass");
  wood->SetBit(BIT_ACTIVE);
  stone->SetBit(BIT_ACTIVE);
  BaseClip clip;
  ASSERT_TRUE(clip.CopyMaterials(&doc));
  ASSERT_EQ(clip.GetKind(), CLIP_MATERIALS);
  EXPECT_EQ(Names(static_cast<GeListHead*>(clip.GetContent())->GetFirst()), "wood stone");

  doc.StartUndo();
  ASSERT_TRUE(clip.Paste(&doc));
  doc.EndUndo();
  // Pasted into their own document, the clones go first and get ".1" names, unlike materials that
  // come along with objects.
  EXPECT_EQ(Names(doc.GetFirstMaterial()), "wood.1 stone.1 wood stone glass");
  // The paste moves the selection from the originals to the clones.
  EXPECT_FALSE(wood->GetBit(BIT_ACTIVE));
  EXPECT_TRUE(doc.GetFirstMaterial()->GetBit(BIT_ACTIVE));
  // One undo removes both clones.
  ASSERT_TRUE(doc.DoUndo());
  EXPECT_EQ(Names(doc.GetFirstMaterial()), "wood stone glass");

  // Releasing deletes the clones, never the document's materials.
  clip.Release();
  // The slot is empty after Release.
  EXPECT_EQ(clip.GetKind(), CLIP_EMPTY);
  EXPECT_EQ(Names(doc.GetFirstMaterial()), "wood stone glass");
}

TEST_F(ClipboardTest, TheSlotOwnsItsContentByKind)
{
  BaseClip clip;
  EXPECT_EQ(clip.GetKind(), CLIP_EMPTY);
  // A null content is not stored; the kind stays empty.
  clip.Set(CLIP_OBJECTS, nullptr);
  EXPECT_EQ(clip.GetKind(), CLIP_EMPTY) << "no content, no kind";

  // AllocClipValues(3) gives three values whose count can be read back; values[1] is left as
  // allocated.
  ContainerData* values = AllocClipValues(3);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(GetClipValueCount(values), 3);
  values[0] = ContainerData(String("a text whose storage the release frees"));
  values[2] = ContainerData(Vector(1, 2, 3));
  clip.Set(CLIP_VALUES, values);
  EXPECT_EQ(clip.GetKind(), CLIP_VALUES);
  // A request for zero values yields null.
  EXPECT_EQ(AllocClipValues(0), nullptr);

  // Nothing pastes from an empty slot or a value clip, and the document stays as it was.
  BaseDocument doc;
  Null(doc, "a");
  // Paste refuses a value clip with false and touches nothing.
  EXPECT_FALSE(clip.Paste(&doc));
  clip.Release();
  EXPECT_FALSE(clip.Paste(&doc));
  EXPECT_EQ(Names(doc.GetFirstObject()), "a");
  EXPECT_EQ(doc.GetFirstMaterial(), nullptr);

  auto* list = new GeListHead;
  list->InsertLast(Material::Alloc());
  clip.Set(CLIP_MATERIALS, list);
  // The ObjectClip is empty and its kind is not one the copy commands produce, so Paste has
  // nothing to take.
  clip.Set(CLIP_OBJECTS_B, new ObjectClip); // releases the list first
  EXPECT_EQ(clip.GetKind(), CLIP_OBJECTS_B);
  EXPECT_FALSE(clip.Paste(&doc)) << "only the copy commands' own kinds paste";
}

// A namespace global lets the captureless lambda record the command it received.
int32 g_dispatched = 0;

TEST_F(ClipboardTest, TheWorldHoldsASlotAndDispatchesCommands)
{
  ASSERT_TRUE(CreateWorld());
  BaseClip* slot = GetWorld()->GetClipboard();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->GetKind(), CLIP_EMPTY);
  {
    // The document goes before the world, as at the program's end: the clones outlive it.
    BaseDocument doc;
    BaseMaterial* wood = NewMaterial(doc, "wood");
    wood->SetBit(BIT_ACTIVE);
    // The copy happens while the document lives; the clones stay in the world's slot after the
    // document is destroyed at the closing brace.
    ASSERT_TRUE(slot->CopyMaterials(&doc));
  }

  // With no dispatcher installed, DispatchCommand returns false.
  EXPECT_FALSE(GetWorld()->DispatchCommand(170225)) << "no dispatcher installed";
  SetWorldCommandDispatcher([](int32 command) {
    g_dispatched = command;
    return true;
  });
  EXPECT_TRUE(GetWorld()->DispatchCommand(170225));
  EXPECT_EQ(g_dispatched, 170225);
  // Resetting to null keeps the dispatcher out of later tests.
  SetWorldCommandDispatcher(nullptr);
  // The slot still holds the materials copied from the destroyed document.
  EXPECT_EQ(slot->GetKind(), CLIP_MATERIALS);
  DeleteWorld(); // frees the slot with its clones
}

} // namespace
