// ContainerLink: what a link value (container type 133) needs of the link object it carries. The scene
// core's alias link derives from it; the foundation only clones, stores and resolves it.
#pragma once

#include "foundation/ge_types.h"

class AliasTable;
class BaseList2D;
class BaseDocument;
class HyperFile;

class ContainerLink
{
public:
  virtual ~ContainerLink() = default;

  // A new link pointing where this one points, redirected through the alias table when one is given;
  // null when memory runs out.
  virtual ContainerLink* GetClone(AliasTable* table) const = 0;

  // The stored form: one memory value of 14 bytes, "alias2" and the 8-byte key of the linked element.
  virtual bool Write(HyperFile* file) const = 0;
  virtual bool Read(HyperFile* file) = 0;

  // The linked element as seen from the document (or null for any), only when it is an instance of
  // the type (0 for any type); null when the link is empty or its target is gone.
  virtual BaseList2D* GetLink(const BaseDocument* document, int32 type) const = 0;

  // Both links resolve to the same element.
  virtual bool IsSameTarget(const ContainerLink& other) const = 0;
};

// The link object that reading a link value creates. Until the scene core installs its own, links read
// from a file keep their 8-byte key and write it back unchanged; they resolve to nothing.
using ContainerLinkFactory = ContainerLink* (*)();
void SetContainerLinkFactory(ContainerLinkFactory factory);
ContainerLink* NewContainerLink();

// The stand-in link: the key as it was read.
class ContainerKeyLink : public ContainerLink
{
public:
  ContainerKeyLink() = default;
  explicit ContainerKeyLink(const uchar key[8]);

  const uchar* GetKey() const { return key_; }

  ContainerLink* GetClone(AliasTable* table) const override;
  bool Write(HyperFile* file) const override;
  bool Read(HyperFile* file) override;
  BaseList2D* GetLink(const BaseDocument* document, int32 type) const override;
  bool IsSameTarget(const ContainerLink& other) const override;

private:
  uchar key_[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};
