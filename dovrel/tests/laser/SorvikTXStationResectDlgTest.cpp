// The transmitter station resection dialog on a headless screen with real clicks, against the
// laser-augmented receiver connected to the receiver simulator on loopback: the receiver's own
// resection commands go to the simulator, only the static observation is the test's (it needs
// an operator on a real site). The position is asked from the third kept measurement on; OK
// marks three or more as resected; a failed observation discards its measurement; Reset asks
// only with three or more; and the channel dialog turns the outcome into the channel's station.
#include "dovrel/laser/SorvikTXStationResectDlg.h"
#include "dovrel/laser/SorvikTXChannelDlg.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "zentha/Ellipsoid.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace sorviktxtest;
using ResectDlg = CSorvikTXStationResectDlg;
using gnsstest::ReceiverSimulator;

constexpr const char* kLocationQuery = "print,/par/ref/sorvik//xyz/slf";

// The receiver on the simulator, whose static observations the test decides.
class ResectingPzGPS : public CpzGPS {
public:
  ResectingPzGPS(const CString& name, CXMLMachineFile& file, HANDLE change)
      : CGPS(name, file, change, &CpzGPS::CreateButton), CpzGPS(name, file, change)
  {
  }
  ~ResectingPzGPS() override
  {
    StopUpdateThreads();
    // The simulator leaves the close's port commands unanswered: the close does not wait out
    // their answer time-out.
    SetCommandTimeout(1);
    CloseComms();
  }
  bool MakeObservation(SensorObservation& observation) override
  {
    ++observations;
    lastRequired = observation.requiredCount;
    observation.sensor = this;
    return observe;
  }
  bool observe = true;
  int observations = 0;
  int lastRequired = 0;
};

// The receiver connected to the simulator, as the receiver tests connect one.
class ResectionReceiverOnSim : public gnsstest::BasicReceiverOnTcp<ResectingPzGPS> {
public:
  void TestBody() override {}
  void Open() { Connect(); }
  void Close() { TearDown(); }
  // The link's reads hold it a few milliseconds at a time, so a command sent meanwhile waits
  // no longer than that for its turn.
  void Prepare(ResectingPzGPS& receiver) override
  {
    GPSWaits waits = gnsstest::FastWaits();
    waits.Read = 5;
    receiver.SetWaits(waits);
  }
  using BasicReceiverOnTcp::gps;
  using BasicReceiverOnTcp::sim;
};

class SorvikTXStationResectDlgTest : public TxDialogFixture {
protected:
  void SetUp() override
  {
    TxDialogFixture::SetUp();
    link.Open();
    ASSERT_TRUE(link.gps && link.gps->CommsConnected());
    sim = link.sim.get();
    gps = link.gps.get();
    gps->SetRequiredControlMeasurementCount(5);
    gps->SetMaxAllowableControlHorzPrecisions(0.02);
    gps->SetMaxAllowableControlVertPrecisions(0.03);
    // The transmitter the simulator's receiver works out, with its errors.
    const geo_llh centre = Centre();
    geo_vector xyz{};
    _llh2xyz(&centre, &xyz);
    char answer[128];
    std::snprintf(answer, sizeof answer, "{W84,%.4f,%.4f,%.4f}", xyz.x, xyz.y, xyz.z);
    sim->SetQueryAnswer(kLocationQuery, answer);
    sim->SetQueryAnswer("print,ref/sorvik/hrms", "0.012");
    sim->SetQueryAnswer("print,ref/sorvik/vrms", "0.021");
    // Each measured site reports itself done.
    for (int site = 0; site < 4; ++site)
      sim->SetQueryAnswer("print,pos/pd/sorvik/clb/status/" + std::to_string(site), "on");
  }
  void TearDown() override
  {
    link.Close();
    TxDialogFixture::TearDown();
  }
  static geo_llh Centre() { return {47.3701 * std::numbers::pi / 180.0, 8.5402 * std::numbers::pi / 180.0, 452.0}; }
  static morvath_CalibrationPoint Record(const wchar_t* name)
  {
    morvath_CalibrationPoint point{};
    std::wcsncpy(point.name, name, 32);
    point.wgs84 = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    point.local = point.alternate = point.projected = {GEO_UNSET, GEO_UNSET, GEO_UNSET};
    point.hResidual = point.vResidual = GEO_UNSET;
    return point;
  }
  size_t Asked() const { return sim->CountOf(kLocationQuery); }
  // Presses Measure `times` times, noting after each press whether the position was asked.
  std::vector<std::function<void()>> Measures(ResectDlg& dlg, int times, std::vector<size_t>& asked)
  {
    std::vector<std::function<void()>> steps;
    for (int i = 0; i < times; ++i)
      steps.push_back([&] {
        Press(dlg.m_hWnd, ResectDlg::kMeasure);
        asked.push_back(Asked());
      });
    return steps;
  }

