// A fixture for the tests of description objects: the program's description set with descriptions
// built in code (elements with ids and settings, kinds = data types), registered so that lookups by id
// and name find them loaded, and a resource data type whose values carry two parameters of their own.
#pragma once

#include <gtest/gtest.h>

#include "foundation/base_container.h"
#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_vector.h"
#include "resource/command_resource.h"
#include "resource/description.h"
#include "resource/description_resource.h"

namespace description_test {

// A resource data type whose values hold parameters of their own: "First" {1, real} and "Second"
// {2, real}. With values (a vector) there are as many as the vector's x says, up to three ("Third").
constexpr int32 KIND_PAIR = 1999001;
// The same layout, built from the nodes' values.
constexpr int32 KIND_VALUES = 1999002;

class PairType : public ResourceDataType
{
public:
  PairType(int32 id, int32 flags) : id_(id), flags_(flags) {}
  int32 GetId() const override { return id_; }
  int32 GetBaseType() const override { return DA_VECTOR; }
  int32 GetDescriptionFlags() const override { return flags_; }
  bool GetSubDescription(const void* value, Description* description, int32& flags,
                         const BaseContainer* settings) override
  {
    (void)settings;
    static const char* const names[] = {"First", "Second", "Third"};
    int32 count = 2;
    if (value != nullptr) count = int32(static_cast<const Vector*>(value)->x);
    for (int32 i = 0; i < count && i < 3; ++i) {
      BaseContainer inner(DA_REAL);
      inner.SetString(ELEM_NAME, String(names[i]));
      description->SetParameter(ParameterId(ParameterIdLevel(i + 1, DA_REAL, 0)), inner, ParameterId());
    }
    flags |= DATATYPE_FLAG_HANDLED;
    return true;
  }

private:
  int32 id_;
  int32 flags_;
};

inline ParameterId Id(int32 id, int32 kind = 0) { return ParameterId(ParameterIdLevel(id, kind, 0)); }

inline ParameterId Id2(int32 first, int32 firstKind, int32 second, int32 secondKind = 0)
{
  return ParameterId(ParameterIdLevel(first, firstKind, 0), ParameterIdLevel(second, secondKind, 0));
}

inline std::string Text(const String& text) { return text.GetCStringCopy(); }

class DescriptionFixture : public testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(CommandResourceCreateSets());
    ASSERT_NE(GetProgramDescriptionSet(), nullptr);
  }

  void TearDown() override
  {
    CommandResourceEnd();
    FreeCustomDataTypes();
  }

  static void RegisterPairTypes()
  {
    ASSERT_TRUE(RegisterResourceDataTypePlugin(String("PAIR"), 0, new PairType(KIND_PAIR, 1), 0));
    ASSERT_TRUE(RegisterResourceDataTypePlugin(String("VALUES"), 0, new PairType(KIND_VALUES, 3), 0));
  }

  // A new, empty description in the program set, registered under id and name.
  static DescriptionResource* AddDescription(int32 id, const char* name)
  {
    auto* resource = new DescriptionResource;
    resource->SetId(id);
    resource->SetName(String(name));
    EXPECT_TRUE(RegisterDescription(id, String(name), nullptr));
    EXPECT_TRUE(GetProgramDescriptionSet()->AddObject(resource));
    return resource;
  }

  // Appends an element of the kind under parent: its id, ELEM_NAME and, for a group or sub-container,
  // the children that follow.
  static DescriptionElement* AddElement(DescriptionElement* parent, const ParameterId& id, int32 kind,
                                        const char* name)
  {
    auto* element = new DescriptionElement;
    element->GetId() = id;
    element->GetSettings().SetId(kind);
    element->GetSettings().SetString(ELEM_NAME, String(name));
    element->InsertUnderLast(parent);
    return element;
  }

  static int32 ChildCount(const DescriptionElement* parent)
  {
    int32 count = 0;
    for (const DescriptionElement* e = parent->GetFirstChild(); e != nullptr; e = e->GetNextElement())
      ++count;
    return count;
  }
};

} // namespace description_test
