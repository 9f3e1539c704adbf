// The element reader of lists: one element chunk becomes a scene element made through its class
// registration, old element types included. It lives with the scene because it builds scene elements;
// the rest of the list head is the data core's.
#include <new>

#include "foundation/ge_debug_sink.h"
#include "foundation/ge_list_head.h"
#include "foundation/ge_registry.h"
#include "foundation/hyper_file.h"
#include "scene/base_list2d.h"
#include "scene/element_conversion.h"
#include "scene/node_alloc.h"
#include "scene/plugin_layer.h"

namespace {

// Moves the provisional element's children, and the elements of each of its lists into the list of the
// same kind on the replacement, keeping their order.
void MoveContent(BaseList2D* from, BaseList2D* to)
{
  while (ListNode* child = from->GetDown()) {
    child->Remove();
    child->InsertUnderLast(to);
  }
  SubListRecord source[SUBLIST_CAPACITY];
  SubListRecord target[SUBLIST_CAPACITY];
  int32 sourceCount = from->GetSubLists(source, SUBLIST_CAPACITY);
  int32 targetCount = to->GetSubLists(target, SUBLIST_CAPACITY);
  if (sourceCount > SUBLIST_CAPACITY) sourceCount = SUBLIST_CAPACITY;
  if (targetCount > SUBLIST_CAPACITY) targetCount = SUBLIST_CAPACITY;
  for (int32 i = 0; i < sourceCount; ++i) {
    if (source[i].head == nullptr) continue;
    for (int32 j = 0; j < targetCount; ++j) {
      if (target[j].head == nullptr || target[j].type != source[i].type) continue;
      while (ListNode* node = source[i].head->GetFirst()) {
        node->Remove();
        target[j].head->InsertLast(node);
      }
      break;
    }
  }
}

// The element that replaces a provisional one: allocated by the named type, given the provisional
// element's data, settings (migrated), identity and content, and put after it. False sets the error.
bool ReplaceProvisional(BaseList2D* provisional, HyperFile* file)
{
  BaseList2D* replacement = NewElementById(provisional->GetReplacementType(), REGISTRYTYPE_ANY);
  if (replacement == nullptr) {
    file->SetError(ELEMENT_ERROR_MEMORY);
    return false;
  }
  // The element's own data only: its lists and children move over below, its identity after the copy.
  constexpr int32 COPY_PROVISIONAL = COPY_LIST_SKIP | COPY_NO_ALIAS | 0x200;
  if (!provisional->CopyTo(replacement, COPY_PROVISIONAL, nullptr)) {
    delete replacement;
    file->SetError(ELEMENT_ERROR_MEMORY);
    return false;
  }
  replacement->GetSettings().CopyFrom(provisional->GetSettings());
  MigrateSettings(replacement->GetType(), replacement->GetSettings());
  // Links read so far point at the provisional element's identity; they follow the replacement.
  if (!provisional->CopyAliasData(replacement)) {
    delete replacement;
    file->SetError(ELEMENT_ERROR_MEMORY);
    return false;
  }
  replacement->InsertAfter(provisional);
  MoveContent(provisional, replacement);
  provisional->Remove();
  delete provisional;
  return true;
}

// Element chunks nest as deep as the hierarchy; a file nesting deeper than any scene would is damage
// (and must not exhaust the stack).
constexpr int32 ELEMENT_MAX_NESTING = 1000;
thread_local int32 g_nesting = 0;

struct NestingScope
{
  NestingScope() { ++g_nesting; }
  ~NestingScope() { --g_nesting; }
};

} // namespace

bool GeListHead::ReadChunk(HyperFile* file, int32 id, int32 level)
{
  if (file == nullptr) return false;
  if (Read(file, id, level)) return true;

  const bool oldFile = file->GetFileVersion() < FILE_VERSION_FULL_ELEMENT;
  const int32 family = GetElementRegistryType();
  RegistryEntry* entry = nullptr;
  const NodePlugin* plugin = FindNodePluginOfType(id, family, &entry);
  bool provisional = false;
  if (family == REGISTRYTYPE_ANY && (plugin == nullptr || (oldFile && id == 5127))) {
    const int32 mapped = MapOldElementType(id);
    provisional = plugin == nullptr && mapped != 0;
    if (mapped != 0) plugin = FindNodePlugin(mapped, &entry);
  }
  if (plugin == nullptr || plugin->allocElement == nullptr) {
    GeDebugSink("GeListHead: Unknown element, no registry", __LINE__, __FILE__);
    return false;
  }
  ListNode* node = NewNodeOfRegistration(plugin, entry);
  if (node == nullptr) {
    file->SetError(ELEMENT_ERROR_MEMORY);
    return true;
  }
  InsertLast(node);
  NestingScope nesting;
  if (g_nesting > ELEMENT_MAX_NESTING) {
    file->SetError(HYPERFILE_ERROR_FORMAT);
    return true;
  }
  if (level < 0) {
    file->SkipToEndChunk();
  } else if (!node->ReadObject(file, false)) {
    if (file->GetError() == HYPERFILE_ERROR_NONE) file->SetError(HYPERFILE_ERROR_PASTEND);
    return true;
  }
  // Plain list nodes (recent-file entries) are complete here; named elements may need more.
  BaseList2D* element = node->AsNamed();
  if (element == nullptr) return true;
  if (provisional && element->GetReplacementType() != 0) {
    BaseList2D* read = element;
    if (!ReplaceProvisional(read, file)) return true;
    element = static_cast<BaseList2D*>(GetLast());
  }
  if (oldFile && element != nullptr && !ConvertOldElement(element)) {
    element->Remove();
    delete element;
    file->SetError(ELEMENT_ERROR_MEMORY);
  }
  return true;
}
