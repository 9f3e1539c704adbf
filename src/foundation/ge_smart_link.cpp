// Hubs, nodes and the link operations. Each hub carries a serial number drawn from a process-wide
// counter; keys are made of it, never of an address, and a table of the live hubs lets a key be checked
// before a hub is used again.
#include "foundation/ge_smart_link.h"

#include <new>
#include <unordered_map>

// Holds the links of one target. Its serial, not its address, is what GetKey writes out; the
// constructor enters the hub in the live-hub table and the destructor takes it out again.
class SmartLinkHub
{
public:
  explicit SmartLinkHub(SmartLinkTarget* target);
  ~SmartLinkHub();

  SmartLinkTarget* target;
  LinkList links;
  uint32 serial;
};

// The list member a SmartLink owns. hub names the hub whose list it is in, or null while the link
// is empty. holder is fixed at construction and is what walks of the target answer for this node.
class SmartLinkNode : public LinkListNode
{
public:
  explicit SmartLinkNode(void* holderValue) : holder(holderValue) {}
  SmartLinkHub* hub = nullptr;
  void* holder;

  // Unlinking alone would leave hub naming a list the node has left. GetNextLink compares hub with
  // the target's hub, so both must change together.
  void LeaveHub()
  {
    Unlink();
    hub = nullptr;
  }
};

namespace {

// Incremented before use, so the first serial is 1. After a wrap the hub constructor skips 0,
// which GetKey reserves for a target without links.
uint32 g_nextSerial = 0;
std::unordered_map<uint32, SmartLinkHub*>& LiveHubs()
{
  static std::unordered_map<uint32, SmartLinkHub*> hubs;
  return hubs;
}

// What a walk of a target's links answers for a link that has no holder.
char g_emptyHolder = 0;

} // namespace

// Free nodes and sentinels each have a null side and are left alone, so unlinking twice does
// nothing.
void LinkListNode::Unlink()
{
  if (next == nullptr || prev == nullptr) return;
  next->prev = prev;
  prev->next = next;
  next = prev = nullptr;
}

// The sentinels pointing at each other is exactly what IsEmpty tests.
LinkList::LinkList()
{
  front_.next = &back_;
  back_.prev = &front_;
}

// In a hub the destructor body has already emptied the list by the time this runs, so nothing is
// deleted there.
LinkList::~LinkList()
{
  while (!IsEmpty()) delete front_.next; // each member unlinks itself
  front_.next = nullptr;
  back_.prev = nullptr;
}

// Unlinking first means appending a node that is already a member moves it to the end instead of
// linking it twice. Callers set the node's hub themselves afterwards.
void LinkList::Append(LinkListNode* node)
{
  node->Unlink();
  node->prev = back_.prev;
  node->next = &back_;
  back_.prev->next = node;
  back_.prev = node;
}

// Unlike the destructor, the members stay alive, merely free.
void LinkList::UnlinkAll()
{
  while (!IsEmpty()) front_.next->Unlink();
}

// The loop also passes serials of hubs still alive, so no two live hubs share a serial in the
// table.
SmartLinkHub::SmartLinkHub(SmartLinkTarget* owner) : target(owner)
{
  do serial = ++g_nextSerial;
  while (serial == 0 || LiveHubs().count(serial) != 0);
  LiveHubs()[serial] = this;
}

SmartLinkHub::~SmartLinkHub()
{
  // The links outlive the hub; their nodes stay with them and name no hub.
  while (LinkListNode* node = links.GetFirst()) static_cast<SmartLinkNode*>(node)->LeaveHub();
  // From here on SmartLinkFindLiveTarget answers null for keys naming this hub.
  LiveHubs().erase(serial);
}

// A hub without a target or without links counts as dead, matching GetKey, which writes 0 for a
// target with no links.
SmartLinkTarget* SmartLinkFindLiveTarget(uint32 serial)
{
  auto found = LiveHubs().find(serial);
  if (found == LiveHubs().end()) return nullptr;
  SmartLinkHub* hub = found->second;
  if (hub->target == nullptr || hub->links.IsEmpty()) return nullptr;
  return hub->target;
}

SmartLinkTarget::~SmartLinkTarget() { DropLinks(); }

// The hub is made lazily on the first link; null when memory runs out.
SmartLinkHub* SmartLinkTarget::RequireHub()
{
  if (hub_ == nullptr) hub_ = new (std::nothrow) SmartLinkHub(this);
  return hub_;
}

void SmartLinkTarget::DropLinks()
{
  delete hub_;
  hub_ = nullptr;
}

