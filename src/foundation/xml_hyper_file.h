// XmlHyperFile: the chunked file of typed values stored as XML text. It keeps the programming interface
// of HyperFile, so that a document, a painting file or a preset is written and read through the same
// calls in the same order; every chunk, value and container becomes one element (chunks under the
// names of the type-name table), numbers are written as decimal text and read back as formulas.
//
// The form is lossy by design: 64-bit reals are carried at 32-bit precision, and the link, marker,
// custom and alien entries of containers are left out.
#pragma once

#include <string>

#include "foundation/hyper_file.h"

class XmlHyperFile : public HyperFile
{
public:
  explicit XmlHyperFile(BaseDocument* document = nullptr);
  ~XmlHyperFile() override;

  // Writing puts out the declaration and the root element with the ident; reading checks both. The
  // flag and the file type are not used: the text file has the type 'TEXT'.
  bool Open(int32 ident, const Filename& name, int32 mode, HyperFileProgress* progress = nullptr,
            int32 errorDialog = 0, int32 flag = 0, int32 fileType = 0) override;
  // Closes the root element when the file was written without error.
  bool Close() override;
  // The first error stays.
  void SetError(int32 code) override;
  // 2 before an end tag, 1 before a chunk element (or any element of unknown name), the value type
  // of a value element; 0 when no tag comes next. Only blanks and comments are consumed.
  bool ReadValueType(uchar* type) override;
  bool PeekValueType(uchar* type) override;
  // Skips one whole element, its content and end tag included.
  bool SkipValue(int32 type) override;
  bool WriteChunkStart(int32 id, int32 level) override;
  bool WriteChunkEnd() override;
  bool ReadChunkStart(int32* id, int32* level) override;
  bool ReadChunkEnd() override;
  bool SkipToEndChunk() override;

  bool WriteChar(int8 value) override;
  bool WriteUChar(uchar value) override;
  bool WriteWord(int16 value) override;
  bool WriteUWord(uint16 value) override;
  bool WriteInt(int32 value) override;
  bool WriteUInt(uint32 value) override;
  bool WriteFloat(Real value) override;
  bool WriteDouble(LReal value) override;
  bool WriteBool(bool value) override;
  bool WriteTime(const BaseTime& value) override;
  bool WriteVector(const Vector& value) override;
  bool WriteDoubleVector(const LVector& value) override;
  bool WriteMatrix(const Matrix& value) override;
  bool WriteDoubleMatrix(const LMatrix& value) override;
  bool WriteString(const String& value) override;
  bool WriteFilename(const Filename& value) override;
  bool WriteImage(BaseBitmap* bitmap, int32 format, const BaseContainer* settings) override;
  bool WriteContainer(const BaseContainer& container) override;
  bool WriteMemory(const void* data, int32 size) override;
  // The kept bytes (binary form, ending with the chunk end) as one alien element, then the chunk's end.
  bool WriteChunkData(const void* data, int32 size) override;
  bool WriteFloatArray(const Real* values, int32 count) override;
  bool WriteVectorArray(const Vector* values, int32 count) override;
  bool WritePolygonArray(const int32* records, int32 count, bool shortIndices) override;
  bool WriteUWordArray(const uint16* values, int32 count) override;
  bool WriteVectorTripleArray(const VectorTripleRecord* records, int32 count) override;

