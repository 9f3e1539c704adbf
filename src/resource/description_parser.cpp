// The parameter block grammar of description files. A block "{ ... }" lists the properties of its
// element and the nested elements, each with a block of its own; the reader builds the description's
// element tree from it. Keywords are case-sensitive and tried in a fixed order, so that a word a data
// type adds never hides one of the grammar's own.
#include "resource/description_parser.h"

#include <string>

#include "foundation/base_container.h"
#include "foundation/base_time.h"
#include "foundation/container_data.h"
#include "foundation/custom_data_type.h"
#include "foundation/ge_convert.h"
#include "foundation/ge_cstring.h"
#include "foundation/ge_registry.h"
#include "foundation/ge_string.h"
#include "foundation/ge_vector.h"
#include "plugin/plugin_entry.h"
#include "resource/description_resource.h"
#include "resource/ge_load_string.h"
#include "resource/parameter_id.h"
#include "resource/resource_set.h"
#include "resource/symbol_table.h"
#include "resource/text_parser.h"
#include "system/ge_message_box.h"

namespace {

// Blocks nest at most this deep; a deeper file is refused as faulty instead of exhausting the stack.
constexpr int32 DESCRIPTION_MAX_NESTING = 256;

// The unit factors: the scale of a unit, and the factor that turns a value stored in that unit back
// into the number the file gave (only percent and degree differ from 1).
constexpr Real DESCUNIT_PERCENT_SCALE = 0.01f;
// Degrees to radians: a file MAX 90 under UNIT DEGREE stores about 1.5708.
constexpr Real DESCUNIT_DEGREE_SCALE = 0.017453292f;
// Each inverse is the reciprocal of its scale; ParseUnit multiplies by it to undo a scale already
// applied.
constexpr Real DESCUNIT_PERCENT_INVERSE = 100.0f;
constexpr Real DESCUNIT_DEGREE_INVERSE = 57.29578f;

// Value kinds of the data types the grammar knows by number.
constexpr int32 KIND_COLOR = 3;
// Read like a string item, then stored as a Filename.
constexpr int32 KIND_TEXT_FILENAME = 131;

// How an item parser left the token stream; ParseDescriptionBlock reads a ";" only after
// ITEM_NEEDS_SEMICOLON.
enum ItemResult
{
  ITEM_FAILED,
  ITEM_NEEDS_SEMICOLON, // the item must be followed by ";"
  ITEM_DONE,            // the item ended with its own "}" or left its last token for the next item
};

// The state of one "{ ... }" being read: the element it fills, the id prefix its child elements
// extend, the kind and data type that select which keywords apply, and the description whose
// symbols and strings resolve identifiers. It holds references, so it lives only as long as the
// ParseDescriptionBlock call that builds it.
struct Block
{
  TextParser& parser;
  DescriptionElement* element;
  const ParameterId& prefix;
  const ParameterId& parentPath;
  int32 kind;
  const ResourceDataTypeRecord* dataType;
  DescriptionResource* description;

