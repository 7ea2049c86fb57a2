// The dual sensor calibration run modally with real clicks and keys over a straight alignment of
// the current project (due north from N 1000, E 2000, level at 100 m, a template with the feature
// "EP" 3.5 m out on both sides from station 60): plain differences on a flat design, the slope
// terms, down stationing, offsets counted from a feature with and without an offset there, and
// the failures that keep the dialog open.
#include "rigvane/calibration/CalibrateDualMachineDlg.h"

#include "dovrel/implement/NoImplement.h"
#include "pemrin/MessageBoxIds.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "rigvane/tests/calibration/ChecksTestSupport.h"
#include "tessam/tests/road/RoadSurfaceSupport.h"

#include <cmath>
#include <memory>

namespace {

using namespace checkstest;

// The right control point sits 0.1 m ahead of, 3 m right of and 0.05 m above the left one.
class DualImplement : public CNoImplement {
public:
  explicit DualImplement(CXMLMachineFile& file) : CNoImplement(file) {}
  // Ahead, right and up, as seen from the left control point. The three values differ so that
  // swapped axes would show in the right sensor's results.
  CGeoPoint RightControlOffset() override { return CGeoPoint(0.1, 3.0, 0.05); }
};

// A point `offset` right of the alignment at `station`, at `elevation`.
CGeoPoint OnRoad(double station, double offset, double elevation)
{
  // The alignment runs due north, so station adds to the first coordinate and offset to the
  // second.
  return CGeoPoint(1000.0 + station, 2000.0 + offset, elevation);
}

struct Results {
  // Where each sensor stands relative to its own control point, in the machine's directions: along
  // is positive ahead, across positive to the right.
  double leftAlong, leftAcross, leftAbove, rightAlong, rightAcross, rightAbove;
};

class DualCalibrationTest : public ChecksFixture {
protected:
  void SetUp() override
  {
    ChecksFixture::SetUp();
    CSiteParameters* site = CSiteParameters::Instance();
    // The site parameters are shared by the whole process, so the project found there is kept and
    // put back in TearDown. The site holds a plain pointer, while the fixture owns the test's
    // project.
    m_previousProject = site->m_pProject;
    project = std::make_unique<CQJ3File>();
    site->m_pProject = project.get();
    implement = std::make_unique<DualImplement>(*file);
  }
  void TearDown() override
  {
    CSiteParameters::Instance()->m_pProject = m_previousProject;
    ChecksFixture::TearDown();
  }
  // Called by the tests that need an alignment rather than by SetUp, so that the failures can also
  // be tried without one.
  void AddAlignment()
  {
    auto* road = new CGeoRoad;
    roadtest::RoadBuilder(*road, 1000, 2000, 0.0).Line(200.0);
    road->AddVertical(georoad_VertPoint, 0.0, 100.0, 0, nullptr);
    road->AddVertical(georoad_VertPoint, 200.0, 100.0, 0, nullptr);
    // "T" with the feature up to station 60, then "U", as wide and without it, from 100.
    CGeoTemplate t = roadtest::FormationTemplate(L"T", 3.5, false, 0.0);
    road->AddTemplate(&t);
    CGeoTemplate u;
    u.SetName(CString(L"U"));
    const double grade[2] = {0.0, 3.5};
    u.AddElement(geotemp_Grade, grade);
    road->AddTemplate(&u);
    // The feature exists between the two applications of T, up to station 60, and is gone between
    // those of U, from 100 on. The tests use stations 50 and 150, well inside these stretches.
    road->AddTemplateApplication(CString(L"T"), 0.0, geodef_BothSides);
    road->AddTemplateApplication(CString(L"T"), 60.0, geodef_BothSides);
    road->AddTemplateApplication(CString(L"U"), 100.0, geodef_BothSides);
    road->AddTemplateApplication(CString(L"U"), 200.0, geodef_BothSides);
    // An ASSERT in a helper leaves only the helper, so after a failure here the test itself runs
    // on without a current alignment.
    ASSERT_NE(project->AddAlignment(road, 0, 0, 0, 0), 0);
    project->SetCurrentAlignmentIndex(0);
  }
  // The box on top: its caption and text; closes it.
  static std::wstring AnswerBox(bool& hasIcon)
  {
    // A modal box is the active window while it is up. If something else is active the cast gives
    // null, and the text returned then matches no expected message.
    auto* box = dynamic_cast<VU21MessageBox*>(CWnd::FromHandle(::GetActiveWindow()));
    if (!box)
      return L"(no box)";
    CString caption, text;
    // Everything is read before IDOK is sent, because that closes the box.
    box->GetWindowText(caption);
    box->GetDlgItemText(IDC_MESSAGE_TEXT, text);
    hasIcon = box->HasIcon();
    ::SendMessageW(box->m_hWnd, WM_COMMAND, IDOK, 0);
    return std::wstring(caption.GetString()) + L"|" + text.GetString();
  }
  struct Entry {
    const wchar_t* station;
    const wchar_t* cross;
    const wchar_t* main;
    const wchar_t* offset;
    const wchar_t* elevation;
    // Entries run from left to right: 0 is the left feature, 1 the centre line and 2 the right
    // feature.
    int feature; // combo entry; -1 keeps the centre line
    bool down;
  };
  // Types into the open dialog, so it has to be called from a script step while the modal loop
  // runs.
  void Fill(CCalibrateDualMachineDlg& dlg, const Entry& e)
  {
    Enter(dlg, CCalibrateDualMachineDlg::kStation, e.station);
    Enter(dlg, CCalibrateDualMachineDlg::kCrossSlope, e.cross);
    Enter(dlg, CCalibrateDualMachineDlg::kMainSlope, e.main);
    Enter(dlg, CCalibrateDualMachineDlg::kOffset, e.offset);
    Enter(dlg, CCalibrateDualMachineDlg::kElevation, e.elevation);
    if (e.feature >= 0)
      sorviktxtest::Pick(dlg.m_hWnd, CCalibrateDualMachineDlg::kFeature, e.feature);
    // A click toggles the box, which relies on it starting unticked in each new dialog.
    if (e.down)
      ClickCentre(Item(dlg, CCalibrateDualMachineDlg::kDownStationing));
  }

