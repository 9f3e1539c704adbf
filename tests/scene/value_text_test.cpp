// Values and times as text on the shipped string tables: times written in each time format and read
// back, the range checks, numbers in messages, length suffixes and the range messages themselves.
#include <gtest/gtest.h>

#include "app/world.h"
#include "resource/shipped_resource_fixture.h"
#include "scene/base_document.h"
#include "scene/unit_settings.h"
#include "scene/value_text.h"

namespace {

// The base fixture loads the shipped string tables, and SetUp then creates the world. The world's
// unit settings hold the time format and the show-unit switch that the functions under test read.
class ValueTextTest : public ShippedResourceTest
{
protected:
  void SetUp() override
  {
    ShippedResourceTest::SetUp();
    ASSERT_TRUE(CreateWorld());
  }

  void TearDown() override
  {
    // TimeRangeMessagesNeedAnActiveDocument makes a local document active, so the pointer is
    // cleared before the world is deleted and the world never refers to a document that has gone
    // out of scope.
    GetWorld()->SetActiveDocumentPointer(nullptr);
    DeleteWorld();
    ShippedResourceTest::TearDown();
  }

  UnitSettings& Units() { return GetWorld()->GetUnitSettings(); }
  // Writes straight into the world's unit settings, so each call changes the format for every
  // later conversion in the same test.
  void Format(int32 timeFormat, bool showUnit)
  {
    Units().timeFormat = timeFormat;
    Units().showUnit = showUnit;
  }
};

// The second argument is the rate, so Frames(12, 25) is 12/25 of a second, and Seconds uses a rate
// of 1.
BaseTime Frames(Real frames, Real fps) { return BaseTime(frames, fps); }
BaseTime Seconds(Real seconds) { return BaseTime(seconds, 1.0f); }

TEST_F(ValueTextTest, TheSuffixesComeFromTheTablesWhenTheModuleStarts)
{
  EXPECT_EQ(GetFramesSuffix().GetUtf8(), "F");
  EXPECT_EQ(GetSecondsSuffix().GetUtf8(), "S");
  // The suffixes are module state filled from the tables. After freeing them a frame time is
  // written with neither suffix nor blank, and reloading at the end leaves them in place for later
  // tests.
  FreeTimeSuffixes();
  EXPECT_TRUE(GetFramesSuffix().IsEmpty());
  Format(TIMEFORMAT_FRAMES, true);
  EXPECT_EQ(TimeToString(25, Frames(12, 25), true).GetUtf8(), "12") << "no suffix, no blank";
  LoadTimeSuffixes();
}

TEST_F(ValueTextTest, TimesAreWrittenInTheWorldsTimeFormat)
{
  struct Case
  {
    int32 format;
    bool showUnit;
    bool withUnit;
    BaseTime time;
    const char* text;
  };
  // Worked rows at 25 fps: 1250/2500 s is 12.5 frames, written with two decimals, and 1/3000 s
  // rounds to 0.01. Seconds(20000) is clamped to 10000 s, which is 250000 frames. In SMPTE, 1537
  // frames is 61 s plus 12 frames, written 01:01:12, and format 3 writes nothing.
  const Case cases[] = {
    {TIMEFORMAT_FRAMES, false, true, Frames(12, 25), "12"},
    {TIMEFORMAT_FRAMES, false, true, Frames(1250, 2500), "12.50"},
    {TIMEFORMAT_FRAMES, true, true, Frames(12, 25), "12 F"},
    {TIMEFORMAT_FRAMES, true, false, Frames(12, 25), "12"},
    {TIMEFORMAT_FRAMES, false, true, Frames(-12, 25), "-12"},
    {TIMEFORMAT_FRAMES, false, true, BaseTime(1, 30000), "0"}, // below a thousandth of a frame
    {TIMEFORMAT_FRAMES, false, true, BaseTime(1, 3000), "0.01"},
    {TIMEFORMAT_FRAMES, false, true, Seconds(20000), "250000"},
    {TIMEFORMAT_SMPTE, true, true, Frames(1537, 25), "01:01:12"},
    {TIMEFORMAT_SMPTE, true, true, Frames(-1537, 25), "-01:01:12"},
    {TIMEFORMAT_SMPTE, true, true, Seconds(6000), "100:00:00"}, // minutes are not limited to two digits
    {TIMEFORMAT_SMPTE, true, true, Seconds(0), "00:00:00"},
    {TIMEFORMAT_SECONDS, true, true, Seconds(20000), "10000 S"},
    {TIMEFORMAT_SECONDS, false, true, Seconds(-20000), "-10000"},
    {TIMEFORMAT_SECONDS, true, false, BaseTime(5, 2), "2.5"},
    {TIMEFORMAT_SECONDS, true, true, BaseTime(1, 3), "0.333 S"},
    {3, true, true, Seconds(1), ""},
  };
  for (const Case& c : cases) {
    Format(c.format, c.showUnit);
    EXPECT_EQ(TimeToString(25, c.time, c.withUnit).GetUtf8(), c.text)
      << c.format << " " << c.time.GetNominator() << "/" << c.time.GetDenominator();
  }
}

TEST_F(ValueTextTest, TimesAreReadInEveryFormAndRefusedWhenMalformed)
{
  struct Case
  {
    int32 format;
    int32 fps;
    const char* text;
    bool ok;
    BaseTime time;
  };
  // At 25 fps, "1:02:03" reads as minutes, seconds and frames, and "12,5" takes the comma as the
  // decimal point, 12.5 frames being half a second. The suffixes in "12f" and "2.5s" override the
  // format, and SMPTE reads a bare number as seconds. Minutes and seconds must stay below 60,
  // frames must stay below the rate, and a rate of zero or less is refused.
  const Case cases[] = {
    {TIMEFORMAT_FRAMES, 25, "1:02:03", true, Frames(62 * 25 + 3, 25)},
    {TIMEFORMAT_FRAMES, 25, "12,5", true, BaseTime(1, 2)},
    {TIMEFORMAT_FRAMES, 25, "-0:01:00", true, Seconds(-1)},
    {TIMEFORMAT_FRAMES, 25, " 1 : 0 : 0 ", true, Seconds(60)},
    {TIMEFORMAT_FRAMES, 25, "0:00:24.5", true, Frames(49, 50)},
    {TIMEFORMAT_FRAMES, 25, "12 F", true, Frames(12, 25)},
    {TIMEFORMAT_SECONDS, 25, "12f", true, Frames(12, 25)},
    {TIMEFORMAT_FRAMES, 25, "2.5 S", true, BaseTime(5, 2)},
    {TIMEFORMAT_FRAMES, 25, "2.5s", true, BaseTime(5, 2)},
    {TIMEFORMAT_FRAMES, 25, "1+1", true, Frames(2, 25)},
    {TIMEFORMAT_FRAMES, 25, "-5", true, Frames(-5, 25)},
    {TIMEFORMAT_SECONDS, 25, "2", true, Seconds(2)},
    {TIMEFORMAT_SMPTE, 25, "1.5", true, BaseTime(3, 2)},
    {3, 25, "7", true, BaseTime()},
    {TIMEFORMAT_SECONDS, 25, "20000", true, Seconds(10000)},
    {TIMEFORMAT_SECONDS, 25, "-20000 S", true, Seconds(-10000)},
    {TIMEFORMAT_FRAMES, 25, "1:02", false, BaseTime()},
    {TIMEFORMAT_FRAMES, 25, "60:00:00", false, BaseTime()},
    {TIMEFORMAT_FRAMES, 25, "0:60:00", false, BaseTime()},
    {TIMEFORMAT_FRAMES, 25, "0:00:25", false, BaseTime()},
    {TIMEFORMAT_FRAMES, 25, "x:00:00", false, BaseTime()},
    {TIMEFORMAT_FRAMES, 25, "::", false, BaseTime()},
    {TIMEFORMAT_FRAMES, 25, "", false, BaseTime()},
    {TIMEFORMAT_FRAMES, 25, "   ", false, BaseTime()},
    {TIMEFORMAT_FRAMES, 25, "-", false, BaseTime()},
    {TIMEFORMAT_FRAMES, 25, "abc", false, BaseTime()},
    {TIMEFORMAT_FRAMES, 0, "12", false, BaseTime()},
    {TIMEFORMAT_FRAMES, -25, "0:00:01", false, BaseTime()},
  };
  for (const Case& c : cases) {
    Format(c.format, true);
    // The flag is preset to the opposite of the expected result, so the check passes only when
    // ParseTime writes it on success as well as on failure.
    bool error = !c.ok;
    const BaseTime time = ParseTime(String(c.text), c.fps, &error);
    EXPECT_EQ(error, !c.ok) << "'" << c.text << "'";
    // A failed read, and any read in format 3, is expected to return a zero time.
    EXPECT_TRUE(time == c.time) << "'" << c.text << "': " << time.GetNominator() << "/"
                                << time.GetDenominator();
  }
}

TEST_F(ValueTextTest, WrittenTimesReadBack)
{
  for (const int32 format : {TIMEFORMAT_FRAMES, TIMEFORMAT_SECONDS, TIMEFORMAT_SMPTE}) {
    for (const bool showUnit : {false, true}) {
      Format(format, showUnit);
      for (const BaseTime& time : {Frames(1537, 25), Frames(-3, 25), Seconds(0), Seconds(600)}) {
        bool error = true;
        // Every written form, with or without its suffix, must read back to the same time.
        // Frames(1537, 25) covers a fraction of a second and Frames(-3, 25) covers the sign.
        EXPECT_TRUE(ParseTime(TimeToString(25, time, true), 25, &error) == time) << format << showUnit;
        EXPECT_FALSE(error);
      }
    }
  }
}

TEST_F(ValueTextTest, TimesAreClampedToTenThousandSeconds)
{
  EXPECT_TRUE(ClampTime(Seconds(10001)) == Seconds(10000));
  EXPECT_TRUE(ClampTime(Seconds(-10001)) == Seconds(-10000));
  EXPECT_TRUE(ClampTime(Frames(7, 25)) == Frames(7, 25));
}

TEST(ValueRangeTest, CheckRangeTestsEachModeAgainstItsBounds)
{
  struct Case
  {
    int32 mode;
    LReal value;
    bool passes;
  };
  // Bounds 0 and 1 throughout.
  const Case cases[] = {
    {0, 0.0, false}, {0, 0.5, true},  {1, 0.0, true},  {1, -0.1, false}, {2, 0.0, false},
    {2, -1.0, true}, {3, 0.0, true},  {3, 0.1, false}, {4, 0.0, false},  {4, 0.5, true},
    {4, 1.0, false}, {5, 0.0, true},  {5, 1.0, true},  {5, 1.1, false},  {6, 0.0, true},
    {6, 1.0, false}, {7, 0.0, false}, {7, 1.0, true},  {8, 0.0, false},  {8, 1.0, true},
    {9, 0.0, false}, {9, 1.0, true},  {9, -5.0, true}, {-1, 0.0, false}, {-1, 2.0, true},
  };
  // Read row by row: mode 0 passes above the first bound, 1 at or above it, 2 below it and 3 at or
  // below it. Mode 4 passes strictly between the bounds and 5 between them inclusive, while 6
  // includes only the lower bound and 7 only the upper. Modes 8 and 9 pass any value but the first
  // bound.
  for (const Case& c : cases)
    EXPECT_EQ(CheckRange(c.mode, c.value, 0.0, 1.0), c.passes) << c.mode << " " << c.value;
}

TEST(ValueRangeTest, NumbersInMessagesSwitchToTheExponentFormFromOneHundredThousand)
{
  // Numbers from 100000 up are written in exponent form with four significant digits, so 123456
  // becomes 1.235E+05. Below that, trailing zeros are dropped, as in 10 and 0.25.
  EXPECT_EQ(NumberToMessageText(123456.0f).GetUtf8(), "1.235E+05");
  EXPECT_EQ(NumberToMessageText(-123456.0f).GetUtf8(), "-1.235E+05");
  EXPECT_EQ(NumberToMessageText(99999.5f).GetUtf8(), "99999.5");
  EXPECT_EQ(NumberToMessageText(0.25f).GetUtf8(), "0.25");
  EXPECT_EQ(NumberToMessageText(10.0f).GetUtf8(), "10");
}

TEST(ValueRangeTest, RealsAreReadAsFormulasInTheLengthUnit)
{
  Real value = -1.0f;
  // The text is read as a formula with the comma as the decimal point, so 1,5*2 gives 3. Unit 2 is
  // written " m" in the suffix table below, so 150 cm converts to 1.5.
  EXPECT_TRUE(ParseReal(String("1,5*2"), 0, &value));
  EXPECT_FLOAT_EQ(value, 3.0f);
  EXPECT_TRUE(ParseReal(String("150 cm"), 2, &value));
  EXPECT_FLOAT_EQ(value, 1.5f);
  // A malformed formula fails and sets the value to 0 instead of leaving the previous 1.5.
  EXPECT_FALSE(ParseReal(String("1+"), 0, &value));
  EXPECT_EQ(value, 0.0f);
  EXPECT_FALSE(ParseReal(String(), 0, &value));
}

TEST(ValueRangeTest, LengthSuffixesFollowTheUnitWhileUnitsAreShown)
{
  // Indices 0 and 11 have no suffix, and every other suffix starts with a blank.
  const char* suffixes[] = {"", " km", " m", " cm", " mm", " um", " nm", " mi", " yd", " ft", " in", ""};
  UnitSettings units;
  for (int32 unit = 0; unit <= 11; unit++) {
    units.unit = unit;
    units.showUnit = true;
    EXPECT_EQ(units.UnitSuffix().GetUtf8(), suffixes[unit]) << unit;
    units.showUnit = false;
    EXPECT_TRUE(units.UnitSuffix().IsEmpty()) << unit;
  }
  // A unit below the table's range writes no suffix even while units are shown.
  units.unit = -1;
  units.showUnit = true;
  EXPECT_TRUE(units.UnitSuffix().IsEmpty());
}

TEST_F(ValueTextTest, UnitSignsAreBlanked)
{
  // Each unit sign becomes one blank, so the length is kept: the degree sign, the percent sign and
  // the F and S after numbers are blanked, while the length unit "ft" stays.
  EXPECT_EQ(StripUnitSigns(String::FromUtf8("90°")).GetUtf8(), "90 ");
  EXPECT_EQ(StripUnitSigns(String("25 %")).GetUtf8(), "25  ");
  EXPECT_EQ(StripUnitSigns(String("12F 3S ft")).GetUtf8(), "12  3  ft");
}

TEST_F(ValueTextTest, RangeMessagesWriteTheBoundsByKind)
{
  struct Case
  {
    int32 mode;
    LReal a;
    LReal b;
    int32 kind;
    const char* text;
  };
  // With the long kind the bounds are cut toward zero, 2.9 to 2 and -2.9 to -2, and 1e20 is capped
  // at 2147483647. The degree and percent kinds append their signs, and numbers use the message
  // form tested above.
  const Case cases[] = {
    {5, 0, 10, RANGEKIND_LONG, "The value must lie between 0 and 10."},
    {1, 2.9, 0, RANGEKIND_LONG, "The value must be at least 2."},
    {2, -2.9, 0, RANGEKIND_LONG, "The value must be less than -2."},
    {0, 1e20, 0, RANGEKIND_LONG, "The value must be greater than 2147483647."},
    {0, 1.5, 0, RANGEKIND_REAL, "The value must be greater than 1.5."},
    {3, 360, 0, RANGEKIND_DEGREE, "The value must be at most 360 °."},
    {6, 0, 100, RANGEKIND_PERCENT, "The value must be at least 0 % and less than 100 %."},
    {4, 0, 1, RANGEKIND_NUMBER, "The value must lie between 0 and 1, both excluded."},
    {7, 0, 1, RANGEKIND_NUMBER, "The value must be greater than 0 and at most 1."},
    {9, 123456, 0, RANGEKIND_NUMBER, "The value must not be 1.235E+05."},
    {8, 0, 0, RANGEKIND_NUMBER, "The value must not be 0."},
  };
  // Each call shows one box in order, so the recorded boxes are compared case by case, and all of
  // them carry the same flags.
  for (const Case& c : cases) RangeMessage(nullptr, c.mode, c.a, c.b, c.kind);
  const auto shown = boxes_.GetShown();
  ASSERT_EQ(shown.size(), std::size(cases));
  for (size_t i = 0; i < shown.size(); i++) {
    EXPECT_EQ(shown[i].text.GetUtf8(), cases[i].text);
    EXPECT_EQ(shown[i].flags, 48);
  }
}

TEST_F(ValueTextTest, TimeRangeMessagesNeedAnActiveDocument)
{
  TimeRangeMessage(nullptr, 7, 5, Seconds(0), Seconds(4));
  EXPECT_TRUE(boxes_.GetShown().empty());
  BaseDocument document;
  document.SetFps(25);
  GetWorld()->SetActiveDocumentPointer(&document);
  Format(TIMEFORMAT_FRAMES, true);
  // At 25 fps in the frames format, 0 s and 4 s are written as 0 F and 100 F, since 4 × 25 = 100.
  TimeRangeMessage(nullptr, 7, 5, Seconds(0), Seconds(4));
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"The value must lie between 0 F and 100 F."});
}

} // namespace
