// The snow groomer's simulator start (the receiver becomes a GNSS simulator on the test's clock,
// the only position sensor, and the attitude sensors are set up again), the position passes
// moving the frames while the views draw them (both under the machine lock), and a run on the
// simulator over a plane design: the event thread's passes give the snow height at the blade,
// then at the body once the snow height button is pressed, as the plane's closed form gives it,
// the section drawing the blade with its wings and the plan view the body where the simulator
// put them,
// and the data output's record (the body centre's, or both edges' for a two-point format)
// reaches the snow-management system's pseudo-terminal byte for byte as expected; the site
// record the machine's site client publishes through the site server reaches the office, whose
// virtual snow groomer takes its position and heading.
#include "rigvane/tests/smallmachines/SnowGroomerTestSupport.h"

#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/sensor/SensorClock.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "pemrin/AppShortcutMgr.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/tests/support/GuidanceRemaindersTestSupport.h"
#include "rigvane/tests/support/MachineDrawingTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/tests/SurfaceTestSupport.h"
#include "testsupport/PtyLine.h"
#include "testsupport/WaitFor.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteLists.h"
#include "vesk/tests/support/ClientHarness.h"
#include "vesk/tests/support/SiteServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

namespace groomer_simulator_test {

using namespace groomertest;

// A clock whose simulator tick never comes by itself: the simulator's thread waits for its stop.
class StoppedTickClock : public CSensorClock {
public:
  static constexpr DWORD kTick = 913;
  ULONGLONG JavaTime() const override { return 1700000000000ull; }
  DWORD TickCount() const override { return 5000; }
  DWORD Wait(HANDLE event, DWORD wait) const override
  {
    const DWORD patience = wait == kTick ? INFINITE : 0;
    return ::WaitForSingleObject(event, patience) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
};

TEST(SnowGroomerSimulator, TheReceiverBecomesAGNSSSimulatorAndTheOnlyPositionSensor)
{
  StoppedTickClock clock;
  GroomerFileSpec spec;
  spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
  auto file = GroomerFile(spec);
  TestGroomer groomer(kGroomerName, *file);
  groomer.SetEventClock(&clock);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  seams.TickMs = StoppedTickClock::kTick;
  groomer.SetSimulatorSeams(seams);
  ScriptedAttitudeSensor offline;
  offline.online = false;
  groomer.SetAttitudeSensors(&offline, &offline, &offline);
  const CString name = groomer.GNSSSensor()->Name();

  ASSERT_TRUE(groomer.StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(groomer.PrimarySensor());
  ASSERT_NE(simulator, nullptr);
  EXPECT_EQ(groomer.GNSSSensor(), groomer.PrimarySensor());
  ASSERT_EQ(groomer.PositionSensors().size(), 1u);
  EXPECT_EQ(groomer.PositionSensors()[0], groomer.PrimarySensor());
  EXPECT_EQ(simulator->Name(), name);
  // The attitude sensors were set up again for the file's sensor input, which has none.
  EXPECT_EQ(groomer.BodyAttitudeSensor(), nullptr);
  EXPECT_EQ(groomer.BladeAttitudeSensor(), nullptr);
  EXPECT_TRUE(groomer.AllSensorsOnline());
  // The model is unchanged by the swap.
  EXPECT_EQ(groomer.Blade()->Length(), 3.3 - 1.0 - 2.0);
  simulator->CloseComms();
}

TEST(SnowGroomerSimulator, PositionPassesAndTheViewsShareTheFrames)
{
  GroomerFileSpec spec;
  spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
  auto file = GroomerFile(spec);
  TestGroomer groomer(kGroomerName, *file);
  ScriptedAttitudeSensor boom, blade;
  groomer.SetAttitudeSensors(nullptr, &boom, &blade);
  constexpr int kPasses = 400;
  std::atomic<bool> done{false};
  std::thread passes([&] {
    for (int i = 0; i < kPasses; ++i) {
      boom.Set(0.001f * static_cast<float>(i % 100), 0.0f);
      blade.Set(-0.002f * static_cast<float>(i % 50), 0.01f);
      CGeoPoint at(1000.0 + 0.01 * i, 2000.0, 30.0);
      groomer.Pose(at, 0.001 * i);
      groomer.CalcMainCrossSlope(at);
    }
    done = true;
  });
  drawtest::PlanView plan;
  plan.north0 = 1000.0;
  plan.east0 = 2000.0;
  plan.scale = 20.0;
  plan.x0 = 100;
  plan.y0 = 100;
  CGeo7PTrans view;
  int frames = 0;
  while (!done.load() || frames == 0) {
    drawtest::Canvas canvas(200, 200, RGB(220, 220, 160));
    groomer.DrawPlanToDC(canvas.Dc(), RGB(220, 220, 160), &drawtest::PlanView::Map, &plan);
    groomer.DrawProfileToDC(canvas.Dc(), RGB(220, 220, 160), view);
    groomer.DrawSectionToDC(canvas.Dc(), RGB(220, 220, 160), view);
    CGeoPoint a, b, c;
    groomer.GetViewPoints(a, b, c);
    ++frames;
  }
  passes.join();
  EXPECT_GT(frames, 0);
  // The last pass left a boom tip that follows its sensor.
  const auto k = groomer.GetKinematics();
  EXPECT_NEAR(k.boomPitch, 0.001f * static_cast<float>((kPasses - 1) % 100), 1e-6);
}

} // namespace groomer_simulator_test

namespace groomer_simulator_test {

// A design plane rising `grade` per metre northwards through (1000, 2000, 28), 200 m around it.
constexpr double kGrade = 0.02;
double DesignElevation(double north)
{
  return 28.0 + kGrade * (north - 1000.0);
}

// The design plane of the runs.
std::unique_ptr<CGeoSurface> DesignPlane()
{
  auto* tin = new CGeoTIN;
  surfacetest::RectangleTIN(*tin, 800.0, 1800.0, 1200.0, 2200.0,
                            [](double north, double) { return DesignElevation(north); });
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

// The groomer's simulator started on `clock` with the receiver riding on `design` at (1000, 2000);
// the passes come from the simulator's ticks, not from the event thread's time-outs.
CGPSSimulator* StartOnTheDesign(TestGroomer& groomer, const CSensorClock& clock, CGeoSurface& design)
{
  MachineEventTiming timing;
  timing.IdleTimeout = timing.SimulatorTimeout = timing.FastTimeout = 600000;
  groomer.SetEventTiming(timing);
  GPSSimulatorSeams seams;
  seams.Clock = &clock;
  groomer.SetSimulatorSeams(seams);
  if (!groomer.StartSimulator())
    return nullptr;
  auto* simulator = dynamic_cast<CGPSSimulator*>(groomer.PrimarySensor());
  if (!simulator)
    return nullptr;
  groomer.SetElevationSurface(&design, false);
  simulator->SetSteadyElevation(true);
  simulator->SetSimulatorHeightOffset(0.0);
  CGeoPoint start(1000.0, 2000.0, 30.0);
  simulator->ChangeSimulatorPos(start);
  return simulator;
}

TEST(SnowGroomerSimulator, ARunOverAPlaneGivesTheSnowHeightAtTheBladeThenTheBodyAndSendsIt)
{
  // One run for each record form: the body's centre, and its two edges for a format naming a
  // second point; each record is compared byte for byte with the closed form's values.
  const struct {
    const wchar_t* format;
    std::vector<CString> identifiers;
    bool twoEdges;
  } forms[] = {
      {L"H=CUTFILLDESIGN,NORTHING,EASTING,ELEVATION<<CR>><<LF>>",
       {L"CUTFILLDESIGN", L"NORTHING", L"EASTING", L"ELEVATION"},
       false},
      {L"L=CUTFILLDESIGN,NORTHING,EASTING,ELEVATION "
       L"R=C2UTFILLDESIGN,N2ORTHING,E2ASTING,E2LEVATION<<CR>><<LF>>",
       {L"CUTFILLDESIGN", L"NORTHING", L"EASTING", L"ELEVATION", L"C2UTFILLDESIGN", L"N2ORTHING", L"E2ASTING",
        L"E2LEVATION"},
       true},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(CStringA(form.format).GetString());
    simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
    rigvanetest::ScopedSiteControlFlag control(true);
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    testsupport::PtyLine line;
    testsupport::ScopedComName com{8, line.SlavePath()};
    dovreltest::SteppedClock simulatorClock, outputClock;

    GroomerFileSpec spec;
    spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
    auto file = GroomerFile(spec);
    XMLAsciiIO record;
    record.Comms.ConnectionType = L"Serial Cable";
    record.Comms.ComPortNum = 8;
    record.Comms.BaudRate[0] = 115200;
    record.Format = form.format;
    record.Identifier = form.identifiers;
    ASSERT_TRUE(file->CreateRecord(record, nullptr));
    const std::unique_ptr<CGeoSurface> design = DesignPlane();
    TestGroomer groomer(kGroomerName, *file, &outputClock);
    CGPSSimulator* simulator = StartOnTheDesign(groomer, simulatorClock, *design);
    ASSERT_NE(simulator, nullptr);
    ASSERT_TRUE(groomer.BladeCenterPrimary());
    ASSERT_EQ(groomer.TwoEdgeOutput(), form.twoEdges);

    // The groomer's three shortcut buttons, the snow height one last.
    CRect place(0, 0, 40, 30);
    VU21BitmapButton output(nullptr, place), anchor(nullptr, place), height(nullptr, place);
    std::vector<VU21BitmapButton*> buttons = {&output, &anchor, &height};
    CAppShortcutMgr manager(nullptr, 0, 0, 10, 10, 10, 10, true, true, true);
    int next = 0;
    groomer.GetShortcutButtons(manager, buttons, next);

    groomer.OpenComms();
    ASSERT_TRUE(simulatorClock.AwaitWaits(1));
    ASSERT_TRUE(outputClock.AwaitWaits(1));
    // The snow height of a point as the plane gives it: the design less the point.
    const auto closedForm = [](CGeoPoint p) { return DesignElevation(p.Northing()) - p.Elevation(); };
    // A tick of the simulator, then the pass it causes: the primary plough's edges show `expected`.
    const auto tickUntil = [&](const std::function<double()>& expected) {
      EXPECT_TRUE(simulatorClock.Cycle());
      return testsupport::WaitFor(
          [&] {
            const double shown = groomer.LockedLeftCutFill();
            return std::fabs(shown - expected()) < 1e-6;
          },
          sensortest::kPatience);
    };
    CGeoPoint blade, body;
    const auto bladeHeight = [&] {
      groomer.LockedPoints(blade, body);
      return closedForm(blade);
    };
    const auto bodyHeight = [&] {
      groomer.LockedPoints(blade, body);
      return closedForm(body);
    };
    EXPECT_TRUE(tickUntil(bladeHeight)) << "the blade's snow height while the blade is primary";
    EXPECT_GT(std::fabs(bladeHeight() - bodyHeight()), 0.01) << "blade and body stand apart along the grade";
    // The section seen from behind, 100 pixels a metre from 5 m left of the blade: the blade
    // with its scoop wings in grey, across its full width.
    {
      CGeo7PTrans view;
      view.Set(geo_nee{blade.Northing(), blade.Easting() - 5.0, blade.Elevation() - 2.0},
               std::numbers::pi / 2, 0.0, 0.0, -(blade.Easting() - 5.0), -blade.Northing() / 2.0,
               -(blade.Elevation() - 2.0), 100.0, 0.0, 0.0);
      drawtest::Canvas canvas(1000, 1000, RGB(220, 220, 160));
      groomer.DrawSectionToDC(canvas.Dc(), RGB(220, 220, 160), view);
      const drawtest::Box grey = canvas.BoxOf(RGB(80, 80, 80));
      ASSERT_FALSE(grey.Empty());
      EXPECT_NEAR(grey.right - grey.left, (spec.bladeWidth + 2.0 * groomer.Blade()->ScoopWidth()) * 100.0, 3);
      EXPECT_NEAR((grey.left + grey.right) / 2.0, 500.0, 3) << "the blade's centre 5 m into the view";
    }

    unsigned message = 0;
    bool flag = false;
    MachineShortcutAction action{};
    ASSERT_TRUE(groomer.OnMachineShortcutButton(&height, message, flag, action));
    EXPECT_EQ(message, CSnowGroomer::kMsgSnowHeightAtBody);
    EXPECT_TRUE(tickUntil(bodyHeight)) << "the body's snow height once the button chose the body";

    // The plan view, centred on the body where the simulator put it, 100 pixels a metre: the body
    // colour fills the body outline and the rear tiller where the body's frame maps them.
    {
      drawtest::PlanView plan;
      plan.north0 = body.Northing();
      plan.east0 = body.Easting();
      plan.scale = 100.0;
      plan.x0 = 500;
      plan.y0 = 500;
      drawtest::Canvas canvas(1000, 1000, RGB(220, 220, 160));
      groomer.DrawPlanToDC(canvas.Dc(), RGB(220, 220, 160), &drawtest::PlanView::Map, &plan);
      CGeo7PTrans frame = groomer.LockedBody();
      const drawtest::Box expected =
          drawtest::Joined(drawtest::MappedBox(plan, groomer.DrawingPoly(CSnowGroomer::kBodyOutline), &frame),
                           drawtest::MappedBox(plan, groomer.DrawingPoly(CSnowGroomer::kRearTiller), &frame));
      const drawtest::Box drawn = canvas.BoxOf(groomer.GetBodyColor());
      ASSERT_FALSE(drawn.Empty());
      // The body's frame and its centre point agree: the body stands about the view's centre.
      EXPECT_LT(expected.left, 500);
      EXPECT_GT(expected.right, 500);
      EXPECT_LT(expected.top, 500);
      EXPECT_GT(expected.bottom, 500);
      constexpr int kSlack = 3;
      EXPECT_NEAR(drawn.left, expected.left, kSlack);
      EXPECT_NEAR(drawn.right, expected.right, kSlack);
      EXPECT_NEAR(drawn.top, expected.top, kSlack);
      EXPECT_NEAR(drawn.bottom, expected.bottom, kSlack);
    }

    // The output sends the body centre's record, or its edges' one: the receiver's added elevation
    // offset (none here) less the snow height there, then the point, 3 decimals each.
    const double offset = simulator->AdditionalElevationOffset();
    const double atBody = offset - bodyHeight();
    CGeoPoint left, right;
    groomer.LockedBodyEdges(left, right);
    ASSERT_TRUE(outputClock.Cycle());
    char expected[240];
    if (form.twoEdges)
      std::snprintf(expected, sizeof expected, "L=%.3f,%.3f,%.3f,%.3f R=%.3f,%.3f,%.3f,%.3f\r\n",
                    offset - closedForm(left), left.Northing(), left.Easting(), left.Elevation(),
                    offset - closedForm(right), right.Northing(), right.Easting(), right.Elevation());
    else
      std::snprintf(expected, sizeof expected, "H=%.3f,%.3f,%.3f,%.3f\r\n", atBody, body.Northing(),
                    body.Easting(), body.Elevation());
    const std::string heard =
        line.Read(std::strlen(expected), std::chrono::milliseconds(sensortest::kPatience));
    EXPECT_EQ(heard, expected);

    groomer.ShutDownEventThread(false);
    groomer.AsciiOutput()->CloseComms();
    simulator->CloseComms();
    groomer.SetElevationSurface(nullptr, false);
  }
}

} // namespace groomer_simulator_test

namespace groomer_simulator_test {

TEST(SnowGroomerSimulator, TheSiteRecordGivesTheOfficesVirtualGroomer)
{
  // The site: a server, the machine's site client, the office's client; the logs they notify
  // outlive them all.
  vesk_test::NotificationLog machineLog, officeLog;
  vesk_test::SiteServer server;
  server.SetProtocolVersion(12); // positions go straight to the server
  ASSERT_EQ(CSiteMachineClient::Instance(), nullptr);
  CSiteMachineClient::CreateInstance(vesk_test::FastClientSettings(), nullptr, L"unit-groomer");
  CSiteMachineClient* siteClient = CSiteMachineClient::Instance();
  ASSERT_NE(siteClient, nullptr);
  struct DropClient {
    ~DropClient() { CSiteMachineClient::DestroyInstance(); }
  } dropClient;
  siteClient->RegisterInterest(&machineLog);
  siteClient->Connect(kGroomerName, L"groomer", L"", L"127.0.0.1", server.Port());
  ASSERT_TRUE(machineLog.WaitForIndex(1));
  auto office = vesk_test::ConnectedClient(server.Port(), L"Office", L"velmora office", officeLog);
  ASSERT_TRUE(office);
  const std::uint32_t machineId = siteClient->ClientId();
  ASSERT_NE(machineId, 0u);
  // The office drops positions of a client it does not list yet, and the groomer sends its place
  // again only after its logging interval (10 s): the office lists the machine before it moves.
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        qelv_vesk::CVeskListsLock lock(office.get());
        return office->GetVeskMachineFromClientId(machineId) != nullptr;
      },
      sensortest::kPatience));

