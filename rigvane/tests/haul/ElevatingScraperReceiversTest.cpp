// The elevating scraper on receivers on the receiver simulator over loopback TCP:
//   - the box as its sensor input, its receiver with a second antenna of its own on the right of
//     the bowl (a receiver of its own): the bowl's cross slope is the grade of the line between
//     the two reported antenna positions; its edges hang below the main antenna, tilted by that
//     grade, and over a sloped plane a bowl level across shows the plane above its control point
//     on both sides; positions of a second receiver without a fix never reach the slope;
//   - a twin (fore and aft) antenna and the box on a pseudo-terminal: the main slope follows the
//     pitch the receiver's attitude sentences report, the cross slope is the box's.
#include "rigvane/tests/haul/ElevatingScraperTestSupport.h"

#include "dovrel/gnss/AntennaCatalogue.h"
#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/kordel/Kordel.h"
#include "dovrel/kordel/KordelPackets.h"
#include "dovrel/implements/Scraper.h"
#include "dovrel/slope/NoSlopeSensor.h"
#include "dovrel/tests/gnss/GPSTestSupport.h"
#include "dovrel/tests/gnsssim/SimTestSupport.h"
#include "dovrel/tests/support/kordel/KordelRig.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "platform/base/Sync.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace elevating_scraper_receivers_test {

using namespace elevatingscrapertest;

// The design: z = kZ0 + kGradeNorth * (north - kN0) + kGradeEast * (east - kE0), around the
// localization's calibration point.
constexpr double kN0 = 900, kE0 = 1900, kZ0 = 30.0, kGradeNorth = 0.02, kGradeEast = -0.01;
double DesignAt(double north, double east)
{
  return kZ0 + kGradeNorth * (north - kN0) + kGradeEast * (east - kE0);
}

// The main antenna's place, and the second antenna this far to its right (east).
constexpr double kNorth = 1010.0, kEast = 2005.0, kAntennaSpacing = 2.0;

// Where the simulator must say it is for the localization to put it at a grid point.
gnsstest::ReceiverSimulator::Options At(simtest::ScopedLocalization& localization, double north, double east,
                                        double elevation)
{
  CGeoPoint point;
  point.SetTransformation(localization.Transform());
  point.SetGrid(north, east, elevation);
  gnsstest::ReceiverSimulator::Options options;
  options.Latitude = point.WGS84Lat();
  options.Longitude = point.WGS84Lon();
  options.Height = point.WGS84Hgt();
  return options;
}

