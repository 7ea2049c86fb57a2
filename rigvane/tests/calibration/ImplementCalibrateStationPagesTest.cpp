// The total-station side of the implement calibration: choosing the instrument (by name and
// mode, or by radio channel), and the station point and sensor pages against a total station on
// the instrument peer of a pseudo-terminal: the live display on its timer (driven by hand here),
// Measure, the double-click that resumes the display, tracking, reflectorless mode, connecting on
// demand, and what the pages hand to the sheet.
#include "dovrel/tests/support/totalstation/StationRig.h"
#include "dovrel/totalstation/HalvexRoboticTS.h"
#include "dovrel/totalstation/HalvexTS.h"
#include "rigvane/calibration/ImplementCalibrateChooseTSDlg.h"
#include "rigvane/calibration/ImplementCalibrateEdgeDlg.h"
#include "rigvane/calibration/ImplementCalibrateIds.h"
#include "rigvane/calibration/ImplementCalibrateReadSensorDlg.h"
#include "rigvane/calibration/ImplementCalibrateResultDlg.h"
#include "rigvane/tests/calibration/ImplementCalibrationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace implcaltest::station {
namespace {

namespace ids = implcal_ids;
using Peer = TotalStationPeer;
using TSSheet = SheetRun<CImplementCalibrateTSWizard>;

constexpr double kTol = 1e-6;
// The instrument reports angles to the second: a tenth of a millimetre at these distances.
constexpr double kMeasureTol = 1e-4;

std::wstring TextOf(CWnd& page, UINT id)
{
  wchar_t text[256] = {};
  ::GetWindowTextW(::GetDlgItem(page.m_hWnd, static_cast<int>(id)), text, 256);
  return text;
}

bool Shown(CWnd& page, UINT id)
{
  return ::IsWindowVisible(::GetDlgItem(page.m_hWnd, static_cast<int>(id))) != 0;
}

std::wstring ButtonText(VU21BitmapButton* button)
{
  if (!button)
    return L"(none)";
  CString text;
  button->GetWindowText(text);
  return text.GetString();
}

// Where the peer's instrument puts the prism it measures (the station's set-up as the peer
// reports it: 1000, 2000, 100 with an instrument height of 1.5).
geo_nee Measured(double h, double v, double d)
{
  const double hd = std::sin(v) * d;
  return {1000.0 + std::cos(h) * hd, 2000.0 + std::sin(h) * hd, 100.0 + 1.5 + std::cos(v) * d};
}

class StationPagesTest : public CalibrationFixture {
protected:
  void SetUp() override
  {
    CalibrationFixture::SetUp();
    // The live display is driven by hand: the real timer never comes within a test.
    implcal::CalibrationTiming::SetLivePeriod(0x7FFFFFFF);
    implcal::CalibrationTiming::SetPause([this](DWORD ms) { pauses.push_back(ms); });
  }
  void TearDown() override
  {
    implcal::CalibrationTiming::SetPause({});
    implcal::CalibrationTiming::SetLivePeriod(200);
    CalibrationFixture::TearDown();
  }
  static void Tick(CWnd& page)
  {
    ::SendMessageW(page.m_hWnd, WM_TIMER, ids::kLiveTimer, 0);
    dlgtest::Pump();
  }
  static void Command(CWnd& page, UINT id, UINT code)
  {
    ::SendMessageW(page.m_hWnd, WM_COMMAND, MAKEWPARAM(id, code),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, static_cast<int>(id))));
    dlgtest::Pump();
  }
  static void SetTarget(Peer& peer, double h, double v, double d)
  {
    Peer::Target t;
    t.horizontal = h;
    t.vertical = v;
    t.distance = d;
    peer.SetTarget(t);
  }

  std::vector<DWORD> pauses;
};

// ---- Choosing the instrument ----

// Instruments of a machine file made for the test, not connected.
struct Instruments {
  struct Spec {
    const wchar_t* name;
    int channel;
  };
  explicit Instruments(std::initializer_list<Spec> specs)
  {
    file.NewDocument();
    for (const Spec& s : specs) {
      XMLTotalStation r = tstest::Record(s.name, L"Serial Cable");
      r.Channel = s.channel;
      file.CreateRecord(r);
      owned.push_back(std::make_unique<CTotalStation>(CString(s.name), file, nullptr));
      // A port that does not open is tried again after a pause of milliseconds.
      StationWaits waits = tstest::FastWaits();
      waits.OpenFailurePause = 2;
      owned.back()->SetWaits(waits);
      list.push_back(owned.back().get());
    }
  }
  ~Instruments()
  {
    for (auto& station : owned)
      station->CloseComms();
  }
  CTotalStation* Named(const wchar_t* name) const
  {
    for (CTotalStation* s : list)
      if (s->Name() == name)
        return s;
    return nullptr;
  }

