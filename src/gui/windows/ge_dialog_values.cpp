// The value transfer of dialogs: values written into gadgets as text in the world's units, read back
// with or without validation, and the refusal protocol of the validated reads.
#include <numbers>

#include "app/world.h"
#include "foundation/base_container.h"
#include "foundation/ge_convert.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_vector.h"
#include "gui/windows/dialog_messages.h"
#include "gui/windows/ge_dialog.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/unit_settings.h"
#include "scene/value_text.h"
#include "system/ge_win_system_services.h"

namespace {

// String ids of the warnings that ShowWarning shows when a file name or an element name is
// refused.
enum : int32
{
  IDS_ENTER_FILENAME = 11504,
  IDS_ENTER_SPLINE_OBJECT = 11552,
  IDS_ENTER_OBJECT = 11553,
  IDS_ENTER_MARKER = 13939,
};

// What a name check looks for.
enum NameKind : int32
{
  NAME_OBJECT,
  NAME_SPLINE_OBJECT,
  NAME_MARKER,
};

// Computed in double and narrowed to Real. For example, 90 degrees times RADIANS_PER_DEGREE gives
// about 1.5708 radians.
constexpr Real DEGREES_PER_RADIAN = Real(180.0 / std::numbers::pi);
constexpr Real RADIANS_PER_DEGREE = Real(std::numbers::pi / 180.0);

BaseDocument* ActiveDocument()
{
  World* world = GetWorld();
  // Null when there is no world or no active document. Time transfers fail on null and name checks
  // refuse on null.
  return world != nullptr ? world->GetActiveDocument() : nullptr;
}

// The number followed by a blank and the sign, while the world shows units.
String WithSign(Real value, const String& sign)
{
  String text = String::FromReal(value);
  // The sign is added only while showUnit is set. For example, a fraction of 0.5 passed through
  // SetPercentText becomes the text 50, or 50 followed by a blank and the percent sign.
  if (GetWorldUnitSettings().showUnit) text += String(" ") + sign;
  return text;
}

// Only blanks, backslashes and slashes are treated as junk, and GetFilenameOf removes them only
// from the end. For example, "C:/dir/ " becomes "C:/dir".
bool IsTrailingFilenameJunk(uint16 c) { return c == ' ' || c == '\\' || c == '/'; }

} // namespace

// ---- setting gadgets ----

bool GeDialog::SetBool(int32 gadget, bool value)
{
  bool shown = false;
  // If the read fails the value is written anyway. With the base store, writing false to a gadget
  // never written leaves it uncreated, because it already reads as false.
  if (GetGadgetBool(gadget, &shown) && shown == value) return true;
  return SetGadgetBool(gadget, value);
}

bool GeDialog::SetLong(int32 gadget, int32 value)
{
  int32 shown = 0;
  if (GetGadgetLong(gadget, &shown) && shown == value) return true;
  return SetGadgetLong(gadget, value);
}

bool GeDialog::SetString(int32 gadget, const String& text)
{
  String shown;
  // The comparison is on the whole text, so a real that formats to the same text as the one shown
  // is not written again.
  if (GetGadgetText(gadget, &shown) && shown.IsEqual(text)) return true;
  return SetGadgetText(gadget, text);
}

bool GeDialog::SetLongText(int32 gadget, int32 value) { return SetString(gadget, String::FromLong(value)); }

bool GeDialog::SetRealText(int32 gadget, Real value) { return SetString(gadget, String::FromReal(value)); }

bool GeDialog::SetLengthText(int32 gadget, Real value)
{
  // Unlike degrees and percent, the length suffix is appended whether or not the world shows
  // units.
  return SetString(gadget, String::FromReal(value) + GetWorldUnitSettings().UnitSuffix());
}

bool GeDialog::SetDegreeText(int32 gadget, Real radians)
{
  return SetString(gadget, WithSign(radians * DEGREES_PER_RADIAN, GeGetDegreeSign()));
}

bool GeDialog::SetPercentText(int32 gadget, Real fraction)
{
  // A fraction of 0.25 is shown as 25.
  return SetString(gadget, WithSign(fraction * 100.0f, GeGetPercentSign()));
}

bool GeDialog::SetVector(RealTextSet set, int32 x, int32 y, int32 z, const Vector& value)
{
  // All three components are written even when one fails, unlike ReadVector, which stops at the
  // first failure; the result is true only if all three writes succeeded.
  const bool a = (this->*set)(x, value.x);
  const bool b = (this->*set)(y, value.y);
  const bool c = (this->*set)(z, value.z);
  return a && b && c;
}

