// The TIN-from-road dialog and the triangulation page on the program's own templates, driven by
// real clicks and typed values: what OK accepts and refuses, which controls each choice greys,
// and what goes back to the opener.
#include "velmora/dialogs/TINFromRoadDlg.h"
#include "velmora/dialogs/TINTriangulationDlg.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/PropertySheet.h"
#include "velmora/resources/TinFromRoadResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"
#include "zentha/GeoTypes.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

using velmora::test::PressItem;
using velmora::test::TypeInto;

constexpr double kDegree = std::numbers::pi / 180.0;

class TinFromRoad : public velmora::test::PolylineDialogFixture {
protected:
  // Plays the steps, presses OK and, when a refusal came, Cancel; whether
  // OK closed the dialog. A refusal is always "Null value not allowed" with the stop icon.
  bool Accepts(CTINFromRoadDlg& dialog, std::vector<std::function<void()>> steps, const std::string& what)
  {
    messages.clear();
    icons.clear();
    steps.push_back([] { PressItem(IDOK); });
    steps.push_back([this] {
      if (!messages.empty())
        PressItem(IDCANCEL);
    });
    const INT_PTR result = RunModal(dialog, steps);
    EXPECT_TRUE(result == IDOK || result == IDCANCEL) << what;
    if (result == IDOK) {
      EXPECT_TRUE(messages.empty()) << what;
    } else {
      EXPECT_EQ(messages, std::vector<std::wstring>{L"Null value not allowed"}) << what;
      EXPECT_EQ(icons, std::vector<UINT>{MB_ICONSTOP}) << what;
    }
    return result == IDOK;
  }
  static bool IsEnabled(int id) { return ::IsWindowEnabled(Item(id)) != FALSE; }

  CQuantityUnits* units = CQuantityUnits::Instance();
};

} // namespace

// The chosen method's distance must be set and above 0; the other method's distance is not
// looked at and comes back as the opener gave it.
TEST_F(TinFromRoad, OnlyTheChosenMethodsDistanceMustBeAboveZero)
{
  const struct {
    bool onlyWhereNecessary;
    const wchar_t *interval, *separation;
    bool accepted;
  } cases[] = {
      {false, L"0", L"0.01", false},  {false, L"", L"0.01", false}, {false, L"-1", L"0.01", false},
      {false, L"2.5", L"", true},     {true, L"", L"0.01", true},   {true, L"0", L"0.02", true},
      {true, L"2.5", L"", false},     {true, L"2.5", L"0", false},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.onlyWhereNecessary ? "where necessary " : "regular ") +
                             CStringA(c.interval).GetString() + " / " + CStringA(c.separation).GetString();
    CTINFromRoadDlg dialog(units);
    dialog.m_interval.m_value = 3.048;
    dialog.m_separation.m_value = 0.001;
    // A greyed edit takes no typing: each edit is typed into while its method is chosen.
    std::vector<std::function<void()>> steps = {[&] { TypeInto(IDC_TR_INTERVAL, c.interval); }};
    if (c.onlyWhereNecessary) {
      steps.push_back([] { PressItem(IDC_TR_WHERE_NECESSARY); });
      steps.push_back([&] { TypeInto(IDC_TR_SEPARATION, c.separation); });
    } else {
      steps.push_back([&] { ::SetDlgItemTextW(::GetActiveWindow(), IDC_TR_SEPARATION, c.separation); });
    }
    const bool accepted = Accepts(dialog, steps, what);
    EXPECT_EQ(accepted, c.accepted) << what;
    EXPECT_EQ(dialog.m_method, c.onlyWhereNecessary ? 1 : 0) << what;
    if (accepted && c.onlyWhereNecessary) {
      EXPECT_DOUBLE_EQ(dialog.m_separation.m_value, std::wcstod(c.separation, nullptr)) << what;
      EXPECT_DOUBLE_EQ(dialog.m_interval.m_value, *c.interval ? std::wcstod(c.interval, nullptr) : GEO_UNSET)
          << what << ": the interval comes back as typed, unchecked";
    }
    if (accepted && !c.onlyWhereNecessary) {
      EXPECT_DOUBLE_EQ(dialog.m_interval.m_value, 2.5) << what;
      EXPECT_EQ(dialog.m_separation.m_value, 0.001) << what << ": the greyed separation is kept";
    }
  }
}

