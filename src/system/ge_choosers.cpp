// The choosers over the current message-box service: how a name becomes the chooser's start, the
// filter list of a resource string, the colour bytes and the logical font of a description.
#include "system/ge_choosers.h"

#include "foundation/base_container.h"
#include "foundation/ge_convert.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_vector.h"
#include "resource/ge_load_string.h"
#include "system/ge_file_services.h"

namespace {

// The limits of the chooser's texts as 8-bit text: the filter list shares a 512-byte buffer with the
// two zero bytes that end it, a title has 256 bytes and a face name 32, terminators included.
constexpr int32 FILTER_BYTES = 510;
constexpr int32 TITLE_BYTES = 255;
constexpr int32 FACENAME_BYTES = 31;

// The stock system font that a logical font starts from.
constexpr int32 SYSTEM_FONT_HEIGHT = 16;
constexpr int32 SYSTEM_FONT_WIDTH = 7;
constexpr int32 SYSTEM_FONT_WEIGHT = 700;
constexpr int32 SYSTEM_FONT_CHARSET = 0;

// The 16 custom colours live as long as the program, whichever chooser last changed them.
GeChooserColor g_customColors[GE_CUSTOM_COLOR_COUNT];

// The longest start of text whose 8-bit form has at most limit bytes. A character is never split,
// so a two-byte code that would not fit is left out whole.
String CutToBytes(const String& text, int32 limit)
{
  if (text.GetCStringLen(GE_XBIT) <= limit) return text;
  int32 bytes = 0;
  int32 count = 0;
  for (; count < text.GetLength(); ++count) {
    const int32 size = text.SubStr(count, 1).GetCStringLen(GE_XBIT);
    if (bytes + size > limit) break;
    bytes += size;
  }
  return text.Left(count);
}

uchar ColorByte(Real component)
{
  const int32 value = GeSaturateInt32(LReal(component * 255.0f));
  return uchar(value < 0 ? 0 : value > 255 ? 255 : value);
}

Real ColorComponent(uchar byte) { return Real(byte) * (1.0f / 255.0f); }

} // namespace

std::vector<GeFileFilter> GeFileFilterList(const String& text)
{
  const String list = CutToBytes(text, FILTER_BYTES);
  std::vector<String> fields;
  String field;
  for (int32 i = 0; i < list.GetLength(); ++i) {
    const uint16 c = list.GetChar(i);
    if (c == ',') {
      fields.push_back(field);
      field = String();
    } else {
      field.Append(c);
    }
  }
  if (field.Content()) fields.push_back(field);
  std::vector<GeFileFilter> filters;
  for (size_t i = 0; i + 1 < fields.size(); i += 2) filters.push_back({fields[i], fields[i + 1]});
  return filters;
}

bool GeOsFileSelect(Filename* name, int32 /*unused*/, int32 filterId, int32 flags, const String* title)
{
  if (!name) return false;
  GeFileChooserRequest request;
  const bool save = (flags & GE_FILESELECT_SAVE) != 0;
  const bool folder = !save && (flags & GE_FILESELECT_FOLDER) != 0;
  request.mode = save ? GE_FILECHOOSER_SAVE : folder ? GE_FILECHOOSER_FOLDER : GE_FILECHOOSER_OPEN;

  const int32 titleId = save ? GE_STRING_TITLE_SAVE : folder ? GE_STRING_TITLE_FOLDER : GE_STRING_TITLE_OPEN;
  request.title = CutToBytes(title && title->Content() ? *title : GeLoadString(titleId), TITLE_BYTES);
  if (!folder) {
    const int32 id = filterId != 0 ? filterId : GE_STRING_FILTER_DEFAULT;
    request.filters = GeFileFilterList(GeLoadString(id));
  }

  if (name->Content()) {
    if (flags & (GE_FILESELECT_FOLDER | GE_FILESELECT_START_FOLDER)) {
      request.startFolder = name->GetFullString();
    } else {
      request.startFolder = name->GetDirectory().GetFullString();
      request.suggestedName = name->GetLastString();
    }
  }

  MessageBoxService* service = GeGetMessageBoxService();
  String chosen;
  int32 result = service->ChooseFile(request, chosen);
  // A suggested name the chooser refuses must not keep the user from choosing: once more without
  // a name or a start.
  if (result == GE_CHOOSER_INVALID_NAME && !folder) {
    request.startFolder = String();
    request.suggestedName = String();
    result = service->ChooseFile(request, chosen);
  }
  if (result != GE_CHOOSER_CHOSEN) return false;

  // A path the file system would refuse is no choice: it is not cut to fit, since a cut path names
  // some other file.
  const Filename path = Filename::FilenameFromString(chosen);
  std::string systemPath;
  if (!GeGetSystemPath(path, &systemPath)) return false;
  *name = path;
  return true;
}

GeChooserColor GeColorToChooser(const Vector& colour)
{
  return {ColorByte(colour.x), ColorByte(colour.y), ColorByte(colour.z)};
}

bool GeChooseColor(Vector* colour)
{
  if (!colour) return false;
  GeChooserColor chosen = GeColorToChooser(*colour);
  if (!GeGetMessageBoxService()->ChooseColor(chosen, g_customColors)) return false;
  *colour = Vector(ColorComponent(chosen.red), ColorComponent(chosen.green), ColorComponent(chosen.blue));
  return true;
}

GeFontDescription GeFontFromDescription(const BaseContainer& font)
{
  GeFontDescription result;
  result.height = SYSTEM_FONT_HEIGHT;
  result.width = SYSTEM_FONT_WIDTH;
  result.weight = SYSTEM_FONT_WEIGHT;
  result.charSet = SYSTEM_FONT_CHARSET;
  const String face = font.GetString(GE_FONT_FACENAME);
  if (face.Content()) {
    result.faceName = CutToBytes(face, FACENAME_BYTES);
    result.height = font.GetInt(GE_FONT_HEIGHT);
    result.width = 0;
    result.weight = font.GetInt(GE_FONT_WEIGHT);
    // A logical font holds italic and the character set in one byte each.
    result.italic = font.GetInt(GE_FONT_ITALIC) & 0xFF;
    result.charSet = font.GetInt(GE_FONT_CHARSET) & 0xFF;
  } else {
    result.faceName = String("Arial");
    result.weight = 0;
  }
  return result;
}

bool GeChooseFont(BaseContainer* font, bool trueTypeOnly)
{
  if (!font) return false;
  GeFontDescription chosen = GeFontFromDescription(*font);
  if (!GeGetMessageBoxService()->ChooseFont(chosen, trueTypeOnly)) return false;
  // False only when memory runs out while storing the choice.
  return font->SetString(GE_FONT_FACENAME, chosen.faceName) & font->SetInt(GE_FONT_HEIGHT, chosen.height) &
         font->SetInt(GE_FONT_WEIGHT, chosen.weight) & font->SetInt(GE_FONT_ITALIC, chosen.italic) &
         font->SetInt(GE_FONT_CHARSET, chosen.charSet);
}