class ScraperOnTwoReceivers : public ::testing::Test {
protected:
  void SetUp() override
  {
    mainSim = std::make_unique<gnsstest::ReceiverSimulator>(At(localization, kNorth, kEast, 31.0));
    auxSim = std::make_unique<gnsstest::ReceiverSimulator>(At(localization, kNorth, kEast + kAntennaSpacing, 31.0));

    Choices choices;
    choices.sensor = L"Kordel";
    file = ScraperFile(choices);
    XMLGPS record;
    record.Name = L"Implement Middle";
    ASSERT_TRUE(file->ExtractRecord(record, 0));
    record.Comms = gnsstest::TcpRecord(mainSim->Port(), gnsstest::ReceiverSimulator::Options{}.Password).Comms;
    record.SecondAntenna.Name = L"Right";
    record.SecondAntenna.Type = CString(CAntennaFactory::Instance()->DefaultIdentifier().c_str());
    ASSERT_TRUE(file->ModifyRecord(record, 0));
    scraper = std::make_unique<RunScraper>(L"Scraper 7", *file);

    // The right antenna's own receiver, answering for itself (not a slave of the main one).
    XMLGPS auxRecord = gnsstest::TcpRecord(auxSim->Port(), gnsstest::ReceiverSimulator::Options{}.Password);
    auxRecord.Name = L"Right";
    auxFile = gnsstest::MachineFileWith(auxRecord);
    aux = std::make_unique<gnsstest::TestGPS>(L"Right", *auxFile, nullptr);
    aux->SetWaits(gnsstest::FastWaits());
    aux->SetFarEndSilent([this] { return auxSim->Quiet(); });
    aux->SetClock(&clock);

    CGPS* gps = scraper->Gps();
    ASSERT_NE(gps, nullptr);
    gps->SetWaits(gnsstest::FastWaits());
    ShortenLinkWaits(gps->Comms());
    gps->SetFarEndSilent([this] { return mainSim->Quiet(); });
    gps->SetClock(&clock);
    gps->SetAuxiliaryGPS(aux.get(), false, false, false, false);
    scraper->UpdateParametersFromXML(*file);
    scraper->SetElevationSurface(&design, false);

    aux->OpenComms(true);
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return aux->CommsConnected() && !aux->Connecting(); },
                                            gnsstest::kPatience));
    ASSERT_TRUE(scraper->OpenComms() || scraper->EventThreadRunning());
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                            gnsstest::kPatience));
  }
  void TearDown() override
  {
    if (scraper) {
      scraper->ShutDownEventThread(false);
      scraper->SetElevationSurface(nullptr, false);
      if (CGPS* gps = scraper->Gps())
        gps->SetAuxiliaryGPS(nullptr, false, false, false, false);
    }
    scraper.reset();
    aux.reset();
    mainSim.reset();
    auxSim.reset();
  }
  // Puts both antennas where the simulators say (the main one at elevation `z`, the right one
  // `rise` higher) and waits until the bowl's cross slope has taken the new grade and `more`
  // passes ran after that.
  bool StandAt(double z, double rise, double grade, int more)
  {
    const auto main = At(localization, kNorth, kEast, z);
    const auto right = At(localization, kNorth, kEast + kAntennaSpacing, z + rise);
    mainSim->SetPosition(main.Latitude, main.Longitude, main.Height);
    auxSim->SetPosition(right.Latitude, right.Longitude, right.Height);
    if (!testsupport::WaitFor(
            [&] {
              double slope = 0.0;
              return scraper->CrossSlope(slope) && std::fabs(slope - grade) < 1e-9;
            },
            gnsstest::kPatience))
      return false;
    const int start = scraper->passes.load();
    return testsupport::WaitFor([&] { return scraper->passes.load() >= start + more; }, gnsstest::kPatience);
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  CGeoSurface design{viewstest::PlaneTIN(kN0, kE0, 1100, 2100, kZ0, kGradeNorth, kGradeEast), geosurf_TIN};
  sensortest::TestClock clock;
  std::unique_ptr<gnsstest::ReceiverSimulator> mainSim, auxSim;
  std::unique_ptr<CXMLMachineFile> file, auxFile;
  std::unique_ptr<gnsstest::TestGPS> aux;
  std::unique_ptr<RunScraper> scraper;
};

TEST_F(ScraperOnTwoReceivers, TheBowlTakesTheGradeBetweenTheAntennasAndHangsItsEdgesAlongIt)
{
  // The receiver's own cross-slope sensor is the bowl's; the main slope has no sensor.
  CSlopeSensor* dual = scraper->Gps()->GetSlopeSensor(SLOPE_AXIS_CROSS, L"Scraper", SLOPE_MOUNT_ANY);
  ASSERT_NE(dual, nullptr);
  EXPECT_EQ(scraper->Bowl()->CrossSlopeSensor(), dual);
  EXPECT_EQ(scraper->Bowl()->MainSlopeSensor()->Identifier(), CNoSlopeSensor::StaticIdentifier());

  // The bowl's edges hang the receiver's antenna height below the antenna, the width of the bowl
  // apart along the grade: the file gives the antenna no offset across the bowl, so it stands
  // over the primary (left) edge.
  const double above = scraper->Bowl()->SensorOffsetAbove();
  const double width = scraper->Bowl()->Width();
  const struct {
    double z, rise;
  } places[] = {{31.0, 0.1}, {30.2, -0.25}, {32.5, 0.0}, {31.4, 0.6}};
  for (const auto& p : places) {
    SCOPED_TRACE(p.rise);
    const double grade = std::atan(p.rise / kAntennaSpacing);
    ASSERT_TRUE(StandAt(p.z, p.rise, grade, 4));
    double slope = 0.0;
    ASSERT_TRUE(dual->GetSlope(slope));
    EXPECT_NEAR(slope, grade, 1e-9);

    const RunScraper::Pass pass = scraper->Read();
    CGeoPoint left = pass.left, right = pass.right;
    EXPECT_NEAR(left.Northing(), kNorth, 0.05);
    EXPECT_NEAR(left.Easting(), kEast + above * std::sin(grade), 1e-3);
    EXPECT_NEAR(left.Elevation(), p.z - above * std::cos(grade), 1e-3);
    EXPECT_NEAR(right.Northing(), left.Northing(), 1e-6);
    EXPECT_NEAR(right.Easting() - left.Easting(), width * std::cos(grade), 1e-6);
    EXPECT_NEAR(right.Elevation() - left.Elevation(), width * std::sin(grade), 1e-6);
    if (p.rise == 0.0) {
      // Level across, the bowl's control point is its primary edge: both sides show the design
      // above it.
      const double cutFill = DesignAt(left.Northing(), left.Easting()) - left.Elevation();
      EXPECT_NEAR(pass.leftCutFill, cutFill, 1e-6);
      EXPECT_NEAR(pass.rightCutFill, cutFill, 1e-6);
    }
  }
}