  BaseContainer& Settings() { return element->GetSettings(); }
};

// One counter for every block being read; NestingGuard raises it on entry and lowers it on every
// return path.
int32 g_nesting = 0;

class NestingGuard
{
public:
  NestingGuard() { g_nesting++; }
  ~NestingGuard() { g_nesting--; }
  // The guard counts itself first, so 256 nested blocks pass and the 257th fails.
  bool TooDeep() const { return g_nesting > DESCRIPTION_MAX_NESTING; }
};

bool IsGroupLike(int32 kind)
{
  // The kinds that may hold child elements and SHOW or HIDE items.
  return kind == DESCKIND_GROUP || kind == DESCKIND_SUBCONTAINER || kind == DESCKIND_MULTIPLEDATA;
}

// The kinds whose values have limits and steps.
bool HasLimits(int32 kind)
{
  return kind == DA_REAL || kind == DA_VECTOR || kind == KIND_COLOR || kind == DA_LONG ||
         kind == DA_LONG_ALTERNATE || kind == DA_TIME;
}

// Every scan below is followed by this test; a parser that has left the reading state, through end
// of file or an error, ends the item.
bool Reading(const TextParser& parser) { return parser.GetState() == TEXTPARSER_READING; }

bool Fail(TextParser& parser)
{
  // Only a parser still reading is marked, so an end of file or an error it already has is kept as
  // the cause.
  if (Reading(parser)) parser.SetState(TEXTPARSER_SYNTAX_ERROR);
  return false;
}

String Text(const std::string& text) { return String(text.c_str()); }

// With numbersOff the scanner starts no number, which ParseShowHide needs for the "." between path
// parts.
bool ScanIdent(TextParser& parser, std::string* word, bool numbersOff = false)
{
  if (parser.Scan(numbersOff) != TOKEN_IDENT || !Reading(parser)) return false;
  *word = parser.GetText();
  return true;
}

bool ScanLong(TextParser& parser, int32* value)
{
  // A number token that GetLong cannot convert fails as well.
  return parser.Scan() == TOKEN_NUMBER && Reading(parser) && parser.GetLong(value);
}

bool ScanReal(TextParser& parser, Real* value)
{
  return parser.Scan() == TOKEN_NUMBER && Reading(parser) && parser.GetReal(value);
}

SymbolTableEntry* FindSymbol(DescriptionResource* description, const std::string& name)
{
  // The symbols are those of the description's header file, its own name, and whatever INCLUDE
  // items have merged so far.
  return description->GetSymbols().FindEntry(Text(name));
}

CResourceObject* FindStringEntry(CResource* strings, const std::string& name)
{
  return strings != nullptr ? strings->FindByName(Text(name)) : nullptr;
}

Real UnitScale(int32 unit)
{
  if (unit == DESCUNIT_PERCENT) return DESCUNIT_PERCENT_SCALE;
  if (unit == DESCUNIT_DEGREE) return DESCUNIT_DEGREE_SCALE;
  // Unit 0, meaning no UNIT item yet, as well as REAL and METER scale by 1.
  return 1.0f;
}

Real UnitInverse(int32 unit)
{
  if (unit == DESCUNIT_PERCENT) return DESCUNIT_PERCENT_INVERSE;
  if (unit == DESCUNIT_DEGREE) return DESCUNIT_DEGREE_INVERSE;
  return 1.0f;
}

// --- Data types named by keyword ---------------------------------------------------------------

bool SymbolIs(const char* symbol, const std::string& word)
{
  return symbol != nullptr && CStringCompare(symbol, word.c_str()) == 0;
}

const ResourceDataTypeRecord* FindResourceDataTypeBySymbol(const std::string& word)
{
  RegistryEntry* cursor = nullptr;
  // A linear walk of the registry: the first record whose resource symbol equals the word wins.
  for (RegistryEntry* entry = RegistryGetFirst(REGISTRYTYPE_RESOURCEDATATYPE, &cursor); entry != nullptr;
       entry = RegistryGetNext(&cursor)) {
    const auto* record = static_cast<const ResourceDataTypeRecord*>(entry->GetData());
    if (record != nullptr && record->type != nullptr && SymbolIs(record->type->GetResourceSymbol(), word))
      return record;
  }
  return nullptr;
}

// The element kind of an element keyword and the resource data type it names; false when the word
// names no kind.
bool ElementKindOf(const std::string& word, int32* kind, const ResourceDataTypeRecord** dataType)
{
  static const struct
  {
    const char* keyword;
    int32 kind;
  } kinds[] = {
    {"GROUP", DESCKIND_GROUP},
    {"SUBCONTAINER", DESCKIND_SUBCONTAINER},
    {"MULTIPLEDATA", DESCKIND_MULTIPLEDATA},
    {"TEXTURE", DESCKIND_TEXTURE},
    {"BUTTON", DESCKIND_BUTTON},
    {"DYNAMIC", DESCKIND_DYNAMIC},
    {"SEPARATOR", DESCKIND_SEPARATOR},
  };
  *dataType = nullptr;
  // The grammar's own keywords are tried before registered data types, so a type symbol such as
  // GROUP never replaces them.
  for (const auto& entry : kinds)
    if (word == entry.keyword) {
      *kind = entry.kind;
      return true;
    }
  // A data type's element kind is its registry id.
  if (const ResourceDataTypeRecord* record = FindResourceDataTypeBySymbol(word)) {
    *kind = record->id;
    *dataType = record;
    return true;
  }
  return false;
}

// The further keywords of an element: those of its resource data type (every custom data type brings
// one of its own id along).
const ResourceDataTypeKeyword* KeywordTableOf(const ResourceDataTypeRecord* dataType)
{
  return dataType != nullptr && dataType->type != nullptr ? dataType->type->GetKeywords() : nullptr;
}

// --- The element tree -----------------------------------------------------------------------------

// Depth first from first, each element before its children.
template <class Match>
DescriptionElement* FindDepthFirst(DescriptionElement* first, const Match& match)
{
  // Siblings are tested in order, and each one's sub-tree is searched before the next sibling.
  for (DescriptionElement* element = first; element != nullptr; element = element->GetNextElement()) {
    if (match(element)) return element;
    if (DescriptionElement* found = FindDepthFirst(element->GetFirstChild(), match)) return found;
  }
  return nullptr;
}

// The whole tree: the top level first, then depth first below each top-level element.
template <class Match>
DescriptionElement* FindInTree(DescriptionResource* description, const Match& match)
{
  // Top-level elements are tested first, so a match there wins over a deeper match that comes
  // earlier in the file.
  DescriptionElement* root = description->GetRoot();
  for (DescriptionElement* element = root->GetFirstChild(); element != nullptr;
       element = element->GetNextElement())
    if (match(element)) return element;
  for (DescriptionElement* element = root->GetFirstChild(); element != nullptr;
       element = element->GetNextElement())
    if (DescriptionElement* found = FindDepthFirst(element->GetFirstChild(), match)) return found;
  return nullptr;
}

// Equal levels, the creators not compared (an element that an INCLUDE brought in has the creator of
// the included description).
bool SameIdIgnoringCreator(const ParameterId& a, const ParameterId& b)
{
  // Ids of different depth never match.
  if (a.GetCount() != b.GetCount()) return false;
  for (int32 i = 0; i < a.GetCount(); i++) {
    const ParameterIdLevel& x = a.GetLevel(i);
    const ParameterIdLevel& y = b.GetLevel(i);
    // A dtype of 0 on either side matches any dtype: levels (5, DA_REAL) and (5, 0) compare equal.
    if (x.id != y.id || (x.dtype != 0 && y.dtype != 0 && x.dtype != y.dtype)) return false;
  }
  return true;
}

DescriptionElement* ChildAt(DescriptionElement* parent, int32 position)
{
  DescriptionElement* child = parent->GetFirstChild();
  // Null when the parent has fewer than position + 1 children.
  for (int32 i = 0; child != nullptr && i < position; i++) child = child->GetNextElement();
  return child;
}

// The merge rule of INCLUDE: an element equal in id and settings to one already there merges its
// children into it; any other is appended as a copy with its whole sub-tree.
bool MergeElements(DescriptionElement* target, DescriptionElement* source)
{
  // The index of the current element among the source's children, advanced together with it.
  int32 position = 0;
  for (DescriptionElement* element = source->GetFirstChild(); element != nullptr;
       element = element->GetNextElement(), position++) {
    DescriptionElement* match = nullptr;
    if (element->GetId().GetLevel(0).id == 0) {
      // Ids that start with 0 all compare equal: only the element at the same place is a candidate.
      match = ChildAt(target, position);
      // Even the positional candidate must have an equal id.
      if (match != nullptr && !match->GetId().IsEqual(element->GetId())) match = nullptr;
    } else {
      for (match = target->GetFirstChild(); match != nullptr; match = match->GetNextElement())
        if (match->GetId().IsEqual(element->GetId())) break;
    }
    // An equal id with different settings does not merge: the source element is then appended as a
    // second element with that id.
    if (match != nullptr && match->GetSettings().IsEqual(element->GetSettings())) {
      if (!MergeElements(match, element)) return false;
      continue;
    }
    auto* clone = dynamic_cast<DescriptionElement*>(element->GetClone(0, nullptr));
    // A clone that is not a DescriptionElement fails the merge, and the copies appended before it
    // stay in the target.
    if (clone == nullptr) return false;
    clone->InsertUnderLast(target);
  }
  return true;
}

// --- Items ----------------------------------------------------------------------------------------

ItemResult ParseName(Block& block)
{
  std::string identifier;
  if (!ScanIdent(block.parser, &identifier)) return ITEM_FAILED;
  CResourceObject* entry = FindStringEntry(&block.description->GetStrings(), identifier);
  // A missing strings entry is reported but does not fail the item; the element keeps the names it
  // had.
  if (entry == nullptr) {
    ReportMissingDescriptionString(block.parser, identifier.c_str());
    return ITEM_NEEDS_SEMICOLON;
  }
  const String first = entry->GetData()->GetString(0);
  String second = entry->GetData()->GetString(1);
  // An entry holding only "Size" sets both names to "Size"; with "Sz" "Size" the first becomes the
  // short name and the second the name.
  if (second.IsEmpty()) second = first;
  if (first.Content()) block.Settings().SetString(ELEM_SHORTNAME, first);
  if (second.Content()) block.Settings().SetString(ELEM_NAME, second);
  return ITEM_NEEDS_SEMICOLON;
}

// PARENTGROUP only checks that the symbol exists, and only PARENTID stores its value; an unknown
// symbol fails the file either way.
ItemResult ParseSymbolItem(Block& block, bool store)
{
  std::string identifier;
  if (!ScanIdent(block.parser, &identifier)) return ITEM_FAILED;
  SymbolTableEntry* symbol = FindSymbol(block.description, identifier);
  if (symbol == nullptr) return ITEM_FAILED;
  if (store && !block.Settings().SetInt(ELEM_PARENTID, symbol->value)) return ITEM_FAILED;
  return ITEM_NEEDS_SEMICOLON;
}

ItemResult ParseCustomGui(Block& block)
{
  std::string identifier;
  if (!ScanIdent(block.parser, &identifier)) return ITEM_FAILED;
  // SUBDESCRIPTION stores 0 as the custom GUI instead of a plugin id.
  if (identifier == "SUBDESCRIPTION")
    return block.Settings().SetInt(ELEM_CUSTOMGUI, 0) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
  auto* gui =
    dynamic_cast<CustomGuiRegistration*>(FindCustomGuiPlugin(GetFirstPluginEntry(), identifier.c_str()));
  // The GUI must exist and accept the element's kind, or the file fails.
  if (gui == nullptr || !gui->ShowsDataType(block.kind)) return ITEM_FAILED;
  return block.Settings().SetInt(ELEM_CUSTOMGUI, gui->GetPluginId()) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
}

ItemResult ParseInclude(Block& block)
{
  std::string name;
  if (!ScanIdent(block.parser, &name)) return ITEM_FAILED;
  // The set of the innermost description being loaded, so names resolve in the set that started
  // the read.
  DescriptionSet* set = GetLoadingDescriptionSet();
  DescriptionResource* included = set != nullptr ? set->FindDescriptionByName(Text(name)) : nullptr;
  // An unknown name, or the description's own name, fails the item.
  if (included == nullptr || included == block.description) return ITEM_FAILED;
  DescriptionResource* description = block.description;
  // Elements are merged where the INCLUDE stands; an element declared later with the same id finds
  // the merged one through ParseElement's tree search and takes the later block's properties.
  if (!MergeElements(description->GetRoot(), included->GetRoot())) return ITEM_FAILED;
  SymbolTable& symbols = included->GetSymbols();
  for (int32 i = 0; i < symbols.GetCount(); i++) {
    const SymbolTableEntry* symbol = symbols.GetEntry(i);
    if (symbol == nullptr || !description->GetSymbols().Add(symbol->name, symbol->value)) return ITEM_FAILED;
  }
  CResource& strings = included->GetStrings();
  for (int32 i = 0; i < strings.GetCount(); i++) {
    // Strings are cloned, so the included description keeps its own entries.
    CResourceObject* copy = strings.GetByIndex(i)->Clone();
    if (copy == nullptr) return ITEM_FAILED;
    if (!description->GetStrings().AddObject(copy)) {
      delete copy;
      return ITEM_FAILED;
    }
  }
  return ITEM_NEEDS_SEMICOLON;
}

// SHOW and HIDE name an element by a dotted path of symbols, as in HIDE ID_A.ID_B;, and clear or
// set its hidden flag.
ItemResult ParseShowHide(Block& block, bool hide)
{
  // Numbers are off while reading the path: "." would otherwise start a number.
  ParameterId path;
  while (true) {
    std::string identifier;
    if (!ScanIdent(block.parser, &identifier, true)) return ITEM_FAILED;
    SymbolTableEntry* symbol = FindSymbol(block.description, identifier);
    // Path levels carry only the symbol value, with no type or creator.
    if (symbol == nullptr || !path.PushLevel(ParameterIdLevel(symbol->value, 0, 0))) return ITEM_FAILED;
    const int32 token = block.parser.Scan(true);
    if (!Reading(block.parser)) return ITEM_FAILED;
    if (token != TOKEN_OTHER || CStringCompare(block.parser.GetText(), ".") != 0) {
      // The token after the last part is handed back for the caller's ";" check.
      block.parser.UngetToken();
      break;
    }
  }
  DescriptionElement* element =
    FindInTree(block.description, [&](DescriptionElement* e) { return e->GetId().IsEqual(path); });
  // A path that names no element is accepted and changes nothing.
  if (element != nullptr && !element->GetSettings().SetInt(ELEM_HIDDEN, hide ? 1 : 0)) return ITEM_FAILED;
  return ITEM_NEEDS_SEMICOLON;
}

ItemResult ParseValueItem(Block& block, int32 property, int32 kind, bool scaled)
{
  ContainerData value;
  if (!ParseDescriptionValue(block.parser, &block.description->GetStrings(), kind, &value))
    return ITEM_FAILED;
  // A kind without values reads nothing; there is nothing to store then.
  if (value.GetType() == DA_NIL) return ITEM_NEEDS_SEMICOLON;
  if (!block.Settings().SetData(property, value)) return ITEM_FAILED;
  // Limits are multiplied by the current unit scale when read, and ParseUnit rescales those
  // already stored when UNIT comes later.
  if (scaled) ScaleElementValue(block.Settings(), property, ElementUnitScale(block.Settings()));
  return ITEM_NEEDS_SEMICOLON;
}

ItemResult ParseAnim(Block& block)
{
  std::string word;
  if (!ScanIdent(block.parser, &word)) return ITEM_FAILED;
  // Any word other than ON, MIX or OFF fails the item.
  int32 animate = ELEM_ANIMATE_OFF;
  if (word == "ON")
    animate = ELEM_ANIMATE_ON;
  else if (word == "MIX")
    animate = ELEM_ANIMATE_MIXED;
  else if (word != "OFF")
    return ITEM_FAILED;
  return block.Settings().SetInt(ELEM_ANIMATE, animate) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
}

ItemResult ParseUnit(Block& block)
{
  std::string word;
  // Only REAL, PERCENT, DEGREE and METER are accepted.
  if (!ScanIdent(block.parser, &word)) return ITEM_FAILED;
  int32 unit = 0;
  if (word == "REAL")
    unit = DESCUNIT_REAL;
  else if (word == "PERCENT")
    unit = DESCUNIT_PERCENT;
  else if (word == "DEGREE")
    unit = DESCUNIT_DEGREE;
  else if (word == "METER")
    unit = DESCUNIT_METER;
  else
    return ITEM_FAILED;
  BaseContainer& settings = block.Settings();
  const int32 previous = settings.GetInt(ELEM_UNIT, 0);
  if (!settings.SetInt(ELEM_UNIT, unit)) return ITEM_FAILED;
  if (unit != previous) {
    // Limits already read were scaled by the old unit: undo that and apply the new one, so that limits
    // before and after UNIT end up in the same internal units.
    const Real factor = UnitScale(unit) * UnitInverse(previous);
    if (factor != 1.0f)
      for (int32 property : {ELEM_MIN, ELEM_MAX, ELEM_MAXSLIDER, ELEM_MINSLIDER, ELEM_STEP})
        ScaleElementValue(settings, property, factor);
  }
  return ITEM_NEEDS_SEMICOLON;
}

// Reads "{ entry; ... }" where each entry is a number, a symbol or a description name; the list
// maps each type id to the identifier's text, which is empty for numbers.
ItemResult ParseTypeList(Block& block, int32 property)
{
  TextParser& parser = block.parser;
  if (parser.Scan() != TOKEN_LBRACE || !Reading(parser)) return ITEM_FAILED;
  BaseContainer list;
  while (true) {
    const int32 token = parser.Scan();
    if (!Reading(parser)) return ITEM_FAILED;
    if (token == TOKEN_RBRACE) break;
    int32 id = 0;
    std::string text;
    if (token == TOKEN_NUMBER) {
      if (!parser.GetLong(&id)) return ITEM_FAILED;
    } else if (token == TOKEN_IDENT) {
      text = parser.GetText();
      id = SymbolTable::FindValue(&block.description->GetSymbols(), Text(text));
      // A symbol whose value is 0 counts as not found too.
      if (id == 0) {
        // Not a symbol: the name of a description, whose id is the type it describes.
        DescriptionSet* set = GetLoadingDescriptionSet();
        DescriptionResource* named = set != nullptr ? set->FindDescriptionByName(Text(text)) : nullptr;
        if (named == nullptr) return ITEM_FAILED;
        id = named->GetId();
      }
    } else {
      return ITEM_FAILED;
    }
    if (parser.Scan() != TOKEN_SEMICOLON || !Reading(parser)) return ITEM_FAILED;
    if (!list.InsData(id, ContainerData(Text(text)))) return ITEM_FAILED;
  }
  // The list's own "}" closes the item, so no ";" follows it.
  return block.Settings().SetContainer(property, list) ? ITEM_DONE : ITEM_FAILED;
}

// Reads "{ value [, key]; ... }". The value is a number or a symbol, and the key names the strings
// entry, defaulting to the value's identifier: ID_A; stores ID_A's value with ID_A's text, and 3,
// ID_B; stores 3 with ID_B's text.
ItemResult ParseCycle(Block& block)
{
  TextParser& parser = block.parser;
  if (parser.Scan() != TOKEN_LBRACE || !Reading(parser)) return ITEM_FAILED;
  BaseContainer list;
  while (true) {
    int32 token = parser.Scan();
    if (!Reading(parser)) return ITEM_FAILED;
    if (token == TOKEN_RBRACE) break;
    int32 value = 0;
    std::string key;
    if (token == TOKEN_NUMBER) {
      if (!parser.GetLong(&value)) return ITEM_FAILED;
    } else if (token == TOKEN_IDENT) {
      key = parser.GetText();
      // An unknown symbol gives 0 here, with no fallback to description names.
      value = SymbolTable::FindValue(&block.description->GetSymbols(), Text(key));
    } else {
      return ITEM_FAILED;
    }
    token = parser.Scan();
    if (token == TOKEN_COMMA) {
      if (!ScanIdent(parser, &key)) return ITEM_FAILED;
      token = parser.Scan();
    }
    if (token != TOKEN_SEMICOLON || !Reading(parser)) return ITEM_FAILED;
    String text;
    if (CResourceObject* entry = FindStringEntry(&block.description->GetStrings(), key))
      text = entry->GetData()->GetString(0);
    else
      ReportMissingDescriptionString(parser, key.c_str());
    if (!list.InsData(value, ContainerData(text))) return ITEM_FAILED;
  }
  return block.Settings().SetContainer(ELEM_CYCLE, list) ? ITEM_DONE : ITEM_FAILED;
}

// The keywords of the element's data type; false when the word is none of them.
bool ParseTypeKeyword(Block& block, const std::string& word, ItemResult* result)
{
  const ResourceDataTypeKeyword* table = KeywordTableOf(block.dataType);
  if (table == nullptr) return false;
  // The table ends at the first entry whose form is 0.
  for (const ResourceDataTypeKeyword* entry = table; entry->form != 0; entry++) {
    if (entry->keyword == nullptr || word != entry->keyword) continue;
    static const int32 valueKinds[] = {DA_LONG, DA_REAL, DA_STRING, DA_VECTOR}; // forms 2 to 5
    // Form 1 is a flag set to 1, and forms 2 to 5 read a value of the listed kind without unit
    // scaling; any other form fails the item.
    if (entry->form == 1)
      *result = block.Settings().SetInt(entry->id, 1) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
    else if (entry->form >= 2 && entry->form <= 5)
      *result = ParseValueItem(block, entry->id, valueKinds[entry->form - 2], false);
    else
      *result = ITEM_FAILED;
    return true;
  }
  return false;
}

// The keywords of node-graph ports; false when the word is none of them.
bool ParsePortKeyword(Block& block, const std::string& word, ItemResult* result)
{
  static const struct
  {
    const char* keyword;
    int32 property;
  } flags[] = {
    {"INPORT", ELEM_INPORT},
    {"OUTPORT", ELEM_OUTPORT},
    {"EDITPORT", ELEM_EDITPORT},
    {"STATICPORT", ELEM_STATICPORT},
    {"NEEDCONNECTION", ELEM_NEEDCONNECTION},
    {"MULTIPLE", ELEM_MULTIPLE},
    {"PORTONLY", ELEM_PORTONLY},
    {"NOTMOVABLE", ELEM_NOTMOVABLE},
    {"ITERATOR", ELEM_ITERATOR},
  };
  BaseContainer& settings = block.Settings();
  for (const auto& flag : flags)
    if (word == flag.keyword) {
      *result = settings.SetInt(flag.property, 1) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
      return true;
    }
  // "CREATEPORT 2;" stores 2, while "CREATEPORT;" stores 1 and leaves the ";" to the block loop,
  // which skips it as an empty item.
  if (word == "CREATEPORT") {
    // The count is optional; without one the token is the start of the next item.
    int32 count = 0;
    if (block.parser.Scan() == TOKEN_NUMBER && Reading(block.parser) && block.parser.GetLong(&count)) {
      *result = settings.SetInt(ELEM_CREATEPORT, count) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
      return true;
    }
    if (!Reading(block.parser)) {
      *result = ITEM_FAILED;
      return true;
    }
    block.parser.UngetToken();
    *result = settings.SetInt(ELEM_CREATEPORT, 1) ? ITEM_DONE : ITEM_FAILED;
    return true;
  }
  if (word == "MINPORTS" || word == "MAXPORTS") {
    int32 count = 0;
    const int32 property = word == "MINPORTS" ? ELEM_MINPORTS : ELEM_MAXPORTS;
    *result =
      ScanLong(block.parser, &count) && settings.SetInt(property, count) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
    return true;
  }
  return false;
}

// Reached only after every other keyword table failed to match, so an unknown word inside a block
// that is not group-like fails here.
ItemResult ParseElement(Block& block, const std::string& word)
{
  if (!IsGroupLike(block.kind)) return ITEM_FAILED;
  int32 kind = 0;
  const ResourceDataTypeRecord* dataType = nullptr;
  if (!ElementKindOf(word, &kind, &dataType)) return ITEM_FAILED;
  DescriptionResource* description = block.description;
  TextParser& parser = block.parser;

  int32 id = 0;
  std::string nameToken; // the current token's text, which names the element's strings entry
  bool automatic = false;
  // A separator takes no identifier: its id is automatic, and the keyword itself names its strings
  // entry.
  if (kind == DESCKIND_SEPARATOR) {
    automatic = true;
    nameToken = word;
  } else {
    const int32 token = parser.Scan();
    if (!Reading(parser)) return ITEM_FAILED;
    // A group-like element written "GROUP { ... }" gets an automatic id and no name.
    if (IsGroupLike(kind) && token == TOKEN_LBRACE) {
      parser.UngetToken(); // the block reads it
      automatic = true;
    } else if (token == TOKEN_IDENT) {
      nameToken = parser.GetText();
      SymbolTableEntry* symbol = FindSymbol(description, nameToken);
      // An identifier without a symbol fails the file.
      if (symbol == nullptr) return ITEM_FAILED;
      id = symbol->value;
    } else {
      return ITEM_FAILED;
    }
  }
  if (automatic) id = NextDescriptionAutoId();

  ParameterId full(block.prefix);
  // The count comparison catches a failed copy of the prefix before the new level goes on; that
  // level carries the kind and, as creator, the description's id.
  if (full.GetCount() != block.prefix.GetCount() ||
      !full.PushLevel(ParameterIdLevel(id, kind, description->GetId())))
    return ITEM_FAILED;

  // An element declared again (or brought in by an INCLUDE) takes the new block's properties.
  DescriptionElement* element =
    FindInTree(description, [&](DescriptionElement* e) { return SameIdIgnoringCreator(e->GetId(), full); });
  if (element == nullptr) {
    element = new (std::nothrow) DescriptionElement;
    if (element == nullptr) return ITEM_FAILED;
    if (!element->GetId().Assign(full)) {
      delete element;
      return ITEM_FAILED;
    }
    BaseContainer& settings = element->GetSettings();
    settings.SetId(kind);
    SetElementDefaults(settings);
    if (!nameToken.empty()) {
      // Here the first string is the name and the second the short name, which falls back to the
      // name; ParseName assigns the two the other way round.
      if (CResourceObject* entry = FindStringEntry(&description->GetStrings(), nameToken)) {
        const String name = entry->GetData()->GetString(0);
        const String shortName = entry->GetData()->GetString(1);
        settings.SetString(ELEM_NAME, name);
        settings.SetString(ELEM_SHORTNAME, shortName.Content() ? shortName : name);
      }
    }
    // Only a new element is inserted; a found one keeps its place in the tree.
    element->InsertUnderLast(block.element);
  }

  const bool subContainer = kind == DESCKIND_SUBCONTAINER || kind == DESCKIND_MULTIPLEDATA;
  // Only sub-containers and multiple-data elements add a level for their children: in GROUP ID_G {
  // REAL ID_R ... } the real's id is [ID_R], in SUBCONTAINER ID_S { REAL ID_R ... } it is [ID_S,
  // ID_R].
  const ParameterId& childPrefix = subContainer ? full : block.prefix;
  const ParameterId& parentPath = IsGroupLike(kind) ? full : block.parentPath;
  if (!ParseDescriptionBlock(parser, element, childPrefix, parentPath, kind, dataType, description))
    return ITEM_FAILED;
  return ITEM_DONE;
}

// Keywords are matched in this order, most general first: a data type keyword equal to one above
// is never reached, and element keywords come last.
ItemResult ParseItem(Block& block, const std::string& word)
{
  BaseContainer& settings = block.Settings();
  const int32 kind = block.kind;
  if (word == "NAME") return ParseName(block);
  if (word == "PARENTGROUP") return ParseSymbolItem(block, false);
  if (word == "PARENTID") return ParseSymbolItem(block, true);
  if (word == "CUSTOMGUI") return ParseCustomGui(block);
  if (word == "INCLUDE") return ParseInclude(block);
  if (kind == DESCKIND_GROUP) {
    if (word == "LAYOUTGROUP")
      return settings.SetInt(ELEM_LAYOUTGROUP, 1) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
    if (word == "SCALE_V") return settings.SetInt(ELEM_SCALEV, 1) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
    if (word == "COLUMNS") {
      int32 columns = 0;
      return ScanLong(block.parser, &columns) && settings.SetInt(ELEM_COLUMNS, columns) ? ITEM_NEEDS_SEMICOLON
                                                                                        : ITEM_FAILED;
    }
  }
  if (IsGroupLike(kind) && (word == "SHOW" || word == "HIDE")) return ParseShowHide(block, word == "HIDE");
  // Limits apply to integer, real, vector, color and time kinds only; elsewhere these words fall
  // through to the later tables.
  if (HasLimits(kind)) {
    static const struct
    {
      const char* keyword;
      int32 property;
    } limits[] = {
      {"MIN", ELEM_MIN},   {"MINSLIDER", ELEM_MINSLIDER}, {"MAX", ELEM_MAX}, {"MAXSLIDER", ELEM_MAXSLIDER},
      {"STEP", ELEM_STEP},
    };
    for (const auto& limit : limits)
      if (word == limit.keyword) return ParseValueItem(block, limit.property, kind, true);
    if (word == "MINEX") return settings.SetInt(ELEM_MINEX, 1) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
    if (word == "MAXEX") return settings.SetInt(ELEM_MAXEX, 1) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
  }
  // DEFAULT is read in the element's kind but never unit scaled.
  if (word == "DEFAULT") return ParseValueItem(block, ELEM_DEFAULT, kind, false);
  if (word == "OPEN") return settings.SetInt(ELEM_OPEN, 1) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
  if (kind == DESCKIND_SEPARATOR && word == "LINE")
    return settings.SetInt(ELEM_SEPARATORLINE, 1) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
  if (word == "ANIM") return ParseAnim(block);
  // UNIT applies only to real and vector elements.
  if ((kind == DA_REAL || kind == DA_VECTOR) && word == "UNIT") return ParseUnit(block);
  if (word == "HIDDEN") return settings.SetInt(ELEM_HIDDEN, 1) ? ITEM_NEEDS_SEMICOLON : ITEM_FAILED;
  if (word == "ACCEPT") return ParseTypeList(block, ELEM_ACCEPT);
  if (word == "REFUSE") return ParseTypeList(block, ELEM_REFUSE);
  if (kind == DA_LONG && word == "CYCLE") return ParseCycle(block);
  ItemResult result = ITEM_FAILED;
  if (ParseTypeKeyword(block, word, &result)) return result;
  if (ParsePortKeyword(block, word, &result)) return result;
  return ParseElement(block, word);
}

} // namespace

