// Parameter paths into values: the component of a vector, the axis or component of a matrix, inside a
// container or a sub-container, through the registered types' sub-parameter operations.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/base_container.h"
#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_matrix.h"
#include "foundation/ge_vector.h"
#include "gui/gadgets/basic_types.h"
#include "plugin/graph_view_host.h"
#include "plugin/plugin_entry.h"
#include "plugin/plugin_registrations.h"
#include "resource/parameter_id.h"
#include "scene/typed_container.h"

namespace {

// Paths below the first level are resolved through the registered types' sub-parameter operations,
// so each test registers the basic types first and stops if that fails.
class ParameterPathTest : public testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(RegisterBasicTypes()); }
  // Freeing the types and then the registrations empties the registry, so no registration outlives
  // its test.
  void TearDown() override
  {
    FreeBasicTypes();
    FreeTypeRegistrations();
  }
};

// Levels of {id, data type}.
ParameterId Path(const std::vector<std::pair<int32, int32>>& levels)
{
  // Pairs are pushed in order: the first names the container entry, and each later one names a
  // part of the value reached so far.
  ParameterId id;
  for (const auto& [level, dtype] : levels) id.PushLevel(ParameterIdLevel(level, dtype));
  return id;
}

TEST_F(ParameterPathTest, VectorComponentsInsideAContainer)
{
  BaseContainer bc;
  bc.SetVector(5, Vector(1, 2, 3));
  ContainerData y;
  // Level 1001 picks the second component, so Vector(1, 2, 3) reads 2 as a real.
  ASSERT_TRUE(GetParameterByParameterId(bc, Path({{5, DA_VECTOR}, {1001, DA_REAL}}), y));
  EXPECT_EQ(y.GetType(), DA_REAL);
  EXPECT_EQ(y.GetReal(), 2.0f);

  // Clearing first lets the IsDirty check below prove that a component write marks the container.
  bc.ClearDirty();
  EXPECT_TRUE(SetParameterByParameterId(bc, Path({{5, DA_VECTOR}, {1001, DA_REAL}}), ContainerData(-4.0f)));
  EXPECT_TRUE(bc.GetVector(5) == Vector(1, -4, 3));
  EXPECT_TRUE(bc.IsDirty());

  ContainerData whole;
  ASSERT_TRUE(GetParameterByParameterId(bc, Path({{5, DA_VECTOR}, {0, DA_VECTOR}}), whole));
  EXPECT_TRUE(whole.GetVector() == Vector(1, -4, 3));
  // The value itself is reached by its own single level.
  ASSERT_TRUE(GetParameterByParameterId(bc, Path({{5, DA_VECTOR}}), whole));
  EXPECT_TRUE(whole.GetVector() == Vector(1, -4, 3));
}

TEST_F(ParameterPathTest, MissingVectorsAreMadeOnlyWhenAPartIsSet)
{
  BaseContainer bc;
  ContainerData out(1.0f);
  // The read succeeds and replaces out's preset 1.0 with an empty value.
  ASSERT_TRUE(GetParameterByParameterId(bc, Path({{5, DA_VECTOR}, {1000, DA_REAL}}), out));
  EXPECT_EQ(out.GetType(), DA_NIL) << "a missing value reads as empty";

  EXPECT_FALSE(SetParameterByParameterId(bc, Path({{5, DA_VECTOR}, {1003, DA_REAL}}), ContainerData(1.0f)));
  EXPECT_EQ(bc.FindIndex(5), -1) << "an unknown part leaves nothing behind";
  // Only a known part creates the entry: a zero vector whose third component, 1002, is set, giving
  // (0, 0, 6).
  EXPECT_TRUE(SetParameterByParameterId(bc, Path({{5, DA_VECTOR}, {1002, DA_REAL}}), ContainerData(6.0f)));
  EXPECT_TRUE(bc.GetVector(5) == Vector(0, 0, 6));
}

TEST_F(ParameterPathTest, MatrixAxesAndComponentsInASubContainer)
{
  BaseContainer bc;
  BaseContainer inner;
  inner.SetMatrix(7, Matrix(Vector(1, 2, 3), Vector(4, 5, 6), Vector(7, 8, 9), Vector(10, 11, 12)));
  bc.SetContainer(3, inner);

  const ParameterId secondY =
    Path({{3, PARAMETER_DTYPE_CONTAINER}, {7, DA_MATRIX}, {1002, DA_VECTOR}, {1001, DA_REAL}});
  ContainerData y;
  // Traced: 1000 reaches the Matrix constructor's first vector and 1002 reaches v2 = (7, 8, 9);
  // 1001 then picks its second component, 8.
  ASSERT_TRUE(GetParameterByParameterId(bc, secondY, y));
  EXPECT_EQ(y.GetReal(), 8.0f);
  ASSERT_TRUE(SetParameterByParameterId(bc, secondY, ContainerData(0.5f)));
  ContainerData offset;
  ASSERT_TRUE(GetParameterByParameterId(
    bc, Path({{3, PARAMETER_DTYPE_CONTAINER}, {7, DA_MATRIX}, {1000, DA_VECTOR}}), offset));
  EXPECT_TRUE(offset.GetVector() == Vector(1, 2, 3));

  // The write went into the stored sub-container, so reading container 3 back shows v2 = (7, 0.5,
  // 9) with the other axes unchanged.
  BaseContainer back;
  bc.GetContainer(3, &back);
  const Matrix m = back.GetMatrix(7);
  EXPECT_TRUE(m.v2 == Vector(7, 0.5f, 9));
  EXPECT_TRUE(m.v1 == Vector(4, 5, 6) && m.v3 == Vector(10, 11, 12));
}

TEST_F(ParameterPathTest, ConflictingEntriesAndUnknownTypesAreRefused)
{
  BaseContainer bc;
  // An integer at id 5 conflicts with a path that expects a vector there, so the read and the
  // write are both refused and the integer stays 9.
  bc.SetInt(5, 9);
  ContainerData out;
  const ParameterId x = Path({{5, DA_VECTOR}, {1000, DA_REAL}});
  EXPECT_FALSE(GetParameterByParameterId(bc, x, out));
  EXPECT_FALSE(SetParameterByParameterId(bc, x, ContainerData(1.0f)));
  EXPECT_EQ(bc.GetInt(5), 9);

  // A data type that nobody registered.
  EXPECT_FALSE(GetParameterByParameterId(bc, Path({{5, 1999999}, {1000, DA_REAL}}), out));
  EXPECT_FALSE(SetParameterByParameterId(bc, Path({{6, 1999999}, {1000, DA_REAL}}), ContainerData(1.0f)));
  EXPECT_EQ(bc.FindIndex(6), -1);
  // An empty path has no level to resolve and is refused.
  EXPECT_FALSE(GetParameterByParameterId(bc, ParameterId(), out));
}

} // namespace