  CXMLMachineFile file;
  std::vector<std::unique_ptr<CTotalStation>> owned;
  std::vector<CTotalStation*> list;
};

std::vector<std::wstring> Items(VU21ComboBox& combo)
{
  std::vector<std::wstring> items;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString text;
    combo.GetLBText(i, text);
    items.push_back(text.GetString());
  }
  return items;
}

// By name: the instruments in name order with the current one chosen, the mode shown from and
// written back to the sheet, Next taking the chosen instrument.
TEST_F(StationPagesTest, ChoosingByNameAndMode)
{
  Instruments instruments({{L"Rover B", 3}, {L"Rover A", 4}, {L"Rover C", 5}});
  TSSheet sheet;
  std::vector<CTotalStation*> offered = instruments.list;
  offered.insert(offered.begin() + 1, nullptr);
  auto& page = sheet.Add<CImplementCalibrateChooseTSDlg>(offered, CString(L"Rover C"), 0);
  sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
  sheet.Open();
  EXPECT_EQ(sheet.Title(), L"Select TotalStation");
  EXPECT_EQ(TextOf(page, ids::kInstruction),
            L"Choose the channel of the totalstation you wish to use to measure all "
            L"calibration points with and press Next.");
  EXPECT_EQ(TextOf(page, ids::kStationLabel), L"Name:");
  EXPECT_EQ(TextOf(page, ids::kModeLabel), L"Mode");
  EXPECT_EQ(Items(page.m_stationCombo), (std::vector<std::wstring>{L"Rover A", L"Rover B", L"Rover C"}));
  EXPECT_EQ(page.m_stationCombo.GetCurSel(), 2);
  EXPECT_EQ(Items(page.m_modeCombo), (std::vector<std::wstring>{L"Reflectorless", L"Prism"}));
  EXPECT_EQ(page.m_modeCombo.GetCurSel(), 1);
  EXPECT_TRUE(sheet.Enabled(ID_WIZBACK));
  EXPECT_TRUE(sheet.Enabled(ID_WIZNEXT));

  page.m_stationCombo.SetCurSel(0);
  page.m_modeCombo.SetCurSel(0);
  sheet.Next();
  EXPECT_EQ(sheet.Active(), 1);
  EXPECT_EQ(sheet.sheet->m_totalStation, instruments.Named(L"Rover A"));
  EXPECT_TRUE(sheet.sheet->m_reflectorless);

  // Coming back shows the sheet's mode.
  sheet.Back();
  EXPECT_EQ(sheet.Active(), 0);
  EXPECT_EQ(page.m_modeCombo.GetCurSel(), 0);
}

// By channel: the channels listed, the mode hidden; two instruments on one channel give the
// first by name; no instrument leaves the sheet's as it was.
TEST_F(StationPagesTest, ChoosingByChannel)
{
  Instruments instruments({{L"Second", 5}, {L"First", 5}, {L"Other", 7}});
  TSSheet sheet;
  auto& page = sheet.Add<CImplementCalibrateChooseTSDlg>(instruments.list, CString(), 0);
  page.m_useNames = false;
  sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
  sheet.Open();
  EXPECT_EQ(TextOf(page, ids::kStationLabel), L"Channel:");
  EXPECT_FALSE(Shown(page, ids::kModeLabel));
  EXPECT_FALSE(Shown(page, ids::kModeCombo));
  EXPECT_EQ(Items(page.m_stationCombo), (std::vector<std::wstring>{L"5", L"7", L"5"}));
  EXPECT_EQ(page.m_stationCombo.GetCurSel(), 0);
  sheet.Next();
  EXPECT_EQ(sheet.sheet->m_totalStation, instruments.Named(L"First"));
  EXPECT_FALSE(sheet.sheet->m_reflectorless);

  TSSheet empty;
  CTotalStation* previous = instruments.Named(L"Other");
  empty.sheet->m_totalStation = previous;
  empty.Add<CImplementCalibrateChooseTSDlg>(std::vector<CTotalStation*>{}, CString(L"Other"), 0);
  empty.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
  empty.Open();
  empty.Next();
  EXPECT_EQ(empty.Active(), 1);
  EXPECT_EQ(empty.sheet->m_totalStation, previous);
}

