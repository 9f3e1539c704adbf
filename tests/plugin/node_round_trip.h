// The missing-plug-in round trip of node plug-ins, shared by the tests of the program's own records and
// of a loaded library: a document with the plug-in's object "knot" carrying the plug-in's tag and track,
// each with a value of its own that the plug-in data answers through two messages.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/base_tag.h"
#include "scene/node_alloc.h"

namespace plugin_test {

// The messages the test plug-ins' data answers: the value set from, or written into, an int32.
constexpr int32 NODE_SET_VALUE = 1030290;
constexpr int32 NODE_GET_VALUE = 1030291;

// The plug-ins of the round trip: an object, a tag and a track, registered as "Knot", "Stopper" and
// "Wave".
struct KnotPlugins
{
  int32 object;
  int32 tag;
  int32 track;
};

inline int32 ValueOf(BaseList2D* node)
{
  int32 value = -1;
  node->Message(NODE_GET_VALUE, &value);
  return value;
}

inline void SetValue(BaseList2D* node, int32 value) { node->Message(NODE_SET_VALUE, &value); }

// The values the document of FillKnot holds.
constexpr int32 KNOT_OBJECT_VALUE = 4711;
constexpr int32 KNOT_TAG_VALUE = -3;
constexpr int32 KNOT_TRACK_VALUE = 99;

inline void FillKnot(BaseDocument* document, const KnotPlugins& ids)
{
  auto* object = static_cast<BaseObject*>(NewObjectById(ids.object));
  ASSERT_NE(object, nullptr);
  object->SetName(String("knot"));
  document->InsertObjectLast(object);
  BaseTag* tag = NewTagById(ids.tag, 0);
  ASSERT_NE(tag, nullptr);
  object->InsertTag(tag);
  BaseList2D* track = NewTrackById(ids.track);
  ASSERT_NE(track, nullptr);
  object->InsertTrackLast(track);
  SetValue(object, KNOT_OBJECT_VALUE);
  SetValue(tag, KNOT_TAG_VALUE);
  SetValue(track, KNOT_TRACK_VALUE);
}

// The document's first object, its tag and its track hold FillKnot's values: their plug-ins are back.
inline void ExpectKnotValues(BaseDocument* document)
{
  BaseObject* knot = document->GetFirstObject();
  ASSERT_NE(knot, nullptr);
  ASSERT_NE(knot->GetFirstTag(), nullptr);
  ASSERT_NE(knot->GetFirstTrack(), nullptr);
  EXPECT_EQ(ValueOf(knot), KNOT_OBJECT_VALUE);
  EXPECT_EQ(ValueOf(knot->GetFirstTag()), KNOT_TAG_VALUE);
  EXPECT_EQ(ValueOf(static_cast<BaseList2D*>(knot->GetFirstTrack())), KNOT_TRACK_VALUE);
}

// A load without the plug-ins showed one warning, which names each missing plug-in with its id.
inline void ExpectMissingNamed(const std::vector<std::string>& messages, const KnotPlugins& ids)
{
  ASSERT_EQ(messages.size(), 1u);
  const std::pair<const char*, int32> named[] = {
    {"Knot", ids.object}, {"Stopper", ids.tag}, {"Wave", ids.track}};
  for (auto [name, id] : named) {
    const std::string text = std::string(name) + " (id " + std::to_string(id) + ")";
    EXPECT_NE(messages[0].find(text), std::string::npos) << messages[0];
  }
}

} // namespace plugin_test
