// Smart links: weak references. A SmartLink points at a SmartLinkTarget embedded in an element; every
// link to a target becomes empty the moment the target dies, and resolves to nothing while the target
// is disabled, without the element knowing who links to it. The links of a target hang in a hub that is
// made when the first link arrives. Application thread only; no lock.
#pragma once

#include "foundation/ge_types.h"

class AliasTable;
class SmartLinkHub;
class SmartLinkNode;

// An intrusive list with a front and a back sentinel; an empty list has front.next == &back. A node in
// no list has both links null.
struct LinkListNode
{
  LinkListNode* next = nullptr;
  LinkListNode* prev = nullptr;

  virtual ~LinkListNode() { Unlink(); }
  bool IsLinked() const { return next != nullptr && prev != nullptr; }
  // Only a node with both neighbours is taken out.
  void Unlink();
};

class LinkList
{
public:
  LinkList();
  LinkList(const LinkList&) = delete;
  LinkList& operator=(const LinkList&) = delete;
  // Deletes the members that are still linked.
  ~LinkList();

  void Append(LinkListNode* node);
  void UnlinkAll();
  bool IsEmpty() const { return front_.next == &back_; }
  LinkListNode* GetFirst() const { return IsEmpty() ? nullptr : front_.next; }
  LinkListNode* GetNext(const LinkListNode* node) const
  {
    return node->next == &back_ ? nullptr : node->next;
  }

private:
  // Sentinels are plain links, never deleted on their own.
  struct Sentinel : LinkListNode
  {
    ~Sentinel() override { next = prev = nullptr; }
  };
  Sentinel front_;
  Sentinel back_;
  int32 reserved_ = 0;
};

class SmartLinkTarget
{
public:
  explicit SmartLinkTarget(void* element = nullptr) : element_(element) {}
  SmartLinkTarget(const SmartLinkTarget&) = delete;
  SmartLinkTarget& operator=(const SmartLinkTarget&) = delete;
  // Every link that points here becomes empty.
  virtual ~SmartLinkTarget();

  void* GetElement() const { return element_; }
  void SetElement(void* element) { element_ = element; }
  // A disabled target keeps its links, but they resolve to null.
  void SetEnabled(int32 enabled) { enabled_ = enabled; }
  int32 IsEnabled() const { return enabled_; }

  // The 8-byte key that names this target in copied or stored data: the serial number of its hub in
  // the first four bytes (least significant first), 0 in the last four; all zero when no link points
  // here. Serials are never reused within a run, so two targets never share a key.
  void GetKey(uchar key[8]) const;
  // The links pointing here, in the order they were attached: each step answers the holder a link was
  // given (a shared empty holder when it has none) and moves the cursor; null at the end.
  void* GetFirstLink(SmartLinkNode** cursor) const;
  void* GetNextLink(SmartLinkNode** cursor) const;
  // Moves every link of this target onto the other one, in order; this target's hub goes away.
  void TakeLinks(SmartLinkTarget* other);
  // Drops every link that points here (they become empty).
  void DropLinks();
  bool HasLinks() const;

private:
  friend class SmartLink;
  friend class SmartLinkHub;
  SmartLinkHub* RequireHub();

  void* element_ = nullptr;
  int32 enabled_ = 1;
  SmartLinkHub* hub_ = nullptr;
};

class SmartLink
{
public:
  // The holder is the element that holds the link; walks of a target's links answer it.
  explicit SmartLink(void* holder = nullptr) : holder_(holder) {}
  SmartLink(const SmartLink&) = delete;
  SmartLink& operator=(const SmartLink&) = delete;
  virtual ~SmartLink();

  void DeleteThis() { delete this; }
  // A new link of the same class pointing where this one points; null when memory runs out.
  virtual SmartLink* GetClone() const;
  // The destination points where this link points. The plain link makes no use of the table; links
  // that take part in element copying do.
  virtual void CopyTo(SmartLink* destination, AliasTable* table) const;

  // False only when memory runs out (the link is then empty).
  bool SetLink(SmartLinkTarget* target);
  // The target's element while the target is alive and enabled, else null.
  void* GetLink() const;
  SmartLinkTarget* GetTarget() const;
  void Clear();
  // The destination takes this link's place in its target's list; this link is left empty.
  void MoveTo(SmartLink* destination);

  void* GetHolder() const { return holder_; }
  void SetHolder(void* holder) { holder_ = holder; }

private:
  friend class SmartLinkTarget;
  SmartLinkNode* node_ = nullptr;
  void* holder_ = nullptr;
};

// Whether a hub with this serial is alive and its target and at least one link are still there; used by
// the alias table, which must never follow a hub that died meanwhile.
SmartLinkTarget* SmartLinkFindLiveTarget(uint32 serial);