  simtest::ScopedLocalization localization(simtest::ScopedLocalization::Calibrated);
  rigvanetest::ScopedSiteControlFlag control(true);
  dovreltest::SteppedClock simulatorClock;
  GroomerFileSpec spec;
  spec.rightAntenna = RightAntenna(1.5, 0.5, 0.25);
  auto file = GroomerFile(spec);
  const std::unique_ptr<CGeoSurface> design = DesignPlane();
  qelv_vesk::VeskMachinePosition own{};
  {
    TestGroomer groomer(kGroomerName, *file);
    CGPSSimulator* simulator = StartOnTheDesign(groomer, simulatorClock, *design);
    ASSERT_NE(simulator, nullptr);
    simulator->AdjustSimulatorHeadingAbs(0.3);
    groomer.OpenComms();
    ASSERT_TRUE(simulatorClock.AwaitWaits(1));
    // Ticks until the office holds the record the groomer makes of its own pass.
    qelv_vesk::VeskMachinePosition held{};
    const bool reached = testsupport::WaitFor(
        [&] {
          EXPECT_TRUE(simulatorClock.Cycle());
          groomer.LockedSiteRecord(own);
          qelv_vesk::CVeskListsLock lock(office.get());
          qelv_vesk::CVeskClient* client = office->GetVeskMachineFromClientId(machineId);
          if (!client)
            return false;
          client->GetPosition(&held);
          return own.northing > 0.0 && held.northing == own.northing && held.easting == own.easting &&
                 held.machineValues[3] == own.machineValues[3];
        },
        sensortest::kPatience);
    groomer.ShutDownEventThread(false);
    simulator->CloseComms();
    groomer.SetElevationSurface(nullptr, false);
    ASSERT_TRUE(reached) << "the office holds " << held.northing << ", " << held.easting << " of "
                         << own.northing << ", " << own.easting;
    EXPECT_NEAR(own.northing, 1000.0, 5.0) << "the groomer's place on the design";
    EXPECT_NEAR(own.easting, 2000.0, 5.0);
  }

  // The office's virtual groomer, made of the machine's file, takes the record it holds.
  std::unique_ptr<CVirtualMachine> mirror(
      CMachineFactory::Instance()->CreateVirtualMachine(kGroomerName, file.get()));
  ASSERT_NE(mirror, nullptr);
  auto* officeGroomer = dynamic_cast<CSnowGroomer*>(mirror->Machine());
  ASSERT_NE(officeGroomer, nullptr) << "the office's virtual machine is a snow groomer";
  officeGroomer->UpdateFromVeskMachineData(own);
  EXPECT_EQ(officeGroomer->Bearing(), static_cast<double>(own.machineValues[3])) << "the groomer's heading";
  qelv_vesk::VeskMachinePosition shownByOffice{};
  officeGroomer->UpdateVeskMachineData(shownByOffice);
  EXPECT_EQ(shownByOffice.machineValues[3], own.machineValues[3]);
  mirror.reset();
  CMachineFactory::DestroyInstance();
  siteClient->LoseInterest(&machineLog);
  office->DisconnectFromServer();
}

} // namespace groomer_simulator_test
