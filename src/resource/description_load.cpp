// Reading one description from its three files: the symbol header description/<name>.h and the
// parameter block description/<name>.res in the resource folder of its registration's resource record,
// and the strings description/<name>.str in that record's strings folder. A description that fails to
// read leaves nothing behind, so that the next lookup tries again.
#include "resource/description_resource.h"

#include <new>

#include "foundation/ge_filename.h"
#include "foundation/ge_string.h"
#include "resource/description_parser.h"
#include "resource/ge_load_string.h"
#include "resource/string_table.h"
#include "resource/symbol_table.h"
#include "resource/text_parser.h"
#include "system/ge_file_services.h"
#include "system/ge_message_box.h"

namespace {

// INCLUDE and ACCEPT by name load other descriptions while one is being read; chains of loads deeper
// than this are refused.
constexpr int32 DESCRIPTION_MAX_LOADING = 64;

// The descriptions being read, innermost last. A description asked for again while it is being read
// (a cycle of INCLUDEs) fails that lookup instead of being read without end.
struct Loading
{
  DescriptionSet* set;
  const String* name;
};
Loading g_loading[DESCRIPTION_MAX_LOADING];
int32 g_loading_count = 0;

class LoadingScope
{
public:
  LoadingScope(DescriptionSet* set, const String* name)
  {
    if (g_loading_count < DESCRIPTION_MAX_LOADING) {
      g_loading[g_loading_count++] = {set, name};
      entered_ = true;
    }
  }
  ~LoadingScope()
  {
    if (entered_) g_loading_count--;
  }
  bool Entered() const { return entered_; }

private:
  bool entered_ = false;
};

bool IsBeingLoaded(const String& name)
{
  for (int32 i = 0; i < g_loading_count; i++)
    if (*g_loading[i].name == name) return true;
  return false;
}

Filename DescriptionFile(const Filename& folder, const String& name, const char* suffix)
{
  return folder + Filename("description") + Filename(name + String(suffix));
}

void ReportWrongName(const TextParser& parser)
{
  String text = GeLoadString(IDS_DESCRIPTION_WRONG_NAME);
  if (text.IsEmpty() || text == String(GE_STRING_NOT_FOUND))
    text = String("The name in the description file does not match its file name (") +
           parser.GetFilename().GetFullString() + String(", line ") + String::FromLong(parser.GetLine()) +
           String(")");
  TextDialog(text, DLG_ICONEXCLAMATION);
}

bool SameName(const char* text, const String& name) { return String(text).CompareNoCase(name) == 0; }

// STRINGTABLE name { identifier "text" ["text 2"]; ... }. Only the first block is read: the loop
// ends at its closing "}". The end of the file inside the block ends it too.
bool ReadStrings(TextParser& parser, DescriptionResource* description)
{
  CResource& strings = description->GetStrings();
  while (parser.GetState() == TEXTPARSER_READING && parser.GetKind() != TOKEN_RBRACE) {
    if (!parser.IsIdent("STRINGTABLE")) return false;
    if (parser.Scan() != TOKEN_IDENT || parser.GetState() != TEXTPARSER_READING) return false;
    if (!SameName(parser.GetText(), description->GetName())) ReportWrongName(parser);
    if (parser.Scan() != TOKEN_LBRACE || parser.GetState() != TEXTPARSER_READING) return false;
    while (true) {
      int32 token = parser.Scan();
      if (parser.GetState() != TEXTPARSER_READING) return parser.EndedCleanly();
      if (token == TOKEN_SEMICOLON) continue;
      if (token == TOKEN_RBRACE) break;
      if (token != TOKEN_IDENT) return false;
      const String identifier(parser.GetText());
      if (parser.Scan() != TOKEN_STRING || parser.GetState() != TEXTPARSER_READING) return false;
      const String first(parser.GetText(), parser.GetTextLength(), GE_XBIT);
      String second;
      bool hasSecond = false;
      token = parser.Scan();
      if (token == TOKEN_STRING && parser.GetState() == TEXTPARSER_READING) {
        second = String(parser.GetText(), parser.GetTextLength(), GE_XBIT);
        hasSecond = true;
        token = parser.Scan();
      }
      if (token != TOKEN_SEMICOLON || parser.GetState() != TEXTPARSER_READING) return false;
      auto* entry = new (std::nothrow) CResourceObject;
      if (entry == nullptr) return false;
      entry->SetName(identifier);
      if (!entry->GetData()->SetString(0, first) || (hasSecond && !entry->GetData()->SetString(1, second)) ||
          !strings.AddObject(entry)) {
        delete entry;
        return false;
      }
    }
  }
  return parser.EndedCleanly();
}

// CONTAINER name { ... }: one block per file, read into the root as a group.
bool ReadParameterBlock(TextParser& parser, DescriptionResource* description)
{
  const ParameterId none;
  while (parser.GetState() == TEXTPARSER_READING && parser.GetKind() != TOKEN_RBRACE) {
    if (!parser.IsIdent("CONTAINER")) return false;
    if (parser.Scan() != TOKEN_IDENT || parser.GetState() != TEXTPARSER_READING) return false;
    if (!SameName(parser.GetText(), description->GetName())) ReportWrongName(parser);
    if (!ParseDescriptionBlock(parser, description->GetRoot(), none, none, DESCKIND_GROUP, nullptr,
                               description))
      return false;
  }
  return parser.EndedCleanly();
}

} // namespace

