// Typing mode (keypad pop-ups off): a click takes the focus and shows the typing form fully
// selected, the user types, Tab takes the focus away and the text is read back.
#include "pemrin/tests/EditTestSupport.h"

#include <climits>
#include <cmath>
#include <cwchar>

using namespace edittest;

namespace {

constexpr double kPi = 3.141592653589793;

class EditTyping : public EditFixture {
protected:
  static DWORD Selection(HWND edit)
  {
    DWORD start = 0, end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return MAKELONG(start, end);
  }
};

struct TypingCase {
  const char* what;
  std::function<void(CQuantityUnits&)> units;
  int id;
  const wchar_t* typed;
  double expected;
  const wchar_t* shown; // the display afterwards; null: not checked
  double initial = GEO_UNSET;
};

void NoChange(CQuantityUnits&) {}

} // namespace

TEST_F(EditTyping, TypedTextIsReadBackOnLeaving)
{
  const double usInch = 100.0 / 3937.0;
  const TypingCase cases[] = {
      {"US survey feet", [](CQuantityUnits& u) { u.SetHorizontalDistance(hdist_USSurveyFeet); }, IDC_HDIST,
       L"100", 30.48006096012192, nullptr},
      {"letters only read as 0", NoChange, IDC_HDIST, L"abc", 0.0, L"0.000m"},
      {"a number before letters", NoChange, IDC_HDIST, L"12.5xyz", 12.5, L"12.500m"},
      {"cleared text is unset", NoChange, IDC_HDIST, L"", GEO_UNSET, L"", 4.0},
      {"feet and inches", [](CQuantityUnits& u) { u.SetHorizontalDistance(hdist_FeetInches); }, IDC_HDIST,
       L"5.3.1/2", 63.5 * usInch, nullptr},
      {"vertical in international feet", [](CQuantityUnits& u) { u.SetVerticalDistance(vdist_IntFeet); },
       IDC_VDIST, L"10", 3.048, nullptr},
      {"length in centimetres", [](CQuantityUnits& u) { u.SetLength(length_Centimeters); }, IDC_LENGTH,
       L"250", 2.5, nullptr},
      {"millimetres whatever the length unit", [](CQuantityUnits& u) { u.SetLength(length_FeetInches); },
       IDC_LENGTHMM, L"250", 0.25, L"250.0mm"},
      {"station as a plain distance", NoChange, IDC_STATION, L"1234.5", 1234.5, nullptr},
      {"area typed exactly", NoChange, IDC_AREA, L"1234.5678", 1234.5678, nullptr},
      {"volume in cubic yards", [](CQuantityUnits& u) { u.SetVolume(volume_CubicYards); }, IDC_VOLUME, L"10",
       7.64554857984, nullptr},
      {"real keeps what was typed", NoChange, IDC_REAL, L"1.23456", 1.23456, L"1.235"},
      {"percent shows whole units", NoChange, IDC_PERCENT, L"12.6", 12.6, L"13%"},
      {"integer stops at the point", NoChange, IDC_INTEGER, L"12.5", 12, L"12"},
      {"integer beyond the range is unset", NoChange, IDC_INTEGER, L"99999999999", INT_MAX, L""},
      {"integer below the range holds", NoChange, IDC_INTEGER, L"-99999999999", INT_MIN, L"-2147483648"},
      {"bearing minutes and seconds add up", NoChange, IDC_BEARING, L"45.7599", Dms(46, 16, 39), nullptr},
      {"bearing into one turn", NoChange, IDC_BEARING, L"400", Dms(40), nullptr},
      {"bearing minus half a degree", NoChange, IDC_BEARING, L"-0.3000", Dms(359, 30), nullptr},
      {"quadrant beyond 500", [](CQuantityUnits& u) { u.SetBearings(bearings_Quadrant); }, IDC_BEARING,
       L"612.3000", Dms(167, 30), nullptr},
      {"quadrant without its digit", [](CQuantityUnits& u) { u.SetBearings(bearings_Quadrant); }, IDC_BEARING,
       L"45.3000", Dms(45, 30), nullptr},
      {"bearing in degrees not turned", [](CQuantityUnits& u) { u.SetBearings(bearings_Degrees); },
       IDC_BEARING, L"450", Dms(450), nullptr},
      {"horizontal angle in degrees turned", [](CQuantityUnits& u) { u.SetAngles(angles_Degrees); },
       IDC_HANGLE, L"450", Dms(90), nullptr},
      {"horizontal angle in gons turned", [](CQuantityUnits& u) { u.SetAngles(angles_Gons); }, IDC_HANGLE,
       L"450", kPi / 4, nullptr},
      {"vertical angle typed", NoChange, IDC_VANGLE, L"95.3015", Dms(95, 30, 15), L"95\u00B030'15\""},
      {"coarse angle", NoChange, IDC_COARSE, L"13", Dms(13), L"13\u00B0"},
      {"signed degrees past 180", NoChange, IDC_SIGNED, L"190", -Dms(170), L"-170\u00B0"},
      {"signed minus 180 is 180", NoChange, IDC_SIGNED, L"-180", kPi, nullptr},
      {"signed 180 stays", NoChange, IDC_SIGNED, L"180", kPi, nullptr},
      {"latitude to a hundred-thousandth", NoChange, IDC_LATITUDE, L"45.301550000", Dms(45, 30, 15.5),
       nullptr},
      {"latitude 90 exactly", NoChange, IDC_LATITUDE, L"90", kPi / 2, nullptr},
      {"latitude beyond 90", NoChange, IDC_LATITUDE, L"90.0001", GEO_UNSET, L"N/A"},
      {"latitude minus half a degree", NoChange, IDC_LATITUDE, L"-0.3000", -Dms(0, 30), nullptr},
      {"latitude beyond 90 in degrees", [](CQuantityUnits& u) { u.SetAngles(angles_Degrees); }, IDC_LATITUDE,
       L"120", GEO_UNSET, L"N/A"},
      {"longitude beyond 180", NoChange, IDC_LONGITUDE, L"190", GEO_UNSET, L"N/A"},
      {"longitude west", NoChange, IDC_LONGITUDE, L"-179.3000", -Dms(179, 30), nullptr},
      {"rise to run is the run", [](CQuantityUnits& u) { u.SetGrade(grade_RiseRun); }, IDC_GRADE, L"2",
       std::atan(0.5), nullptr},
      {"grade in percent", NoChange, IDC_GRADE, L"12.5", std::atan(0.125), nullptr},
      {"percent grade with its sign", NoChange, IDC_PGRADE, L"12.5%", std::atan(0.125), L"12.5%"},
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.what);
    BaselineUnits(Units());
    c.units(Units());
    CEditsDlg* d = OpenEdits([&](CEditsDlg& dlg) { SetValueOf(dlg, c.id, c.initial); });
    CWnd* edit = d->GetDlgItem(c.id);
    ClickOn(*edit);
    ASSERT_TRUE(HasFocus(*edit));
    if (c.typed[0])
      Type(c.typed);
    else
      dlgtest::Key(VK_DELETE);
    Tab();
    EXPECT_FALSE(HasFocus(*edit));
    ExpectValue(ValueOf(*d, c.id), c.expected);
    if (c.shown) {
      EXPECT_EQ(Text(*edit), c.shown);
    }
    d->DestroyWindow();
  }
}

