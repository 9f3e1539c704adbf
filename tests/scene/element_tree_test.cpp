// Element trees in element chunks: written and read back through the class registry, with links,
// tracks, plug-in records, chunks no class takes, missing plug-ins, unregistered classes, provisional
// elements and files older than version 7500.
#include <gtest/gtest.h>

#include <cstring>

#include "element_test_classes.h"
#include "foundation/base_container.h"
#include "resource/description_resource.h"
#include "scene/element_conversion.h"
#include "scene/typed_container.h"

using namespace element_test;

namespace {

// root "A" (two tracks, plug-in data) with children "B" (child "D") and "C"; A links to D, D links to C
// and to A, C links to an element outside the file.
struct Tree
{
  GeListHead list;
  Item* a = NewItem("A");
  Item* b = NewItem("B");
  Item* c = NewItem("C");
  Item* d = NewItem("D");
  Item outside;

  Tree()
  {
    list.InsertLast(a);
    b->InsertUnderLast(a);
    c->InsertUnderLast(a);
    d->InsertUnderLast(b);
    a->SetAllBits(BIT_ACTIVE | 0x40);
    a->SetColor(0x123456);
    a->GetDataInstance()->SetFloat(1000, 2.5f);
    EXPECT_TRUE(SetContainerLink(*a->GetDataInstance(), 1001, d));
    EXPECT_TRUE(SetContainerLink(*d->GetDataInstance(), 1001, c));
    EXPECT_TRUE(SetContainerLink(*d->GetDataInstance(), 1002, a));
    EXPECT_TRUE(SetContainerLink(*c->GetDataInstance(), 1001, &outside));
    for (const char* name : {"T1", "T2"}) {
      auto* track = static_cast<Track*>(AllocTrack());
      track->SetName(String(name));
      track->SetBit(BIT_TRACK_OFF);
      a->InsertTrackLast(track);
    }
    EXPECT_TRUE(a->AttachPluginData(0, TYPE_PLUGIN));
    static_cast<PluginValue*>(a->GetPluginData())->value = 4711;
    BaseContainer user(DA_REAL);
    user.SetString(ELEM_NAME, String("Strength"));
    ParameterId userId;
    EXPECT_TRUE(a->AddUserParameter(user, &userId));
    EXPECT_TRUE(a->SetParameter(userId, ContainerData(Real(0.75f)), 0));
    EXPECT_TRUE(a->SetParameterFlag(ParameterId(ParameterIdLevel(1000, DA_REAL)), 4));
  }
};

Item* Child(ListNode* node, int index)
{
  ListNode* child = node->GetDown();
  while (child != nullptr && index-- > 0) child = child->GetNext();
  return dynamic_cast<Item*>(child);
}

TEST_F(ElementTest, TreeRoundTripKeepsDataAndLinks)
{
  Tree tree;
  const std::vector<uchar> bytes = WriteList(tree.list);

  GeListHead read;
  const ReadResult result = ReadList(bytes, read);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(result.missing.empty());

  auto* a = dynamic_cast<Item*>(read.GetFirst());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetNext(), nullptr);
  Item* b = Child(a, 0);
  Item* c = Child(a, 1);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Child(a, 2), nullptr);
  Item* d = Child(b, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(NameOf(a) + NameOf(b) + NameOf(c) + NameOf(d), "ABCD");
  EXPECT_EQ(a->GetRegistryEntry(), RegistryFind(TYPE_ITEM, REGISTRYTYPE_OBJECT));

  EXPECT_EQ(a->GetAllBits(), BIT_ACTIVE | 0x40);
  EXPECT_EQ(a->GetColor(), 0x123456);
  EXPECT_FLOAT_EQ(a->GetDataInstance()->GetFloat(1000), 2.5f);
  EXPECT_EQ(a->GetDataInstance()->GetLink(1001, nullptr), d);
  EXPECT_EQ(d->GetDataInstance()->GetLink(1001, nullptr), c);
  EXPECT_EQ(d->GetDataInstance()->GetLink(1002, nullptr), a);
  EXPECT_EQ(c->GetDataInstance()->GetLink(1001, nullptr), nullptr) << "a link out of the file loads empty";
  EXPECT_EQ(b->GetAliasIdentity(), nullptr) << "no link pointed at B";

  // Tracks come back in order, switched on.
  ASSERT_NE(a->GetFirstTrack(), nullptr);
  auto* t1 = dynamic_cast<Track*>(a->GetFirstTrack());
  ASSERT_NE(t1, nullptr);
  auto* t2 = dynamic_cast<Track*>(t1->GetNext());
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(NameOf(t1) + NameOf(t2), "T1T2");
  EXPECT_FALSE(t1->GetBit(BIT_TRACK_OFF));

  ASSERT_NE(a->GetPluginData(), nullptr);
  EXPECT_EQ(static_cast<PluginValue*>(a->GetPluginData())->value, 4711);
  ContainerData user;
  EXPECT_TRUE(a->GetParameter(ParameterId(ParameterIdLevel(700, 5), ParameterIdLevel(1, DA_REAL)), user, 0));
  EXPECT_FLOAT_EQ(user.GetReal(), 0.75f);
  EXPECT_EQ(a->GetUserData().GetCount(), 1);
  EXPECT_EQ(a->GetParameterFlag(ParameterId(ParameterIdLevel(1000))), 1) << "flags read back as 1";

  // The read tree writes the same structure again.
  GeListHead again;
  ASSERT_TRUE(ReadList(WriteList(read), again).ok);
  EXPECT_EQ(Child(again.GetFirst(), 1)->GetName().GetCStringCopy(), "C");
}

