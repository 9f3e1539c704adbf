// The host classes of track, sequence and key plug-ins: nodes of the plug-in kind 5221 whose plug-in
// item holds the plug-in's data. A track's animation step calls the plug-in's Animate. The same classes
// stand for the kind's built-in class ids (5221, 5321, 5421, 5521 and the old 5313, 5413, 5513), whose
// items come from the file.
#pragma once

#include "animation/track_kinds.h"

class PluginTrack : public KindTrack<ANIM_CPLUGIN>
{
public:
  ~PluginTrack() override;
  // The plug-in's id, else the kind.
  int32 GetType() const override;
  bool IsInstanceOf(int32 type) const override;
  int32 GetPluginType() const override;
  bool GetPluginFlag() const override { return true; }
  // Without the plug-in: nothing animated, and true.
  int32 Animate(const AnimationInfo& info, int32 flags, void* extra) override;
  using BaseTrack::Animate;
  // The first record's info word; 1 without the plug-in.
  int32 GetTrackFlags() const override;

  static ListNode* Alloc();
};

class PluginSequence : public KindSequence<ANIM_CPLUGIN>
{
public:
  ~PluginSequence() override;
  int32 GetType() const override;
  // Sequences of a plug-in kind say so apart from its tracks: the type plus 500000000.
  int32 GetSecondDiskType() const override;
  bool IsInstanceOf(int32 type) const override;
  int32 GetPluginType() const override;
  bool GetPluginFlag() const override { return true; }

  static ListNode* Alloc();
};

class PluginKey : public KindKey<ANIM_CPLUGIN>
{
public:
  ~PluginKey() override;
  int32 GetType() const override;
  bool IsInstanceOf(int32 type) const override;
  int32 GetPluginType() const override;
  bool GetPluginFlag() const override { return true; }
  // Gives the key fresh plug-in data with the plug-in's defaults (the layer attached anew).
  void Reset();

  static ListNode* Alloc();
};