// Reads "{", then items until the matching "}". Each failure returns false, and marks the parser
// with a syntax error unless it has already left the reading state.
bool ParseDescriptionBlock(TextParser& parser, DescriptionElement* element, const ParameterId& childPrefix,
                           const ParameterId& parentPath, int32 kind, const ResourceDataTypeRecord* dataType,
                           DescriptionResource* description)
{
  NestingGuard nesting;
  if (element == nullptr || description == nullptr || nesting.TooDeep()) return Fail(parser);
  if (parser.Scan() != TOKEN_LBRACE || !Reading(parser)) return Fail(parser);
  Block block{parser, element, childPrefix, parentPath, kind, dataType, description};
  while (true) {
    const int32 token = parser.Scan();
    if (!Reading(parser)) return Fail(parser);
    if (token == TOKEN_RBRACE) return true;
    // A stray ";" between items is skipped.
    if (token == TOKEN_SEMICOLON) continue;
    if (token != TOKEN_IDENT) return Fail(parser);
    const std::string word = parser.GetText();
    const ItemResult result = ParseItem(block, word);
    if (result == ITEM_FAILED) return Fail(parser);
    if (result == ITEM_NEEDS_SEMICOLON && (parser.Scan() != TOKEN_SEMICOLON || !Reading(parser)))
      return Fail(parser);
  }
}

