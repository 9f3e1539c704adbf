// Graph node plug-ins: registration with substitute ids and icons, the node's type answers, and its
// children in copies and in files.
#include <gtest/gtest.h>

#include "../scene/scene_test_support.h"
#include "bitmap/base_bitmap.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "foundation/hyper_file.h"
#include "plugin/graph_plugin.h"
#include "scene/node_alloc.h"

using namespace scene_test;

namespace {

constexpr int32 GRAPH_NODE = 1800001;

// The plug-in's data: one number that goes into the file.
class Counter : public PluginDataBase
{
public:
  static PluginDataBase* Alloc() { return new Counter; }
  bool Write(BaseList2D*, HyperFile* file) override { return file->WriteInt(value); }
  bool Read(BaseList2D*, HyperFile* file, int32) override { return file->ReadInt(&value); }
  bool CopyTo(PluginDataBase* destination, int32, AliasTable*) const override
  {
    static_cast<Counter*>(destination)->value = value;
    return true;
  }
  int32 value = 0;
};

class GraphNodeTest : public testing::Test
{
protected:
  void SetUp() override { RegisterSceneClasses(); }
  void TearDown() override { FreeGraphNodePlugins(); }

  static PluginNode* NewNode(int32 value)
  {
    auto* node = static_cast<PluginNode*>(NewNodeById(GRAPH_NODE, REGISTRYTYPE_GRAPH_NODE));
    if (node != nullptr) static_cast<Counter*>(node->GetPluginData())->value = value;
    return node;
  }
  static int32 ValueOf(ListNode* node)
  {
    return static_cast<Counter*>(static_cast<PluginNode*>(node)->GetPluginData())->value;
  }
};

TEST_F(GraphNodeTest, SubstituteListsAreCountedAndCopied)
{
  const int32 tooMany[] = {9, 1, 2, 3, 4, 5, 6, 7, 8};
  const int32 none[] = {0};
  EXPECT_FALSE(RegisterGraphNodePlugin(GRAPH_NODE, String("n"), 0, Counter::Alloc, 0, tooMany, nullptr));
  EXPECT_FALSE(RegisterGraphNodePlugin(GRAPH_NODE, String("n"), 0, Counter::Alloc, 0, none, nullptr));
  EXPECT_EQ(RegistryFind(GRAPH_NODE, REGISTRYTYPE_GRAPH_NODE), nullptr);

  int32 list[] = {3, 5001, 5002};
  ASSERT_TRUE(RegisterGraphNodePlugin(GRAPH_NODE, String("n"), 0, Counter::Alloc, 0, list, nullptr));
  list[1] = 0;
  const GraphNodeRegistration* registration = FindGraphNodePlugin(GRAPH_NODE);
  ASSERT_NE(registration, nullptr);
  ASSERT_NE(registration->substitutes, nullptr);
  EXPECT_EQ(registration->substitutes[0], 3);
  EXPECT_EQ(registration->substitutes[1], 5001);
  EXPECT_EQ(registration->substitutes[2], 5002);
  EXPECT_FALSE(RegisterGraphNodePlugin(GRAPH_NODE, String("n"), 0, Counter::Alloc, 0, nullptr, nullptr));
  // The lean class is not made by this host yet: refused rather than made as the other class.
  EXPECT_FALSE(RegisterGraphNodePlugin(GRAPH_NODE + 1, String("lean"), GRAPHNODE_INFO_LEAN, Counter::Alloc, 0,
                                       nullptr, nullptr));
}

TEST_F(GraphNodeTest, AGivenIconIsCopied)
{
  BaseBitmap icon;
  ASSERT_EQ(icon.Init(24, 24, 24), 1);
  ASSERT_TRUE(RegisterGraphNodePlugin(GRAPH_NODE, String("n"), 0, Counter::Alloc, 0, nullptr, &icon));
  const GraphNodeRegistration* registration = FindGraphNodePlugin(GRAPH_NODE);
  ASSERT_NE(registration->icon, nullptr);
  EXPECT_NE(registration->plugin.icon.bmp, &icon);
  EXPECT_EQ(registration->plugin.icon.w, 24);
}

TEST_F(GraphNodeTest, TheNodeAnswersItsPluginAndCopiesChildrenUnlessAskedNotTo)
{
  ASSERT_TRUE(RegisterGraphNodePlugin(GRAPH_NODE, String("n"), 0, Counter::Alloc, 0, nullptr, nullptr));
  PluginNode* root = NewNode(1);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetType(), GRAPH_NODE);
  EXPECT_EQ(root->GetDiskType(), NODE_TYPE_PLUGINNODE);
  for (int32 type : std::initializer_list<int32>{GRAPH_NODE, NODE_TYPE_BASELIST2D, NODE_TYPE_BASELIST4D,
                                                 NODE_TYPE_PLUGINNODE, NODE_TYPE_PLUGINLAYER, NODE_TYPE_ATOM})
    EXPECT_TRUE(root->IsInstanceOf(type)) << type;
  EXPECT_EQ(root->GetUserWord(), 0);
  NewNode(2)->InsertUnderLast(root);
  NewNode(3)->InsertUnderLast(root);

  auto* whole = static_cast<PluginNode*>(root->GetClone(0, nullptr));
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(whole->GetDown(), nullptr);
  EXPECT_EQ(ValueOf(whole), 1);
  EXPECT_EQ(ValueOf(whole->GetDown()), 2);
  EXPECT_EQ(ValueOf(whole->GetDownLast()), 3);
  auto* alone = static_cast<PluginNode*>(root->GetClone(COPY_NO_CHILDREN, nullptr));
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(alone->GetDown(), nullptr);
  EXPECT_EQ(ValueOf(alone), 1);
  delete whole;
  delete alone;
  delete root;
}

TEST_F(GraphNodeTest, ChildrenGoIntoTheFileInOrderAndComeBack)
{
  ASSERT_TRUE(RegisterGraphNodePlugin(GRAPH_NODE, String("n"), 0, Counter::Alloc, 0, nullptr, nullptr));
  PluginNode* root = NewNode(1);
  PluginNode* child = NewNode(2);
  child->InsertUnderLast(root);
  NewNode(4)->InsertUnderLast(child);
  NewNode(3)->InsertUnderLast(root);
  const std::vector<uchar> bytes = WriteElement(root);

  Filename name;
  name.SetMemoryRead(bytes.data(), int32(bytes.size()));
  HyperFile file;
  ASSERT_TRUE(file.Open(IDENT, name, HYPERFILE_READ));
  file.SetFileVersion(8205);
  auto* back = static_cast<PluginNode*>(PluginNode::Alloc());
  ASSERT_TRUE(back->ReadObject(&file, true));
  EXPECT_EQ(file.GetError(), HYPERFILE_ERROR_NONE);
  EXPECT_EQ(back->GetType(), GRAPH_NODE);
  EXPECT_EQ(ValueOf(back), 1);
  ASSERT_NE(back->GetDown(), nullptr);
  EXPECT_EQ(ValueOf(back->GetDown()), 2);
  ASSERT_NE(back->GetDown()->GetDown(), nullptr);
  EXPECT_EQ(ValueOf(back->GetDown()->GetDown()), 4);
  EXPECT_EQ(ValueOf(back->GetDownLast()), 3);
  // The same bytes again: nothing was lost or added on the way.
  EXPECT_EQ(WriteElement(back), bytes);
  delete back;
  delete root;
}

} // namespace