// ---- Measuring with the instrument ----

// The station point page on a connected instrument: prism mode set, the live display following
// the instrument, Measure capturing a point and stopping the display, the double-click resuming
// it, Next handing the point and offsets to the sheet.
TEST_F(StationPagesTest, StationPointPageMeasuresWithTheInstrument)
{
  tstest::StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  rig.peer.ClearHeard();
  SetTarget(rig.peer, 0.6, 1.45, 18.0);

  TSSheet sheet;
  sheet.sheet->m_totalStation = rig.station.get();
  auto& page = sheet.Add<CImplementCalibrateEdgeTSDlg>(implpoint_LeftEdge, implcal_LeftEdge, 0, 0);
  sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
  sheet.Open();
  EXPECT_EQ(sheet.Title(), L"Measure Left Edge");
  EXPECT_EQ(rig.peer.Count("ZB0"), 1u);
  EXPECT_EQ(ButtonText(page.Tools().MeasureButton()), L"Measure...");
  EXPECT_EQ(ButtonText(page.Tools().TrackingButton()), L"Start Tracking");
  EXPECT_TRUE(page.Tools().Live());
  EXPECT_EQ(TextOf(page, ids::kOffsetTitle), L"Local Offset.");

  // The display shows where the instrument is.
  CGeoPoint current;
  ASSERT_TRUE(rig.station->GetPosition(current));
  Tick(page);
  EXPECT_TRUE(page.m_positionValid);
  EXPECT_NEAR(page.Coordinates().north.m_value, current.Northing(), kTol);

  ClickCentre(page.Tools().MeasureButton()->m_hWnd);
  dlgtest::Pump();
  const geo_nee want = Measured(0.6, 1.45, 18.0);
  EXPECT_NEAR(page.m_point.Northing(), want.north, kMeasureTol);
  EXPECT_NEAR(page.m_point.Easting(), want.east, kMeasureTol);
  EXPECT_NEAR(page.m_point.Elevation(), want.elev, kMeasureTol);
  EXPECT_NEAR(page.Coordinates().north.m_value, want.north, kMeasureTol);
  EXPECT_FALSE(page.Tools().Live());
  EXPECT_TRUE(pauses.empty());

  // The double-click resumes the display, which now follows the instrument's position.
  Command(page, ids::kMeasure, BN_DOUBLECLICKED);
  EXPECT_TRUE(page.Tools().Live());
  Tick(page);
  EXPECT_TRUE(page.m_positionValid);
  EXPECT_NEAR(page.m_point.Easting(), want.east, kMeasureTol);

  sheet.Unfocus();
  page.m_offsetRight.m_value = 0.12;
  sheet.Next();
  ImplementMeasurement& m = sheet.sheet->m_measurements[implcal_LeftEdge];
  EXPECT_NEAR(m.position.Northing(), want.north, kMeasureTol);
  EXPECT_EQ(m.right, 0.12);

  // Cancel puts the instrument back to prism measurement.
  sheet.Back();
  rig.peer.ClearHeard();
  sheet.Press(IDCANCEL);
  EXPECT_EQ(rig.peer.Count("ZB0"), 1u);
}

// Reflectorless: the instrument is switched to it on the page, and Measure stops the display,
// takes the reflectorless distance and waits half a second before it observes.
TEST_F(StationPagesTest, ReflectorlessMeasurementWaitsBeforeObserving)
{
  tstest::StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  rig.peer.ClearHeard();
  SetTarget(rig.peer, 1.0, 1.5, 9.0);
  TSSheet sheet;
  sheet.sheet->m_totalStation = rig.station.get();
  sheet.sheet->m_reflectorless = true;
  auto& page = sheet.Add<CImplementCalibrateEdgeTSDlg>(implpoint_Track1, implcal_Track1, 0, 0);
  sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
  sheet.Open();
  EXPECT_EQ(rig.peer.Count("ZB1"), 1u);
  ClickCentre(page.Tools().MeasureButton()->m_hWnd);
  dlgtest::Pump();
  EXPECT_EQ(pauses, std::vector<DWORD>{500});
  EXPECT_FALSE(page.Tools().Live());
  EXPECT_NEAR(page.m_point.Northing(), Measured(1.0, 1.5, 9.0).north, kMeasureTol);
}