// The second receiver loses its fix: the positions it reports without one never reach the
// slope; once it has its fix again the next grade does.
TEST_F(ScraperOnTwoReceivers, PositionsOfASecondReceiverWithoutAFixNeverReachTheSlope)
{
  const double before = std::atan(0.1 / kAntennaSpacing);
  ASSERT_TRUE(StandAt(31.0, 0.1, before, 2));
  auxSim->SetSolution(0);
  const auto right = At(localization, kNorth, kEast + kAntennaSpacing, 31.5);
  auxSim->SetPosition(right.Latitude, right.Longitude, right.Height);
  // Both receivers go on reporting: passes run and the second receiver's fix word drops.
  const int start = scraper->passes.load();
  ASSERT_TRUE(testsupport::WaitFor(
      [&] { return scraper->passes.load() >= start + 6 && !(aux->PosFix() & 0x02); }, gnsstest::kPatience));
  const int epochs = auxSim->Epochs();
  ASSERT_TRUE(testsupport::WaitFor([&] { return auxSim->Epochs() >= epochs + 4; }, gnsstest::kPatience));
  double slope = 0.0;
  ASSERT_TRUE(scraper->CrossSlope(slope));
  EXPECT_NEAR(slope, before, 1e-9);

  auxSim->SetSolution(4);
  const double after = std::atan(0.5 / kAntennaSpacing);
  EXPECT_TRUE(testsupport::WaitFor(
      [&] { return scraper->CrossSlope(slope) && std::fabs(slope - after) < 1e-9; }, gnsstest::kPatience))
      << slope;
}

// A receiver whose one antenna is a twin (fore and aft) and the box, both as the sensor input: the
// bowl's main slope is what the receiver makes of the pitch its attitude sentences report (on the
// pitch axis, negated), its cross slope the box's.
class ScraperOnTwinAntennaAndBox : public ::testing::Test {
protected:
  void SetUp() override
  {
    sim = std::make_unique<gnsstest::ReceiverSimulator>(At(localization, kNorth, kEast, 31.0));
    Choices choices;
    choices.control = L"Kordel";
    choices.sensor = L"Kordel";
    file = ScraperFile(choices);
    XMLGPS record;
    record.Name = L"Implement Middle";
    ASSERT_TRUE(file->ExtractRecord(record, 0));
    record.Comms = gnsstest::TcpRecord(sim->Port(), gnsstest::ReceiverSimulator::Options{}.Password).Comms;
    record.Antenna.Type = CString(CAntennaHalvexEbriskInLine().Identifier().c_str());
    ASSERT_TRUE(file->ModifyRecord(record, 0));
    XMLKordel box;
    box.Comms = link->Comms();
    ASSERT_TRUE(file->CreateRecord(box));
    scraper = std::make_unique<RunScraper>(L"Scraper 7", *file);
    scraper->ControlBox()->SetTiming(kordeltest::FastTiming(&boxClock));
    CGPS* gps = scraper->Gps();
    gps->SetWaits(gnsstest::FastWaits());
    ShortenLinkWaits(gps->Comms());
    gps->SetFarEndSilent([this] { return sim->Quiet(); });
    gps->SetClock(&clock);
    scraper->UpdateParametersFromXML(*file);
    scraper->SetElevationSurface(&design, false);
    ASSERT_TRUE(scraper->OpenComms() || scraper->EventThreadRunning());
    ASSERT_TRUE(testsupport::WaitForQuickly([&] { return gps->CommsConnected() && !gps->Connecting(); },
                                            gnsstest::kPatience));
    ASSERT_TRUE(kordeltest::Await([&] { return scraper->ControlBox()->CommsIsOpen(); }));
    ASSERT_TRUE(link->AwaitRepliesSent());
  }
  void TearDown() override
  {
    if (scraper) {
      scraper->ShutDownEventThread(false);
      scraper->SetElevationSurface(nullptr, false);
      scraper->CloseComms();
    }
    scraper.reset();
    sim.reset();
  }

