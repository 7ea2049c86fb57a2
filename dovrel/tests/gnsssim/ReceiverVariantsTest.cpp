// The live simulator and the receiver-mode variants: the live simulator's arrow keys and the
// offset each delivered position moves, its WGS84 position, and, connected to the receiver
// simulator on a pseudo-terminal, positions that reach the machine displaced by exactly the
// offset; the variants' identities and fixed answers, each connected over a pseudo-terminal.
#include "SimTestSupport.h"

#include "dovrel/gnss/GPSLiveSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/ValveControlInterface.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "platform/gui/WinUser.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <functional>

namespace receiver_variants_test {

using namespace std::chrono_literals;
using gnsstest::FastWaits;
using gnsstest::ReceiverSimulator;
using gnsstest::SerialRecord;
using simtest::Grid;
using simtest::kDegree;
using simtest::MachineFileWith;
using simtest::ScopedLocalization;

class TestLive : public CGPSLiveSimulator {
public:
  explicit TestLive(CXMLMachineFile& file, HANDLE change = nullptr)
      : CGPS(L"Body", file, change), CGPSLiveSimulator(L"Body", file, change)
  {
  }
  ~TestLive() override { CloseComms(); }
  void SetVelocity(double v)
  {
    std::lock_guard lock(m_offsetLock);
    m_dVelocity = v;
  }
  using CGPSLiveSimulator::GetWGS84;
  void SetState(CommsState state) { SetGPSCommsState(state); }
};

TEST(LiveSimulator, TheArrowsSteerTheOffsetAndNoKeyIsHandled)
{
  auto file = MachineFileWith(simtest::Record());
  struct Case {
    const char* name;
    double velocity;
    std::vector<BYTE> keys;
    double expectedVelocity;
    double expectedHeading;
  };
  const double two = 0.03490658503988659;
  const Case cases[] = {
      {"up", 0.0, {VK_UP, VK_UP}, 0.08, 0.0},
      {"down at 0.02 stops, never backwards", 0.02, {VK_DOWN}, 0.0, 0.0},
      {"down at 0.1", 0.1, {VK_DOWN}, 0.06, 0.0},
      {"right", 0.0, {VK_RIGHT}, 0.0, two},
      {"left wraps", 0.0, {VK_LEFT}, 0.0, 2.0 * std::numbers::pi - two},
      {"keypad arrows and letters do nothing", 0.0,
       {VK_NUMPAD8, VK_NUMPAD2, VK_NUMPAD4, VK_NUMPAD6, 'A', 'Z', 'G'}, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    TestLive live(*file);
    live.SetVelocity(c.velocity);
    for (BYTE key : c.keys)
      EXPECT_FALSE(live.KeyPressed(key)) << c.name;
    EXPECT_NEAR(live.Velocity(), c.expectedVelocity, 1e-12) << c.name;
    double heading = -1.0;
    EXPECT_TRUE(live.GetHeading(heading));
    EXPECT_NEAR(heading, c.expectedHeading, 1e-12) << c.name;
  }
}

TEST(LiveSimulator, TenPositionsAtFourCentimetresMoveTheOutputForty)
{
  auto file = MachineFileWith(simtest::Record());
  struct Case {
    double heading;
    double north;
    double east;
  };
  for (const Case& c : {Case{0.0, 0.4, 0.0}, Case{std::numbers::pi / 2.0, 0.0, 0.4}}) {
    TestLive live(*file);
    live.SetState(COMMS_CONNECTED);
    if (c.heading != 0.0)
      for (int i = 0; i < 45; ++i)
        live.KeyPressed(VK_RIGHT);
    live.KeyPressed(VK_UP);
    for (int i = 0; i < 10; ++i)
      live.NewPosition(Grid(100.0, 200.0, 30.0));
    CGeoPoint out;
    ASSERT_TRUE(live.GetPosition(out));
    EXPECT_NEAR(out.Northing(), 100.0 + c.north, 1e-9);
    EXPECT_NEAR(out.Easting(), 200.0 + c.east, 1e-9);
    EXPECT_EQ(out.Elevation(), 30.0);
    live.SetState(COMMS_DISCONNECTED); // never linked: nothing to close
  }
}

TEST(LiveSimulator, ItsWGS84PositionIsTheDisplacedOne)
{
  auto file = MachineFileWith(simtest::Record());
  TestLive live(*file);
  live.SetState(COMMS_CONNECTED);
  live.NewPosition(Grid(ScopedLocalization::kNorth, ScopedLocalization::kEast, ScopedLocalization::kElevation));
  geo_llh llh{1.0, 2.0, 3.0};
  {
    ScopedLocalization uncalibrated(ScopedLocalization::Uncalibrated);
    live.GetWGS84(llh);
    EXPECT_EQ(llh.lat, 0.6566556964533387);
    EXPECT_EQ(llh.lon, -2.120426688186691);
    EXPECT_EQ(llh.height, 10.0);
  }
  {
    ScopedLocalization calibrated(ScopedLocalization::Calibrated);
    live.GetWGS84(llh);
    EXPECT_NEAR(llh.lat, ScopedLocalization::kLatitude, 1e-9);
    EXPECT_NEAR(llh.lon, ScopedLocalization::kLongitude, 1e-9);
  }
  live.SetState(COMMS_DISCONNECTED);
}

// A receiver of the machine on COM7, connected to the receiver simulator on a pseudo-terminal.
class OnPty : public ::testing::Test {
protected:
  void SetUp() override
  {
    ReceiverSimulator::Options options;
    options.Rate = 115200;
    options.Latitude = ScopedLocalization::kLatitude;
    options.Longitude = ScopedLocalization::kLongitude;
    options.Height = ScopedLocalization::kHeight;
    sim = std::make_unique<ReceiverSimulator>(line, options);
  }
  void Connect(CGPS& gps)
  {
    GPSWaits waits = FastWaits();
    waits.ConfigureTimeout = 60;
    gps.SetWaits(waits);
    gps.SetClock(&clock);
    gps.OpenComms(true);
    ASSERT_TRUE(testsupport::WaitFor([&] { return gps.CommsConnected() && !gps.Connecting(); }, 60s));
  }
  testsupport::PtyLine line;
  testsupport::ScopedComName com{7, line.SlavePath()};
  sensortest::TestClock clock;
  std::unique_ptr<ReceiverSimulator> sim;
  std::unique_ptr<CXMLMachineFile> file = MachineFileWith(SerialRecord(7, {115200}));
};

TEST_F(OnPty, TheLiveSimulatorDisplacesEachPositionByTheOffsetAlone)
{
  ScopedLocalization calibrated(ScopedLocalization::Calibrated);
  HANDLE change = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  {
    TestLive live(*file, change);
    Connect(live);
    EXPECT_FALSE(live.KeyPressed(VK_UP));
    // The receiver stands still at the calibration point and streams at 10 Hz (scaled); each
    // position it delivers moves the output by one step. The offset steps before the position
    // it displaces is stored, so a read between the two sees the new offset beside the old
    // position: the test waits for a read whose position is displaced by the offset read around
    // it. A position displaced twice (or by anything but the offset) never is.
    CGeoPoint out;
    double north = 0.0, east = 0.0;
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          double before = 0.0, ignored = 0.0;
          live.GetOffset(before, ignored);
          if (!live.GetPosition(out))
            return false;
          live.GetOffset(north, east);
          return before == north && north >= 0.4 &&
                 std::abs(out.Northing() - (ScopedLocalization::kNorth + north)) < 1e-4;
        },
        10s, 1ms))
        << "last read: offset " << north << ", position displaced by "
        << out.Northing() - ScopedLocalization::kNorth;
    EXPECT_EQ(::WaitForSingleObject(change, 10000), WAIT_OBJECT_0);
    // Exactly the offset: the receiver's own position, not the displaced one, is displaced.
    EXPECT_NEAR(out.Northing(), ScopedLocalization::kNorth + north, 1e-4);
    EXPECT_NEAR(out.Easting(), ScopedLocalization::kEast + east, 1e-4);
    EXPECT_NEAR(east, 0.0, 1e-12);
    double heading = -1.0;
    EXPECT_TRUE(live.GetHeading(heading));
    EXPECT_EQ(heading, 0.0);
  }
  ::CloseHandle(change);
}

