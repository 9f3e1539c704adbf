// Resolving, copying and storing alias links, and the identity chains of copied elements.
#include "scene/alias_link.h"

#include <cstring>
#include <new>

#include "foundation/ge_alias_table.h"
#include "foundation/hyper_file.h"
#include "scene/base_list2d.h"
#include "scene/load_context.h"

namespace {

// The prefix of a stored link; with the 8-byte key it fills the 14 bytes of ALIAS_VALUE_SIZE.
constexpr char LINK_TAG[6] = {'a', 'l', 'i', 'a', 's', '2'};

// Write leaves the key bytes at zero when the link resolves to nothing, and Read takes such a key
// as an empty link.
bool IsZeroKey(const uchar key[8])
{
  for (int i = 0; i < 8; ++i)
    if (key[i] != 0) return false;
  return true;
}

// The identity a plain target pointer stands for; targets of the alias table are not identities.
AliasIdentity* AsIdentity(SmartLinkTarget* target) { return dynamic_cast<AliasIdentity*>(target); }

} // namespace

AliasIdentity::AliasIdentity(BaseList2D* element) : SmartLinkTarget(element), forward_(this) {}

// Links are handed on without moving the forward link, so each link that pointed here ends on the
// next record of the chain.
AliasIdentity::~AliasIdentity()
{
  if (AliasIdentity* next = GetForward()) TransferLinks(this, next, false);
}

// An element that has taken another identity leaves this record without a document.
BaseDocument* AliasIdentity::GetDocument() const
{
  BaseList2D* element = GetOwner();
  if (element == nullptr || element->GetAliasIdentity() != this) return nullptr;
  return element->GetDocument();
}

AliasIdentity* AliasIdentity::GetForward() const { return AsIdentity(forward_.GetTarget()); }

// Splices destination in right after source. With A forwarding to B, TakeOverIdentity(A, C) makes
// C forward to B and A forward to C, giving A, C, B. A chain that already runs from A to C answers
// true unchanged. When C cannot take B, the source is left as it was.
bool TakeOverIdentity(AliasIdentity* source, AliasIdentity* destination)
{
  if (source == nullptr || destination == nullptr || source == destination) return false;
  AliasIdentity* next = source->GetForward();
  if (next == destination) return true;
  if (next != nullptr) {
    if (!destination->Forward().SmartLink::SetLink(next)) return false;
  } else {
    destination->Forward().Clear();
  }
  return source->Forward().SmartLink::SetLink(destination);
}

bool RecordCopy(AliasIdentity* source, AliasIdentity* destination, AliasTable* table)
{
  if (source == nullptr || destination == nullptr || table == nullptr) return false;
  uchar key[8];
  source->GetKey(key);
  return table->AddCopy(key, destination);
}

void TransferLinks(AliasIdentity* source, AliasIdentity* destination, bool moveForward)
{
  if (source == nullptr || destination == nullptr || source == destination) return;
  // The source's forward link is its own, not one that points at it: park it so TakeLinks leaves it.
  AliasIdentity* forward = source->GetForward();
  source->Forward().Clear();
  source->TakeLinks(destination);
  // With moveForward the destination takes the parked target, unless that would make it forward to
  // itself. Otherwise the source gets the target back, so its chain stays whole.
  if (moveForward) {
    if (forward != nullptr && forward != destination) destination->Forward().SmartLink::SetLink(forward);
  } else if (forward != nullptr && forward != destination) {
    source->Forward().SmartLink::SetLink(forward);
  }
}

bool AliasLink::SetLink(BaseList2D* element)
{
  if (element == nullptr) {
    Clear();
    return true;
  }
  AliasIdentity* identity = element->RequireAliasIdentity();
  if (identity == nullptr) {
    Clear();
    return false;
  }
  return SmartLink::SetLink(identity);
}

