// Dialogs on the shipped string tables: values written into gadgets in the world's units, read back
// with and without validation, the refusal protocol (one message, the focus on the gadget, nothing
// more read), the closing protocol of a modal dialog played by a scripted user, and the question and
// warning boxes. Every box goes through the scripted message-box service.
#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "animation/marker_key.h"
#include "app/world.h"
#include "foundation/base_container.h"
#include "foundation/ge_filename.h"
#include "foundation/ge_vector.h"
#include "gui/windows/dialog_messages.h"
#include "gui/windows/ge_modal_dialog.h"
#include "resource/shipped_resource_fixture.h"
#include "scene/base_document.h"
#include "scene/base_object.h"
#include "scene/unit_settings.h"
#include "scene/value_text.h"

namespace {

// Pi as a float, so degree reads and writes can be checked in radians: "45°" reads back as PI / 4,
// and PI / 2 is written as "90".
constexpr Real PI = std::numbers::pi_v<float>;

// Gadget ids of the test dialogs. X, Y and Z are passed together as the three gadgets of one
// vector read or write.
enum : int32
{
  GADGET_COUNT = 1000,
  GADGET_ANGLE = 1001,
  GADGET_NAME = 1002,
  GADGET_X = 1010,
  GADGET_Y = 1011,
  GADGET_Z = 1012,
};

// A settings dialog: a count of 0 to 10 and an angle of at most 360 degrees, read in its close step.
class CountDialog : public GeModalDialog
{
public:
  // Counts its calls so the modal test can check that one Open initialises once. The && stops at
  // the first failed write, so a failed count write leaves the angle unwritten and reports false.
  bool InitValues() override
  {
    ++inits;
    return SetLongText(GADGET_COUNT, count) && SetDegreeText(GADGET_ANGLE, angle);
  }
  // Counts every close step. Any result but DIALOG_OK returns before reading, so a cancel leaves
  // count and angle unchanged. The count is read first, so a refused count makes the angle read
  // fail too.
  void CloseStep(int32 result) override
  {
    ++closeSteps;
    if (result != DIALOG_OK) return;
    GetLongRange(GADGET_COUNT, &count, RANGE_BETWEEN, 0, 10);
    GetDegreeRange(GADGET_ANGLE, &angle, RANGE_LESS_EQUAL, 360, 0);
  }
  // Counts only the writes that reach the gadget, then forwards them. The change test uses this to
  // see that a repeated value never gets this far.
  bool SetGadgetText(int32 gadget, const String& text) override
  {
    ++textWrites;
    return GeDialog::SetGadgetText(gadget, text);
  }

  // Starting count. A cancelled or refused modal run leaves it at 3, which the run cases check.
  int32 count = 3;
  Real angle = 0.0f;
  // The counters the tests read: inits in the modal runs, closeSteps in the run without a loop,
  // textWrites in the change test.
  int32 inits = 0;
  int32 closeSteps = 0;
  int32 textWrites = 0;
};

// Reports OBJECT_INFO_SPLINE, so the flagged-name read accepts "Path" and refuses the plain
// BaseObject "Cube".
class SplineObject : public BaseObject
{
public:
  int32 GetInfo() const override { return OBJECT_INFO_SPLINE; }
};

class DialogTest : public ShippedResourceTest
{
protected:
  // The world must exist before Units() is used. showUnit starts on, so written values carry their
  // unit suffix unless a case turns it off.
  void SetUp() override
  {
    ShippedResourceTest::SetUp();
    ASSERT_TRUE(CreateWorld());
    Units().showUnit = true;
  }

  // Clears the loop hook and the active document pointer before the world is deleted, so no later
  // test sees this test's scripted user or document.
  void TearDown() override
  {
    GeSetModalDialogLoop(nullptr);
    GetWorld()->SetActiveDocumentPointer(nullptr);
    DeleteWorld();
    ShippedResourceTest::TearDown();
  }