// Untouched, the opener's values are what comes back, both radio groups at 0 and no station.
TEST_F(TinFromRoad, OpenerValuesComeBackUntouched)
{
  CTINFromRoadDlg dialog(units);
  dialog.m_interval.m_value = 3.048;
  dialog.m_separation.m_value = 0.001;
  ASSERT_TRUE(Accepts(dialog, {}, "untouched"));
  EXPECT_EQ(dialog.m_method, 0);
  EXPECT_EQ(dialog.m_extents, 0);
  EXPECT_EQ(dialog.m_interval.m_value, 3.048);
  EXPECT_EQ(dialog.m_separation.m_value, 0.001);
  EXPECT_EQ(dialog.m_startStation.m_value, GEO_UNSET);
  EXPECT_EQ(dialog.m_endStation.m_value, GEO_UNSET);
}

// Between two stations the start must be set (0 is a station) and the end above 0; an empty end
// holds the unset value, which is above 0, and comes back unset.
TEST_F(TinFromRoad, BetweenTwoStationsNeedsAStartAndAnEndAboveZero)
{
  const struct {
    const wchar_t *start, *end;
    bool accepted;
    double startValue, endValue;
  } cases[] = {
      {L"0", L"50", true, 0.0, 50.0},          {L"20", L"", true, 20.0, GEO_UNSET},
      {L"", L"50", false, 0, 0},               {L"10", L"0", false, 0, 0},
      {L"10", L"-5", false, 0, 0},             {L"12.5", L"80.25", true, 12.5, 80.25},
  };
  for (const auto& c : cases) {
    const std::string what = CStringA(c.start).GetString() + std::string(" to ") + CStringA(c.end).GetString();
    CTINFromRoadDlg dialog(units);
    dialog.m_interval.m_value = 3.048;
    dialog.m_separation.m_value = 0.001;
    const bool accepted = Accepts(dialog,
                                  {[] { PressItem(IDC_TR_BETWEEN_STATIONS); },
                                   [&] { TypeInto(IDC_TR_START_STATION, c.start); },
                                   [&] { TypeInto(IDC_TR_END_STATION, c.end); }},
                                  what);
    EXPECT_EQ(accepted, c.accepted) << what;
    if (c.accepted) {
      EXPECT_EQ(dialog.m_extents, 1) << what;
      EXPECT_DOUBLE_EQ(dialog.m_startStation.m_value, c.startValue) << what;
      EXPECT_EQ(dialog.m_endStation.m_value == GEO_UNSET, c.endValue == GEO_UNSET) << what;
      if (c.endValue != GEO_UNSET) {
        EXPECT_DOUBLE_EQ(dialog.m_endStation.m_value, c.endValue) << what;
      }
    }
  }
  // Over the whole road the stations are not looked at.
  CTINFromRoadDlg whole(units);
  whole.m_interval.m_value = 3.048;
  EXPECT_TRUE(Accepts(whole, {}, "whole road, no stations"));
}