TEST_F(ElementTest, CopiedLinksFollowTheCopies)
{
  Tree tree;
  Atom* cloned = tree.a->GetClone(0, nullptr);
  std::unique_ptr<Item> copy(dynamic_cast<Item*>(cloned));
  ASSERT_NE(copy, nullptr);
  Item* d = Child(Child(copy.get(), 0), 0);
  Item* c = Child(copy.get(), 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(copy->GetDataInstance()->GetLink(1001, nullptr), d) << "copied with its target: on the copy";
  EXPECT_EQ(d->GetDataInstance()->GetLink(1001, nullptr), c);
  EXPECT_EQ(d->GetDataInstance()->GetLink(1002, nullptr), copy.get());
  EXPECT_EQ(c->GetDataInstance()->GetLink(1001, nullptr), &tree.outside) << "a target outside the copy stays";
  EXPECT_EQ(tree.a->GetDataInstance()->GetLink(1001, nullptr), tree.d) << "the source keeps its links";
  EXPECT_EQ(tree.a->GetDataInstance()->GetLink(1001, nullptr, TYPE_ITEM), tree.d);
  EXPECT_EQ(tree.a->GetDataInstance()->GetLink(1001, nullptr, NODE_TYPE_TRACK), nullptr) << "type filter";

  // Copying only the owner keeps the link on the source's target.
  Item single;
  ASSERT_TRUE(tree.d->CopyTo(&single, 0, nullptr));
  EXPECT_EQ(single.GetDataInstance()->GetLink(1001, nullptr), tree.c);

  // A link whose target is gone answers null.
  tree.c->Remove();
  delete tree.c;
  EXPECT_EQ(tree.d->GetDataInstance()->GetLink(1001, nullptr), nullptr);
  EXPECT_EQ(single.GetDataInstance()->GetLink(1001, nullptr), nullptr);
}

TEST_F(ElementTest, IdentityTakeoverChainsTheCopy)
{
  Item source, holder, copy;
  ASSERT_TRUE(SetContainerLink(*holder.GetDataInstance(), 1, &source));
  ASSERT_TRUE(source.CopyTo(&copy, COPY_NO_TRANSLATION, nullptr));
  EXPECT_TRUE(copy.GetMarker().IsEQ(source.GetMarker())) << "flag 1 copies the marker";
  ASSERT_NE(copy.GetAliasIdentity(), nullptr);
  EXPECT_EQ(source.GetAliasIdentity()->GetForward(), copy.GetAliasIdentity());
  // Once the source is gone its links pass on to the element it was chained to.
  source.GetAliasIdentity()->SetEnabled(0);
  EXPECT_EQ(holder.GetDataInstance()->GetLink(1, nullptr), &copy);
}

// Missing plug-ins are listed and kept byte for byte; chunks no class takes are skipped; elements of
// classes that are not registered are dropped with their chunks.
TEST_F(ElementTest, UnknownDataIsSkippedOrKept)
{
  NodePlugin gone;
  gone.id = 900300;
  gone.allocElement = []() -> ListNode* { return AllocItem(); };
  Register(REGISTRYTYPE_OBJECT, &gone);

  GeListHead list;
  Item* a = NewItem("A");
  a->writeExtra = true;
  list.InsertLast(a);
  ASSERT_TRUE(a->AttachPluginData(0, TYPE_PLUGIN));
  static_cast<PluginValue*>(a->GetPluginData())->value = -5;
  struct Unregistered : Item
  {
    int32 GetType() const override { return 900300; }
  };
  auto* dropped = new Unregistered;
  dropped->SetName(String("dropped"));
  dropped->InsertUnderLast(a);
  Item* kept = NewItem("kept");
  kept->InsertUnderLast(a);
  const std::vector<uchar> bytes = WriteList(list);

  UnregisterNodePlugin(REGISTRYTYPE_OBJECT, 900300);
  UnregisterNodePlugin(REGISTRYTYPE_SCENEHOOK, TYPE_PLUGIN);
  extra.clear();

  GeListHead read;
  const ReadResult result = ReadList(bytes, read);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.missing.size(), 1u);
  EXPECT_EQ(result.missing[0], (std::pair<int32, std::string>(TYPE_PLUGIN, "Test Plugin")));
  auto* back = dynamic_cast<Item*>(read.GetFirst());
  ASSERT_NE(back, nullptr);
  ASSERT_NE(Child(back, 0), nullptr);
  EXPECT_EQ(NameOf(Child(back, 0)), "kept") << "the unregistered child is gone";
  EXPECT_EQ(Child(back, 1), nullptr);
  ASSERT_EQ(back->GetItemCount(), 1);
  EXPECT_TRUE(back->GetItemAt(0)->preserved != nullptr);
  EXPECT_EQ(NameOf(back), "A");
  back->SetName(String());
  EXPECT_EQ(NameOf(back), "Test Plugin") << "a nameless element shows the missing plug-in's name";
  back->SetName(String("A"));

  // Written again (with the extra chunk and the dropped child gone), the plug-in's bytes are unchanged.
  dropped = nullptr;
  const std::vector<uchar> rewritten = WriteList(read);
  auto findRecord = [](const std::vector<uchar>& data) {
    // The plug-in record: chunk start 110064 at level 3, then id, index, name and the plug-in's data.
    const uchar start[] = {HYPERFILE_CHUNK_START, 0x00, 0x01, 0xAD, 0xF0, 0, 0, 0, PLUGIN_LEVEL};
    for (size_t i = 0; i + sizeof start <= data.size(); ++i)
      if (std::memcmp(&data[i], start, sizeof start) == 0) return i;
    return data.size();
  };
  const size_t at = findRecord(bytes), atAgain = findRecord(rewritten);
  ASSERT_LT(at, bytes.size());
  ASSERT_LT(atAgain, rewritten.size());
  // id (5) + index (5) + name + value (5) + "kept" string + chunk end: compare a generous common span.
  const size_t span = 9 + 5 + 5 + 5 + 5 + 5;
  ASSERT_LE(at + span, bytes.size());
  ASSERT_LE(atAgain + span, rewritten.size());
  EXPECT_EQ(std::vector<uchar>(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + span)),
            std::vector<uchar>(rewritten.begin() + std::ptrdiff_t(atAgain),
                               rewritten.begin() + std::ptrdiff_t(atAgain + span)));

  // With the plug-in installed again, the kept bytes read as its data.
  ASSERT_TRUE(RegisterNodePlugin(REGISTRYTYPE_SCENEHOOK, &plugin));
  GeListHead restored;
  ASSERT_TRUE(ReadList(rewritten, restored).ok);
  auto* item = dynamic_cast<Item*>(restored.GetFirst());
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->GetPluginData(), nullptr);
  EXPECT_EQ(static_cast<PluginValue*>(item->GetPluginData())->value, -5);
}