  UnitSettings& Units() { return GetWorld()->GetUnitSettings(); }
  // Fails the test if the gadget holds no string, so a missing gadget can't pass for an empty
  // text.
  std::string Text(const GeDialog& dialog, int32 gadget)
  {
    String text;
    EXPECT_TRUE(dialog.GetString(gadget, &text));
    return text.GetUtf8();
  }
  // Plays the user's typing by setting the raw string, bypassing the unit-aware setters and their
  // change check.
  void Type(GeDialog& dialog, int32 gadget, const char* utf8)
  {
    dialog.SetString(gadget, String::FromUtf8(utf8));
  }
  // A document with the objects "Cube" and "Path" (a spline maker) and the marker "Start", active.
  void MakeActiveDocument()
  {
    auto* cube = new BaseObject;
    cube->SetName(String("Cube"));
    document_.InsertObjectLast(cube);
    auto* path = new SplineObject;
    path->SetName(String("Path"));
    document_.InsertObjectLast(path);
    auto* marker = new MarkerKey;
    marker->SetName(String("Start"));
    document_.InsertMarkerLast(marker);
    // At 25 frames per second, a typed "12" reads as BaseTime(12, 25), and the 4-second bound
    // shows as 100 F.
    document_.SetFps(25);
    // Time and name reads find a document only from here on. Tests call this midway to cover both
    // cases.
    GetWorld()->SetActiveDocumentPointer(&document_);
  }

