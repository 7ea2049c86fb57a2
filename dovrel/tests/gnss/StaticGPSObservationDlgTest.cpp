// The static GNSS observation on a headless screen, run modally against a scripted receiver that
// posts its 1 Hz position notification: which measurements count (quality, precision limits,
// tilt of the receiver's level by size, magnetic interference), the covariance-weighted mean and
// its precision, a covariance without an inverse left out, the elevation bias carried once in
// both modes, the progress on the test clock, the status texts, the end at the required count
// and Cancel clicked.
#include "GPSTestSupport.h"

#include "dovrel/gnss/StaticGPSObservationDlg.h"
#include "dovrel/totalstation/SensorObservation.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "platform/gui/CommCtrl.h"
#include "testsupport/ModalScript.h"
#include "zentha/Ellipsoid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace static_observation_dlg_test {

using gnsstest::BinaryMessage;
using gnsstest::Bytes;

// The tilt tests use pi/12, which is 15 degrees or about 0.2618 rad.
constexpr double kPi = 3.14159265358979323846;
// A rotation that the receiver does not report. It is tiny but not zero, and the attitude rows
// rely on it being taken as absent: with rotX at this value a magnitude of 91 does not reset the
// count.
constexpr double kUnset = 2e-308;

// A receiver whose readings the test sets; each Epoch() posts the 1 Hz notification to the
// attached windows as the receiver's reading thread does.
class ScriptedObservationReceiver : public gnsstest::TestGPS {
public:
  // Forces the connected state without opening a line; the destructor takes it back before the
  // base class is destroyed.
  ScriptedObservationReceiver(const CString& name, CXMLMachineFile& file) : TestGPS(name, file, nullptr)
  {
    ForceState(COMMS_CONNECTED);
  }
  ~ScriptedObservationReceiver() override { ForceState(COMMS_DISCONNECTED); }

  WORD PosFix() override { return fix; }
  void GetWGS84(geo_llh& out) override { out = wgs84; }
  bool GetPosition(CGeoPoint& out) override
  {
    out = grid;
    return true;
  }
  double PosHorzRMS() override { return horizontal; }
  double PosVertRMS() override { return vertical; }
  double GetELCTiltRotX() const override { return rotX; }
  double GetELCTiltRotY() const override { return rotY; }
  int GetELCTiltMagnitude() const override { return magnitude; }
  int PosNumberOfSVs() override { return used; }
  // The six tracked counts differ from each other and add up to 5 + 4 + 3 + 2 + 1 + 6 = 21, the
  // number shown while there is no position. A system left out of the sum or counted twice would
  // change it.
  int TrackNumberOfGPSSVs() override { return 5; }
  int TrackNumberOfGLOSVs() override { return 4; }
  int TrackNumberOfGalileoSVs() override { return 3; }
  int TrackNumberOfSBASSVs() override { return 2; }
  int TrackNumberOfQZSSSVs() override { return 1; }
  int TrackNumberOfBeidouSVs() override { return 6; }
  // The two motion commands are just counted, so a test can tell that the dialog switched to
  // static once on opening and back to roving once on closing.
  bool SetMotionStatic() override
  {
    ++statics;
    return true;
  }
  bool SetMotionRoving() override
  {
    ++rovings;
    return true;
  }

  // The receiver's covariance message (xx, yy, zz, xy, xz, yz; the time terms 0).
  void Covariance(float xx, float yy, float zz, float xy, float xz, float yz)
  {
    // The message order differs from the parameter order: time terms sit between the spatial ones,
    // at indexes 3, 6, 8 and 9, so yz lands at index 7.
    const float terms[10] = {xx, yy, zz, 0.0f, xy, xz, 0.0f, yz, 0.0f, 0.0f};
    std::string body;
    for (float t : terms)
      body += Bytes(t);
    body += Bytes<std::uint8_t>(2);
    // Goes in as a framed message, so the covariance passes through the receiver's own decoding.
    // It stays in force for later epochs until another one is fed.
    Feed(BinaryMessage("SP", body));
  }
  // The notification is posted, not handled here. Set the readings before calling this, and look
  // at the result in a later step, once the message loop has delivered it.
  void Epoch() { NotifyAll(PSM_NEW_POSITION_SLOW, 0, 0); }

