// RecentFileEntry: one entry of the recent scene and image file lists of the world, a plain list node
// holding a file name. Its element chunk (110300, level 0) holds only the file name.
#pragma once

#include "foundation/ge_filename.h"
#include "foundation/list_node.h"

constexpr int32 NODE_TYPE_RECENTFILE = 110300;

class RecentFileEntry : public ListNode
{
public:
  RecentFileEntry() = default;
  explicit RecentFileEntry(const Filename& name) : name_(name) {}

  int32 GetType() const override { return NODE_TYPE_RECENTFILE; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_RECENTFILE || ListNode::IsInstanceOf(type);
  }
  Atom* GetClone(int32 flags, AliasTable* translator) override;

  const Filename& GetFilename() const { return name_; }
  void SetFilename(const Filename& name) { name_ = name; }

  bool Write(HyperFile* file) override;
  // The content of the element chunk: the file name (for a level of 0 or more), then the chunk end.
  bool ReadObject(HyperFile* file, bool readHeader) override;

private:
  Filename name_;
};

// The allocator of the class registration.
ListNode* AllocRecentFileEntry();