// The C library reads "nan", "inf" and a number beyond a double as numbers; typed into a quantity
// edit none of them becomes its value: the edit is left unset, as when it is cleared. A grade of
// infinity is the vertical slope it names, so the grade edits refuse only "nan".
TEST_F(EditTyping, TypedNanOrInfinityIsNoValue)
{
  const int everyKind[] = {IDC_HDIST,  IDC_VDIST,  IDC_LENGTH,   IDC_LENGTHMM,  IDC_STATION, IDC_AREA,
                           IDC_VOLUME, IDC_REAL,   IDC_PERCENT,  IDC_BEARING,   IDC_HANGLE,  IDC_VANGLE,
                           IDC_COARSE, IDC_SIGNED, IDC_LATITUDE, IDC_LONGITUDE, IDC_GRADE,   IDC_PGRADE};
  for (const int id : everyKind) {
    const bool grade = id == IDC_GRADE || id == IDC_PGRADE;
    for (const wchar_t* typed : {L"nan", L"-nan", L"inf", L"-1e400"}) {
      if (grade && std::wcsstr(typed, L"nan") == nullptr)
        continue;
      SCOPED_TRACE(::testing::Message() << "control " << id << " '" << CStringA(typed).GetString() << "'");
      BaselineUnits(Units());
      CEditsDlg* d = OpenEdits([&](CEditsDlg& dlg) { SetValueOf(dlg, id, 0.25); });
      CWnd* edit = d->GetDlgItem(id);
      ClickOn(*edit);
      ASSERT_TRUE(HasFocus(*edit));
      Type(typed);
      Tab();
      EXPECT_EQ(ValueOf(*d, id), GEO_UNSET);
      d->DestroyWindow();
    }
  }
}