bool GeDialog::SetVectorText(int32 x, int32 y, int32 z, const Vector& value)
{
  return SetVector(&GeDialog::SetRealText, x, y, z, value);
}

bool GeDialog::SetLengthVectorText(int32 x, int32 y, int32 z, const Vector& value)
{
  return SetVector(&GeDialog::SetLengthText, x, y, z, value);
}

bool GeDialog::SetDegreeVectorText(int32 x, int32 y, int32 z, const Vector& value)
{
  return SetVector(&GeDialog::SetDegreeText, x, y, z, value);
}

bool GeDialog::SetPercentVectorText(int32 x, int32 y, int32 z, const Vector& value)
{
  return SetVector(&GeDialog::SetPercentText, x, y, z, value);
}

bool GeDialog::SetFilename(int32 gadget, const Filename& name)
{
  return SetString(gadget, name.GetFullString());
}

bool GeDialog::SetTimeText(int32 gadget, const BaseTime& time)
{
  BaseDocument* document = ActiveDocument();
  // Without an active document the gadget is left unchanged and the call answers false.
  if (document == nullptr) return false;
  return SetString(gadget, TimeToString(document->GetFps(), time, true));
}

BaseObject* GeDialog::SetObjectName(int32 gadget, const String& name)
{
  BaseDocument* document = ActiveDocument();
  // An empty name skips the search. The gadget receives the found object's own name, which can
  // differ from the name passed in.
  BaseObject* object = document != nullptr && name.Content() ? document->FindBestObject(name) : nullptr;
  // When nothing matches, the gadget is cleared; the result of SetString is not used.
  SetString(gadget, object != nullptr ? object->GetName() : String());
  return object;
}

bool GeDialog::SetBoolFromContainer(int32 gadget, const BaseContainer& container, int32 id)
{
  // The entry is read through the container's own getter, so a missing id gives whatever that
  // getter answers.
  return SetBool(gadget, container.GetBool(id));
}

bool GeDialog::SetLongFromContainer(int32 gadget, const BaseContainer& container, int32 id)
{
  return SetLong(gadget, container.GetInt(id));
}

bool GeDialog::SetLongTextFromContainer(int32 gadget, const BaseContainer& container, int32 id)
{
  return SetLongText(gadget, container.GetInt(id));
}

bool GeDialog::SetRealTextFromContainer(int32 gadget, const BaseContainer& container, int32 id)
{
  return SetRealText(gadget, container.GetFloat(id));
}

bool GeDialog::SetLengthTextFromContainer(int32 gadget, const BaseContainer& container, int32 id)
{
  return SetLengthText(gadget, container.GetFloat(id));
}

bool GeDialog::SetDegreeTextFromContainer(int32 gadget, const BaseContainer& container, int32 id)
{
  return SetDegreeText(gadget, container.GetFloat(id));
}

bool GeDialog::SetPercentTextFromContainer(int32 gadget, const BaseContainer& container, int32 id)
{
  return SetPercentText(gadget, container.GetFloat(id));
}

bool GeDialog::SetVectorTextFromContainer(int32 x, int32 y, int32 z, const BaseContainer& container, int32 id)
{
  return SetVectorText(x, y, z, container.GetVector(id));
}

bool GeDialog::SetLengthVectorTextFromContainer(int32 x, int32 y, int32 z, const BaseContainer& container,
                                                int32 id)
{
  return SetLengthVectorText(x, y, z, container.GetVector(id));
}

bool GeDialog::SetDegreeVectorTextFromContainer(int32 x, int32 y, int32 z, const BaseContainer& container,
                                                int32 id)
{
  return SetDegreeVectorText(x, y, z, container.GetVector(id));
}

bool GeDialog::SetPercentVectorTextFromContainer(int32 x, int32 y, int32 z, const BaseContainer& container,
                                                 int32 id)
{
  return SetPercentVectorText(x, y, z, container.GetVector(id));
}

// ---- reading gadgets ----

bool GeDialog::GetBool(int32 gadget, bool* value) const
{
  // These plain reads answer true whatever the gadget read answered.
  GetGadgetBool(gadget, value);
  return true;
}

bool GeDialog::GetLong(int32 gadget, int32* value) const
{
  GetGadgetLong(gadget, value);
  return true;
}

bool GeDialog::GetString(int32 gadget, String* text) const
{
  GetGadgetText(gadget, text);
  return true;
}