// Tracking on a robotic instrument: started, shown green as "Stop Tracking", then stopped with
// three commands a tenth of a second apart and shown red again.
TEST_F(StationPagesTest, TrackingButtonStartsAndStopsTheInstrument)
{
  tstest::StationRig<CHalvexRoboticTS> rig(Peer::Model::Robotic);
  ASSERT_TRUE(rig.Connect());
  TSSheet sheet;
  sheet.sheet->m_totalStation = rig.station.get();
  auto& page = sheet.Add<CImplementCalibrateReadSensorDlg>(implsensor_Left, 0, 0);
  sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
  sheet.Open();
  HWND tracking = page.Tools().TrackingButton()->m_hWnd;
  ClickCentre(tracking);
  dlgtest::Pump();
  EXPECT_TRUE(rig.station->FastPositioningActive());
  EXPECT_EQ(ButtonText(page.Tools().TrackingButton()), L"Stop Tracking");
  ClickCentre(tracking);
  dlgtest::Pump();
  EXPECT_FALSE(rig.station->FastPositioningActive());
  EXPECT_EQ(pauses, (std::vector<DWORD>{100, 100}));
  EXPECT_EQ(ButtonText(page.Tools().TrackingButton()), L"Start Tracking");
}

// The sensor page: its texts by kind, the measured position going to the left or right sensor.
TEST_F(StationPagesTest, SensorPageHandsThePositionToItsSensor)
{
  struct Case {
    int kind;
    const wchar_t* title;
    const wchar_t* instruction;
    bool right;
  };
  const Case cases[] = {
      {1, L"Measure Left Sensor Position", L"Press Measure to read the left sensor position.", false},
      {2, L"Measure Right Sensor Position", L"Press Measure to read the right sensor position.", true},
      {3, L"Measure Rear Sensor Position", L"Press Measure to read the rear sensor.", false},
      {4, L"Measure Front Sensor Position", L"Press Measure to read the front sensor.", true},
      {0, L"Measure Sensor Position", L"Press Measure to read the sensor position.", false},
  };
  tstest::StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SetTarget(rig.peer, 0.2 * c.kind, 1.5, 12.0 + c.kind);
    TSSheet sheet;
    sheet.sheet->m_totalStation = rig.station.get();
    sheet.sheet->m_reflectorless = true;
    auto& page = sheet.Add<CImplementCalibrateReadSensorDlg>(c.kind, 0, 0);
    sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
    rig.peer.ClearHeard();
    sheet.Open();
    EXPECT_EQ(sheet.Title(), c.title);
    EXPECT_EQ(TextOf(page, ids::kInstruction), c.instruction);
    // The sensor is measured on its prism whatever the sheet's mode.
    EXPECT_EQ(rig.peer.Count("ZB0"), 1u);
    ClickCentre(page.Tools().MeasureButton()->m_hWnd);
    dlgtest::Pump();
    EXPECT_TRUE(pauses.empty());
    sheet.Next();
    CGeoPoint& into = c.right ? sheet.sheet->m_rightSensorPosition : sheet.sheet->m_leftSensorPosition;
    CGeoPoint& other = c.right ? sheet.sheet->m_leftSensorPosition : sheet.sheet->m_rightSensorPosition;
    EXPECT_NEAR(into.Northing(), Measured(0.2 * c.kind, 1.5, 12.0 + c.kind).north, kMeasureTol);
    EXPECT_FALSE(other.Ok2DGrid());
  }
}