TEST_F(EditTyping, FocusShowsTheTypingFormFullySelected)
{
  struct Case {
    const char* what;
    std::function<void(CQuantityUnits&)> units;
    int id;
    double value;
    const wchar_t* typing;
  };
  const Case cases[] = {
      {"distance to four decimals", NoChange, IDC_HDIST, 12.3456, L"12.3456"},
      {"feet and inches", [](CQuantityUnits& u) { u.SetHorizontalDistance(hdist_FeetInches); }, IDC_HDIST,
       63.5 * 100.0 / 3937.0, L"5.3.1/2"},
      {"millimetres", NoChange, IDC_LENGTHMM, 0.0125, L"12.5000"},
      {"area: the displayed number", NoChange, IDC_AREA, 1234.5678, L"1234.57"},
      {"percent: the displayed number", NoChange, IDC_PERCENT, 12.6, L"13"},
      {"integer: its text", NoChange, IDC_INTEGER, 42, L"42"},
      {"bearing", NoChange, IDC_BEARING, Dms(45, 30), L"45.3000"},
      {"bearing seconds without carry", NoChange, IDC_BEARING, Dms(45, 30, 59.6), L"45.3060"},
      {"quadrant south-east", [](CQuantityUnits& u) { u.SetBearings(bearings_Quadrant); }, IDC_BEARING,
       Dms(134, 29, 45), L"245.3015"},
      {"quadrant west", [](CQuantityUnits& u) { u.SetBearings(bearings_Quadrant); }, IDC_BEARING, Dms(270),
       L"490.0000"},
      {"quadrant south", [](CQuantityUnits& u) { u.SetBearings(bearings_Quadrant); }, IDC_BEARING, Dms(180),
       L"300.0000"},
      {"horizontal angle below a turn", NoChange, IDC_HANGLE, Dms(359, 59, 59.7), L"359.5960"},
      {"coarse angle rounds", NoChange, IDC_COARSE, Dms(12.5), L"13"},
      {"coarse angle in gons", [](CQuantityUnits& u) { u.SetAngles(angles_Gons); }, IDC_COARSE, kPi / 4,
       L"50"},
      {"signed degrees", NoChange, IDC_SIGNED, Dms(12.6), L"13"},
      {"latitude", NoChange, IDC_LATITUDE, Dms(5, 0, 7), L"05.000700000"},
      {"rise to run after the colon", [](CQuantityUnits& u) { u.SetGrade(grade_RiseRun); }, IDC_GRADE,
       -std::atan(0.4), L"-2.500"},
      {"percent grade as shown", NoChange, IDC_PGRADE, std::atan(0.125), L"12.5%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BaselineUnits(Units());
    c.units(Units());
    CEditsDlg* d = OpenEdits([&](CEditsDlg& dlg) { SetValueOf(dlg, c.id, c.value); });
    CWnd* edit = d->GetDlgItem(c.id);
    const std::wstring display = Text(*edit);
    ClickOn(*edit);
    EXPECT_EQ(Text(*edit), c.typing);
    EXPECT_EQ(Selection(edit->m_hWnd), MAKELONG(0, static_cast<WORD>(std::wcslen(c.typing))));
    d->GetDlgItem(IDC_OTHER)->SetFocus();
    Pump();
    EXPECT_EQ(Text(*edit), display) << "the display comes back";
    d->DestroyWindow();
  }
}

// A vertical angle holds a signed slope, pitch or roll: a downhill one typed, or shown and left
// alone, keeps its sign in degrees, minutes and seconds as it does in gons and decimal degrees,
// where a bearing comes into one turn.
TEST_F(EditTyping, DownhillVerticalAngleKeepsItsSign)
{
  const double gon = kPi / 200;
  struct Case {
    const char* what;
    std::function<void(CQuantityUnits&)> units;
    const wchar_t* typed; // null: the typing form left as shown
    double initial;
    double expected;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {"typed in minutes and seconds", NoChange, L"-2.3000", GEO_UNSET, -Dms(2, 30), L"-2\u00B030'00\""},
      {"under a degree", NoChange, L"-0.3015", GEO_UNSET, -Dms(0, 30, 15), L"-0\u00B030'15\""},
      {"left alone in minutes and seconds", NoChange, nullptr, -Dms(2, 30), -Dms(2, 30), L"-2\u00B030'00\""},
      {"left alone in gons", [](CQuantityUnits& u) { u.SetAngles(angles_Gons); }, nullptr, -2.5 * gon,
       -2.5 * gon, L"-2.5000G"},
      {"left alone in degrees", [](CQuantityUnits& u) { u.SetAngles(angles_Degrees); }, nullptr, -Dms(2.5),
       -Dms(2.5), L"-2.5000\u00B0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BaselineUnits(Units());
    c.units(Units());
    CEditsDlg* d = OpenEdits([&](CEditsDlg& dlg) { dlg.vangle.m_value = c.initial; });
    ClickOn(d->vangle);
    ASSERT_TRUE(HasFocus(d->vangle));
    if (c.typed)
      Type(c.typed);
    Tab();
    EXPECT_NEAR(d->vangle.m_value, c.expected, 1e-12);
    EXPECT_EQ(Text(d->vangle), c.shown);
    d->DestroyWindow();
  }
}

TEST_F(EditTyping, EmptyRiseToRunGradeLeftAloneIsLevel)
{
  Units().SetGrade(grade_RiseRun);
  CEditsDlg* d = OpenEdits();
  ClickOn(d->grade);
  EXPECT_EQ(Text(d->grade), L"0.0");
  Tab();
  EXPECT_DOUBLE_EQ(d->grade.m_value, std::atan(1e7));
}

// A downhill rise-to-run slope steeper than the shown decimals shows a run of zero ("-1:0.00");
// focusing and leaving the edit keeps it downhill.
TEST_F(EditTyping, SteepDownhillRiseToRunGradeLeftAloneStaysDownhill)
{
  Units().SetGrade(grade_RiseRun);
  CEditsDlg* d = OpenEdits([](CEditsDlg& dlg) { dlg.grade.m_value = -std::atan(5000.0); });
  ClickOn(d->grade);
  EXPECT_EQ(Text(d->grade).substr(0, 3), L"-0.");
  Tab();
  EXPECT_DOUBLE_EQ(d->grade.m_value, std::atan(-1e7));
}

// A ratio grade at the vertical shows a fixed text ("1:9999" in run to rise, "9999:1" in rise to
// run) whose numbers are no run; focusing and leaving the edit keeps the vertical, as a typed run
// of zero gives it, rather than reading that text as a run of 1 (a 45 degree slope).
TEST_F(EditTyping, VerticalRatioGradeLeftAloneStaysVertical)
{
  const struct {
    units_Grade unit;
    double value;
    const wchar_t* shown;
    double kept;
  } cases[] = {
      {grade_RunRise, kPi / 2, L"1:9999", kPi / 2},
      {grade_RunRise, -kPi / 2, L"-1:9999", -kPi / 2},
      {grade_RiseRun, kPi / 2, L"9999:1", std::atan(1e7)},
      {grade_RiseRun, -kPi / 2, L"-9999:1", std::atan(-1e7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "unit " << c.unit << " value " << c.value);
    BaselineUnits(Units());
    Units().SetGrade(c.unit);
    CEditsDlg* d = OpenEdits([&](CEditsDlg& dlg) { dlg.grade.m_value = c.value; });
    EXPECT_EQ(Text(d->grade), c.shown);
    ClickOn(d->grade);
    Tab();
    EXPECT_DOUBLE_EQ(d->grade.m_value, c.kept);
    d->DestroyWindow();
  }
  // A run of zero typed in run to rise, then the edit focused and left again.
  BaselineUnits(Units());
  Units().SetGrade(grade_RunRise);
  CEditsDlg* d = OpenEdits();
  ClickOn(d->grade);
  Type(L"0");
  Tab();
  ASSERT_DOUBLE_EQ(d->grade.m_value, kPi / 2);
  ClickOn(d->grade);
  Tab();
  EXPECT_DOUBLE_EQ(d->grade.m_value, kPi / 2);
}

TEST_F(EditTyping, DisplayedPrecisionIsWhatTheSiblingEditsKeep)
{
  // Focusing and leaving without typing: the distance edits keep the full value, the edits of
  // areas and percentages keep the displayed number.
  CEditsDlg* d = OpenEdits([](CEditsDlg& dlg) {
    dlg.hdist.m_value = 12.34567;
    dlg.area.m_value = 1234.5678;
    dlg.percent.m_value = 12.6;
  });
  for (CWnd* edit :
       {static_cast<CWnd*>(&d->hdist), static_cast<CWnd*>(&d->area), static_cast<CWnd*>(&d->percent)}) {
    ClickOn(*edit);
    Tab();
  }
  EXPECT_NEAR(d->hdist.m_value, 12.3457, 1e-12) << "the four decimals of the typing form";
  EXPECT_DOUBLE_EQ(d->area.m_value, 1234.57);
  EXPECT_DOUBLE_EQ(d->percent.m_value, 13.0);
}