  BaseDocument document_;
};

TEST_F(DialogTest, ValuesAreWrittenInTheWorldsUnits)
{
  GeDialog dialog;
  struct Case
  {
    bool showUnit;
    std::function<void()> set;
    const char* text;
  };
  // Percent and degree values are held as fractions and radians and written scaled: 0.25 gives
  // "25" and PI / 2 gives "90". The real 0.12345 is written as "0.123".
  const Case cases[] = {
    {true, [&] { dialog.SetPercentText(1, 0.25f); }, "25 %"},
    {false, [&] { dialog.SetPercentText(1, 0.25f); }, "25"},
    {false, [&] { dialog.SetDegreeText(1, PI / 2); }, "90"},
    {true, [&] { dialog.SetDegreeText(1, PI / 2); }, "90 °"},
    {true, [&] { dialog.SetLengthText(1, 1.5f); }, "1.5 cm"},
    {false, [&] { dialog.SetLengthText(1, 1.5f); }, "1.5"},
    {true, [&] { dialog.SetRealText(1, 0.12345f); }, "0.123"},
    {true, [&] { dialog.SetLongText(1, -42); }, "-42"},
    {true, [&] { dialog.SetFilename(1, Filename("/tmp/a.hlv")); }, "/tmp/a.hlv"},
  };
  // Only showUnit changes from case to case. The pairs show that it adds or drops the suffix
  // without changing the number.
  Units().unit = 3;
  for (const Case& c : cases) {
    Units().showUnit = c.showUnit;
    c.set();
    EXPECT_EQ(Text(dialog, 1), c.text);
  }

  BaseContainer settings;
  settings.SetVector(5, Vector(0.1f, 0.5f, 1.0f));
  settings.SetInt(6, 7);
  settings.SetBool(7, true);
  Units().showUnit = true;
  // Writes the vector under id 5 as three percent texts, one per gadget: x 0.1 becomes "10 %".
  dialog.SetPercentVectorTextFromContainer(GADGET_X, GADGET_Y, GADGET_Z, settings, 5);
  EXPECT_EQ(Text(dialog, GADGET_X) + "|" + Text(dialog, GADGET_Y) + "|" + Text(dialog, GADGET_Z),
            "10 %|50 %|100 %");
  dialog.SetLongFromContainer(2, settings, 6);
  dialog.SetBoolFromContainer(3, settings, 7);
  int32 number = 0;
  bool check = false;
  EXPECT_TRUE(dialog.GetLong(2, &number));
  EXPECT_TRUE(dialog.GetBool(3, &check));
  EXPECT_EQ(number, 7);
  EXPECT_TRUE(check);
  // Id 99 is not in the container.
  dialog.SetLongTextFromContainer(4, settings, 99);
  EXPECT_EQ(Text(dialog, 4), "0") << "a missing entry reads as its default";
}

TEST_F(DialogTest, AGadgetIsWrittenOnlyWhenItsValueChanges)
{
  CountDialog dialog;
  dialog.SetLongText(GADGET_COUNT, 5);
  // The repeated 5 and the SetString of the same text "5" are not written, so textWrites stays 1.
  // The real 6.0 differs and is written.
  dialog.SetLongText(GADGET_COUNT, 5);
  dialog.SetString(GADGET_COUNT, String("5"));
  EXPECT_EQ(dialog.textWrites, 1);
  dialog.SetRealText(GADGET_COUNT, 6.0f);
  EXPECT_EQ(dialog.textWrites, 2);
}

TEST_F(DialogTest, TextsAreReadInTheWorldsUnitsWithoutValidation)
{
  GeDialog dialog;
  // A text carrying its own unit is converted into the world's unit: "150 cm" gives 1.5 here.
  Units().unit = 2;
  Real real = -1.0f;
  int32 number = -1;
  Type(dialog, 1, "150 cm");
  EXPECT_TRUE(dialog.GetReal(1, &real, false));
  EXPECT_FLOAT_EQ(real, 1.5f);
  Type(dialog, 1, "45°");
  EXPECT_TRUE(dialog.GetDegree(1, &real));
  EXPECT_FLOAT_EQ(real, PI / 4);
  // A comma serves as the decimal point: "12,5 %" reads as 0.125.
  Type(dialog, 1, "12,5 %");
  EXPECT_TRUE(dialog.GetPercent(1, &real));
  EXPECT_FLOAT_EQ(real, 0.125f);

  struct Case
  {
    const char* text;
    bool ok;
    int32 value;
  };
  // Texts are evaluated as expressions, cut toward zero and clamped to int32. "-3.7" gives -3,
  // "10^20" gives the maximum and "0-10^20" the minimum. Text that can't be evaluated fails and
  // writes 0 to the output.
  const Case longs[] = {
    {"-3.7", true, -3}, {"°", false, 0}, {"10^20", true, 2147483647}, {"0-10^20", true, -2147483647 - 1},
    {"2*3", true, 6},   {"x", false, 0}};
  for (const Case& c : longs) {
    Type(dialog, 1, c.text);
    EXPECT_EQ(dialog.GetLongText(1, &number), c.ok) << c.text;
    EXPECT_EQ(number, c.value) << c.text;
  }

  Filename name;
  // The trailing slash, blanks and backslash are stripped, leaving "/tmp/scenes".
  Type(dialog, 1, "/tmp/scenes/ \\ ");
  EXPECT_TRUE(dialog.GetFilenameOf(1, &name));
  EXPECT_EQ(name.GetFullString().GetUtf8(), "/tmp/scenes");

  BaseTime time;
  Type(dialog, 1, "12");
  // Plain time reads need the active document's frame rate.
  EXPECT_FALSE(dialog.GetTimeText(1, &time)) << "no active document";
  MakeActiveDocument();
  EXPECT_TRUE(dialog.GetTimeText(1, &time));
  EXPECT_TRUE(time == BaseTime(12, 25));
  // 1537 frames at 25 are written as a frame count with the suffix F.
  dialog.SetTimeText(2, BaseTime(1537, 25));
  EXPECT_EQ(Text(dialog, 2), "1537 F");
  EXPECT_EQ(dialog.GetState(), 0) << "reads without validation leave the state alone";
}

TEST_F(DialogTest, ARefusedValueShowsOneMessageFocusesItsGadgetAndStopsFurtherReads)
{
  CountDialog dialog;
  Type(dialog, GADGET_COUNT, "11");
  Type(dialog, GADGET_ANGLE, "90°");
  int32 count = -1;
  Real angle = -1.0f;
  // 11 lies outside 0 to 10. The output stays -1, the state becomes DIALOG_STATE_REFUSED and the
  // focus moves to the gadget.
  EXPECT_FALSE(dialog.GetLongRange(GADGET_COUNT, &count, RANGE_BETWEEN, 0, 10));
  EXPECT_EQ(count, -1);
  EXPECT_EQ(dialog.GetState(), DIALOG_STATE_REFUSED);
  EXPECT_EQ(dialog.GetFocus(), GADGET_COUNT);
  // With the state refused, the next validated read fails without reading or showing a box, which
  // leaves angle at -1.
  EXPECT_FALSE(dialog.GetDegreeRange(GADGET_ANGLE, &angle, RANGE_LESS_EQUAL, 360, 0))
    << "a second validated read in the same close step";
  EXPECT_EQ(angle, -1.0f);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"The value must lie between 0 and 10."});
  ASSERT_EQ(boxes_.GetShown().size(), 1u);
  // The refusal box uses the same flags, 48, as the warnings at the end of the file.
  EXPECT_EQ(boxes_.GetShown()[0].flags, 48);

  // Resetting the state lets validated reads run again. A successful read sets the state to the
  // gadget's id.
  dialog.SetState(DIALOG_OK);
  EXPECT_TRUE(dialog.GetDegreeRange(GADGET_ANGLE, &angle, RANGE_LESS_EQUAL, 360, 0));
  EXPECT_FLOAT_EQ(angle, PI / 2);
  EXPECT_EQ(dialog.GetState(), GADGET_ANGLE);
  Type(dialog, GADGET_ANGLE, "400°");
  // 400° breaks the at-most-360 bound, so the earlier PI / 2 stays.
  EXPECT_FALSE(dialog.GetDegreeRange(GADGET_ANGLE, &angle, RANGE_LESS_EQUAL, 360, 0));
  EXPECT_FLOAT_EQ(angle, PI / 2);
  EXPECT_EQ(ShownTexts().back(), "The value must be at most 360.");
}

