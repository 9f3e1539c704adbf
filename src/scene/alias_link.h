// Alias links: weak links between scene elements that survive copies and files. A link points at the
// alias identity of its target element (never at the element itself); identities form forward chains
// when an element is copied with identity takeover, so that one link stands for the element and its
// copies in other documents, each answering in its own document.
//
// Stored forms (memory values of 14 bytes): a link is "alias2" and the key of the identity it
// resolves to, an identity is "agoal1" and its own key. Keys are the link hub serials of the run that
// wrote the file, so they are only compared, never followed.
#pragma once

#include "foundation/container_link.h"
#include "foundation/ge_smart_link.h"

class BaseList2D;

constexpr int32 ALIAS_VALUE_SIZE = 14;

class AliasLink : public SmartLink, public ContainerLink
{
public:
  AliasLink() = default;
  explicit AliasLink(void* holder) : SmartLink(holder) {}

  // A null element empties the link; otherwise the element's identity is made when missing. False only
  // when memory runs out (the link is then empty).
  bool SetLink(BaseList2D* element);
  // The linked element as seen from the document (null: the first enabled record of the chain), when it
  // is an instance of the type (0: any).
  BaseList2D* GetLink(const BaseDocument* document, int32 type = 0) const override;

  SmartLink* GetClone() const override;
  ContainerLink* GetClone(AliasTable* table) const override;
  // Without a table the destination points where this link points; with one (a copy in progress) it is
  // registered under the key of the identity this link resolves to, and ends on the copy of that
  // element when the element was copied too.
  void CopyTo(SmartLink* destination, AliasTable* table) const override;

  bool Write(HyperFile* file) const override;
  // A value of another size or prefix leaves the link empty; a valid key is registered with the load
  // context of the file (when it has one) and resolved when the load ends. False when the value cannot
  // be read at all.
  bool Read(HyperFile* file) override;
  bool IsSameTarget(const ContainerLink& other) const override;

  // The identity the link resolves to (document as in GetLink), or null.
  class AliasIdentity* Resolve(const BaseDocument* document) const;
};

// The identity of one element as a link target, held by the element and deleted with it.
class AliasIdentity : public SmartLinkTarget
{
public:
  explicit AliasIdentity(BaseList2D* element);
  // Links that point here pass on to the forward record first, so links to a deleted element go on to
  // the element it was chained to; the rest become empty.
  ~AliasIdentity() override;

  BaseList2D* GetOwner() const { return static_cast<BaseList2D*>(GetElement()); }
  virtual bool IsEnabledTarget() const { return IsEnabled() != 0; }
  // The document of the element, null when the element's identity is not this record.
  virtual BaseDocument* GetDocument() const;

  AliasLink& Forward() { return forward_; }
  AliasIdentity* GetForward() const;

private:
  AliasLink forward_;
};

// The destination's forward link takes the source's forward target; the source's forward link points
// at the destination.
bool TakeOverIdentity(AliasIdentity* source, AliasIdentity* destination);
// Tells the table that the destination is the copy of the element whose key the source has.
bool RecordCopy(AliasIdentity* source, AliasIdentity* destination, AliasTable* table);
// Every link that points at the source moves to the destination; with moveForward the source's forward
// link goes too.
void TransferLinks(AliasIdentity* source, AliasIdentity* destination, bool moveForward);

// Makes the container values of type 133 read from files real alias links. Called once at start-up.
void InstallAliasLinks();