  ResectionReceiverOnSim link;
  ReceiverSimulator* sim = nullptr;
  ResectingPzGPS* gps = nullptr;
  testsupport::ModalScript script;
};

} // namespace

TEST_F(SorvikTXStationResectDlgTest, ThePositionIsAskedFromTheThirdMeasurementAndOkMarksItResected)
{
  ScopedSite site;
  morvath_CalibrationPoint point = Record(L"TX-2 (Resected)");
  ResectDlg dlg(&point, 2, gps, nullptr);
  std::vector<size_t> asked;
  std::wstring count, hError;
  auto steps = Measures(dlg, 3, asked);
  steps.push_back([&] {
    count = Text(Item(dlg, ResectDlg::kCountText));
    hError = Text(Item(dlg, ResectDlg::kHErrorText));
    Press(dlg.m_hWnd, ResectDlg::kOk);
  });
  script.Run(steps);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(asked, (std::vector<size_t>{0, 0, 1}));
  EXPECT_EQ(gps->observations, 3);
  EXPECT_EQ(gps->lastRequired, 5) << "the duration comes from the receiver";
  // The measurements went to the receiver as sites 0, 1 and 2 of channel 2.
  for (const char* start : {"clb/start/0,on", "clb/start/1,on", "clb/start/2,on"})
    EXPECT_EQ(sim->CountOf(std::string("set,pos/pd/sorvik/") + start), 1u) << start;
  EXPECT_EQ(count, L"Pts. in calculation : 3");
  EXPECT_NE(hError.find(L"0.012"), std::wstring::npos) << hError;
  EXPECT_NEAR(point.wgs84.lat, Centre().lat, 1e-9);
  EXPECT_NEAR(point.wgs84.height, Centre().height, 1e-3);
  EXPECT_EQ(ResectDlg::CountInFlags(point.flags), 3u);
  EXPECT_EQ(point.flags & ResectDlg::kResectedFlag, ResectDlg::kResectedFlag);
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? std::wstring() : boxes[0].text);
}

TEST_F(SorvikTXStationResectDlgTest, TwoMeasurementsLeaveTheCountAtZeroAndAFailedObservationIsDiscarded)
{
  ScopedSite site;
  morvath_CalibrationPoint point = Record(L"TX-1 (Resected)");
  ResectDlg dlg(&point, 1, gps, nullptr);
  std::vector<size_t> asked;
  auto steps = Measures(dlg, 2, asked);
  steps.push_back([&] {
    gps->observe = false;
    Press(dlg.m_hWnd, ResectDlg::kMeasure);
  });
  steps.push_back([&] { Press(dlg.m_hWnd, ResectDlg::kReset); });
  steps.push_back([&] { Press(dlg.m_hWnd, ResectDlg::kOk); });
  script.Run(steps);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(asked, (std::vector<size_t>{0, 0}));
  EXPECT_EQ(dlg.MeasurementCount(), 0u) << "Reset";
  EXPECT_EQ(ResectDlg::CountInFlags(point.flags), 0u);
  EXPECT_EQ(point.flags & ResectDlg::kResectedFlag, 0u);
  EXPECT_EQ(point.wgs84.lat, GEO_UNSET);
  EXPECT_TRUE(boxes.empty()) << "Reset with fewer than three asks nothing";
}

TEST_F(SorvikTXStationResectDlgTest, ResetAfterThreeAsksAndANameIsCutToThirtyTwo)
{
  ScopedSite site;
  morvath_CalibrationPoint point = Record(L"TX-3 (Resected)");
  ResectDlg dlg(&point, 3, gps, nullptr);
  answer = IDCANCEL;
  std::vector<size_t> asked;
  auto steps = Measures(dlg, 3, asked);
  steps.push_back([&] { Press(dlg.m_hWnd, ResectDlg::kReset); });
  steps.push_back([&] {
    ::SetDlgItemTextW(dlg.m_hWnd, ResectDlg::kName, L"A name far longer than thirty-two characters");
    Press(dlg.m_hWnd, ResectDlg::kOk);
  });
  script.Run(steps);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"This will reset all measurements and calculations. Continue ?");
  EXPECT_EQ(dlg.MeasurementCount(), 3u) << "declined";
  EXPECT_EQ(std::wstring(point.name).size(), 32u) << std::wstring(point.name);
}