  CheckSensor left, right;
  std::unique_ptr<CQJ3File> project;
  std::unique_ptr<DualImplement> implement;

private:
  CQJ3File* m_previousProject = nullptr;
};

// Plain case: the left control point is at station 50, offset -1, height 100, and the sensor at
// 52, -1.3, 101.2, which gives 2.0, -0.3 and 1.2. The right point follows from the implement at
// 50.1, 2, 100.05, and its sensor at 51.5, 2.4, 101.0 gives 1.4, 0.4 and 0.95.
TEST_F(DualCalibrationTest, TheSensorsArePlacedAlongAcrossAndAboveTheControlPoints)
{
  AddAlignment();
  // Length of the vector (0.02, 0.01, 1) made by the cross and main slopes of 2% and 1%. The slope
  // case scales its heights by it: with 0.5 of elevation entered, the left height is 1.2 - 0.5 =
  // 0.7 and the right one 0.95 - 0.5 = 0.45.
  const double V = std::sqrt(1.0 + 0.02 * 0.02 + 0.01 * 0.01);
  const struct {
    const char* name;
    Entry entry;
    // Moves the sensors along with the station entered, so the case at 150 expects the same
    // differences as the one at 50.
    double stationShift; // the sensors stand this far further along
    // A feature moves the point the offset counts from: with the right one the left control point
    // is at 3.5 - 1 = 2.5, so across is -1.3 - 2.5 = -3.8. Facing down the stationing, right
    // becomes left: the sensor at -1.3 counts as 1.3 and the feature as -3.5, the control point
    // lies at -4.5, and across is 5.8.
    Results expected;
  } cases[] = {
      {"flat design: plain differences", {L"50", L"0", L"0", L"-1", L"0", -1, false}, 0.0,
       {2.0, -0.3, 1.2, 1.4, 0.4, 0.95}},
      {"down stationing flips the signs", {L"50", L"0", L"0", L"-1", L"0", -1, true}, 0.0,
       {-2.0, 2.3, 1.2, -1.6, -4.4, 0.95}},
      {"slopes and an elevation", {L"50", L"2", L"1", L"-1", L"0.5", -1, false}, 0.0,
       {2.0 + 0.01 * 0.7 * V, -0.3 + 0.02 * 0.7 * V, 0.7 * V, 1.4 + 0.01 * 0.45 * V, 0.4 + 0.02 * 0.45 * V,
        0.45 * V}},
      {"a feature without an offset there counts 0", {L"150", L"0", L"0", L"-1", L"0", 2, false}, 100.0,
       {2.0, -0.3, 1.2, 1.4, 0.4, 0.95}},
      {"the right feature 3.5 m out", {L"50", L"0", L"0", L"-1", L"0", 2, false}, 0.0,
       {2.0, -3.8, 1.2, 1.4, -3.1, 0.95}},
      {"the left feature counts negative", {L"50", L"0", L"0", L"-1", L"0", 0, false}, 0.0,
       {2.0, 3.2, 1.2, 1.4, 3.9, 0.95}},
      {"the right feature facing down the stationing", {L"50", L"0", L"0", L"-1", L"0", 2, true}, 0.0,
       {-2.0, 5.8, 1.2, -1.6, -0.9, 0.95}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    // The sensors live as long as the fixture, so the requests of the previous case are dropped
    // before the count is checked.
    left.requests.clear();
    right.requests.clear();
    left.observed = OnRoad(52.0 + c.stationShift, -1.3, 101.2);
    right.observed = OnRoad(51.5 + c.stationShift, 2.4, 101.0);
    CCalibrateDualMachineDlg dlg(&left, &right, implement.get());
    std::vector<std::wstring> features;
    // The steps are handed over before DoModal, which does not return until the dialog closes;
    // they run inside its message loop.
    script.Run({[&] {
      auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(Item(dlg, CCalibrateDualMachineDlg::kFeature)));
      // The list is read while the combo box still exists and compared after the dialog has
      // closed.
      features = dlgtest::ComboItems(*combo);
      Fill(dlg, c.entry);
      Press(dlg.m_hWnd, CCalibrateDualMachineDlg::kCalibrate);
    }});
    // No other button is pressed: a calibration that works closes the dialog with IDOK by itself.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // The list is the same in every case, including the one at station 150 where the feature has
    // no offset.
    EXPECT_EQ(features, (std::vector<std::wstring>{L"EP - Left", L"Centerline", L"EP - Right"}));
    const Results got{dlg.m_leftAlong,  dlg.m_leftAcross,  dlg.m_leftAbove,
                      dlg.m_rightAlong, dlg.m_rightAcross, dlg.m_rightAbove};
    EXPECT_NEAR(got.leftAlong, c.expected.leftAlong, kTight);
    EXPECT_NEAR(got.leftAcross, c.expected.leftAcross, kTight);
    EXPECT_NEAR(got.leftAbove, c.expected.leftAbove, kTight);
    EXPECT_NEAR(got.rightAlong, c.expected.rightAlong, kTight);
    EXPECT_NEAR(got.rightAcross, c.expected.rightAcross, kTight);
    EXPECT_NEAR(got.rightAbove, c.expected.rightAbove, kTight);
    // Three measurements at each sensor's static precisions.
    for (const auto* sensor : {&left, &right}) {
      // An ASSERT, because the lines below index the first request.
      ASSERT_EQ(sensor->requests.size(), 1u);
      EXPECT_EQ(sensor->requests[0].count, 3);
      EXPECT_EQ(sensor->requests[0].horizontal, 0.02);
      EXPECT_EQ(sensor->requests[0].vertical, 0.03);
      EXPECT_FALSE(sensor->requests[0].reduce);
      EXPECT_FALSE(sensor->requests[0].move);
    }
    EXPECT_TRUE(boxes.empty());
  }
}

// Each case takes away one thing the calibration needs and expects one message, after which the
// dialog can still be used. When only the right sensor fails the left one has already been
// observed, and even then no result may be set.
TEST_F(DualCalibrationTest, AFailureIsShownAndTheDialogStaysOpenWithTheResultsUnchanged)
{
  const struct {
    const char* name;
    // False leaves that part out; the right sensor itself is passed in every case.
    bool alignment, implement, leftSensor, leftObserves, rightObserves;
    const wchar_t* station;
    const wchar_t* shown;
  } cases[] = {
      {"no alignment", false, true, true, true, true, L"50", L"Error|Calibration did not work"},
      {"no implement", true, false, true, true, true, L"50", L"Error|Internal error: implement not set"},
      {"no left sensor", true, true, false, true, true, L"50", L"Error|Calibration did not work"},
      {"the left sensor does not observe", true, true, true, false, true, L"50",
       L"Error|Left Sensor Observation did not work"},
      {"the right sensor does not observe", true, true, true, true, false, L"50",
       L"Error|Right Sensor Observation did not work"},
      // An emptied field holds no number to calibrate with.
      {"an emptied station", true, true, true, true, true, L"", L"Error|Calibration did not work"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replacing the project destroys the previous one, to which the site still points, so the next
    // line has to follow at once. A fresh project also keeps an alignment from an earlier case out
    // of this one.
    project = std::make_unique<CQJ3File>();
    CSiteParameters::Instance()->m_pProject = project.get();
    if (c.alignment)
      AddAlignment();
    // A sensor without an observed position fails to observe, which is how the two observation
    // cases are made.
    left.observed.reset();
    right.observed.reset();
    if (c.leftObserves)
      left.observed = OnRoad(52.0, -1.3, 101.2);
    if (c.rightObserves)
      right.observed = OnRoad(51.5, 2.4, 101.0);
    CCalibrateDualMachineDlg dlg(c.leftSensor ? &left : nullptr, &right, c.implement ? implement.get() : nullptr);
    std::wstring shown;
    bool icon = false, stayedOpen = false;
    // Starts at a value no list can have, so a step that never ran is not taken for an empty list.
    int entries = -1;
    script.Run({[&] {
                  entries = static_cast<int>(
                      ::SendMessageW(Item(dlg, CCalibrateDualMachineDlg::kFeature), CB_GETCOUNT, 0, 0));
                  Enter(dlg, CCalibrateDualMachineDlg::kStation, c.station);
                  Press(dlg.m_hWnd, CCalibrateDualMachineDlg::kCalibrate);
                },
                [&] { shown = AnswerBox(icon); },
                [&] {
                  // Visibility is noted before Cancel, which is needed to end DoModal after a
                  // failure.
                  stayedOpen = ::IsWindowVisible(dlg.m_hWnd) != FALSE;
                  Press(dlg.m_hWnd, CCalibrateDualMachineDlg::kCancel);
                }});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(icon) << "the exclamation icon";
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(entries, c.alignment ? 3 : 0) << "without an alignment the feature list stays empty";
    for (double result : {dlg.m_leftAlong, dlg.m_leftAcross, dlg.m_leftAbove, dlg.m_rightAlong, dlg.m_rightAcross,
                          dlg.m_rightAbove})
      EXPECT_EQ(result, 0.0);
  }
}

// Collects everything while the dialog is open and compares it after closing, since the controls
// are gone by then.
TEST_F(DualCalibrationTest, TheDialogShowsItsInstructionLabelsAndZeroes)
{
  AddAlignment();
  CCalibrateDualMachineDlg dlg(&left, &right, implement.get());
  std::vector<std::wstring> texts;
  std::wstring station, selected;
  script.Run({[&] {
    // The order of the ids is the order of the expected texts below; the window title is added
    // last.
    for (UINT id : {CCalibrateDualMachineDlg::kStationLabel, CCalibrateDualMachineDlg::kCrossSlopeLabel,
                    CCalibrateDualMachineDlg::kMainSlopeLabel, CCalibrateDualMachineDlg::kOffsetLabel,
                    CCalibrateDualMachineDlg::kElevationLabel, CCalibrateDualMachineDlg::kFeatureLabel,
                    CCalibrateDualMachineDlg::kInstruction})
    {
      CString text;
      dlg.GetDlgItemText(id, text);
      texts.emplace_back(text.GetString());
    }
    CString title;
    dlg.GetWindowText(title);
    texts.emplace_back(title.GetString());
    station = ItemText(dlg, CCalibrateDualMachineDlg::kStation);
    auto* combo = static_cast<CComboBox*>(CWnd::FromHandle(Item(dlg, CCalibrateDualMachineDlg::kFeature)));
    CString text;
    // Reads the entry selected when the dialog opens, before anything has been picked.
    combo->GetLBText(combo->GetCurSel(), text);
    selected = text.GetString();
    // A click on the instruction does nothing.
    ClickCentre(Item(dlg, CCalibrateDualMachineDlg::kInstruction));
    Press(dlg.m_hWnd, CCalibrateDualMachineDlg::kCancel);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(texts, (std::vector<std::wstring>{
                       L"Station", L"Cross Slope", L"Main Slope", L"Offset dist", L"Elevation", L"Offset from",
                       L"1. Ensure the machine is parked parallel to the alignment, is level and is at 0 "
                       L"elevation.\r\n2. Enter station and distance from center of alignment of left control "
                       L"point.\r\n3. Press Calibrate",
                       L"Dual Sensor Calibration"}));
  // Compared as a number, so the count of decimals shown does not matter.
  EXPECT_EQ(std::wcstod(station.c_str(), nullptr), 0.0);
  EXPECT_EQ(selected, L"Centerline");
  // Neither opening the dialog nor clicking the instruction may start a measurement.
  EXPECT_TRUE(left.requests.empty());
}

} // namespace

namespace {

// Both sensors could observe and a station is entered, so a calibration started by closing the
// window would show up as requests and results.
TEST_F(DualCalibrationTest, ClosingTheWindowCancelsWithoutObserving)
{
  AddAlignment();
  left.observed = OnRoad(52.0, -1.3, 101.2);
  right.observed = OnRoad(51.5, 2.4, 101.0);
  CCalibrateDualMachineDlg dlg(&left, &right, implement.get());
  script.Run({[&] {
    Enter(dlg, CCalibrateDualMachineDlg::kStation, L"50");
    ::SendMessageW(dlg.m_hWnd, WM_CLOSE, 0, 0);
  }});
  // Closing through the window's frame ends the dialog in the same way as its Cancel button.
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_TRUE(left.requests.empty());
  EXPECT_TRUE(right.requests.empty());
  EXPECT_EQ(dlg.m_leftAlong, 0.0);
}

} // namespace