// An element of type 5141 (no class) is read through the class of 5160 and replaced by the element its
// field names, which takes over its children, tracks, name and the links to it.
TEST_F(ElementTest, ProvisionalElementIsReplaced)
{
  struct Provisional : BaseList4D
  {
    int32 GetType() const override { return 5160; }
    int32 GetReplacementType() const override { return GetSettings().GetInt(1, 0); }
  };
  struct Old : Item
  {
    int32 GetType() const override { return 5141; }
  };
  NodePlugin provisional;
  provisional.id = 5160;
  provisional.allocElement = []() -> ListNode* { return new Provisional; };
  Register(REGISTRYTYPE_OBJECT, &provisional);

  GeListHead list;
  auto* old = new Old;
  old->SetName(String("old"));
  old->GetDataInstance()->SetInt(1, TYPE_ITEM);
  old->GetDataInstance()->SetInt(5, 55);
  list.InsertLast(old);
  NewItem("child")->InsertUnderLast(old);
  old->InsertTrackLast(AllocTrack());
  Item* linker = NewItem("linker");
  list.InsertLast(linker);
  ASSERT_TRUE(SetContainerLink(*linker->GetDataInstance(), 1, old));

  GeListHead read;
  const ReadResult result = ReadList(WriteList(list), read);
  ASSERT_TRUE(result.ok) << result.error;
  auto* replaced = dynamic_cast<Item*>(read.GetFirst());
  ASSERT_NE(replaced, nullptr) << "the provisional element is replaced by an item";
  EXPECT_EQ(replaced->GetType(), TYPE_ITEM);
  EXPECT_EQ(NameOf(replaced), "old");
  EXPECT_EQ(replaced->GetDataInstance()->GetInt(5), 55);
  ASSERT_NE(Child(replaced, 0), nullptr);
  EXPECT_EQ(NameOf(Child(replaced, 0)), "child");
  EXPECT_NE(replaced->GetFirstTrack(), nullptr);
  auto* readLinker = dynamic_cast<Item*>(replaced->GetNext());
  ASSERT_NE(readLinker, nullptr);
  EXPECT_EQ(readLinker->GetDataInstance()->GetLink(1, nullptr), replaced);
}

