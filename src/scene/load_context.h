// SceneLoadContext: the record a loader of chunked scene files hangs on its file for the document
// reader: the extra settings (the optional layout chunk), the element table, the read switches, the
// alias table and the target document. It collects the alias keys of identities and links while
// elements are read; when the whole read succeeded the loader calls Finish, which points every link
// read at the identity written with the same key. Links whose key names no identity of the file stay
// empty.
#pragma once

#include <utility>
#include <vector>

#include "foundation/ge_types.h"
#include "foundation/pool_list.h"

class AliasTable;
class BaseContainer;
class BaseDocument;
class BaseList2D;
class HyperFile;
class SmartLink;
class SmartLinkTarget;

class SceneLoadContext
{
public:
  SceneLoadContext();
  ~SceneLoadContext();
  SceneLoadContext(const SceneLoadContext&) = delete;
  SceneLoadContext& operator=(const SceneLoadContext&) = delete;

  // False when the alias table could not be made; such a context registers nothing.
  bool IsValid() const { return aliases_ != nullptr; }

  // Makes this the context of the file (and undoes it).
  void Attach(HyperFile* file);
  static void Detach(HyperFile* file);
  static SceneLoadContext* Of(const HyperFile* file);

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

  // The extra settings (the document reader stores the layout chunk into them; without them the read
  // takes the whole scene whatever the switches say), the element table of pointer-sized entries, the
  // read switches of the load flags and the document being read.
  BaseContainer* layout = nullptr;
  PoolList elements{int32(sizeof(void*))};
  bool readObjects = true;
  bool readMaterials = true;
  BaseDocument* document = nullptr;

private:
  AliasTable* aliases_ = nullptr;
  std::vector<std::pair<int32, BaseList2D*>> oldMaterials_;
};