// Consumes exactly the tokens of one value of the kind; the terminating ";" stays for the caller.
bool ParseDescriptionValue(TextParser& parser, CResource* strings, int32 kind, ContainerData* value)
{
  if (value == nullptr) return false;
  switch (kind) {
    // A group's value is read as an integer.
    case DESCKIND_GROUP:
    case DA_LONG:
    case DA_LONG_ALTERNATE: {
      int32 number = 0;
      if (!ScanLong(parser, &number)) return false;
      *value = ContainerData(number);
      return true;
    }
    case DA_REAL: {
      Real number = 0.0f;
      if (!ScanReal(parser, &number)) return false;
      *value = ContainerData(number);
      return true;
    }
    case DA_TIME: {
      Real seconds = 0.0f;
      if (!ScanReal(parser, &seconds)) return false;
      BaseTime time;
      time.SetSecond(seconds); // whole milliseconds
      *value = ContainerData(time);
      return true;
    }
    case KIND_COLOR:
    case DA_VECTOR: {
      Vector vector;
      if (!ScanReal(parser, &vector.x)) return false;
      // One number before ";" stands for all three components; the ";" is the caller's.
      if (parser.Scan() == TOKEN_SEMICOLON && Reading(parser)) {
        parser.UngetToken();
        vector.y = vector.z = vector.x;
      } else {
        if (!Reading(parser) || parser.GetKind() != TOKEN_NUMBER || !parser.GetReal(&vector.y)) return false;
        if (!ScanReal(parser, &vector.z)) return false;
      }
      *value = ContainerData(vector);
      return true;
    }
    case DA_STRING:
    case KIND_TEXT_FILENAME: {
      std::string identifier;
      if (!ScanIdent(parser, &identifier)) return false;
      String text;
      if (CResourceObject* entry = FindStringEntry(strings, identifier))
        text = entry->GetData()->GetString(0);
      else
        ReportMissingDescriptionString(parser, identifier.c_str());
      if (kind == KIND_TEXT_FILENAME)
        *value = ContainerData(Filename(text));
      else
        *value = ContainerData(text);
      return true;
    }
    // A kind with no value form reads nothing and frees the value, and ParseValueItem then stores
    // nothing.
    default: value->Free(); return true;
  }
}