bool GeDialog::GetFilenameOf(int32 gadget, Filename* name) const
{
  String text;
  GetString(gadget, &text);
  int32 end = text.GetLength();
  while (end > 0 && IsTrailingFilenameJunk(text.GetChar(end - 1))) end--;
  *name = Filename(text.Left(end));
  return true;
}

bool GeDialog::GetReal(int32 gadget, Real* value, bool strip) const
{
  String text;
  GetString(gadget, &text);
  // strip decides whether unit signs are blanked before parsing. The number is parsed in the
  // world's length unit.
  return ParseReal(strip ? StripUnitSigns(text) : text, GetWorldUnitSettings().unit, value);
}

bool GeDialog::GetDegree(int32 gadget, Real* radians) const
{
  const bool read = GetReal(gadget, radians, true);
  *radians *= RADIANS_PER_DEGREE;
  return read;
}

bool GeDialog::GetPercent(int32 gadget, Real* fraction) const
{
  const bool read = GetReal(gadget, fraction, true);
  *fraction *= 0.01f;
  return read;
}

bool GeDialog::GetLongText(int32 gadget, int32* value) const
{
  Real real = 0.0f;
  const bool read = GetReal(gadget, &real, false);
  *value = GeSaturateInt32(real);
  return read;
}

bool GeDialog::GetTimeText(int32 gadget, BaseTime* time) const
{
  BaseDocument* document = ActiveDocument();
  if (document == nullptr) return false;
  String text;
  GetString(gadget, &text);
  bool error = false;
  *time = ParseTime(text, document->GetFps(), &error);
  // The time is written even when ParseTime reports an error; only the return value tells the
  // caller about the failure.
  return !error;
}

bool GeDialog::GetBoolIntoContainer(int32 gadget, BaseContainer* container, int32 id) const
{
  bool value = false;
  // The container is written only after a successful read, and that read always succeeds here.
  return GetBool(gadget, &value) && container->SetBool(id, value);
}

bool GeDialog::GetLongIntoContainer(int32 gadget, BaseContainer* container, int32 id) const
{
  int32 value = 0;
  return GetLong(gadget, &value) && container->SetInt(id, value);
}

// ---- validated reads ----

bool GeDialog::Accept(int32 gadget)
{
  // A later GetState answers the id of the gadget that was just read.
  state_ = gadget;
  return true;
}

bool GeDialog::Refuse(int32 gadget)
{
  // The focus moves before the state is set, so a derived Activate still sees the state as it was
  // before the refusal.
  Activate(gadget);
  state_ = DIALOG_STATE_REFUSED;
  return false;
}

bool GeDialog::GetLongRange(int32 gadget, int32* value, int32 mode, LReal min, LReal max)
{
  // Once refused, later reads return here without a message, so only one message appears per close
  // attempt.
  if (IsRefused()) return false;
  int32 read = 0;
  // The range is checked on the truncated value, so a typed 3.7 is tested as 3.
  if (GetLongText(gadget, &read) && CheckRange(mode, read, min, max)) {
    *value = read;
    return Accept(gadget);
  }
  // The range message also covers text that did not evaluate.
  RangeMessage(this, mode, min, max, RANGEKIND_LONG);
  return Refuse(gadget);
}

bool GeDialog::CheckReal(int32 gadget, bool read, Real tested, Real stored, Real* value, int32 mode, Real min,
                         Real max, int32 kind)
{
  // A text that did not evaluate takes the same path as a value out of range: range message, focus
  // and refusal.
  if (read && CheckRange(mode, tested, min, max)) {
    *value = stored;
    return Accept(gadget);
  }
  RangeMessage(this, mode, min, max, kind);
  return Refuse(gadget);
}

bool GeDialog::GetRealRange(int32 gadget, Real* value, int32 mode, Real min, Real max)
{
  if (IsRefused()) return false;
  Real read = 0.0f;
  // Unit signs are not blanked here, so the text goes to ParseReal as typed.
  const bool ok = GetReal(gadget, &read, false);
  return CheckReal(gadget, ok, read, read, value, mode, min, max, RANGEKIND_REAL);
}

bool GeDialog::GetNumberRange(int32 gadget, Real* value, int32 mode, Real min, Real max)
{
  if (IsRefused()) return false;
  Real read = 0.0f;
  const bool ok = GetReal(gadget, &read, false);
  return CheckReal(gadget, ok, read, read, value, mode, min, max, RANGEKIND_NUMBER);
}