  // With these starting values an epoch is accepted: the fix reads as initialized, and 0.010 and
  // 0.020 lie within the fixture's limits of 0.05 and 0.08.
  WORD fix = 0x1B;
  geo_llh wgs84{0.9, 0.2, 120.5};
  CGeoPoint grid{5000.0, 2000.0, 80.0};
  double horizontal = 0.010;
  double vertical = 0.020;
  double rotX = kUnset;
  double rotY = kUnset;
  int magnitude = INT_MAX;
  int used = 11;
  int statics = 0;
  int rovings = 0;
};

std::wstring TextOf(CWnd& dlg, UINT id)
{
  // Zeroed, so the result is an empty string if nothing is written; texts beyond 127 characters
  // are cut.
  wchar_t buffer[128] = {};
  ::GetWindowTextW(::GetDlgItem(dlg.m_hWnd, static_cast<int>(id)), buffer, 128);
  return buffer;
}

int ProgressOf(CWnd& dlg)
{
  return static_cast<int>(::SendMessageW(::GetDlgItem(dlg.m_hWnd, CStaticGPSObservationDlg::kProgress), PBM_GETPOS, 0, 0));
}

void Press(HWND hwnd)
{
  RECT r{};
  ::GetClientRect(hwnd, &r);
  // Clicks the middle of the control through injected input in screen coordinates, so the press
  // takes the path of a real click instead of calling the handler.
  const POINT p = dlgtest::Screen(hwnd, r.right / 2, r.bottom / 2);
  platform::gui::InjectClick(p.x, p.y);
}

// Latitude, longitude and height to earth-centred coordinates. Expected means are formed there
// because the covariances that weight the measurements are given in x, y and z.
geo_vector Xyz(const geo_llh& p)
{
  geo_vector v{};
  _llh2xyz(&p, &v);
  return v;
}

class StaticGPSObservationDlgTest : public dlgtest::DialogFixture {
protected:
  void SetUp() override
  {
    dlgtest::DialogFixture::SetUp();
    XMLGPS record;
    record.Name = L"Body";
    file = gnsstest::MachineFileWith(record);
    gps = std::make_unique<ScriptedObservationReceiver>(L"Body", *file);
    gps->SetClock(&clock);
    // High enough that no test keeping this value completes the observation; those tests end by
    // pressing Cancel. Tests that want an OK set a small count.
    observation.requiredCount = 100;
    observation.maxHorizontalPrecision = 0.05;
    observation.maxVerticalPrecision = 0.08;
  }
  void TearDown() override
  {
    // Delivers notifications still in the queue while the receiver exists; the receiver then goes
    // before the base fixture is torn down.
    dlgtest::Pump();
    gps.reset();
    dlgtest::DialogFixture::TearDown();
  }
  // One notification as a step, and a step after it has been handled.
  std::function<void()> EpochStep()
  {
    return [this] { gps->Epoch(); };
  }

  // Declared before the receiver, which holds a pointer to it, so that it is destroyed after the
  // receiver.
  sensortest::TestClock clock;
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<ScriptedObservationReceiver> gps;
  SensorObservation observation;
  // Takes its steps before DoModal is called; they run one after another inside the dialog's
  // message loop.
  testsupport::ModalScript script;
};