  simtest::ScopedLocalization localization{simtest::ScopedLocalization::Calibrated};
  CGeoSurface design{viewstest::PlaneTIN(kN0, kE0, 1100, 2100, kZ0, kGradeNorth, kGradeEast), geosurf_TIN};
  sensortest::TestClock clock;
  kordeltest::TestClock boxClock;
  std::unique_ptr<gnsstest::ReceiverSimulator> sim;
  std::unique_ptr<kordeltest::KordelBoxLink> link = kordeltest::MakeBoxLink(kordeltest::LinkKind::Serial);
  std::unique_ptr<CXMLMachineFile> file;
  std::unique_ptr<RunScraper> scraper;
};

TEST_F(ScraperOnTwinAntennaAndBox, TheMainSlopeIsTheReceiversPitchAndTheCrossSlopeTheBoxs)
{
  CSlopeSensor* main = scraper->Gps()->GetSlopeSensor(SLOPE_AXIS_MAIN, L"Scraper", SLOPE_MOUNT_ANY);
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(scraper->Bowl()->MainSlopeSensor(), main);
  ASSERT_EQ(scraper->Bowl()->CrossSlopeSensor(),
            scraper->ControlBox()->GetSlopeSensor(SLOPE_AXIS_CROSS, L"Scraper", SLOPE_MOUNT_ANY));
  const struct {
    double pitchDegrees;
    std::int16_t crossCounts;
  } cases[] = {{2.5, 120}, {-3.75, -80}, {0.0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pitchDegrees);
    sim->SetAttitude(15.0, c.pitchDegrees, true);
    ASSERT_TRUE(link->Push(kordeltest::KordelBox::SensorPacket(KORDEL_CrossSlopeValid, c.crossCounts)));
    // The receiver hands its pitch-axis sensor the sentence's pitch p negated, after dividing
    // its sine by the cosine of the machine's pitch, which the machine hands the receiver back
    // with each pass. That pitch is the bowl's main slope, this very reading: sentence by
    // sentence the slope moves from -p on through -asin(tan p) and settles where
    // s = -asin(sin p / cos s). A busy machine runs many passes before the test looks, so the
    // slope is looked for between -p and where it settles, not short of it.
    const double p = c.pitchDegrees * M_PI / 180.0, expectedCross = c.crossCounts / 4000.0;
    double settled = -p;
    for (int i = 0; i < 100; ++i)
      settled = -std::asin(std::sin(p) / std::cos(settled));
    const double low = std::min(-p, settled) - 1e-9;
    const double high = std::max(-p, settled) + 1e-9;
    double mainSlope = 1e9, sensorSlope = -1e9, crossSlope = 1e9;
    const bool reached = testsupport::WaitFor(
        [&] {
          CSingleLock between(&scraper->EventProcessingLock(), TRUE);
          return scraper->Bowl()->GetMainSlope(mainSlope) && main->GetSlope(sensorSlope) &&
                 scraper->Bowl()->GetCrossSlope(crossSlope) && mainSlope == sensorSlope && mainSlope >= low &&
                 mainSlope <= high && crossSlope == expectedCross;
        },
        gnsstest::kPatience);
    EXPECT_TRUE(reached) << "main " << mainSlope << " (the receiver's " << sensorSlope << ") cross " << crossSlope;
    EXPECT_TRUE(main->SlopeValid());
  }
}

} // namespace elevating_scraper_receivers_test