// The range is tested on the value as typed, so that a bound in whole degrees or percent is met
// exactly, and not on the value converted there and back.
bool GeDialog::GetDegreeRange(int32 gadget, Real* radians, int32 mode, Real min, Real max)
{
  if (IsRefused()) return false;
  Real degrees = 0.0f;
  const bool ok = GetReal(gadget, &degrees, true);
  // Bounds in whole degrees, such as 0 and 360, are compared with the degrees as typed.
  return CheckReal(gadget, ok, degrees, degrees * RADIANS_PER_DEGREE, radians, mode, min, max,
                   RANGEKIND_REAL);
}

bool GeDialog::GetPercentRange(int32 gadget, Real* fraction, int32 mode, Real min, Real max)
{
  if (IsRefused()) return false;
  Real percent = 0.0f;
  const bool ok = GetReal(gadget, &percent, true);
  // A typed 50 is tested against percent bounds, such as 0 and 100, and stored as 0.5.
  return CheckReal(gadget, ok, percent, percent * 0.01f, fraction, mode, min, max, RANGEKIND_PERCENT);
}

bool GeDialog::GetTime(int32 gadget, BaseTime* time, int32 mode, const BaseTime& min, const BaseTime& max)
{
  if (IsRefused()) return false;
  BaseTime read;
  // Without an active document GetTimeText fails, which ends in the time range message and a
  // refusal. Both the value and the bounds are compared in seconds.
  if (GetTimeText(gadget, &read) && CheckRange(mode, read.GetSecond(), min.GetSecond(), max.GetSecond())) {
    *time = read;
    return Accept(gadget);
  }
  // Unlike RangeMessage, the time message also receives the gadget.
  TimeRangeMessage(this, gadget, mode, min, max);
  return Refuse(gadget);
}

bool GeDialog::GetFilename(int32 gadget, String* text)
{
  if (IsRefused()) return false;
  String read;
  // The text is tested as typed, without removing trailing blanks or separators.
  GetString(gadget, &read);
  if (read.Content()) {
    *text = read;
    return Accept(gadget);
  }
  ShowWarning(this, IDS_ENTER_FILENAME);
  return Refuse(gadget);
}

bool GeDialog::GetFilenameValidated(int32 gadget, Filename* name)
{
  if (IsRefused()) return false;
  Filename read;
  // Trailing blanks and separators are removed before the test, so the test is on the trimmed
  // name.
  GetFilenameOf(gadget, &read);
  if (read.GetFullString().Content()) {
    *name = read;
    return Accept(gadget);
  }
  ShowWarning(this, IDS_ENTER_FILENAME);
  return Refuse(gadget);
}

bool GeDialog::CheckName(int32 gadget, int32 focusGadget, String* name, int32 kind)
{
  // The name is read before the refusal test, so the caller always receives the text, even when
  // the call fails at once.
  GetString(gadget, name);
  if (IsRefused()) return false;
  BaseDocument* document = ActiveDocument();
  // Without an active document the check refuses silently and focuses focusGadget, not the gadget
  // that was read.
  if (document == nullptr) return Refuse(focusGadget);
  bool found = false;
  // An empty name finds nothing and ends in the warning.
  if (name->Content()) {
    if (kind == NAME_MARKER) {
      found = document->FindBestMarker(*name) != nullptr;
    } else {
      BaseObject* object = document->FindBestObject(*name);
      found =
        object != nullptr && (kind != NAME_SPLINE_OBJECT || (object->GetInfo() & OBJECT_INFO_SPLINE) != 0);
    }
  }
  // Success returns without Accept, so the state keeps whatever an earlier read left in it.
  if (found) return true;
  ShowWarning(this, kind == NAME_MARKER          ? IDS_ENTER_MARKER
                    : kind == NAME_SPLINE_OBJECT ? IDS_ENTER_SPLINE_OBJECT
                                                 : IDS_ENTER_OBJECT);
  // The focus goes to focusGadget, as it does in the silent refusal above.
  return Refuse(focusGadget);
}

bool GeDialog::GetObjectNameValidated(int32 gadget, int32 focusGadget, String* name)
{
  return CheckName(gadget, focusGadget, name, NAME_OBJECT);
}

bool GeDialog::GetFlaggedObjectNameValidated(int32 gadget, int32 focusGadget, String* name)
{
  return CheckName(gadget, focusGadget, name, NAME_SPLINE_OBJECT);
}