TEST_F(DialogTest, EachValidatedReadChecksItsValueAndWritesItsBounds)
{
  struct Case
  {
    const char* text;
    std::function<bool(GeDialog&)> read;
    bool ok;
    const char* message;
  };
  Real real = 0.0f;
  BaseContainer settings;
  // "0,5" equals the strict lower bound and is refused. A division by zero is refused with the
  // bound's message. The empty text is refused under RANGE_NOT_EQUAL 0 and stores nothing under id
  // 10.
  const Case cases[] = {
    {"0,5", [&](GeDialog& d) { return d.GetRealRange(1, &real, RANGE_GREATER, 0.5f, 0); }, false,
     "The value must be greater than 0.5."},
    {"1/0", [&](GeDialog& d) { return d.GetNumberRange(1, &real, RANGE_GREATER_EQUAL, 0, 0); }, false,
     "The value must be at least 0."},
    {"150 %", [&](GeDialog& d) { return d.GetPercentRange(1, &real, RANGE_BETWEEN, 0, 100); }, false,
     "The value must lie between 0 % and 100 %."},
    {"50 %",
     [&](GeDialog& d) { return d.GetPercentRangeIntoContainer(1, &settings, 9, RANGE_BETWEEN, 0, 100); },
     true, nullptr},
    {"3", [&](GeDialog& d) { return d.GetLongRangeIntoContainer(1, &settings, 8, RANGE_NOT_EQUAL, 0, 0); },
     true, nullptr},
    {"", [&](GeDialog& d) { return d.GetLongRangeIntoContainer(1, &settings, 10, RANGE_NOT_EQUAL, 0, 0); },
     false, "The value must not be 0."},
  };
  for (const Case& c : cases) {
    boxes_.Clear();
    GeDialog dialog;
    dialog.SetState(DIALOG_OK);
    Type(dialog, 1, c.text);
    EXPECT_EQ(c.read(dialog), c.ok) << c.text;
    // On success the state becomes the gadget id, here 1.
    EXPECT_EQ(dialog.GetState(), c.ok ? 1 : DIALOG_STATE_REFUSED) << c.text;
    if (c.message != nullptr)
      EXPECT_EQ(ShownTexts(), std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(ShownTexts().empty()) << c.text;
  }
  EXPECT_FLOAT_EQ(settings.GetFloat(9), 0.5f);
  EXPECT_EQ(settings.GetInt(8), 3);
  EXPECT_EQ(settings.FindIndex(10), -1) << "a refused value is not stored";
}

TEST_F(DialogTest, VectorsAreReadInOrderAndStoredOnlyWhole)
{
  GeDialog dialog;
  Type(dialog, GADGET_X, "1");
  Type(dialog, GADGET_Y, "-1");
  Type(dialog, GADGET_Z, "also wrong");
  BaseContainer settings;
  // Components are read x, y, z. The -1 in y is refused, so z's bad text is never read, the focus
  // lands on GADGET_Y and nothing is stored.
  EXPECT_FALSE(
    dialog.GetRealRangeIntoContainer(GADGET_X, GADGET_Y, GADGET_Z, &settings, 5, RANGE_GREATER_EQUAL, 0, 0));
  EXPECT_EQ(settings.FindIndex(5), -1);
  EXPECT_EQ(dialog.GetFocus(), GADGET_Y) << "z is not read after y failed";
  EXPECT_EQ(boxes_.GetShown().size(), 1u);

  dialog.SetState(DIALOG_OK);
  Type(dialog, GADGET_Y, "2");
  Type(dialog, GADGET_Z, "3");
  Vector value;
  // Each component is converted on its own: the 3 in z becomes 3 * PI / 180.
  EXPECT_TRUE(dialog.GetDegreeRange(GADGET_X, GADGET_Y, GADGET_Z, &value, RANGE_GREATER_EQUAL, 0, 0));
  EXPECT_FLOAT_EQ(value.z, 3 * PI / 180);
  EXPECT_TRUE(dialog.GetNumberRangeIntoContainer(GADGET_X, GADGET_Y, GADGET_Z, &settings, 5,
                                                 RANGE_GREATER_EQUAL, 0, 0));
  EXPECT_TRUE(settings.GetVector(5) == Vector(1, 2, 3));
  // After a vector read the state holds the last gadget read.
  EXPECT_EQ(dialog.GetState(), GADGET_Z);
}

TEST_F(DialogTest, TimesAreCheckedInSecondsAtTheActiveDocumentsRate)
{
  GeDialog dialog;
  BaseTime time;
  dialog.SetState(DIALOG_OK);
  Type(dialog, 1, "10");
  // Without an active document the read is refused silently: the state changes, but no box
  // appears.
  EXPECT_FALSE(dialog.GetTime(1, &time, RANGE_BETWEEN, BaseTime(), BaseTime(4, 1)));
  EXPECT_TRUE(ShownTexts().empty()) << "no active document, no message";
  EXPECT_EQ(dialog.GetState(), DIALOG_STATE_REFUSED);

  MakeActiveDocument();
  dialog.SetState(DIALOG_OK);
  // The bounds are in seconds (BaseTime(4, 1) is 4 s), while the typed 10 is taken as frames at 25
  // fps, well inside 0 to 100 frames.
  EXPECT_TRUE(dialog.GetTime(1, &time, RANGE_BETWEEN, BaseTime(), BaseTime(4, 1)));
  EXPECT_TRUE(time == BaseTime(10, 25));
  Type(dialog, 1, "0:00:24 + 1");
  EXPECT_FALSE(dialog.GetTime(1, &time, RANGE_BETWEEN, BaseTime(), BaseTime(4, 1)));
  // Only the first of these two refused reads shows a box; the second fails on the refused state.
  Type(dialog, 1, "0:05:00");
  EXPECT_FALSE(dialog.GetTime(1, &time, RANGE_BETWEEN, BaseTime(), BaseTime(4, 1)));
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"The value must lie between 0 F and 100 F."})
    << "after the refusal the next read fails at once";
  EXPECT_EQ(dialog.GetFocus(), 1);
}