DescriptionSet* GetLoadingDescriptionSet()
{
  if (g_loading_count > 0) return g_loading[g_loading_count - 1].set;
  return GetProgramDescriptionSet();
}

bool DescriptionResource::Load(DescriptionSet* set, DescriptionRegistration* entry)
{
  if (set == nullptr || entry == nullptr || entry->name.IsEmpty()) return false;
  const String name = entry->name;
  if (set->FindLoadedByName(name) != nullptr) return true;
  if (IsBeingLoaded(name)) return false;
  LoadingScope scope(set, &name);
  if (!scope.Entered()) return false;

  auto* description = new (std::nothrow) DescriptionResource;
  if (description == nullptr) return false;
  description->SetId(entry->id);
  description->SetName(name);

  GeResource* resource = entry->resource != nullptr ? entry->resource : GeGetProgramResource();
  const Filename folder = resource->GetResourceFolder();
  // A missing header is no error: the symbols then hold the description's own name only, and every
  // identifier that needs a symbol fails in the parameter block.
  const Filename header = DescriptionFile(folder, name, ".h");
  if (GeFileExist(header)) SymbolTable::ReadFile(&description->GetSymbols(), header);
  if (!description->GetSymbols().Add(name, entry->id)) {
    delete description;
    return false;
  }

  {
    // Missing files are silent: a description without files is simply not there.
    TextParser strings;
    if (strings.Open(DescriptionFile(resource->GetStringsFolder(), name, ".str"), FILE_IGNOREOPEN, false) !=
        TEXTPARSER_OPEN_OK) {
      delete description;
      return false;
    }
    if (!ReadStrings(strings, description)) {
      strings.ReportSyntaxError();
      delete description;
      return false;
    }
  }

  TextParser parser;
  if (parser.Open(DescriptionFile(folder, name, ".res"), FILE_IGNOREOPEN, false) != TEXTPARSER_OPEN_OK) {
    delete description;
    return false;
  }
  if (!ReadParameterBlock(parser, description)) {
    parser.ReportSyntaxError();
    delete description;
    return false;
  }
  entry->state = 0;
  // Made before the set shares it: from then on the description is only read. Without memory for
  // it, lookups walk the tree.
  description->BuildIndex();
  description->MarkShared();
  if (!set->AddObject(description)) {
    // Reported like a faulty file, and not a success: the set does not hold the description.
    parser.ReportSyntaxError();
    delete description;
    return false;
  }
  return true;
}