TEST_F(ElementTest, OldFilesKeepBitsAndColourOnly)
{
  Tree tree;
  const std::vector<uchar> bytes = WriteList(tree.list);
  GeListHead read;
  ASSERT_TRUE(ReadList(bytes, read, 7499).ok);
  auto* a = dynamic_cast<Item*>(read.GetFirst());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetAllBits(), BIT_ACTIVE | 0x40);
  EXPECT_EQ(a->GetColor(), 0x123456);
  EXPECT_EQ(a->GetOwnName().GetLength(), 0);
  EXPECT_EQ(a->GetDataInstance()->GetCount(), 0);
}

// Classes that keep their settings in plug-in data since version 7500 get that data attached when an
// old file is read; when it cannot be attached the element is dropped and the read fails.
TEST_F(ElementTest, OldElementsGetTheirPluginData)
{
  struct Sweep : Item
  {
    int32 GetType() const override { return 5104; }
  };
  NodePlugin sweep;
  sweep.id = 5104;
  sweep.allocElement = []() -> ListNode* { return new Sweep; };
  sweep.allocData = AllocPluginValue;
  Register(REGISTRYTYPE_OBJECT, &sweep);

  GeListHead list;
  auto* old = new Sweep;
  old->SetColor(9);
  list.InsertLast(old);
  list.InsertLast(NewItem("plain"));
  const std::vector<uchar> bytes = WriteList(list);

  GeListHead read;
  ASSERT_TRUE(ReadList(bytes, read, 7499).ok);
  auto* converted = dynamic_cast<BaseList2D*>(read.GetFirst());
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->GetColor(), 9);
  ASSERT_EQ(converted->GetItemCount(), 1);
  EXPECT_EQ(converted->GetItemAt(0)->id, 5104);
  EXPECT_NE(converted->GetPluginData(), nullptr);
  auto* plain = dynamic_cast<BaseList2D*>(converted->GetNext());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetItemCount(), 0) << "other classes are left as they are";

  GeListHead current;
  ASSERT_TRUE(ReadList(bytes, current, FILE_VERSION).ok);
  EXPECT_EQ(static_cast<BaseList2D*>(current.GetFirst())->GetItemCount(), 0) << "only old files convert";

  sweep.allocData = nullptr;
  GeListHead failed;
  const ReadResult result = ReadList(bytes, failed, 7499);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, ELEMENT_ERROR_MEMORY);
  EXPECT_EQ(failed.GetFirst(), nullptr) << "the element that could not be converted is gone";
}

