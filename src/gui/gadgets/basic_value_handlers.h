// The value operations of the basic parameter types: allocation, copy, comparison, the stored form and
// the raw-value conversions of strings, integers, reals, vectors, matrices, times, links and file names,
// and the parts of vectors and matrices that a further ParameterId level addresses. What each type is
// called and which description settings it starts with is the catalogue's (basic_types.h).
//
// Sub-parameter ids below a value (a second level below a matrix axis):
//   vector: 0 the whole vector, 1000 x, 1001 y, 1002 z (components are REAL values)
//   matrix: 0 the whole matrix, 1000 offset, 1001-1003 the axes; below an axis as for a vector
#pragma once

#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"

class BaseTime;
class Filename;
class String;
struct Matrix;
struct Vector;

// Sub-parameter ids.
enum : int32
{
  SUBPARAMETER_WHOLE = 0,
  SUBPARAMETER_X = 1000,
  SUBPARAMETER_Y = 1001,
  SUBPARAMETER_Z = 1002,
  SUBPARAMETER_OFFSET = 1000,
  SUBPARAMETER_AXIS1 = 1001,
  SUBPARAMETER_AXIS2 = 1002,
  SUBPARAMETER_AXIS3 = 1003,
};

// Raw values: a String, int32, float, Vector, Matrix, BaseTime, AliasLink or Filename object. Raw arrays
// hold the values side by side, except links and file names: an array of pointers to them, reached
// through the address of the array pointer.

// The operations that the types holding one plain value share (strings, integers, reals, vectors,
// matrices, times, file names); how a value of T is compared, stored and taken from a container is
// its traits' (in the source file).
template <typename T, int32 Kind>
class PlainValueType : public CustomDataType
{
public:
  int32 GetId() const override { return Kind; }
  void* AllocData() override;
  void FreeData(void* data) override;
  bool CopyData(const void* source, void* destination, AliasTable* table) override;
  int32 Compare(const void* a, const void* b) override;
  bool WriteData(const void* data, HyperFile* file) override;
  bool ReadData(void* data, HyperFile* file, int32 level) override;
  int32 ConvertFromRaw(int32 type, const void* raw, ContainerData& out) override;
  int32 ArrayGet(const ContainerData& value, void* array, int32 index) override;
  int32 ArraySet(const void* array, int32 index, ContainerData& out) override;
};

using StringValueType = PlainValueType<String, DA_STRING>;
using LongValueType = PlainValueType<int32, DA_LONG>;
using RealValueType = PlainValueType<Real, DA_REAL>;
using TimeValueType = PlainValueType<BaseTime, DA_TIME>;
using FilenameValueType = PlainValueType<Filename, DA_FILENAME>;

class VectorValueType : public PlainValueType<Vector, DA_VECTOR>
{
public:
  // Loads "Dvector"; with a unit in the parameter's settings, every component gets that unit and the
  // component of the parameter's limits and step (named H, P, B in degrees).
  bool GetSubDescription(const void* value, Description* description, int32& flags,
                         const BaseContainer* settings) override;
  bool GetSubParameter(const void* value, const ParameterId& rest, ContainerData& out, int32& flags) override;
  bool SetSubParameter(void* value, const ParameterId& rest, const ContainerData& in, int32& flags) override;
};

class MatrixValueType : public PlainValueType<Matrix, DA_MATRIX>
{
public:
  // Loads "Dmatrix" as it stands.
  bool GetSubDescription(const void* value, Description* description, int32& flags,
                         const BaseContainer* settings) override;
  bool GetSubParameter(const void* value, const ParameterId& rest, ContainerData& out, int32& flags) override;
  bool SetSubParameter(void* value, const ParameterId& rest, const ContainerData& in, int32& flags) override;
};

class LinkValueType : public CustomDataType
{
public:
  int32 GetId() const override { return DA_ALIASLINK; }
  void* AllocData() override;
  void FreeData(void* data) override;
  // Through the source link's own copy, so that the copy follows the alias translation.
  bool CopyData(const void* source, void* destination, AliasTable* table) override;
  // Non-zero when the links resolve to different elements.
  int32 Compare(const void* a, const void* b) override;
  bool WriteData(const void* data, HyperFile* file) override;
  bool ReadData(void* data, HyperFile* file, int32 level) override;
  int32 ConvertFromRaw(int32 type, const void* raw, ContainerData& out) override;
  int32 ArrayGet(const ContainerData& value, void* array, int32 index) override;
  int32 ArraySet(const void* array, int32 index, ContainerData& out) override;
};

// The sub-description of a colour: the vector's, with the components named R, G and B in percent
// whatever unit the colour has. False when the vector's does not load.
bool GetColorSubDescription(CustomDataType* vectorType, const void* value, Description* description,
                            int32& flags, const BaseContainer* settings);
