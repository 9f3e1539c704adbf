// RestrictionTag: limits an influencing element (a bone or deformer) to parts of the object it acts on.
// It names up to six selection tags or vertex maps of that object, each with a strength; the weight
// computation (restriction_weights.h) combines them into one weight per point.
#pragma once

#include "description/Trestriction.h"
#include "scene/builtin_tags.h"

constexpr int32 NODE_TYPE_RESTRICTIONTAG = 5683;
constexpr int32 RESTRICTION_ENTRIES = 6;

class RestrictionTag : public BuiltinTag
{
public:
  RestrictionTag();

  // Reads the whole settings container of files of version 7499 and older from its own chunk.
  bool Read(HyperFile* file, int32 id, int32 level) override;
  // The kind, then |"name" for each name given.
  String GetPluginDisplayName() const override;
  // A strength is enabled while its name is given.
  bool GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                            const void* further) override;

  String GetEntryName(int32 n) const { return GetSettings().GetString(RESTRICTIONTAG_NAME_01 + n); }
  Real GetEntryStrength(int32 n) const { return GetSettings().GetFloat(RESTRICTIONTAG_VAL_01 + n, 1.0f); }
  static ListNode* Alloc();
};
