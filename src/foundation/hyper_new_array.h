// The storage behind the chunked-file readers that answer a new array (delete[]): the array is handed
// over only when the read succeeds, and freed otherwise.
#pragma once

#include <memory>
#include <new>

#include "foundation/hyper_file.h"

template <typename T>
class NewArrayStorage final : public HyperArrayStorage
{
public:
  // perRecord elements of T make one record.
  explicit NewArrayStorage(int32 perRecord) : perRecord_(perRecord) {}

  void* Reserve(int32 count) override
  {
    count_ = count;
    if (count > 0) array_.reset(new (std::nothrow) T[size_t(count) * size_t(perRecord_)]);
    return array_.get();
  }

  bool Hand(bool ok, T** out, int32* outCount)
  {
    *out = ok ? array_.release() : nullptr;
    *outCount = ok ? count_ : 0;
    return ok;
  }

private:
  std::unique_ptr<T[]> array_;
  int32 count_ = 0;
  int32 perRecord_;
};
