// LoadContext: what a scene load hands the elements it reads, through the file's load context. It
// collects the alias keys of identities and links while elements are read; when the whole read
// succeeded the loader calls Finish, which points every link read at the identity written with the
// same key. Links whose key names no identity of the file stay empty.
#pragma once

#include <utility>
#include <vector>

#include "foundation/ge_types.h"

class AliasTable;
class BaseContainer;
class BaseList2D;
class HyperFile;
class SmartLink;
class SmartLinkTarget;

class LoadContext
{
public:
  LoadContext();
  ~LoadContext();
  LoadContext(const LoadContext&) = delete;
  LoadContext& operator=(const LoadContext&) = delete;

  // False when the alias table could not be made; such a context registers nothing.
  bool IsValid() const { return aliases_ != nullptr; }

  // Makes this the context of the file (and undoes it).
  void Attach(HyperFile* file);
  static void Detach(HyperFile* file);
  static LoadContext* Of(const HyperFile* file);

  // An identity read with its key; an all-zero key registers nothing.
  bool RegisterIdentity(const uchar key[8], SmartLinkTarget* identity);
  // A link read with the key of the identity it pointed at.
  bool RegisterLink(const uchar key[8], SmartLink* link);
  // Reconnects every link registered to its identity; the table is emptied.
  void Finish();

  // The materials of an old file under the keys its texture tags name them by, filled by the material
  // classes while the file is read. A key that is not in the table finds nothing.
  bool AddOldMaterialKey(int32 key, BaseList2D* material);
  BaseList2D* FindOldMaterial(int32 key) const;

  // The optional load record: the layout container and the read switches of a scene load.
  BaseContainer* layout = nullptr;
  bool readObjects = true;
  bool readMaterials = true;

private:
  AliasTable* aliases_ = nullptr;
  std::vector<std::pair<int32, BaseList2D*>> oldMaterials_;
};