TEST_F(StaticGPSObservationDlgTest, OpensStaticWithOnlyCancelOfferedAndCancelClickedGoesBackToRoving)
{
  CStaticGPSObservationDlg dlg(gps.get(), &observation);
  // The starting values are the opposite of what is expected, or impossible, so the checks fail if
  // the step never ran.
  bool okVisible = true, cancelVisible = false;
  std::wstring label, cancelText, measurements;
  int statics = 0, rovingsBefore = -1;
  script.Run({[&] {
                okVisible = ::IsWindowVisible(dlg.OkButton()->m_hWnd) != FALSE;
                cancelVisible = ::IsWindowVisible(dlg.CancelButton()->m_hWnd) != FALSE;
                label = TextOf(dlg, 16260);
                wchar_t text[32] = {};
                ::GetWindowTextW(dlg.CancelButton()->m_hWnd, text, 32);
                cancelText = text;
                measurements = TextOf(dlg, CStaticGPSObservationDlg::kMeasurements);
                statics = gps->statics;
                rovingsBefore = gps->rovings;
                // Comes last in the step because it ends the dialog, whose controls are read
                // above.
                Press(dlg.CancelButton()->m_hWnd);
              }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_FALSE(okVisible);
  EXPECT_TRUE(cancelVisible);
  EXPECT_EQ(label, L"Number of sats used ");
  EXPECT_EQ(cancelText, L"Cancel");
  EXPECT_EQ(measurements, L"0");
  EXPECT_EQ(statics, 1);
  EXPECT_EQ(rovingsBefore, 0);
  EXPECT_EQ(gps->rovings, 1);
  // The time is set from the receiver's clock even though nothing was measured; the clock does not
  // move in this test.
  EXPECT_EQ(observation.time, clock.tick.load());
  // Closed, the dialog no longer takes the receiver's notifications.
  gps->Epoch();
  dlgtest::Pump();
  EXPECT_EQ(observation.kind, 0);
}

// Each row: what the receiver reads before one notification, then the count and status line
// after it. The rows run in order on one dialog.
struct AttitudeRow {
  const char* what;
  // Changes the readings left by the rows before it and resets nothing, so moving or removing a
  // row alters the meaning of those after it.
  std::function<void(ScriptedObservationReceiver&)> set;
  int count;
  const wchar_t* status;
};

TEST_F(StaticGPSObservationDlgTest, AttitudeQualityAndPrecisionDecideWhichMeasurementsCount)
{
  // The largest double below the limit. With the rows for exactly pi/12 it shows that the limit
  // itself already counts as too much tilt.
  const double justBelow = std::nextafter(kPi / 12, 0.0);
  // Two kinds of rejection must be kept apart. Tilt and interference reset the count to 0, so the
  // next good row gives 1; poor quality, a precision above its limit or a missing position leave
  // the count as it is, so it stays 1 and later goes on to 2. Tilt is judged before quality, since
  // it resets even at fix 0x07. Interference starts above 90 and needs rotation x.
  const std::vector<AttitudeRow> rows = {
      {"good", [](auto&) {}, 1, L"Initialized !"},
      {"good again", [](auto&) {}, 2, L"Initialized !"},
      {"tilt x of exactly pi/12 is over", [](auto& r) { r.rotX = kPi / 12; }, 0, L"Tilt over!"},
      {"good", [](auto& r) { r.rotX = kUnset; }, 1, L"Initialized !"},
      {"tilt x of -pi/12 is over as well", [](auto& r) { r.rotX = -kPi / 12; }, 0, L"Tilt over!"},
      {"just below, no y", [&](auto& r) { r.rotX = justBelow; }, 1, L"Initialized !"},
      {"tilt y alone", [](auto& r) { r.rotX = kUnset, r.rotY = -kPi / 12; }, 0, L"Tilt over!"},
      {"magnitude 91 without rotation x", [](auto& r) { r.rotY = kUnset, r.magnitude = 91; }, 1, L"Initialized !"},
      {"magnitude 91 with rotation x", [](auto& r) { r.rotX = 0.1; }, 0, L"Magnetic interference too high!"},
      {"magnitude 90", [](auto& r) { r.magnitude = 90; }, 1, L"Initialized !"},
      {"poor quality skipped", [](auto& r) { r.magnitude = INT_MAX, r.fix = 0x07; }, 1, L"DGPS"},
      {"tilt over with poor quality still resets", [](auto& r) { r.rotX = 0.3; }, 0, L"Tilt over!"},
      {"precisions equal to the limits", [](auto& r) { r.rotX = kUnset, r.fix = 0x1B, r.horizontal = 0.05,
                                                       r.vertical = 0.08; }, 1, L"Initialized !"},
      {"horizontal above its limit", [](auto& r) { r.horizontal = 0.0501; }, 1, L"Initialized !"},
      {"vertical above its limit", [](auto& r) { r.horizontal = 0.01, r.vertical = 0.0801; }, 1, L"Initialized !"},
      {"no position keeps the count", [](auto& r) { r.vertical = 0.02, r.fix = 0x01; }, 1,
       L"Waiting for satellites..."},
      {"and counting goes on", [](auto& r) { r.fix = 0x1B; }, 2, L"Initialized !"},
  };
  CStaticGPSObservationDlg dlg(gps.get(), &observation);
  std::vector<std::function<void()>> steps;
  std::vector<int> counts;
  std::vector<std::wstring> statuses, shownCounts, shownSatellites;
  for (const AttitudeRow& row : rows) {
    // The step refers to the element in rows, not to a copy, so rows must stay unchanged until
    // DoModal has returned.
    steps.push_back([&] {
      row.set(*gps);
      gps->Epoch();
    });
    // A step of its own, so that the posted notification has been handled before the results are
    // read.
    steps.push_back([&] {
      counts.push_back(observation.kind);
      statuses.push_back(TextOf(dlg, CStaticGPSObservationDlg::kStatus));
      shownCounts.push_back(TextOf(dlg, CStaticGPSObservationDlg::kMeasurements));
      shownSatellites.push_back(TextOf(dlg, CStaticGPSObservationDlg::kSatellites));
    });
  }
  steps.push_back([&] { Press(dlg.CancelButton()->m_hWnd); });
  script.Run(steps);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // Fatal, because the loop below indexes the recorded vectors by row.
  ASSERT_EQ(counts.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].what);
    EXPECT_EQ(counts[i], rows[i].count);
    EXPECT_EQ(statuses[i], rows[i].status);
    const bool waiting = std::wstring(rows[i].status) == L"Waiting for satellites...";
    // Without a position the dialog shows 0 measurements and the satellites tracked.
    EXPECT_EQ(shownCounts[i], waiting ? L"0" : std::to_wstring(rows[i].count));
    EXPECT_EQ(shownSatellites[i], waiting ? L"21" : L"11");
  }
}