TEST_F(OnPty, EachVariantConnectsWithItsIdentityAndAnswers)
{
  struct Case {
    const char* identifier;
    UINT stringId;
    std::function<std::unique_ptr<CGPS>(CXMLMachineFile&)> make;
    bool sorvik;
    bool differential;
    bool satelliteBased;
    bool valves; // slope-valve control without elevation-valve control
    // A code-differential receiver's configuration sets up the rover of its correction radio,
    // which the receiver base leaves to the radios: it cannot connect yet.
    bool connects;
  };
  struct Pz : CpzGPS {
    explicit Pz(CXMLMachineFile& f) : CGPS(L"Body", f, nullptr), CpzGPS(L"Body", f, nullptr) {}
    ~Pz() override { CloseComms(); }
  };
  struct Sbas : CHalvexSBASGPS {
    explicit Sbas(CXMLMachineFile& f)
        : CGPS(L"Body", f, nullptr, &CHalvexSBASGPS::CreateButton),
          CHalvexSBASGPS(L"Body", f, nullptr, &CHalvexSBASGPS::CreateButton)
    {
    }
    ~Sbas() override { CloseComms(); }
  };
  struct Code : CHalvexCodeDifferentialGPS {
    explicit Code(CXMLMachineFile& f)
        : CGPS(L"Body", f, nullptr), CHalvexCodeDifferentialGPS(L"Body", f, nullptr)
    {
    }
    ~Code() override { CloseComms(); }
  };
  const Case cases[] = {
      {"pzGPS", 15537, [](CXMLMachineFile& f) { return std::make_unique<Pz>(f); }, true, false, false, false,
       true},
      {"HalvexAugmentedGPS", 15054, [](CXMLMachineFile& f) { return std::make_unique<Sbas>(f); }, false, true, true,
       true, true},
      {"HalvexCodeDifferentialGPS", 15173, [](CXMLMachineFile& f) { return std::make_unique<Code>(f); }, false,
       true, false, true, false},
  };
  EXPECT_EQ(CpzGPS::StaticIdentifier(), CString(L"pzGPS"));
  EXPECT_EQ(CHalvexSBASGPS::StaticIdentifier(), CString(L"HalvexAugmentedGPS"));
  EXPECT_EQ(CHalvexCodeDifferentialGPS::StaticIdentifier(), CString(L"HalvexCodeDifferentialGPS"));
  for (const Case& c : cases) {
    // A receiver of its own for each variant.
    sim.reset();
    testsupport::PtyLine own;
    testsupport::ScopedComName ownCom(8, own.SlavePath());
    ReceiverSimulator::Options options;
    options.Rate = 115200;
    sim = std::make_unique<ReceiverSimulator>(own, options);
    auto ownFile = MachineFileWith(SerialRecord(8, {115200}));
    std::unique_ptr<CGPS> gps = c.make(*ownFile);
    EXPECT_EQ(gps->Identifier(), CString(c.identifier)) << c.identifier;
    EXPECT_EQ(gps->StringID(), c.stringId) << c.identifier;
    EXPECT_EQ(gps->IsSorvikSensor(), c.sorvik) << c.identifier;
    EXPECT_EQ(gps->UsesSatelliteBasedDifferentialCorrections(), c.satelliteBased) << c.identifier;
    if (c.valves) {
      EXPECT_TRUE(gps->UsesDifferentialCorrections()) << c.identifier;
      gps->SetValveControlInterface(nullptr);
      EXPECT_TRUE(gps->HasSlopeValveControl()) << c.identifier;
      EXPECT_FALSE(gps->HasElevationValveControl()) << c.identifier;
    }
    if (c.connects) {
      // The variant is a whole receiver: it connects and hears the receiver's fix.
      Connect(*gps);
      EXPECT_TRUE(testsupport::WaitFor([&] { return gps->PosFix() == 0x1B; }, 10s)) << c.identifier;
      gps->CloseComms();
      EXPECT_EQ(gps->GetCommsState(), COMMS_DISCONNECTED);
    }
    // The receiver simulator ends before its line.
    gps.reset();
    sim.reset();
  }
  // The SBAS receiver asks for no precise fix for its heading; the code-differential one keeps
  // the receiver's answer.
  auto file2 = MachineFileWith(simtest::Record());
  CHalvexSBASGPS* sbas = nullptr;
  struct SbasOnly : CHalvexSBASGPS {
    explicit SbasOnly(CXMLMachineFile& f) : CGPS(L"Body", f, nullptr), CHalvexSBASGPS(L"Body", f, nullptr) {}
  } sbasOnly(*file2);
  sbas = &sbasOnly;
  EXPECT_FALSE(sbas->NeedAPreciseFixForHeadingCalcs());
  struct CodeOnly : CHalvexCodeDifferentialGPS {
    explicit CodeOnly(CXMLMachineFile& f)
        : CGPS(L"Body", f, nullptr), CHalvexCodeDifferentialGPS(L"Body", f, nullptr)
    {
    }
  } codeOnly(*file2);
  EXPECT_TRUE(codeOnly.NeedAPreciseFixForHeadingCalcs());
}