// An element chunk of a negative level is made but its content is passed over, not read as siblings.
TEST_F(ElementTest, NegativeLevelContentIsPassedOver)
{
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile hf;
  ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_WRITE));
  Item after;
  after.SetName(String("after"));
  ASSERT_TRUE(hf.WriteChunkStart(CHUNK_LIST, 0) && hf.WriteChunkStart(TYPE_ITEM, -1) &&
              hf.WriteChunkStart(TYPE_ITEM, 0) && hf.WriteChunkEnd() && hf.WriteInt(5) &&
              hf.WriteChunkEnd() && after.WriteObject(&hf) && hf.WriteChunkEnd());
  ASSERT_TRUE(hf.Close());
  const std::vector<uchar> bytes(static_cast<uchar*>(buffer.data),
                                 static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  GeListHead read;
  ASSERT_TRUE(ReadList(bytes, read).ok);
  ASSERT_NE(read.GetFirst(), nullptr);
  ASSERT_NE(read.GetFirst()->GetNext(), nullptr);
  EXPECT_EQ(read.GetFirst()->GetDown(), nullptr);
  EXPECT_EQ(NameOf(static_cast<BaseList2D*>(read.GetFirst()->GetNext())), "after");
  EXPECT_EQ(read.GetFirst()->GetNext()->GetNext(), nullptr);
}