TEST_F(StaticGPSObservationDlgTest, StatusLineFollowsTheFixFlags)
{
  // Compared in pairs, the rows show what the flags do: 0x20 adds the pzGPS text (0x1B against
  // 0x3B), and 0x10 turns "Initializing" into "Initialized" (0x0B against 0x1B). Without 0x08 the
  // text depends on 0x04, DGPS or waiting for corrections.
  const std::vector<std::pair<WORD, std::wstring>> rows = {
      {0x3B, L"Initialized + pzGPS !"}, {0x1B, L"Initialized !"}, {0x2B, L"Initializing + pzGPS..."},
      {0x0B, L"Initializing..."},       {0x07, L"DGPS"},          {0x03, L"Waiting for corrections..."},
  };
  CStaticGPSObservationDlg dlg(gps.get(), &observation);
  std::vector<std::function<void()>> steps;
  std::vector<std::wstring> seen;
  for (const auto& row : rows) {
    steps.push_back([&] {
      gps->fix = row.first;
      gps->Epoch();
    });
    steps.push_back([&] { seen.push_back(TextOf(dlg, CStaticGPSObservationDlg::kStatus)); });
  }
  steps.push_back([&] { Press(dlg.CancelButton()->m_hWnd); });
  script.Run(steps);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_EQ(seen.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(seen[i], rows[i].second) << std::hex << rows[i].first;
}

TEST_F(StaticGPSObservationDlgTest, TenEqualCovariancesGiveTheMeanAndAPrecisionRootTenTimesSmaller)
{
  observation.requiredCount = 10;
  // Fed once before the dialog exists and used for all ten epochs. Equal covariances mean equal
  // weights, so the weighted mean must equal the plain mean computed below.
  gps->Covariance(0.0004f, 0.0009f, 0.0016f, 0.0001f, -0.00005f, 0.0002f);
  std::vector<geo_llh> positions;
  for (int i = 0; i < 10; ++i)
    positions.push_back({0.9 + i * 1e-8, 0.2 - i * 2e-8, 120.5 + 0.003 * i});
  CStaticGPSObservationDlg dlg(gps.get(), &observation);
  std::vector<std::function<void()>> steps;
  for (const geo_llh& p : positions)
    steps.push_back([&] {
      gps->wgs84 = p;
      gps->Epoch();
    });
  // There is no Cancel step: the tenth accepted measurement has to close the dialog with IDOK.
  script.Run(steps);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_EQ(observation.kind, 10);
  EXPECT_EQ(gps->rovings, 1);
  EXPECT_EQ(observation.sensor, gps.get());
  EXPECT_EQ(observation.fixFlags, 0x1Bu);

  geo_vector sum{};
  for (const geo_llh& p : positions) {
    const geo_vector v = Xyz(p);
    sum.x += v.x, sum.y += v.y, sum.z += v.z;
  }
  const geo_vector mean{sum.x / 10, sum.y / 10, sum.z / 10};
  geo_llh expected{};
  ASSERT_TRUE(_xyz2llh(&mean, &expected, 5e-11));
  // The mean latitude lies about 4.5e-8 above 0.9 and the last position 9e-8 above it, so this
  // tolerance tells a mean from the last reading.
  EXPECT_NEAR(observation.point.WGS84Lat(), expected.lat, 1e-11);
  EXPECT_NEAR(observation.point.WGS84Lon(), expected.lon, 1e-11);
  EXPECT_NEAR(observation.point.WGS84Hgt(), expected.height, 1e-5);

  // One measurement's precision, from the covariance as the receiver holds it.
  double xx, yy, zz, xy, yz, xz;
  // The getter returns yz before xz, while the conversion below takes xz before yz. The two terms
  // differ, so mixing them up would change the expected precision.
  gps->GetPosCovariance(xx, yy, zz, xy, yz, xz);
  const double one[6] = {xx, yy, zz, xy, xz, yz};
  double neu[6] = {};
  ASSERT_TRUE(Varxyz2varneu(&mean, one, neu));
  // Ten equal covariances C combine to the inverse of 10 times C's inverse, which is C / 10; the
  // standard deviation therefore shrinks by the square root of 10.
  EXPECT_NEAR(observation.horizontalPrecision, std::sqrt(neu[0] + neu[1]) / std::sqrt(10.0), 1e-9);
  EXPECT_NEAR(observation.verticalPrecision, std::sqrt(neu[2]) / std::sqrt(10.0), 1e-9);
}

TEST_F(StaticGPSObservationDlgTest, ACovarianceWithoutAnInverseAddsNothing)
{
  observation.requiredCount = 3;
  // The far position is about 1e-5 rad and 30 m in height away from the others, so even a small
  // weight for it would break the tolerances. It is also the last one, so a result taken from the
  // last reading fails too.
  const geo_llh a{0.9, 0.2, 120.0}, b{0.9 + 2e-8, 0.2, 120.2}, far{0.9 + 1e-5, 0.2 + 1e-5, 150.0};
  CStaticGPSObservationDlg dlg(gps.get(), &observation);
  script.Run({[&] {
                gps->Covariance(0.01f, 0.01f, 0.01f, 0.0f, 0.0f, 0.0f);
                gps->wgs84 = a;
                gps->Epoch();
              },
              [&] {
                gps->wgs84 = b;
                gps->Epoch();
              },
              [&] {
                // Rank two: x and y move together.
                gps->Covariance(1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f);
                gps->wgs84 = far;
                gps->Epoch();
              }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(observation.kind, 3); // it counts, but does not weigh
  const geo_vector va = Xyz(a), vb = Xyz(b);
  const geo_vector mean{(va.x + vb.x) / 2, (va.y + vb.y) / 2, (va.z + vb.z) / 2};
  geo_llh expected{};
  ASSERT_TRUE(_xyz2llh(&mean, &expected, 5e-11));
  EXPECT_NEAR(observation.point.WGS84Lat(), expected.lat, 1e-11);
  EXPECT_NEAR(observation.point.WGS84Lon(), expected.lon, 1e-11);
  EXPECT_NEAR(observation.point.WGS84Hgt(), expected.height, 1e-5);
}

TEST_F(StaticGPSObservationDlgTest, WithoutCovariancesTheLastPositionAndItsPrecisionsStand)
{
  observation.requiredCount = 2;
  CStaticGPSObservationDlg dlg(gps.get(), &observation);
  script.Run({EpochStep(), [&] {
                // A mean would give latitude 0.905 and a smaller precision. The checks want the
                // second reading unchanged, with the vertical 0.02 that was never altered.
                gps->wgs84 = {0.91, 0.21, 130.0};
                gps->horizontal = 0.03;
                gps->Epoch();
              }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_DOUBLE_EQ(observation.point.WGS84Lat(), 0.91);
  EXPECT_DOUBLE_EQ(observation.point.WGS84Hgt(), 130.0);
  EXPECT_DOUBLE_EQ(observation.horizontalPrecision, 0.03);
  EXPECT_DOUBLE_EQ(observation.verticalPrecision, 0.02);
}

// The bias is carried exactly once whether the result is one measurement or a mean of several,
// in WGS84 and in grid mode.
TEST_F(StaticGPSObservationDlgTest, TheElevationBiasIsCarriedOnceInBothModes)
{
  struct Row {
    bool grid;
    int count;
  };
  for (const Row row : {Row{false, 1}, Row{false, 10}, Row{true, 1}, Row{true, 10}}) {
    SCOPED_TRACE(testing::Message() << (row.grid ? "grid" : "WGS84") << " count " << row.count);
    gps->SetElevationBias(0.25);
    gps->Covariance(0.0004f, 0.0004f, 0.0009f, 0.0f, 0.0f, 0.0f);
    SensorObservation o;
    o.requiredCount = row.count;
    // Wide limits keep the precision test out of this case; each epoch has to count for the dialog
    // to end.
    o.maxHorizontalPrecision = 1.0;
    o.maxVerticalPrecision = 1.0;
    CStaticGPSObservationDlg dlg(row.grid, gps.get(), &o);
    std::vector<std::function<void()>> steps(static_cast<std::size_t>(row.count), EpochStep());
        script.Run(steps);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // A single measurement in grid mode is read as a grid elevation, 80.25. The other three cases
    // are read as a WGS84 height, 120.75, including the mean in grid mode. A bias applied twice
    // would give 80.5 or 121.0.
    if (row.grid && row.count == 1)
      EXPECT_NEAR(o.point.Elevation(), 80.0 + 0.25, 1e-9);
    else
      EXPECT_NEAR(o.point.WGS84Hgt(), 120.5 + 0.25, 1e-5);
  }
}

TEST_F(StaticGPSObservationDlgTest, ACountOfOneEndsAtTheFirstAcceptedAndZeroAtTheFirstValidPosition)
{
  for (const int required : {1, 0}) {
    SCOPED_TRACE(required);
    SensorObservation o;
    o.requiredCount = required;
    o.maxHorizontalPrecision = 0.05;
    o.maxVerticalPrecision = 0.08;
    // The first notification has no position, the second a poor one, the third a good one.
    gps->fix = 0x01;
    CStaticGPSObservationDlg dlg(gps.get(), &o);
    int afterNoPosition = -1;
    // A count of zero ends at the poor position: no step may follow it (one left over would run
    // in a later message loop, after this case's dialog and observation are gone).
    std::vector<std::function<void()>> steps{EpochStep(), [&] {
                                               // Asks for the window before sending the next epoch:
                                               // without a position the dialog must stay open, even
                                               // when the required count is zero.
                                               afterNoPosition = ::IsWindow(dlg.m_hWnd) ? 1 : 0;
                                               gps->fix = 0x07;
                                               gps->Epoch();
                                             }};
    if (required == 1)
      steps.push_back([&] {
        gps->fix = 0x1B;
        gps->Epoch();
      });
    script.Run(steps);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(afterNoPosition, 1);
    // With a required count of zero the poor position ends the dialog without being counted, so
    // the count is 0 and the flags are 0x07. With one it is passed over, and the good position is
    // counted.
    EXPECT_EQ(o.kind, required == 1 ? 1 : 0);
    EXPECT_EQ(o.fixFlags, required == 1 ? 0x1Bu : 0x07u);
    gps->fix = 0x1B;
  }
}

TEST_F(StaticGPSObservationDlgTest, AQualityTestOfTheCallerReplacesTheReceiversOwn)
{
  observation.requiredCount = 2;
  int asked = 0;
  observation.qualityTest = [&](SensorObservation& o) {
    ++asked;
    // The flags are already filled in when the test is called. 0x07 contains 0x04 and passes here,
    // although the receiver's own test turns it down, as the attitude rows show.
    return (o.fixFlags & 0x04) != 0; // differential is good enough here
  };
  gps->fix = 0x07;
  CStaticGPSObservationDlg dlg(gps.get(), &observation);
  script.Run({EpochStep(), EpochStep()});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(observation.kind, 2);
}

TEST_F(StaticGPSObservationDlgTest, ProgressAndDurationFollowTheClockAndTheHeaderBlinks)
{
  // At one measurement per second, ten measurements span 10 s, so 5000 ms fills half the bar.
  observation.requiredCount = 10;
  CStaticGPSObservationDlg dlg(gps.get(), &observation);
  // Far longer than the test runs, so no real timer tick adds to the ones sent below.
  dlg.SetTimerPeriod(60000); // the test sends the ticks itself
  struct Seen {
    int progress;
    std::wstring duration, header, status;
  };
  std::vector<Seen> seen;
  auto tick = [&](DWORD advance) {
    // The advance is copied because the parameter is gone by the time the step runs; the dialog,
    // the clock and the results outlive it and are held by reference.
    return [&, advance] {
      clock.Advance(advance);
      // Sent, not posted: the handler has finished when the call returns, so the controls can be
      // read in the same step.
      dlg.SendMessage(WM_TIMER, CStaticGPSObservationDlg::kTimer, 0);
      seen.push_back({ProgressOf(dlg), TextOf(dlg, CStaticGPSObservationDlg::kDuration),
                      TextOf(dlg, CStaticGPSObservationDlg::kHeader), TextOf(dlg, CStaticGPSObservationDlg::kStatus)});
    };
  };
  // The ticks fall at 5, 7.5, 10 and 11 s. No epoch is sent at all, so the bar follows time and
  // not accepted measurements, and the status after the fix is lost must come from the timer.
  script.Run({[&] { seen.push_back({ProgressOf(dlg), L"", L"", L""}); }, tick(5000), tick(2500), tick(2500),
              [&] { gps->fix = 0x01; }, tick(1000), [&] { Press(dlg.CancelButton()->m_hWnd); }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].progress, 0);
  EXPECT_EQ(seen[1].progress, 50);
  EXPECT_EQ(seen[1].duration, L"5");
  EXPECT_EQ(seen[1].header, L"");
  EXPECT_EQ(seen[2].progress, 75);
  EXPECT_EQ(seen[2].header, L"Measuring...");
  EXPECT_EQ(seen[3].progress, 0); // a full span: the bar starts again
  EXPECT_EQ(seen[3].duration, L"10");
  EXPECT_EQ(seen[3].header, L"");
  // At 11 s the bar is 1 s into its second span of 10 s.
  EXPECT_EQ(seen[4].progress, 10);
  EXPECT_EQ(seen[4].status, L"Waiting for satellites...");
}

} // namespace static_observation_dlg_test