// Each method greys the other's label and edit; the extents grey or enable both station rows
// together. The caption names the dialog.
TEST_F(TinFromRoad, ChoicesGreyTheControlsTheyDoNotUse)
{
  struct State {
    bool interval, separation, stations;
  };
  std::vector<State> seen;
  std::wstring caption;
  auto look = [&] {
    const bool stations = IsEnabled(IDC_TR_START_STATION);
    EXPECT_EQ(IsEnabled(IDC_TR_START_LABEL), stations);
    EXPECT_EQ(IsEnabled(IDC_TR_END_STATION), stations);
    EXPECT_EQ(IsEnabled(IDC_TR_END_LABEL), stations);
    EXPECT_EQ(IsEnabled(IDC_TR_INTERVAL_LABEL), IsEnabled(IDC_TR_INTERVAL));
    EXPECT_EQ(IsEnabled(IDC_TR_SEPARATION_LABEL), IsEnabled(IDC_TR_SEPARATION));
    seen.push_back({IsEnabled(IDC_TR_INTERVAL), IsEnabled(IDC_TR_SEPARATION), stations});
  };
  CTINFromRoadDlg dialog(units);
  dialog.m_interval.m_value = 3.048;
  dialog.m_separation.m_value = 0.001;
  const INT_PTR result = RunModal(dialog, {
                                              [&] {
                                                wchar_t text[64] = {};
                                                ::GetWindowTextW(::GetActiveWindow(), text, 64);
                                                caption = text;
                                                look();
                                              },
                                              [] { PressItem(IDC_TR_WHERE_NECESSARY); },
                                              look,
                                              [] { PressItem(IDC_TR_BETWEEN_STATIONS); },
                                              look,
                                              [] { PressItem(IDC_TR_REGULAR_INTERVAL); },
                                              [] { PressItem(IDC_TR_ENTIRE_ROAD); },
                                              look,
                                              [] { PressItem(IDCANCEL); },
                                          });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(caption, L"Generate TIN surface");
  ASSERT_EQ(seen.size(), 4u);
  const State expected[] = {{true, false, false}, {false, true, false}, {false, true, true}, {true, false, false}};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].interval, expected[i].interval) << i;
    EXPECT_EQ(seen[i].separation, expected[i].separation) << i;
    EXPECT_EQ(seen[i].stations, expected[i].stations) << i;
  }
}

namespace {

// The triangulation page alone on a sheet, run modally with the steps; decimal degrees and square
// metres for the typed values.
class Triangulation : public velmora::test::PolylineDialogFixture {
protected:
  void SetUp() override
  {
    PolylineDialogFixture::SetUp();
    auto& u = *CQuantityUnits::Instance();
    angles = u.Angles();
    area = u.Area();
    u.SetAngles(angles_Degrees);
    u.SetArea(area_SquareMeters);
  }
  void TearDown() override
  {
    auto& u = *CQuantityUnits::Instance();
    u.SetAngles(angles);
    u.SetArea(area);
    PolylineDialogFixture::TearDown();
  }