  bool ReadChar(int8* value) override;
  bool ReadUChar(uchar* value) override;
  bool ReadWord(int16* value) override;
  bool ReadUWord(uint16* value) override;
  bool ReadInt(int32* value) override;
  bool ReadUInt(uint32* value) override;
  bool ReadFloat(Real* value) override;
  bool ReadDouble(LReal* value) override;
  bool ReadBool(bool* value) override;
  bool ReadTime(BaseTime* value) override;
  bool ReadVector(Vector* value) override;
  bool ReadDoubleVector(LVector* value) override;
  bool ReadMatrix(Matrix* value) override;
  bool ReadDoubleMatrix(LMatrix* value) override;
  bool ReadString(String* value) override;
  bool ReadFilename(Filename* value) override;
  bool ReadImage(BaseBitmap* bitmap) override;
  bool ReadContainer(BaseContainer* container, bool replace) override;
  bool ReadMemory(void** data, int32* size) override;
  // The rest of the chunk in the binary form, its chunk end included: an alien element's bytes as
  // they were kept, any other content converted value by value.
  bool ReadChunkData(void** data, int32* size) override;
  bool ReadUWordArray(uint16** values, int32* count) override;
  bool ReadVectorTripleArray(VectorTripleRecord** records, int32* count) override;
  bool ReadFloatArrayInto(HyperArrayStorage* storage) override;
  bool ReadVectorArrayInto(HyperArrayStorage* storage) override;
  bool ReadPolygonArrayInto(HyperArrayStorage* storage) override;

  struct Tag; // one tag as the reader found it

private:
  struct OpenChunk;

  // Writing
  void NewLine();
  void Put(const char* text, int32 length);
  void Put(const char* text);
  void PutChar(char c);
  void PutInt(int32 value);
  void PutReal(Real value);
  void PutText(const String& text);
  bool Flush();
  bool Done();
  bool WriteSimple(const char* name, int32 value);
  bool WriteRealElement(const char* name, Real value);
  bool WriteVectorElement(const char* name, const Vector& value);
  bool WriteMatrixElement(const char* name, const char* vectorName, const Vector* axes);
  bool WriteTextElement(const char* name, const String& text);
  bool WriteHexBlock(const char* name, const void* data, int32 size);
  bool WriteArrayStart(const char* name, int32 count);
  bool WriteArrayEnd(const char* name);
  // An array of count elements, group of them to a line.
  template <typename T, typename WriteOne>
  bool WriteGrouped(const char* name, const T* values, int32 count, int32 group, WriteOne write);

  // Reading
  int32 GetChar();
  void UngetChar() { --readPos_; }
  bool Refill(int32 wanted);
  const uchar* Peek(int32 count);
  int64 GetRest() const;
  int32 SkipBlanks();
  bool SkipBlanksAndComments();
  bool ReadTag();
  bool ReadName(char* out, int32* length);
  bool ReadAttributeValue(std::string* value);
  bool SkipComment(int32 hyphens);
  bool SkipText();
  bool Fail(int32 code);
  bool TagIs(const char* name) const;
  bool ReadElement(const char* name, int32 count, const char* const* attributes);
  bool ReadSimple(const char* name, int32* value);
  template <typename T>
  bool ReadSimpleAs(const char* name, T* value);
  bool ReadRealElement(const char* name, Real* value);
  bool ReadVectorElement(const char* name, Vector* value);
  bool ReadMatrixElement(const char* name, const char* vectorName, Vector* axes);
  bool ReadEndTag(const char* name);
  bool ReadText(const char* name, String* value);
  bool ReadHexBlock(const char* name, void** data, int32* size);
  bool ReadArrayStart(const char* name, int32 minimumText, int32* count);
  bool AttributeLong(int32 index, int32* value);
  bool AttributeReal(int32 index, Real* value);
  bool ReadContainerLevel(BaseContainer* container, bool replace, int32 depth);
  // One value read here and written to the binary form.
  bool ConvertValue(HyperFile* binary, int32* depth);
  template <typename T, typename Read, typename Write>
  bool Pass(HyperFile* binary, Read read, Write write);
  template <typename T, typename Read, typename Write>
  bool PassArray(HyperFile* binary, Read read, Write write);

  int32 indentLevel_ = 0;
  int32 suppressedBreaks_ = 0;
  OpenChunk* openChunks_ = nullptr;

  char* out_ = nullptr; // the text waiting to be handed to the file layer
  int32 outLength_ = 0;

  uchar* in_ = nullptr; // the bytes read ahead; readPos_ is the next one
  int32 inLength_ = 0;
  int32 readPos_ = 0;
  int64 inBase_ = 0; // the file position of in_[0]
  int32 fileLength_ = 0;

  Tag* tag_ = nullptr;
};
