// A host String held by a plug-in: made from 8-bit text through the string services and freed with
// the holder. Empty (null) when there is no master table or memory ran out.
#pragma once

#include "hlv_api.h"

class HlvString
{
public:
  explicit HlvString(const char* text);
  ~HlvString();
  HlvString(const HlvString&) = delete;
  HlvString& operator=(const HlvString&) = delete;

  const String* Get() const { return string_; }

private:
  String* string_ = nullptr;
};