TEST_F(DialogTest, NamesMustNameAnElementOfTheActiveDocument)
{
  GeDialog dialog;
  String name;
  Type(dialog, GADGET_NAME, "Cube");
  EXPECT_FALSE(dialog.GetObjectNameValidated(GADGET_NAME, 7, &name)) << "no active document";
  EXPECT_EQ(name.GetUtf8(), "Cube") << "the text is read first";
  EXPECT_TRUE(ShownTexts().empty());

  MakeActiveDocument();
  // The lookup matches a prefix regardless of case, so "cu" finds "Cube", writes the full name and
  // returns the object. An empty name finds nothing, clears the gadget and returns null.
  EXPECT_EQ(dialog.SetObjectName(3, String("cu")), static_cast<BaseObject*>(document_.GetFirstObject()));
  EXPECT_EQ(Text(dialog, 3), "Cube");
  EXPECT_EQ(dialog.SetObjectName(3, String()), nullptr);
  EXPECT_EQ(Text(dialog, 3), "");

  struct Case
  {
    const char* text;
    int32 kind; // 0 object, 1 object making splines, 2 marker
    bool ok;
  };
  // Marker names also match by prefix regardless of case ("st" finds "Start"). Empty text is
  // refused for both kinds shown.
  const Case cases[] = {
    {"Cube", 0, true}, {"", 0, false},     {"Path", 1, true}, {"Cube", 1, false},
    {"st", 2, true},   {"Start", 2, true}, {"", 2, false},
  };
  for (const Case& c : cases) {
    boxes_.Clear();
    dialog.SetState(DIALOG_OK);
    Type(dialog, GADGET_NAME, c.text);
    const bool ok = c.kind == 0   ? dialog.GetObjectNameValidated(GADGET_NAME, 7, &name)
                    : c.kind == 1 ? dialog.GetFlaggedObjectNameValidated(GADGET_NAME, 7, &name)
                                  : dialog.GetMarkerNameValidated(GADGET_NAME, 7, &name);
    EXPECT_EQ(ok, c.ok) << c.text << " " << c.kind;
    // Unlike the numeric reads, which set the state to the gadget id, a successful name read
    // leaves it at DIALOG_OK.
    EXPECT_EQ(dialog.GetState(), c.ok ? DIALOG_OK : DIALOG_STATE_REFUSED) << "success leaves the state";
    EXPECT_EQ(boxes_.GetShown().size(), c.ok ? 0u : 1u);
    if (!c.ok) {
      // The focus goes to 7, the id passed to the call, not to GADGET_NAME, whose text is read.
      EXPECT_EQ(dialog.GetFocus(), 7);
    }
  }
  dialog.SetState(DIALOG_OK);
  Type(dialog, GADGET_NAME, "Cube");
  dialog.GetFlaggedObjectNameValidated(GADGET_NAME, 7, &name);
  EXPECT_EQ(ShownTexts().back(), "Please enter the name of an object of the scene that makes a spline.");
}