// Measure on an instrument that is not connected opens it and shows its connection dialog; one
// not confirmed closes it again and leaves the point as it was.
TEST_F(StationPagesTest, UnconfirmedConnectionClosesTheInstrument)
{
  Instruments instruments({{L"Away", 1}});
  CTotalStation* station = instruments.list[0];
  TSSheet sheet;
  sheet.sheet->m_totalStation = station;
  auto& page = sheet.Add<CImplementCalibrateReadSensorDlg>(implsensor_Left, 0, 0);
  sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
  sheet.Open();
  page.m_point = CGeoPoint(1.0, 2.0, 3.0);
  page.UpdateData(FALSE);
  std::wstring caption;
  testsupport::ModalScript script(200, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
    wchar_t text[64] = {};
    ::GetWindowTextW(::GetActiveWindow(), text, 64);
    caption = text;
    ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
  }});
  sheet.Unfocus();
  ClickCentre(page.Tools().MeasureButton()->m_hWnd);
  dlgtest::Pump();
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(station->CommsConnected());
  EXPECT_EQ(station->GetCommsState(), COMMS_DISCONNECTED);
  EXPECT_NEAR(page.m_point.Northing(), 1.0, kTol);
  EXPECT_TRUE(page.Tools().Live());
  // A tick without a connection and without a valid position empties the display.
  Tick(page);
  EXPECT_FALSE(page.m_point.Ok2DGrid());
  EXPECT_EQ(page.Coordinates().north.m_value, GEO_UNSET);
  EXPECT_EQ(page.Coordinates().elevation.m_value, GEO_UNSET);
}

// The angles and distance at which the peer's instrument sees the grid point `p`.
struct Sight {
  double h, v, d;
};
Sight SightOf(const geo_nee& p)
{
  const double dn = p.north - 1000.0, de = p.east - 2000.0, dz = p.elev - 101.5;
  const double hd = std::hypot(dn, de);
  double h = std::atan2(de, dn);
  if (h < 0)
    h += 2 * 3.14159265358979323846;
  return {h, std::atan2(hd, dz), std::hypot(hd, dz)};
}

// The whole total-station sheet with the rear always perpendicular: the instrument chosen by
// name, both edges and both sensors measured on the instrument, the results showing the layout
// the measured points came from.
TEST_F(StationPagesTest, StationSheetMeasuresEdgesAndSensorsOnTheInstrument)
{
  tstest::StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  // Four measured points, each to the instrument's millimetre: the layout to a millimetre.
  constexpr double kLayoutTol = 1e-3;
  constexpr double heading = 2.2, width = 4.5;
  const geo_nee leftEdge{1012.0, 2009.0, 99.0};
  const geo_nee rightEdge = At(leftEdge, heading, Local{0.0, 0.0, width});
  const Local leftSensor{0.35, 2.2, 0.4}, rightSensor{0.3, 2.1, -0.45};

  TSSheet sheet(implcal_RearPerpendicular);
  sheet.Add<CImplementCalibrateChooseTSDlg>(std::vector<CTotalStation*>{rig.station.get()}, CString(L"TS1"),
                                            0);
  auto& leftPage = sheet.Add<CImplementCalibrateEdgeTSDlg>(implpoint_LeftEdge, implcal_LeftEdge, 0, 1);
  auto& rightPage = sheet.Add<CImplementCalibrateEdgeTSDlg>(implpoint_RightEdge, implcal_RightEdge, 0, 2);
  auto& leftSensorPage = sheet.Add<CImplementCalibrateReadSensorDlg>(implsensor_Left, 0, 3);
  auto& rightSensorPage = sheet.Add<CImplementCalibrateReadSensorDlg>(implsensor_Right, 0, 4);
  auto& leftResult = sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 5);
  auto& rightResult = sheet.Add<CImplementCalibrateResultDlg>(implresult_Right, 6);
  sheet.Open();
  sheet.Next();
  ASSERT_EQ(sheet.sheet->m_totalStation, rig.station.get());

  auto measure = [&](VU21BitmapButton* button, const geo_nee& at) {
    const Sight sight = SightOf(at);
    SetTarget(rig.peer, sight.h, sight.v, sight.d);
    ClickCentre(button->m_hWnd);
    dlgtest::Pump();
    sheet.Next();
  };
  measure(leftPage.Tools().MeasureButton(), leftEdge);
  measure(rightPage.Tools().MeasureButton(), rightEdge);
  measure(leftSensorPage.Tools().MeasureButton(), At(leftEdge, heading, leftSensor));
  measure(rightSensorPage.Tools().MeasureButton(), At(rightEdge, heading, rightSensor));
  ASSERT_EQ(sheet.Active(), 5);

  EXPECT_NEAR(leftResult.m_width.m_value, width, kLayoutTol);
  EXPECT_NEAR(leftResult.m_ahead.m_value, leftSensor.ahead, kLayoutTol);
  EXPECT_NEAR(leftResult.m_above.m_value, leftSensor.above, kLayoutTol);
  EXPECT_NEAR(leftResult.m_right.m_value, leftSensor.right, kLayoutTol);
  sheet.Next();
  EXPECT_NEAR(rightResult.m_ahead.m_value, rightSensor.ahead, kLayoutTol);
  EXPECT_NEAR(rightResult.m_above.m_value, rightSensor.above, kLayoutTol);
  EXPECT_NEAR(rightResult.m_right.m_value, rightSensor.right, kLayoutTol);
  sheet.Press(ID_WIZFINISH);
  sheet.Close();
  EXPECT_NEAR(sheet.sheet->m_width, width, kLayoutTol);
  EXPECT_NEAR(sheet.sheet->m_offsets[implcal_RightSensor].right, rightSensor.right, kLayoutTol);
}