bool GeDialog::GetMarkerNameValidated(int32 gadget, int32 focusGadget, String* name)
{
  return CheckName(gadget, focusGadget, name, NAME_MARKER);
}

bool GeDialog::ReadVector(RealRangeRead read, int32 x, int32 y, int32 z, Vector* value, int32 mode, Real min,
                          Real max)
{
  // The && stops at the first failed component, and later components keep their old values. The
  // failed read has already refused, so any later validated read fails at once.
  return (this->*read)(x, &value->x, mode, min, max) && (this->*read)(y, &value->y, mode, min, max) &&
         (this->*read)(z, &value->z, mode, min, max);
}

bool GeDialog::GetRealRange(int32 x, int32 y, int32 z, Vector* value, int32 mode, Real min, Real max)
{
  return ReadVector(&GeDialog::GetRealRange, x, y, z, value, mode, min, max);
}

bool GeDialog::GetNumberRange(int32 x, int32 y, int32 z, Vector* value, int32 mode, Real min, Real max)
{
  return ReadVector(&GeDialog::GetNumberRange, x, y, z, value, mode, min, max);
}

bool GeDialog::GetDegreeRange(int32 x, int32 y, int32 z, Vector* value, int32 mode, Real min, Real max)
{
  return ReadVector(&GeDialog::GetDegreeRange, x, y, z, value, mode, min, max);
}

bool GeDialog::GetPercentRange(int32 x, int32 y, int32 z, Vector* value, int32 mode, Real min, Real max)
{
  return ReadVector(&GeDialog::GetPercentRange, x, y, z, value, mode, min, max);
}

bool GeDialog::GetLongRangeIntoContainer(int32 gadget, BaseContainer* container, int32 id, int32 mode,
                                         LReal min, LReal max)
{
  int32 value = 0;
  // The value reaches the container only after the validated read succeeds; after a refusal the
  // entry keeps its old value.
  return GetLongRange(gadget, &value, mode, min, max) && container->SetInt(id, value);
}

bool GeDialog::GetRealRangeIntoContainer(int32 gadget, BaseContainer* container, int32 id, int32 mode,
                                         Real min, Real max)
{
  Real value = 0.0f;
  return GetRealRange(gadget, &value, mode, min, max) && container->SetFloat(id, value);
}

bool GeDialog::GetDegreeRangeIntoContainer(int32 gadget, BaseContainer* container, int32 id, int32 mode,
                                           Real min, Real max)
{
  Real value = 0.0f;
  return GetDegreeRange(gadget, &value, mode, min, max) && container->SetFloat(id, value);
}

bool GeDialog::GetPercentRangeIntoContainer(int32 gadget, BaseContainer* container, int32 id, int32 mode,
                                            Real min, Real max)
{
  Real value = 0.0f;
  return GetPercentRange(gadget, &value, mode, min, max) && container->SetFloat(id, value);
}

bool GeDialog::ReadVectorIntoContainer(RealRangeRead read, int32 x, int32 y, int32 z,
                                       BaseContainer* container, int32 id, int32 mode, Real min, Real max)
{
  Vector value;
  // The vector is gathered in a local, so a partial read, such as x read but y refused, never
  // reaches the container.
  return ReadVector(read, x, y, z, &value, mode, min, max) && container->SetVector(id, value);
}

bool GeDialog::GetRealRangeIntoContainer(int32 x, int32 y, int32 z, BaseContainer* container, int32 id,
                                         int32 mode, Real min, Real max)
{
  return ReadVectorIntoContainer(&GeDialog::GetRealRange, x, y, z, container, id, mode, min, max);
}

bool GeDialog::GetNumberRangeIntoContainer(int32 x, int32 y, int32 z, BaseContainer* container, int32 id,
                                           int32 mode, Real min, Real max)
{
  return ReadVectorIntoContainer(&GeDialog::GetNumberRange, x, y, z, container, id, mode, min, max);
}

bool GeDialog::GetDegreeRangeIntoContainer(int32 x, int32 y, int32 z, BaseContainer* container, int32 id,
                                           int32 mode, Real min, Real max)
{
  return ReadVectorIntoContainer(&GeDialog::GetDegreeRange, x, y, z, container, id, mode, min, max);
}

bool GeDialog::GetPercentRangeIntoContainer(int32 x, int32 y, int32 z, BaseContainer* container, int32 id,
                                            int32 mode, Real min, Real max)
{
  return ReadVectorIntoContainer(&GeDialog::GetPercentRange, x, y, z, container, id, mode, min, max);
}
