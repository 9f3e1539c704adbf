// The stand-in link object of link values, and the factory through which the scene core installs its own.
#include "foundation/container_link.h"

#include <atomic>
#include <cstring>
#include <new>

#include "foundation/hyper_file.h"

namespace {
std::atomic<ContainerLinkFactory> g_linkFactory{nullptr};

// "alias2" followed by the 8-byte key.
constexpr int32 LINK_FORM_SIZE = 14;
constexpr char LINK_FORM_TAG[6] = {'a', 'l', 'i', 'a', 's', '2'};
} // namespace

void SetContainerLinkFactory(ContainerLinkFactory factory) { g_linkFactory.store(factory); }

ContainerLink* NewContainerLink()
{
  ContainerLinkFactory factory = g_linkFactory.load();
  if (factory) return factory();
  return new (std::nothrow) ContainerKeyLink;
}

ContainerKeyLink::ContainerKeyLink(const uchar key[8]) { std::memcpy(key_, key, sizeof key_); }

ContainerLink* ContainerKeyLink::GetClone(AliasTable* table) const
{
  (void)table;
  return new (std::nothrow) ContainerKeyLink(key_);
}

bool ContainerKeyLink::Write(HyperFile* file) const
{
  uchar form[LINK_FORM_SIZE];
  std::memcpy(form, LINK_FORM_TAG, sizeof LINK_FORM_TAG);
  std::memcpy(form + sizeof LINK_FORM_TAG, key_, sizeof key_);
  return file->WriteMemory(form, LINK_FORM_SIZE);
}

bool ContainerKeyLink::Read(HyperFile* file)
{
  void* data = nullptr;
  int32 size = 0;
  if (!file->ReadMemory(&data, &size)) return false;
  // Only the 14-byte form names a key; anything else is an empty link.
  std::memset(key_, 0, sizeof key_);
  if (size == LINK_FORM_SIZE && std::memcmp(data, LINK_FORM_TAG, sizeof LINK_FORM_TAG) == 0)
    std::memcpy(key_, static_cast<const uchar*>(data) + sizeof LINK_FORM_TAG, sizeof key_);
  HyperFile::FreeMemory(data);
  return true;
}

BaseList2D* ContainerKeyLink::GetLink(const BaseDocument* document, int32 type) const
{
  (void)document;
  (void)type;
  return nullptr;
}

bool ContainerKeyLink::IsSameTarget(const ContainerLink& other) const
{
  // Two stand-ins read from one file name the same element when their keys agree.
  const ContainerKeyLink* key = dynamic_cast<const ContainerKeyLink*>(&other);
  return key && std::memcmp(key->key_, key_, sizeof key_) == 0;
}