TEST(PzGPS, KeepsTheReceiversAnswersAndItsKeyText)
{
  auto file = MachineFileWith(simtest::Record());
  struct Pz : CpzGPS {
    explicit Pz(CXMLMachineFile& f) : CGPS(L"Body", f, nullptr), CpzGPS(L"Body", f, nullptr) {}
    using CpzGPS::JGPS_GetCurrentOptionsHandler;
    using CpzGPS::JGPS_GetEncryptionKeyHandler;
    using CpzGPS::JGPS_GetSorvikConservatismHandler;
    using CpzGPS::JGPS_GetSorvikTCORHandler;
  } pz(*file);
  EXPECT_FALSE(pz.GetSorvikOn());
  pz.SetSorvikOn(true);
  EXPECT_TRUE(pz.PZGPSOn());
  EXPECT_FALSE(pz.CornerOfSorvikTx());
  pz.JGPS_GetSorvikConservatismHandler(3);
  pz.JGPS_GetSorvikTCORHandler(1.5f);
  pz.JGPS_GetCurrentOptionsHandler(true);
  EXPECT_EQ(pz.Conservatism(), 3);
  EXPECT_EQ(pz.TCOR(), 1.5f);
  EXPECT_TRUE(pz.CurrentOptionsReceived());
  // A short key is padded with zeros; a long one keeps its first 63 characters and stays
  // terminated.
  pz.JGPS_GetEncryptionKeyHandler("abc");
  auto key = pz.KeyText();
  EXPECT_EQ(std::string(key.data(), 3), "abc");
  for (std::size_t i = 3; i < key.size(); ++i)
    EXPECT_EQ(key[i], '\0');
  const std::string longKey(100, 'k');
  pz.JGPS_GetEncryptionKeyHandler(longKey.c_str());
  key = pz.KeyText();
  EXPECT_EQ(std::string(key.data(), key.size()), std::string(63, 'k') + '\0');
  pz.JGPS_GetEncryptionKeyHandler(nullptr);
  EXPECT_EQ(pz.KeyText()[0], '\0');
}

} // namespace receiver_variants_test