// An element without a UNIT item reads unit 0 and scales by 1.
Real ElementUnitScale(const BaseContainer& settings) { return UnitScale(settings.GetInt(ELEM_UNIT, 0)); }

void ScaleElementValue(BaseContainer& settings, int32 property, Real factor)
{
  // A factor of 1 returns before any lookup; a missing property, or one of another type, is left
  // untouched.
  if (factor == 1.0f) return;
  const ContainerData* stored = settings.GetDataPointer(property);
  if (stored == nullptr) return;
  switch (stored->GetType()) {
    case DA_REAL: settings.SetData(property, ContainerData(Real(stored->GetReal() * factor))); break;
    case DA_VECTOR: {
      Vector vector = stored->GetVector();
      vector.x *= factor;
      vector.y *= factor;
      vector.z *= factor;
      settings.SetData(property, ContainerData(vector));
      break;
    }
    case DA_LONG:
    case DA_LONG_ALTERNATE:
      // Cut toward zero, saturated.
      settings.SetData(property, ContainerData(GeSaturateInt32(LReal(Real(stored->GetLong()) * factor))));
      break;
    case DA_TIME: {
      BaseTime time;
      // The seconds are scaled and then rebuilt, at whole milliseconds.
      time.SetSecond(stored->GetTime().GetSecond() * factor);
      settings.SetData(property, ContainerData(time));
      break;
    }
    default: break;
  }
}