// The instrument is in the chosen mode on a station point page however it is reached (again after
// the sensor page, and in a mode changed on the choice page after the point page was first shown),
// and in prism mode on the sensor page each time it is shown.
TEST_F(StationPagesTest, StationPointPageSetsTheChosenModeEachTimeItIsShown)
{
  tstest::StationRig<CHalvexTS> rig(Peer::Model::Conventional);
  ASSERT_TRUE(rig.Connect());
  TSSheet sheet;
  auto& choose = sheet.Add<CImplementCalibrateChooseTSDlg>(std::vector<CTotalStation*>{rig.station.get()},
                                                           CString(L"TS1"), 0);
  auto& edge = sheet.Add<CImplementCalibrateEdgeTSDlg>(implpoint_LeftEdge, implcal_LeftEdge, 0, 1);
  edge.m_skippable = true;
  sheet.Add<CImplementCalibrateReadSensorDlg>(implsensor_Left, 0, 2);
  sheet.Open();
  rig.peer.ClearHeard();
  const auto modes = [&] { return std::make_pair(rig.peer.Count("ZB1"), rig.peer.Count("ZB0")); };
  using Modes = std::pair<std::size_t, std::size_t>;

  choose.m_modeCombo.SetCurSel(0);
  sheet.Next();
  ASSERT_EQ(sheet.Active(), 1);
  EXPECT_EQ(modes(), (Modes{1, 0}));
  sheet.Next();
  ASSERT_EQ(sheet.Active(), 2);
  EXPECT_EQ(modes(), (Modes{1, 1}));
  sheet.Back();
  ASSERT_EQ(sheet.Active(), 1);
  EXPECT_EQ(modes(), (Modes{2, 1}));
  // The sensor page shown again measures its prism.
  sheet.Next();
  ASSERT_EQ(sheet.Active(), 2);
  EXPECT_EQ(modes(), (Modes{2, 2}));
  sheet.Back();
  ASSERT_EQ(sheet.Active(), 1);
  EXPECT_EQ(modes(), (Modes{3, 2}));

  sheet.Back();
  ASSERT_EQ(sheet.Active(), 0);
  choose.m_modeCombo.SetCurSel(1);
  sheet.Next();
  ASSERT_EQ(sheet.Active(), 1);
  EXPECT_FALSE(sheet.sheet->m_reflectorless);
  EXPECT_EQ(modes(), (Modes{3, 3}));
}

// On a sheet measured with the machine's own sensors the station page has no instrument: its
// instrument features do nothing, and what is typed stays.
TEST_F(StationPagesTest, WithoutAnInstrumentTheStationFeaturesDoNothing)
{
  SheetRun<> sheet;
  auto& page = sheet.Add<CImplementCalibrateEdgeTSDlg>(implpoint_RightEdge, implcal_RightEdge, 0, 0);
  sheet.Add<CImplementCalibrateResultDlg>(implresult_Left, 1);
  sheet.Open();
  EXPECT_EQ(page.Station(), nullptr);
  page.m_point = CGeoPoint(5.0, 6.0, 7.0);
  page.UpdateData(FALSE);
  Tick(page);
  ClickCentre(page.Tools().MeasureButton()->m_hWnd);
  dlgtest::Pump();
  ClickCentre(page.Tools().TrackingButton()->m_hWnd);
  dlgtest::Pump();
  EXPECT_NEAR(page.m_point.Easting(), 6.0, kTol);
  EXPECT_EQ(ButtonText(page.Tools().TrackingButton()), L"Start Tracking");
  sheet.Next();
  EXPECT_NEAR(sheet.sheet->m_measurements[implcal_RightEdge].position.Elevation(), 7.0, kTol);
}

} // namespace
} // namespace implcaltest::station