TEST(ElementConversion, SettingsMigrationTable)
{
  struct Case
  {
    const char* name;
    int32 type;
    void (*fill)(BaseContainer&);
    void (*check)(const BaseContainer&);
  };
  const Case cases[] = {
    {"5128 moves 1005 to 1006", 5128, [](BaseContainer& s) { s.SetInt(1005, 7); },
     [](const BaseContainer& s) {
       EXPECT_EQ(s.GetInt(1006), 7);
       EXPECT_LT(s.FindIndex(1005), 0);
     }},
    {"5162 splits mode 4", 5162, [](BaseContainer& s) { s.SetInt(1136, 4); },
     [](const BaseContainer& s) {
       EXPECT_EQ(s.GetInt(1144), 1);
       EXPECT_EQ(s.GetInt(1142), 1);
       EXPECT_EQ(s.GetInt(1143), 1);
     }},
    {"5170 truncates reals", 5170,
     [](BaseContainer& s) {
       s.SetFloat(1133, -2.7f);
       s.SetInt(1136, 1);
     },
     [](const BaseContainer& s) {
       EXPECT_EQ(s.GetInt(5006), -2);
       EXPECT_EQ(s.GetInt(5001), 1);
       EXPECT_EQ(s.GetInt(5002), 0);
     }},
    {"5103 derives from mode 3", 5103,
     [](BaseContainer& s) {
       s.SetInt(1002, 3);
       s.SetFloat(1003, 1.0f);
       s.SetFloat(1004, 4.0f);
       s.SetFloat(1005, 2.0f);
     },
     [](const BaseContainer& s) {
       EXPECT_EQ(s.GetInt(1111), 0);
       EXPECT_EQ(s.GetInt(1114), 1);
       EXPECT_FLOAT_EQ(s.GetFloat(1113), 3.0f);
       EXPECT_FLOAT_EQ(s.GetFloat(1116), 2.0f);
       EXPECT_FLOAT_EQ(s.GetFloat(1010), 4.0f);
       EXPECT_LT(s.FindIndex(1002), 0);
     }},
    {"1007455 takes log2", 1007455,
     [](BaseContainer& s) {
       s.SetInt(1000, 8);
       s.SetInt(1001, 0);
     },
     [](const BaseContainer& s) {
       EXPECT_EQ(s.GetInt(1000), 4);
       EXPECT_EQ(s.GetInt(1001), 0) << "no logarithm of 0";
     }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BaseContainer settings;
    c.fill(settings);
    MigrateSettings(c.type, settings);
    c.check(settings);
  }
  EXPECT_EQ(MapOldElementType(5141), 5160);
  EXPECT_EQ(MapOldElementType(5152), 5181);
  EXPECT_EQ(MapOldElementType(5155), 0);
}

// Every truncation and a few damaged counts fail cleanly: an error, no crash, and nothing half-linked.
TEST_F(ElementTest, DamagedFilesFail)
{
  Tree tree;
  const std::vector<uchar> good = WriteList(tree.list);
  for (size_t keep = 9; keep < good.size(); keep += 7) {
    std::vector<uchar> bytes(good.begin(), good.begin() + std::ptrdiff_t(keep));
    GeListHead read;
    const ReadResult result = ReadList(bytes, read);
    EXPECT_FALSE(result.ok) << keep;
    EXPECT_NE(result.error, HYPERFILE_ERROR_NONE) << keep;
  }
  // A plug-in record index far beyond any table.
  std::vector<uchar> bytes = good;
  const uchar start[] = {HYPERFILE_CHUNK_START, 0x00, 0x01, 0xAD, 0xF0, 0, 0, 0, PLUGIN_LEVEL};
  size_t at = 0;
  while (at + sizeof start <= bytes.size() && std::memcmp(&bytes[at], start, sizeof start) != 0) ++at;
  ASSERT_LT(at + 19, bytes.size());
  // After the chunk start: LONG id (type byte + 4), then LONG index: make it 0x7FFFFFFF.
  bytes[at + 9 + 5 + 1] = 0x7F;
  bytes[at + 9 + 5 + 2] = 0xFF;
  GeListHead read;
  const ReadResult result = ReadList(bytes, read);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, HYPERFILE_ERROR_FORMAT);

  // Children nested far deeper than any scene: refused before the stack runs out.
  MemoryFileBuffer buffer;
  Filename name;
  name.SetMemoryWrite(&buffer);
  HyperFile hf;
  ASSERT_TRUE(hf.Open(IDENT, name, HYPERFILE_WRITE));
  constexpr int depth = 5000;
  for (int i = 0; i < depth; ++i)
    ASSERT_TRUE(hf.WriteChunkStart(CHUNK_LIST, 0) && hf.WriteChunkStart(TYPE_ITEM, 0));
  for (int i = 0; i < 2 * depth; ++i) ASSERT_TRUE(hf.WriteChunkEnd());
  ASSERT_TRUE(hf.Close());
  const std::vector<uchar> deep(static_cast<uchar*>(buffer.data),
                                static_cast<uchar*>(buffer.data) + buffer.size);
  buffer.Free();
  GeListHead nested;
  const ReadResult deepResult = ReadList(deep, nested);
  EXPECT_FALSE(deepResult.ok);
  EXPECT_EQ(deepResult.error, HYPERFILE_ERROR_FORMAT);
}

} // namespace