TEST_F(DialogTest, FileNamesMustNotBeEmpty)
{
  GeDialog dialog;
  String text;
  Filename name;
  dialog.SetState(DIALOG_OK);
  // " \\" strips down to an empty file name, so the validated read refuses it. After a reset, the
  // plain GetFilename accepts the raw text.
  Type(dialog, 1, " \\");
  EXPECT_FALSE(dialog.GetFilenameValidated(1, &name));
  EXPECT_FALSE(dialog.GetFilename(1, &text)) << "refused already";
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"Please enter a file name."});
  dialog.SetState(DIALOG_OK);
  EXPECT_TRUE(dialog.GetFilename(1, &text)) << "the plain text is not empty";
  Type(dialog, 1, "/tmp/a.hlv");
  EXPECT_TRUE(dialog.GetFilenameValidated(1, &name));
  EXPECT_EQ(name.GetFullString().GetUtf8(), "/tmp/a.hlv");
}

TEST_F(DialogTest, OkKeepsAModalDialogWithAnInvalidValueOpenAndCancelClosesIt)
{
  CountDialog dialog;
  EXPECT_EQ(dialog.InitValues(), true);
  Type(dialog, GADGET_COUNT, "11");
  dialog.SetState(0);
  // Close(DIALOG_OK) runs the close step. The refused count keeps the dialog open with result 0,
  // and the later cancel closes it without a read, so only one box appears.
  EXPECT_FALSE(dialog.Close(DIALOG_OK));
  EXPECT_EQ(dialog.GetState(), DIALOG_STATE_REFUSED);
  EXPECT_EQ(dialog.GetFocus(), GADGET_COUNT);
  EXPECT_EQ(dialog.GetResult(), 0);
  EXPECT_TRUE(dialog.Close(DIALOG_CANCEL));
  EXPECT_EQ(dialog.GetState(), DIALOG_CANCEL);
  EXPECT_EQ(dialog.GetResult(), 0);
  EXPECT_EQ(boxes_.GetShown().size(), 1u);
}

// The user of the modal runs: a list of steps, each typing a text or pressing a gadget.
struct UserStep
{
  // The gadget to type into, or the command to send when text is null. DIALOG_OK and DIALOG_CANCEL
  // are used as press targets.
  int32 gadget;
  const char* text; // null: press the gadget
};
// PlayUser receives no test state, so its script and its record live in globals that each case
// resets.
std::vector<UserStep> g_steps;
std::vector<bool> g_openAfterStep;

// Plays the script until it ends or the dialog closes, recording after each step whether the
// dialog is still open. No step runs after a close.
void PlayUser(GeModalDialog* dialog, EmuWindow*)
{
  for (const UserStep& step : g_steps) {
    if (!dialog->IsOpen()) return;
    if (step.text != nullptr)
      dialog->SetString(step.gadget, String::FromUtf8(step.text));
    else
      dialog->HandleCommand(step.gadget);
    g_openAfterStep.push_back(dialog->IsOpen());
  }
}