  HWND PageItem(int id) const { return ::GetDlgItem(page.m_hWnd, id); }
  void Click(int id) const
  {
    RECT r{};
    ::GetWindowRect(PageItem(id), &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void TypeIn(int id, const wchar_t* text) const
  {
    ::SetFocus(PageItem(id));
    ::SendMessageW(PageItem(id), EM_SETSEL, 0, -1);
    if (!*text)
      platform::gui::InjectKeyPress(VK_DELETE);
    for (const wchar_t* c = text; *c; ++c)
      platform::gui::InjectChar(*c);
  }
  bool IsEnabled(int id) const { return ::IsWindowEnabled(PageItem(id)) != FALSE; }
  bool IsChecked(int id) const { return ::SendMessageW(PageItem(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  std::wstring Algorithm() const
  {
    const HWND list = PageItem(IDC_TT_ALGORITHM);
    const LRESULT sel = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
    wchar_t text[64] = {};
    if (sel >= 0)
      ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
    return text;
  }

  // Runs the sheet: the steps, then OK, and Cancel when OK left it up. Whether OK closed it.
  bool RunThenOk(std::vector<std::function<void()>> steps)
  {
    messages.clear();
    icons.clear();
    focusAfterRefusal = 0;
    CPropertySheet sheet(L"TIN options");
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    sheet.AddPage(&page);
    steps.push_back([&sheet] { sheet.PressButton(PSBTN_OK); });
    steps.push_back([this, &sheet] {
      if (!messages.empty()) {
        focusAfterRefusal = ::GetDlgCtrlID(::GetFocus());
        sheet.PressButton(PSBTN_CANCEL);
      }
    });
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    const INT_PTR result = sheet.DoModal();
    return !script.GaveUp() && result == IDOK;
  }

  CTINTriangulationDlg page;
  int focusAfterRefusal = 0;
  units_Angles angles = angles_DMS;
  units_Area area = area_SquareFeet;
};

constexpr std::uint16_t kInterpolateAngle = 0x04 | 0x10 | 0x40;
constexpr std::uint16_t kInterpolateArea = 0x04 | 0x20 | 0x40;

} // namespace

// With the angle limit on, the angle must be set, above 0 and below 60 degrees; with the area
// limit on, the area must be set and above 0. A refusal names the fault with the stop icon and
// puts the focus on the edit at fault.
TEST_F(Triangulation, LimitsAreCheckedWhenThePageIsLeft)
{
  const struct {
    std::uint16_t flags;
    int edit;
    const wchar_t* typed;
    const wchar_t* refusal; // nullptr: accepted
  } cases[] = {
      {kInterpolateAngle, IDC_TT_MIN_ANGLE, L"60", L"Minimum angle must be between 0° and 60° !"},
      {kInterpolateAngle, IDC_TT_MIN_ANGLE, L"59.9", nullptr},
      {kInterpolateAngle, IDC_TT_MIN_ANGLE, L"0", L"Minimum angle must be between 0° and 60° !"},
      {kInterpolateAngle, IDC_TT_MIN_ANGLE, L"75", L"Minimum angle must be between 0° and 60° !"},
      {kInterpolateAngle, IDC_TT_MIN_ANGLE, L"", L"Null value not allowed"},
      {kInterpolateAngle, IDC_TT_MIN_ANGLE, L"0.5", nullptr},
      {kInterpolateArea, IDC_TT_MAX_AREA, L"0", L"Maximum triangle area must be greater than zero !"},
      {kInterpolateArea, IDC_TT_MAX_AREA, L"", L"Null value not allowed"},
      {kInterpolateArea, IDC_TT_MAX_AREA, L"25", nullptr},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.edit) + " " + CStringA(c.typed).GetString();
    page.m_flags = c.flags;
    page.m_minAngle.m_value = 20 * kDegree;
    page.m_maxArea.m_value = 100.0;
    const bool closed = RunThenOk({[&] { TypeIn(c.edit, c.typed); }});
    EXPECT_EQ(closed, c.refusal == nullptr) << what;
    if (c.refusal) {
      EXPECT_EQ(messages, std::vector<std::wstring>{c.refusal}) << what;
      EXPECT_EQ(icons, std::vector<UINT>{MB_ICONSTOP}) << what;
      EXPECT_EQ(focusAfterRefusal, c.edit) << what;
    } else {
      EXPECT_TRUE(messages.empty()) << what;
      EXPECT_EQ(page.m_flags, c.flags) << what;
    }
  }
  EXPECT_NEAR(page.m_maxArea.m_value, 25.0, 1e-9);

  // 60 degrees exactly, as the opener hands it in radians, is refused too; just below, accepted.
  page.m_flags = kInterpolateAngle;
  page.m_minAngle.m_value = std::numbers::pi / 3;
  EXPECT_FALSE(RunThenOk({}));
  page.m_minAngle.m_value = 59.9 * kDegree;
  EXPECT_TRUE(RunThenOk({}));
  EXPECT_NEAR(page.m_minAngle.m_value, 59.9 * kDegree, 1e-9);
}

// The area edit shows two decimals of the user's unit. OK after ticking another box hands back
// the maximum area the opener gave, not the one its shown text reads as (in square feet, 100 m2
// shows as 1076.39 ft2, which is 100.0003 m2).
TEST_F(Triangulation, AMaximumAreaLeftAloneKeepsItsSquareMetres)
{
  const struct {
    units_Area unit;
    double given;
  } cases[] = {
      {area_SquareMeters, 12.3456},
      {area_SquareFeet, 100.0},
      {area_Hectares, 1234.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "unit " << c.unit);
    CQuantityUnits::Instance()->SetArea(c.unit);
    page.m_flags = kInterpolateArea;
    page.m_minAngle.m_value = 20 * kDegree;
    page.m_maxArea.m_value = c.given;
    EXPECT_TRUE(RunThenOk({[&] { Click(IDC_TT_ALONG_BOUNDARIES); }}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(page.m_flags, kInterpolateArea | 0x08);
    EXPECT_DOUBLE_EQ(page.m_maxArea.m_value, c.given);
  }
}

// Without interpolated points nothing is checked and the three dependent boxes and both edits are
// greyed; ticking the interpolation brings back the boxes, and each edit follows its own box.
TEST_F(Triangulation, InterpolationGatesTheLimitsAndTheirEdits)
{
  page.m_flags = 0x10 | 0x20 | 0x40;
  page.m_minAngle.m_value = GEO_UNSET;
  page.m_maxArea.m_value = GEO_UNSET;
  struct State {
    bool boundaries, angleBox, areaBox, angle, area;
  };
  std::vector<State> seen;
  auto look = [&] {
    seen.push_back({IsEnabled(IDC_TT_ALONG_BOUNDARIES), IsEnabled(IDC_TT_MIN_ANGLE_CHECK),
                    IsEnabled(IDC_TT_MAX_AREA_CHECK), IsEnabled(IDC_TT_MIN_ANGLE), IsEnabled(IDC_TT_MAX_AREA)});
  };
  EXPECT_TRUE(RunThenOk({look}));
  EXPECT_TRUE(messages.empty()) << "empty limits are not looked at without interpolation";
  EXPECT_EQ(page.m_flags, 0x10 | 0x20 | 0x40) << "the limit bits stay as their boxes show them";

  seen.clear();
  page.m_flags = 0x10 | 0x40;
  page.m_minAngle.m_value = 20 * kDegree;
  page.m_maxArea.m_value = 100.0;
  EXPECT_TRUE(RunThenOk({look, [&] { Click(IDC_TT_INTERPOLATE); }, look, [&] { Click(IDC_TT_MIN_ANGLE_CHECK); },
                         look, [&] { Click(IDC_TT_MAX_AREA_CHECK); }, look}));
  ASSERT_EQ(seen.size(), 4u);
  const State expected[] = {{false, false, false, false, false},
                            {true, true, true, true, false},
                            {true, true, true, false, false},
                            {true, true, true, false, true}};
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].boundaries, expected[i].boundaries) << i;
    EXPECT_EQ(seen[i].angleBox, expected[i].angleBox) << i;
    EXPECT_EQ(seen[i].areaBox, expected[i].areaBox) << i;
    EXPECT_EQ(seen[i].angle, expected[i].angle) << i;
    EXPECT_EQ(seen[i].area, expected[i].area) << i;
  }
  EXPECT_EQ(page.m_flags, 0x04 | 0x20 | 0x40);
}

// The algorithm list shows incremental only for bit 0x80; OK leaves exactly one algorithm bit,
// the boxes' bits as ticked and every other bit as it came.
TEST_F(Triangulation, FlagsRoundTripWithOneAlgorithmBit)
{
  const struct {
    std::uint16_t in;
    const wchar_t* shown;
    int clickBox;        // 0: none
    int chooseAlgorithm; // -1: leave the list
    std::uint16_t out;
  } cases[] = {
      {0x0000, L"Divide and conquer", 0, -1, 0x0040},
      {0x0080, L"Incremental", 0, -1, 0x0080},
      {0x00C0, L"Incremental", 0, -1, 0x0080},
      {0x4C | 0x100, L"Divide and conquer", IDC_TT_ALONG_BOUNDARIES, -1, 0x44 | 0x100},
      {0x44 | 0x02, L"Divide and conquer", IDC_TT_ALONG_BOUNDARIES, 1, 0x8C | 0x02},
      {0x84, L"Incremental", 0, 0, 0x44},
  };
  for (const auto& c : cases) {
    page.m_flags = c.in;
    page.m_minAngle.m_value = 20 * kDegree;
    page.m_maxArea.m_value = 100.0;
    std::wstring shown;
    bool boxBefore = false;
    std::vector<std::function<void()>> steps = {[&] {
      shown = Algorithm();
      boxBefore = IsChecked(IDC_TT_ALONG_BOUNDARIES);
    }};
    if (c.clickBox)
      steps.push_back([&] { Click(c.clickBox); });
    if (c.chooseAlgorithm >= 0)
      steps.push_back([&] {
        ::SendMessageW(PageItem(IDC_TT_ALGORITHM), CB_SETCURSEL, static_cast<WPARAM>(c.chooseAlgorithm), 0);
      });
    EXPECT_TRUE(RunThenOk(steps)) << c.in;
    EXPECT_EQ(shown, c.shown) << c.in;
    EXPECT_EQ(boxBefore, (c.in & 0x08) != 0) << c.in;
    EXPECT_EQ(page.m_flags, c.out) << std::hex << c.in;
  }
}