// Walks the chain from the linked identity and skips disabled records. Without a document the
// first enabled record wins; with one, the record whose element lies in that document or is that
// document wins.
AliasIdentity* AliasLink::Resolve(const BaseDocument* document) const
{
  // Bounded walk: a chain can never be longer than the identities alive, but a damaged chain that loops
  // must not hang the program.
  int32 steps = 0;
  // The walk gives up after 1 << 20 (1048576) steps and then answers null.
  for (AliasIdentity* r = AsIdentity(GetTarget()); r != nullptr && steps < (1 << 20);
       r = r->GetForward(), ++steps) {
    if (!r->IsEnabledTarget()) continue;
    if (document == nullptr) return r;
    if (r->GetDocument() == document) return r;
    BaseList2D* element = r->GetOwner();
    if (element != nullptr && element->AsDocument() == document) return r;
  }
  return nullptr;
}

BaseList2D* AliasLink::GetLink(const BaseDocument* document, int32 type) const
{
  AliasIdentity* identity = Resolve(document);
  if (identity == nullptr) return nullptr;
  BaseList2D* element = identity->GetOwner();
  if (element == nullptr || (type != 0 && !element->IsInstanceOf(type))) return nullptr;
  return element;
}

SmartLink* AliasLink::GetClone() const
{
  auto* clone = new (std::nothrow) AliasLink(GetHolder());
  if (clone != nullptr) CopyTo(clone, nullptr);
  return clone;
}

ContainerLink* AliasLink::GetClone(AliasTable* table) const
{
  auto* clone = new (std::nothrow) AliasLink(GetHolder());
  if (clone != nullptr) CopyTo(clone, table);
  return clone;
}

void AliasLink::CopyTo(SmartLink* destination, AliasTable* table) const
{
  if (destination == nullptr || destination == this) return;
  // Without a table the destination gets the raw target, not the resolved one, so it follows the
  // same chain as this link.
  if (table == nullptr) {
    if (GetTarget() == nullptr)
      destination->Clear();
    else
      destination->SetLink(GetTarget());
    return;
  }
  // A link that resolves to nothing in any document empties the destination; otherwise the table
  // keeps the destination with the key and the identity.
  AliasIdentity* identity = Resolve(nullptr);
  if (identity == nullptr) {
    destination->Clear();
    return;
  }
  uchar key[8];
  identity->GetKey(key);
  table->AddLink(key, destination, identity);
}

bool AliasLink::Write(HyperFile* file) const
{
  if (file == nullptr) return false;
  uchar form[ALIAS_VALUE_SIZE] = {};
  std::memcpy(form, LINK_TAG, sizeof LINK_TAG);
  // The key is that of the record seen from the file's document; when there is none, the key bytes
  // stay zero.
  if (AliasIdentity* identity = Resolve(file->GetDocument())) identity->GetKey(form + sizeof LINK_TAG);
  return file->WriteMemory(form, ALIAS_VALUE_SIZE);
}

bool AliasLink::Read(HyperFile* file)
{
  // Cleared first, so every early return leaves the link empty.
  Clear();
  if (file == nullptr) return false;
  void* data = nullptr;
  int32 size = 0;
  if (!file->ReadMemory(&data, &size)) return false;
  uchar key[8] = {};
  const bool valid = size == ALIAS_VALUE_SIZE && std::memcmp(data, LINK_TAG, sizeof LINK_TAG) == 0;
  if (valid) std::memcpy(key, static_cast<const uchar*>(data) + sizeof LINK_TAG, sizeof key);
  HyperFile::FreeMemory(data);
  // A value of the wrong size or prefix, or a zero key, answers true with an empty link; only an
  // unreadable value answers false. Without a load context the key is dropped.
  if (!valid || IsZeroKey(key)) return true;
  if (SceneLoadContext* context = SceneLoadContext::Of(file)) return context->RegisterLink(key, this);
  return true;
}

// Compares resolved identities, not raw targets. Two links into one chain that resolve to the same
// record are equal, and so are two links that resolve to nothing.
bool AliasLink::IsSameTarget(const ContainerLink& other) const
{
  const auto* link = dynamic_cast<const AliasLink*>(&other);
  if (link == nullptr) return false;
  AliasIdentity* a = Resolve(nullptr);
  AliasIdentity* b = link->Resolve(nullptr);
  return a == b;
}

void InstallAliasLinks()
{
  SetContainerLinkFactory([]() -> ContainerLink* { return new (std::nothrow) AliasLink(); });
}