TEST_F(SorvikTXStationResectDlgTest, TheChannelDialogPutsAResectedStationOnItsBase)
{
  ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 2, 1, 1.5, 1)}; });
  const int pointsBefore = sorvik_ui::CalibrationPointCount();
  auto dlg = std::make_unique<CSorvikTXChannelDlg>(gps, nullptr);
  dlg->m_nChannel = 2;
  dlg->m_savedStations = ScopedSite::Stations();
  answer = IDOK;
  std::vector<size_t> asked;
  std::wstring chosenPoint, measured;
  std::vector<std::function<void()>> steps{[&] { Press(dlg->m_hWnd, CSorvikTXChannelDlg::kResection); }};
  std::vector<std::wstring> counts;
  for (int i = 0; i < 3; ++i)
    steps.push_back([&] {
      Press(Active(), ResectDlg::kMeasure);
      counts.push_back(Text(::GetDlgItem(Active(), ResectDlg::kCountText)));
    });
  steps.push_back([&] { Press(Active(), ResectDlg::kOk); });
  // The resection dialog's loop ends before the channel dialog is read.
  steps.push_back([] {});
  steps.push_back([&] {
    chosenPoint = Chosen(dlg->m_hWnd, CSorvikTXChannelDlg::kControlPoint);
    measured = Chosen(dlg->m_hWnd, CSorvikTXChannelDlg::kMeasuredTo);
    Press(dlg->m_hWnd, CSorvikTXChannelDlg::kOk);
  });
  script.Run(steps);
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(counts.back(), L"Pts. in calculation : 3");
  ASSERT_EQ(sorvik_ui::CalibrationPointCount(), pointsBefore + 1);
  EXPECT_EQ(sorvik_ui::CalibrationPointName(pointsBefore), L"TX-2 (Resected)");
  EXPECT_EQ(chosenPoint, L"TX-2 (Resected)");

  EXPECT_EQ(measured, L"Base");
  const CSorvikTransmitterParams& station = ScopedSite::Stations()[0];
  EXPECT_EQ(station.m_positionFromResection, 1);
  EXPECT_EQ(station.m_resectionQuality, 3);
  EXPECT_DOUBLE_EQ(station.m_measuredHeight, 0.0);
  EXPECT_EQ(station.m_stationSetUp, 1);
  EXPECT_EQ(station.m_channel, 2);
  EXPECT_TRUE(llh_equal(sorvik_ui::StationPosition(station), sorvik_ui::CalibrationPointPosition(pointsBefore)));
  // The point is the transmitter's base: the optical centre lowered by the type's offsets.
  const morvath_CalibrationPoint* added = CSiteParameters::Instance()->Localization()->NthPoint(pointsBefore);
  ASSERT_NE(added, nullptr);
  EXPECT_NEAR(added->wgs84.height, Centre().height - station.MarkAboveBase() - station.OpticalCenterAboveMark(), 1e-3);
  EXPECT_EQ(added->flags >> 16, 3u);
}

TEST_F(SorvikTXStationResectDlgTest, TheChannelDialogRemovesTheResectedPointAfterTwoMeasurements)
{
  ScopedSite site([] { return std::vector<CSorvikTransmitterParams>{Station(L"TX-A", 2, 1, 1.5, 1)}; });
  // An earlier resection of the channel.
  {
    morvath_CalibrationPoint earlier = Record(L"TX-2 (Resected)");
    earlier.wgs84 = Centre();
    earlier.local = {1005.0, 2003.0, 31.5};
    earlier.flags = (3u << 16) | ResectDlg::kResectedFlag;
    morvath_Error error{};
    CSiteParameters::Instance()->Localization()->AddPoint(&earlier, &error);
  }
  const int pointsBefore = sorvik_ui::CalibrationPointCount();
  auto dlg = std::make_unique<CSorvikTXChannelDlg>(gps, nullptr);
  dlg->m_nChannel = 2;
  dlg->m_savedStations = ScopedSite::Stations();
  answer = IDOK;
  std::wstring onChannel;
  std::vector<std::function<void()>> steps{[&] { Press(dlg->m_hWnd, CSorvikTXChannelDlg::kResection); },
                                           [&] { Press(Active(), ResectDlg::kReset); },
                                           [&] { Press(Active(), ResectDlg::kMeasure); },
                                           [&] { Press(Active(), ResectDlg::kMeasure); },
                                           [&] { Press(Active(), ResectDlg::kOk); },
                                           [] {},
                                           [&] {
                                             onChannel = Chosen(dlg->m_hWnd, CSorvikTXChannelDlg::kTransmitter);
                                             Press(dlg->m_hWnd, CSorvikTXChannelDlg::kOk);
                                           }};
  script.Run(steps);
  EXPECT_EQ(dlg->DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(onChannel, L"Channel not active") << "the channel is left unresected";
  const CSorvikTransmitterParams& station = ScopedSite::Stations()[0];
  EXPECT_EQ(station.m_stationSetUp, 0);
  EXPECT_EQ(station.m_positionFromResection, 0);
  EXPECT_FALSE(sorvik_ui::HasPosition(station));
  EXPECT_EQ(sorvik_ui::CalibrationPointCount(), pointsBefore - 1);
  for (int i = 0; i < sorvik_ui::CalibrationPointCount(); ++i)
    EXPECT_NE(sorvik_ui::CalibrationPointName(i), L"TX-2 (Resected)");
  EXPECT_EQ(sim->CountOf(kLocationQuery), 0u);
}