bool SmartLinkTarget::HasLinks() const { return hub_ != nullptr && !hub_->links.IsEmpty(); }

// For example, serial 0x01020304 gives the bytes 04 03 02 01 00 00 00 00.
void SmartLinkTarget::GetKey(uchar key[8]) const
{
  const uint32 serial = HasLinks() ? hub_->serial : 0;
  for (int i = 0; i < 4; ++i) key[i] = uchar(serial >> (8 * i));
  for (int i = 4; i < 8; ++i) key[i] = 0;
}

// The shared empty holder stands in for a null holder, so that null only ever means the end of the
// walk.
void* SmartLinkTarget::GetFirstLink(SmartLinkNode** cursor) const
{
  if (cursor == nullptr) return nullptr;
  *cursor = hub_ != nullptr ? static_cast<SmartLinkNode*>(hub_->links.GetFirst()) : nullptr;
  if (*cursor == nullptr) return nullptr;
  return (*cursor)->holder != nullptr ? (*cursor)->holder : &g_emptyHolder;
}

void* SmartLinkTarget::GetNextLink(SmartLinkNode** cursor) const
{
  // A cursor whose node was cleared or moved since the last step ends the walk rather than
  // following another list.
  if (cursor == nullptr || *cursor == nullptr || hub_ == nullptr || (*cursor)->hub != hub_) return nullptr;
  *cursor = static_cast<SmartLinkNode*>(hub_->links.GetNext(*cursor));
  if (*cursor == nullptr) return nullptr;
  return (*cursor)->holder != nullptr ? (*cursor)->holder : &g_emptyHolder;
}

// Links keep their order and land after any links the other target already has.
void SmartLinkTarget::TakeLinks(SmartLinkTarget* other)
{
  if (other == nullptr || other == this || hub_ == nullptr) return;
  if (!hub_->links.IsEmpty()) {
    SmartLinkHub* destination = other->RequireHub();
    if (destination == nullptr) return; // out of memory: the links stay where they are
    while (LinkListNode* first = hub_->links.GetFirst()) {
      auto* node = static_cast<SmartLinkNode*>(first);
      node->LeaveHub();
      destination->links.Append(node);
      node->hub = destination;
    }
  }
  DropLinks();
}

SmartLink::~SmartLink() { delete node_; }

SmartLink* SmartLink::GetClone() const
{
  auto* clone = new (std::nothrow) SmartLink(holder_);
  if (clone != nullptr) CopyTo(clone, nullptr);
  return clone;
}

void SmartLink::CopyTo(SmartLink* destination, AliasTable*) const
{
  if (destination == nullptr || destination == this) return;
  // Clearing first means a failed allocation leaves the destination empty rather than pointing at
  // its old target.
  destination->Clear();
  if (node_ == nullptr || node_->hub == nullptr) return;
  if (destination->node_ == nullptr) {
    destination->node_ = new (std::nothrow) SmartLinkNode(destination->holder_);
    if (destination->node_ == nullptr) return;
  }
  node_->hub->links.Append(destination->node_);
  destination->node_->hub = node_->hub;
}

bool SmartLink::SetLink(SmartLinkTarget* target)
{
  // Clearing first means a failure leaves the link empty; a null target simply clears it.
  Clear();
  if (target == nullptr) return true;
  if (node_ == nullptr) {
    node_ = new (std::nothrow) SmartLinkNode(holder_);
    if (node_ == nullptr) return false;
  }
  SmartLinkHub* hub = target->RequireHub();
  if (hub == nullptr) return false;
  hub->links.Append(node_);
  node_->hub = hub;
  return true;
}

SmartLinkTarget* SmartLink::GetTarget() const
{
  return node_ != nullptr && node_->hub != nullptr ? node_->hub->target : nullptr;
}

void* SmartLink::GetLink() const
{
  SmartLinkTarget* target = GetTarget();
  // A disabled target keeps its links but resolves to null.
  return target != nullptr && target->IsEnabled() ? target->GetElement() : nullptr;
}

void SmartLink::Clear()
{
  // The node is kept, so a later SetLink or CopyTo reuses it without allocating.
  if (node_ != nullptr) node_->LeaveHub();
}

// The node keeps its place in the target's list, but its holder stays this link's holder, so walks
// of the target still answer that. The destination's old node is deleted, which unlinks it from
// its target.
void SmartLink::MoveTo(SmartLink* destination)
{
  if (destination == nullptr || destination == this) return;
  delete destination->node_;
  destination->node_ = node_;
  node_ = nullptr;
}