TEST_F(DialogTest, AModalRunEndsOnlyWhenTheValuesAreValidOrTheUserCancels)
{
  // From here on, Open with a modal run hands control to PlayUser.
  GeSetModalDialogLoop(PlayUser);
  struct Case
  {
    std::vector<UserStep> steps;
    int32 result;
    std::vector<bool> open;
    int32 count;
    size_t messages;
  };
  // Each case gives the steps, Open's result, the open flags after each step, the final count and
  // the number of boxes. A refused 11 keeps the dialog open until a valid 9 or a cancel. The angle
  // 400 is refused and the script runs out, so the run ends cancelled. Pressing gadget 5 leaves
  // the dialog open.
  const Case cases[] = {
    {{{GADGET_COUNT, "7"}, {DIALOG_OK, nullptr}}, 1, {true, false}, 7, 0},
    {{{GADGET_COUNT, "11"}, {DIALOG_OK, nullptr}, {GADGET_COUNT, "9"}, {DIALOG_OK, nullptr}},
     1,
     {true, true, true, false},
     9,
     1},
    {{{GADGET_COUNT, "11"}, {DIALOG_OK, nullptr}, {DIALOG_CANCEL, nullptr}}, 0, {true, true, false}, 3, 1},
    {{{GADGET_ANGLE, "400"}, {DIALOG_OK, nullptr}}, 0, {true, true}, 3, 1}, // the loop ends: cancelled
    {{{5, nullptr}}, 0, {true}, 3, 0},
  };
  for (const Case& c : cases) {
    boxes_.Clear();
    g_steps = c.steps;
    g_openAfterStep.clear();
    CountDialog dialog;
    EXPECT_EQ(dialog.Open(nullptr, true), c.result);
    EXPECT_EQ(dialog.GetResult(), c.result);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_EQ(g_openAfterStep, c.open);
    EXPECT_EQ(dialog.count, c.count);
    // InitValues runs once per Open, however many OK presses the script makes.
    EXPECT_EQ(dialog.inits, 1);
    EXPECT_EQ(boxes_.GetShown().size(), c.messages);
  }

  GeSetModalDialogLoop(nullptr);
  CountDialog dialog;
  EXPECT_EQ(dialog.Open(nullptr, false), 0) << "without a GUI the dialog is cancelled at once";
  // Even the immediate cancel passes through CloseStep exactly once.
  EXPECT_EQ(dialog.closeSteps, 1);
}

TEST_F(DialogTest, DialogsAreOfTheDialogClassAndCarryTheirOwnersData)
{
  GeDialog dialog;
  CountDialog modal;
  // A plain and a modal dialog both report the window and dialog kinds; kind 2 is neither.
  for (const GeDialog* d : {&dialog, static_cast<GeDialog*>(&modal)}) {
    EXPECT_TRUE(d->IsInstanceOf(WINDOWKIND_WINDOW));
    EXPECT_TRUE(d->IsInstanceOf(WINDOWKIND_DIALOG));
    EXPECT_FALSE(d->IsInstanceOf(2));
  }
  EXPECT_EQ(modal.GetDataPointer(), nullptr);
  EXPECT_EQ(modal.GetDataValue(), 0);
  int32 owner = 0;
  // Stores the owner's pointer and value together and returns 1.
  EXPECT_EQ(modal.SetData(&owner, 12), 1);
  EXPECT_EQ(modal.GetDataPointer(), &owner);
  EXPECT_EQ(modal.GetDataValue(), 12);
}

TEST_F(DialogTest, QuestionsAndWarningsComeFromTheTables)
{
  GeDialog dialog;
  // Answers are used in order: the first question gets yes and returns true, the second gets no
  // and returns false. A null parent is accepted.
  boxes_.AddAnswer(DLG_R_YES);
  boxes_.AddAnswer(DLG_R_NO);
  EXPECT_TRUE(QuestionDialog(&dialog, 11504));
  EXPECT_FALSE(QuestionDialog(nullptr, 11504));
  ShowWarning(&dialog, 11553);
  ShowWarningText(nullptr, 11968, String("/x/y.hlv"));
  ShowWarningText2(&dialog, 11502, String("1"), String("2"));
  const auto shown = boxes_.GetShown();
  ASSERT_EQ(shown.size(), 5u);
  // Questions show with flags 36 and warnings with 48. The table texts take the given strings in
  // their places.
  EXPECT_EQ(shown[0].flags, 36);
  EXPECT_EQ(shown[1].flags, 36);
  for (size_t i = 2; i < shown.size(); i++) EXPECT_EQ(shown[i].flags, 48);
  EXPECT_EQ(ShownTexts()[3], "The file '/x/y.hlv' could not be opened.");
  EXPECT_EQ(ShownTexts()[4], "The value must lie between 1 and 2.");
}

} // namespace