// Depth first over the plugin tree: only custom GUI entries are compared, but the children of
// every entry are searched.
PluginEntry* FindCustomGuiPlugin(PluginEntry* first, const char* name)
{
  if (name == nullptr) return nullptr;
  for (PluginEntry* entry = first; entry != nullptr; entry = entry->GetNext()) {
    if (entry->GetPluginType() == PLUGINTYPE_CUSTOMGUI) {
      const auto* gui = dynamic_cast<const CustomGuiRegistration*>(entry);
      if (gui != nullptr && SymbolIs(gui->GetResourceSymbol(), name)) return entry;
    }
    // Children before the next sibling.
    if (PluginEntry* found = FindCustomGuiPlugin(entry->GetDown(), name)) return found;
  }
  return nullptr;
}

void SetElementDefaults(BaseContainer& settings)
{
  // The kind comes from the container id, so the caller must set that id first.
  const int32 kind = settings.GetId();
  settings.SetString(ELEM_NAME, String());
  settings.SetString(ELEM_SHORTNAME, String());
  settings.SetInt(ELEM_ANIMATE, 0);
  if (kind == DESCKIND_SEPARATOR) {
    settings.SetInt(ELEM_CUSTOMGUI, DESCKIND_SEPARATOR);
  } else if (kind == DESCKIND_BUTTON) {
    settings.SetInt(ELEM_CUSTOMGUI, DESCKIND_BUTTON);
  } else if (kind != DESCKIND_GROUP) {
    // Non-group kinds without a registered data type keep only the empty names and the animation
    // setting.
    if (const ResourceDataTypeRecord* record = FindResourceDataTypePlugin(kind)) {
      if (record->type != nullptr) record->type->FillDefaults(&settings);
    }
  }
}

void ReportMissingDescriptionString(const TextParser& parser, const char* identifier)
{
  const String name(identifier != nullptr ? identifier : "");
  const String path = parser.GetFilename().GetFullString();
  const String line = String::FromLong(parser.GetLine());
  String text = GeLoadStringArg3(IDS_DESCRIPTION_MISSING_STRING, name, path, line);
  // A plain text is the fallback when the resource string is empty or missing.
  if (text.IsEmpty() || text == String(GE_STRING_NOT_FOUND))
    text = String("Unknown string '") + name + String("' (") + path + String(", line ") + line + String(")");
  TextDialog(text, DLG_ICONEXCLAMATION);
}

int32 NextDescriptionAutoId()
{
  // Application thread only, like every description reader.
  static int32 next = DESCRIPTION_AUTO_ID_FIRST;
  // Counts up from DESCRIPTION_AUTO_ID_FIRST; at the largest int32 it stops and returns that value
  // again, so automatic ids are unique only until then.
  return next < 0x7FFFFFFF ? next++ : next;
}
