// The soil compactor model: what it builds from its file, its records, its answers, its slopes
// from the design while simulated, its avoidance outline and tyre tracks, its outlines, its
// setup pages and sensor buttons, and its simulator.
#include "rigvane/compactors/Compactor.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/GPSSimulator.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/CompactorBlade.h"
#include "dovrel/propulsion/Wheels.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLSensorRecords.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "rigvane/tests/haul/DumpTruckTestSupport.h"
#include "rigvane/tests/support/ViewsTestSupport.h"
#include "rigvane/views/SensorButtonList.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "testsupport/WaitFor.h"

#include "rigvane/tests/compactors/GnssPageKinds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace soilcompactortest {

// Builds small machine files in memory, makes compactors from them and compares their parts,
// slopes, outlines, pages and records with numbers worked out by hand. A FileSpec becomes a file
// in SoilCompactorFile, and Made constructs a TestSoilCompactor from it and applies its
// parameters; the subclass opens up inner state that the tests read. Where a design or simulator
// is used, it is attached after the parameters have been applied, and a design is detached again
// before the test ends. The last test runs passes on the event thread while the test's own thread
// reapplies files, so it counts passes and takes the machine's lock.
struct FileSpec {
  CString receiverType = L"GPS";
  CString receiverName; // none: the record has no name
  bool dimensions = false;
  double length = 6.0, width = 2.5, height = 3.2;
};

std::unique_ptr<CXMLMachineFile> SoilCompactorFile(const FileSpec& spec)
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  XMLMachine header;
  header.Type = CCompactor::StaticIdentifier();
  header.Name = L"Soil 1";
  header.CurrentPositionInput = L"Generic";
  header.CurrentSensorInput = L"None";
  // The same type goes into the header and the receiver's record, so the two cannot disagree.
  header.CurrentSensorType = spec.receiverType;
  file->CreateHeader(header);
  XMLPositionSensor receiver;
  receiver.Name = spec.receiverName;
  receiver.Type = spec.receiverType;
  file->CreateRecord(receiver);
  // Without this flag the file has no dimensions record at all, which is how the tests reach the
  // compactor's own defaults.
  if (spec.dimensions) {
    XMLVehicleDimensions dimensions;
    dimensions.Length = spec.length;
    dimensions.Width = spec.width;
    dimensions.Height = spec.height;
    file->CreateRecord(dimensions);
  }
  return file;
}

// The compactor with the tests' access to its path estimator and slope steps.
class TestSoilCompactor : public CCompactor {
public:
  using CCompactor::CCompactor;
  using CCompactor::SetSimulatorActive;
  using CCompactor::SurfaceSlopes;
  // A reference into the compactor, valid only as long as the compactor lives.
  const CPathCalc& Path() const { return m_path; }
  CSensorButtonList* ButtonList() const { return m_sensorButtonList; }
  unsigned CurrentCombination() const { return m_currentCombination; }
  double Main() const { return m_mainSlope; }
  double Cross() const { return m_crossSlope; }
};

// Constructs and then applies the file, in that order. The file is gone on return, so tests that
// need it again, to write it or to read it a second time, build the compactor themselves.
std::unique_ptr<TestSoilCompactor> Made(const FileSpec& spec)
{
  auto file = SoilCompactorFile(spec);
  auto compactor = std::make_unique<TestSoilCompactor>(L"Soil 1", *file);
  compactor->UpdateParametersFromXML(*file);
  return compactor;
}

TEST(SoilCompactor, TheFactoryMakesTheCompactorWithItsPartsAndAnswers)
{
  auto file = SoilCompactorFile(FileSpec());
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Soil 1", file.get()));
  auto* compactor = dynamic_cast<CCompactor*>(machine.get());
  ASSERT_NE(compactor, nullptr);
  EXPECT_EQ(compactor->Identifier(), CString(L"Compactor"));
  EXPECT_EQ(compactor->StringID(), 13260u);
  EXPECT_EQ(compactor->MenuIconID(), 13047u);
  EXPECT_TRUE(compactor->CanUseGPS());
  EXPECT_TRUE(compactor->CanUseAugmentedGPS());
  EXPECT_TRUE(compactor->CanUseCodeDifferentialGPS());
  EXPECT_TRUE(compactor->SensorMachineBodyOK(L"anything"));
  EXPECT_TRUE(compactor->RaiseImplementViewPoint());
  EXPECT_TRUE(compactor->AllowNavigation());
  EXPECT_TRUE(compactor->CanDoLightBars());
  EXPECT_TRUE(compactor->PlatformOK());
  // This machine offers no slope adjustment dialog, so callers must be ready for null.
  EXPECT_EQ(compactor->GetSlopeAdjustDlg(), nullptr);
  // One receiver, the primary sensor and the only position sensor; the drum and the wheels.
  ASSERT_NE(compactor->Receiver(), nullptr);
  EXPECT_EQ(compactor->PrimarySensor(), compactor->Receiver());
  // The casts to the base class make both sides the same pointer type; Blade and Implement are one
  // object, as are Wheels and Propulsion below.
  EXPECT_EQ(compactor->Implement(), static_cast<CImplement*>(compactor->Blade()));
  EXPECT_EQ(compactor->Blade()->Name(), CString(L"Blade"));
  EXPECT_EQ(compactor->Propulsion(), static_cast<CPropulsion*>(compactor->Wheels()));
  // The wheels' track is 0.305 of the drum's width.
  EXPECT_DOUBLE_EQ(compactor->Wheels()->TrackWidth(), 0.305 * 3.6);
}

TEST(SoilCompactor, DimensionsAndTheReceiverNameComeFromTheFileOrTheDefaults)
{
  // The first case has neither a dimensions record nor a receiver name and gets 5.0, 3.6 and 3.0 m
  // and "Implement Middle"; the second has both and keeps its own values.
  const struct {
    FileSpec spec;
    double length, width, height;
    const wchar_t* receiverName;
  } cases[] = {
      {FileSpec{}, 5.0, 3.6, 3.0, L"Implement Middle"},
      {FileSpec{L"GPS", L"Cab", true, 6.0, 2.5, 3.2}, 6.0, 2.5, 3.2, L"Cab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.receiverName).GetString());
    auto compactor = Made(c.spec);
    EXPECT_DOUBLE_EQ(compactor->BodyLength(), c.length);
    EXPECT_DOUBLE_EQ(compactor->BodyWidth(), c.width);
    EXPECT_DOUBLE_EQ(compactor->BodyHeight(), c.height);
    // The drum is 3.6 m whatever the body.
    EXPECT_DOUBLE_EQ(compactor->Implement()->Width(), 3.6);
    EXPECT_EQ(compactor->Receiver()->Name(), CString(c.receiverName));
  }
}

TEST(SoilCompactor, TheReceiverTypeChoosesTheReceiverAndItsMotionLimits)
{
  // The tolerance goes with the receiver: 1.5 for SBAS, 0.75 for code differential, 0.6 for the
  // plain one. A type that is not known gives the plain receiver instead of none.
  const struct {
    CString type;
    bool sbas, codeDifferential;
    double machineTolerance;
  } cases[] = {
      {CHalvexSBASGPS::StaticIdentifier(), true, false, 1.5},
      {CHalvexCodeDifferentialGPS::StaticIdentifier(), false, true, 0.75},
      {CGPS::StaticIdentifier(), false, false, 0.6},
      {L"Something Else", false, false, 0.6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.type).GetString());
    FileSpec spec;
    spec.receiverType = c.type;
    auto compactor = Made(spec);
    CPositionSensor* receiver = compactor->Receiver();
    EXPECT_EQ(dynamic_cast<CHalvexSBASGPS*>(receiver) != nullptr, c.sbas);
    EXPECT_EQ(dynamic_cast<CHalvexCodeDifferentialGPS*>(receiver) != nullptr, c.codeDifferential);
    // Holds for every row: the two special receivers are kinds of CGPS too, so this cast alone
    // does not tell them apart.
    EXPECT_NE(dynamic_cast<CGPS*>(receiver), nullptr);
    EXPECT_DOUBLE_EQ(compactor->Path().MinPosTolerance(), c.machineTolerance);
    // The regression count stays at 6 whatever the receiver; only the tolerance changes.
    EXPECT_EQ(compactor->Path().MaxRegressionCount(), 6);
  }
}

TEST(SoilCompactor, LeftAndRightCutFillAreTheDrumsOne)
{
  auto compactor = Made(FileSpec());
  // Zero, a positive and a negative value. The sides are compared with the drum's own last result
  // and not with dz, so this test leaves the sign and scale of that result open.
  for (double dz : {0.0, 0.125, -0.3}) {
    compactor->Implement()->SetElevation(dz);
    EXPECT_DOUBLE_EQ(compactor->LeftCutFill(), compactor->Implement()->GetLastCalcDz()) << dz;
    EXPECT_DOUBLE_EQ(compactor->RightCutFill(), compactor->LeftCutFill()) << dz;
  }
}

// The main slope is the grade between the two points if it is set, else the front point's slope
// along. The cross slope is the mean of front and rear if both are set, else the front's. Without
// a front point both stay unset, even if the rear point has slopes.
TEST(SoilCompactor, TheDesignSlopesTakeTheFrontPointAndTheRearOnlyWhereBothAreSet)
{
  constexpr double kUnset = GEO_UNSET;
  // In "both set" the cross slope is (0.04 + 0.02) / 2 = 0.03. "rear across missing" shows that
  // the main slope is the grade, 0.018, and not the mean of the slopes along, which would be
  // 0.015.
  const struct {
    const char* name;
    double frontAlong, frontAcross, rearAlong, rearAcross, grade;
    double mainSlope, crossSlope;
  } cases[] = {
      {"both set", 0.02, 0.04, 0.01, 0.02, 0.015, 0.015, 0.03},
      {"rear missing", 0.02, 0.04, kUnset, kUnset, kUnset, 0.02, 0.04},
      {"front missing", kUnset, kUnset, 0.01, 0.02, kUnset, kUnset, kUnset},
      {"rear across missing", 0.02, 0.04, 0.01, kUnset, 0.018, 0.018, 0.04},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a value that no case expects, so an output left unwritten would fail.
    double mainSlope = 1.0, crossSlope = 1.0;
    TestSoilCompactor::SurfaceSlopes(c.frontAlong, c.frontAcross, c.rearAlong, c.rearAcross, c.grade,
                                     mainSlope, crossSlope);
    EXPECT_DOUBLE_EQ(mainSlope, c.mainSlope);
    EXPECT_DOUBLE_EQ(crossSlope, c.crossSlope);
  }
}

TEST(SoilCompactor, SimulatedItTakesTheDesignsSlopesUnderItsBodyAndOtherwiseTheBases)
{
  // The design: z = 100 + 0.02 (north - 4900) - 0.01 (east - 1900), facing north.
  CGeoSurface design{viewstest::PlaneTIN(4900, 1900, 5100, 2100, 100.0, 0.02, -0.01), geosurf_TIN};
  // The compactor stands inside the plane's area, where the design's height is 100 + 2 - 1 = 101,
  // heading 0.
  auto compactor = Made(FileSpec());
  compactor->SetElevationSurface(&design, false);
  CGeoPoint at(5000.0, 2000.0, 104.0);
  compactor->UpdatePosition(at, 0.0, 0.0, 0.0, 0.0);

  // First without simulation, to have the base class's slopes for comparison.
  compactor->CalcMainCrossSlope(at);
  const double baseMain = compactor->Main(), baseCross = compactor->Cross();
  EXPECT_NE(baseMain, std::atan(0.02)) << "outside simulation the design is not asked";

  // The position and the design are unchanged, so this switch alone accounts for the new slopes.
  compactor->SetSimulatorActive(true);
  compactor->CalcMainCrossSlope(at);
  // Both points lie on the plane: the grade (an angle) between them is the plane's along the
  // heading, the cross slope the mean of two equal cross slopes, the plane's across it.
  EXPECT_NEAR(compactor->Main(), std::atan(0.02), 1e-9);
  // Only the size is fixed here, not the sign, which depends on the side taken as positive.
  EXPECT_NEAR(std::abs(compactor->Cross()), std::atan(0.01), 1e-9);
  EXPECT_NE(compactor->Cross(), baseCross);

  // Off the design both points miss: the unset value stays.
  CGeoPoint away(8000.0, 8000.0, 104.0);
  // Far beyond the plane's northings of 4900 to 5100 and eastings of 1900 to 2100. The slopes of
  // the last good position must not be kept.
  compactor->UpdatePosition(away, 0.0, 0.0, 0.0, 0.0);
  compactor->CalcMainCrossSlope(away);
  EXPECT_EQ(compactor->Main(), GEO_UNSET);
  EXPECT_EQ(compactor->Cross(), GEO_UNSET);
  // The compactor is given a plain pointer to a local design, so it is detached while the design
  // still exists.
  compactor->SetElevationSurface(nullptr, false);
}

// The fourth argument comes back as the cross slope and the fifth as the main slope. The two
// differ in sign and size, so swapping them would fail.
TEST(SoilCompactor, AGivenPoseKeepsItsSlopes)
{
  auto compactor = Made(FileSpec());
  CGeoPoint position(100.0, 200.0, 30.0);
  compactor->UpdatePosition(position, 0.5, 0.0, 0.03, -0.02);
  EXPECT_DOUBLE_EQ(compactor->Cross(), 0.03);
  EXPECT_DOUBLE_EQ(compactor->Main(), -0.02);
}

TEST(SoilCompactor, TheAvoidanceOutlineRunsFromTheBodysRearToTheDrum)
{
  auto compactor = Made(FileSpec{L"GPS", L"", true, 6.0, 2.5, 3.2});
  CGeoPolyLine polygon;
  // None of the expected corners depends on the 99.0 passed here.
  ASSERT_TRUE(compactor->CreateAvoidancePolygon(polygon, 99.0));
  // Four points and the closed flag: the first corner is not repeated at the end.
  ASSERT_EQ(polygon.size(), 4u);
  EXPECT_TRUE(polygon.IsClosed());
  CGeoPoint mid, left, right;
  compactor->Implement()->MidEdge(mid, false);
  compactor->Implement()->LeftEdge(left, false, false);
  compactor->Implement()->RightEdge(right, false, false);
  // The body frame is the identity before the first position pass.
  const struct {
    // The rear corners lie one body length, 6.0, behind the drum's middle and half the body's
    // width, 2.5 / 2 = 1.25, to each side; the front corners are the drum's edges. The order is
    // rear left, rear right, front right, front left, so the outline does not cross itself.
    double north, east;
  } expected[] = {{mid.Northing() - 6.0, mid.Easting() - 1.25},
                  {mid.Northing() - 6.0, mid.Easting() + 1.25},
                  {right.Northing(), right.Easting()},
                  {left.Northing(), left.Easting()}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(polygon[i].Northing(), expected[i].north, 1e-9) << i;
    EXPECT_NEAR(polygon[i].Easting(), expected[i].east, 1e-9) << i;
  }
}

TEST(SoilCompactor, TheAsBuiltShapesAreTheTwoTyreTracksBehindTheDrumEdges)
{
  auto compactor = Made(FileSpec());
  compactor->Implement()->ChangeSensorOffset(1.0, 0.8, 0.0);
  compactor->Wheels()->SetTrackLength(3.0);
  compactor->Wheels()->SetTrackWidth(1.1);
  compactor->Wheels()->SetFrontAxleAhead(0.4);
  // How far the tracks start behind the drum's edges: half the track length less the sensor's
  // offset ahead and the axle's distance. With an offset of 1.0 that is 1.5 - 1.4 = 0.1 m.
  const double back = 3.0 / 2.0 - (compactor->Implement()->SensorOffsetAhead() + 0.4);
  CGeoPoint left, right;
  compactor->Implement()->LeftEdge(left, false, false);
  compactor->Implement()->RightEdge(right, false, false);
  // Both values of the flag must give the same shapes and points.
  for (bool edgeFlag : {false, true}) {
    // Filled with three stray entries to show that the call replaces what the vector held and does
    // not append.
    std::vector<WORD> shapes{7, 7, 7};
    std::vector<CGeoPoint> points;
    ASSERT_TRUE(compactor->GetAsBuiltShapes(shapes, points, edgeFlag, false));
    EXPECT_EQ(shapes, (std::vector<WORD>{0, 0}));
    ASSERT_EQ(points.size(), 4u);
    const struct {
      // Two points for each track: the drum's edge first, then a track width of 1.1 m in towards
      // the middle, which is plus on the left and minus on the right.
      double north, east;
    } expected[] = {{left.Northing() - back, left.Easting()},
                    {left.Northing() - back, left.Easting() + 1.1},
                    {right.Northing() - back, right.Easting()},
                    {right.Northing() - back, right.Easting() - 1.1}};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(points[i].Northing(), expected[i].north, 1e-9) << i;
      EXPECT_NEAR(points[i].Easting(), expected[i].east, 1e-9) << i;
    }
  }
}

TEST(SoilCompactor, ThePlanTyresAreFortyPercentOfTheDrumAndOnePointTwoMetresOnANarrowOne)
{
  const struct {
    // 0.4 * 3.6 = 1.44 and 0.4 * 0.1 = 0.04, while 0.049 and 0 fall back to 1.2 m. The change
    // therefore lies above 0.049 and no higher than 0.1.
    double drumWidth, tyreLength;
  } cases[] = {{3.6, 1.44}, {0.1, 0.04}, {0.049, 1.2}, {0.0, 1.2}};
  auto compactor = Made(FileSpec());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drumWidth);
    compactor->Implement()->SetWidth(c.drumWidth);
    // The outlines are rebuilt after each new width, before they are read.
    compactor->CreateDrawingPolys();
    for (int tyre : {CCompactor::kPlanLeftTyre, CCompactor::kPlanRightTyre, CCompactor::kPlanRearLeftTyre,
                     CCompactor::kPlanRearRightTyre}) {
      std::vector<CGeoPoint> outline = compactor->DrawingOutline(tyre);
      ASSERT_EQ(outline.size(), 4u);
      // Points 0 and 3 are the two ends of one long side, so their difference in northing is the
      // tyre's length.
      EXPECT_NEAR(outline[0].Northing() - outline[3].Northing(), c.tyreLength, 1e-12) << tyre;
      // The tyre's width has no fallback: it stays 0.305 of the drum, down to nothing for a drum
      // of no width.
      EXPECT_NEAR(std::abs(outline[1].Easting() - outline[0].Easting()), 0.305 * c.drumWidth, 1e-12) << tyre;
    }
    // The rear tyres are the front ones 0.7 of the body length back.
    EXPECT_NEAR(compactor->DrawingOutline(CCompactor::kPlanLeftTyre)[0].Northing() -
                    compactor->DrawingOutline(CCompactor::kPlanRearLeftTyre)[0].Northing(),
                0.7 * 5.0, 1e-12);
  }
}

TEST(SoilCompactor, TheOutlinesHaveTheirShapesAndTheSideViewIsFittedToTheBody)
{
  const struct {
    int outline;
    size_t points;
  } counts[] = {{CCompactor::kPlanDrum, 5},         {CCompactor::kPlanBody, 7},
                {CCompactor::kProfileDrum, 12},     {CCompactor::kProfileRearWheel, 12},
                {CCompactor::kProfileRearBody, 10}, {CCompactor::kProfileFrontFrame, 8},
                {CCompactor::kProfileCabWindow, 4}, {CCompactor::kProfileBlade, 4}};
  auto compactor = Made(FileSpec{L"GPS", L"", true, 6.428, 2.5, 3.2});
  for (const auto& c : counts)
    EXPECT_EQ(compactor->DrawingOutline(c.outline).size(), c.points) << c.outline;
  // An index past the last outline or below zero gives an empty outline, not a failure.
  EXPECT_TRUE(compactor->DrawingOutline(CCompactor::kOutlineCount).empty());
  EXPECT_TRUE(compactor->DrawingOutline(-1).empty());

  // The reference drum and rear wheel stand 3.214 m apart; a 6.428 m body doubles that, and the
  // half turn puts the rear wheel behind the drum.
  std::vector<CGeoPoint> drum = compactor->DrawingOutline(CCompactor::kProfileDrum);
  std::vector<CGeoPoint> wheel = compactor->DrawingOutline(CCompactor::kProfileRearWheel);
  // The factor is 6.428 / 3.214 = 2. Point 9 is taken on both twelve-point rings, so the
  // difference is the distance between their centres.
  EXPECT_NEAR(drum[9].Northing() - wheel[9].Northing(), 2.0 * (3.213897 - 0.000358), 1e-6);
  // Points 3 and 9 are six apart on a ring of twelve, opposite each other, so this is the drum's
  // height. It grows by the same factor of 2 taken from the length; the body's height of 3.2 plays
  // no part.
  EXPECT_NEAR(drum[3].Elevation() - drum[9].Elevation(), 2.0 * (1.606077 + 0.001139), 1e-6);
}

// ---- Pages and buttons ----

using compactorpages::GnssPageKinds;

// The radio page is left out for the SBAS receiver. The comms page is left out only when an
// options page is passed and the position input is "Dostrel"; with "Dostrel" but no options page
// it stays, as the first case shows.
TEST(SoilCompactorPages, TheListFollowsTheReceiverAndThePositionInput)
{
  const CString gps = CGPS::StaticIdentifier();
  const CString codeDifferential = CHalvexCodeDifferentialGPS::StaticIdentifier();
  const CString sbas = CHalvexSBASGPS::StaticIdentifier();
  using K = std::vector<std::string>;
  const struct {
    CString sensorId;
    const wchar_t* positionInput;
    bool options;
    K kinds;
  } cases[] = {
      {gps, L"Dostrel", false, {"antenna", "comms", "precisions", "radio"}},
      {gps, L"Generic", true, {"antenna", "comms", "precisions", "radio"}},
      {gps, L"Dostrel", true, {"antenna", "precisions", "radio"}},
      {codeDifferential, L"Dostrel", true, {"antenna", "precisions", "radio"}},
      {sbas, L"Dostrel", true, {"antenna", "precisions"}},
      {sbas, L"Generic", true, {"antenna", "comms", "precisions"}},
  };
  CMachineOptionsDlg options(13016);
  auto compactor = Made(FileSpec());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(CStringA(c.sensorId).GetString()) + " " + CStringA(c.positionInput).GetString());
    // The position input is static and shared by all pages, so each case starts from a reset, and
    // another one after the loop keeps the last case from reaching later tests.
    CRigvanePage::ResetSharedState();
    CRigvanePage::m_positionInput = c.positionInput;
    // Starts with a null entry, which GetSetupPages has to drop: the kinds and pages.front() below
    // are right only for a list filled afresh.
    std::vector<CRigvanePage*> pages{nullptr};
    compactor->GetSetupPages(pages, c.sensorId, SMP_BODY, c.options ? &options : nullptr);
    // The pages belong to the caller. They are taken over before the checks, so they are freed
    // even when an ASSERT leaves the test early.
    std::vector<std::unique_ptr<CRigvanePage>> owned(pages.begin(), pages.end());
    EXPECT_EQ(GnssPageKinds(pages), c.kinds);
    auto* antenna = dynamic_cast<CGPSImplementDlg*>(pages.front());
    ASSERT_NE(antenna, nullptr);
    EXPECT_EQ(antenna->m_titleID, 13261u);
    EXPECT_EQ(antenna->m_bitmapID, 13046u);
    // The page has its own antenna name, not the "Implement Middle" that a receiver without a name
    // gets.
    EXPECT_EQ(antenna->m_gpsName, CString(L"Implement Right"));
    // Follows the sensor id passed in; the compactor itself has a plain GPS receiver in every
    // case.
    EXPECT_EQ(antenna->m_gpsType, c.sensorId);
    EXPECT_EQ(antenna->m_implementName, CString(L"Blade"));
    EXPECT_EQ(antenna->m_implementType, CString(L"Fixed Blade"));
  }
  CRigvanePage::ResetSharedState();
}

TEST(SoilCompactorPages, TheReceiverIsOneButtonOfTheElevationOnlyCombination)
{
  auto compactor = Made(FileSpec());
  compactor->PopulateSensorButtonList();
  // PopulateSensorButtonList leaves the combination it chose in a member, which is read here
  // through the test subclass.
  EXPECT_EQ(compactor->CurrentCombination(), 13010u);
}

// ---- Records ----

TEST(SoilCompactor, TheInclinometerAndTiltOffsetsRoundTripAndAreWrittenOnce)
{
  auto file = SoilCompactorFile(FileSpec());
  XMLInclinometer inclinometer;
  inclinometer.Name = L"Body";
  inclinometer.NodeID = 7;
  inclinometer.FilterLevel = 3.0;
  file->CreateRecord(inclinometer);
  XMLTiltOffset tilt;
  tilt.Name = L"TiltSensor";
  // Pitch and roll differ in sign and size, so a mix-up of the two would show.
  tilt.Pitch = 0.25;
  tilt.Roll = -0.5;
  file->CreateRecord(tilt);

  // Constructed directly and not by Made, because the file needs its two extra records before it
  // is read.
  TestSoilCompactor compactor(L"Soil 1", *file);
  compactor.UpdateParametersFromXML(*file);
  EXPECT_EQ(compactor.Inclinometer().NodeID, 7u);
  EXPECT_DOUBLE_EQ(compactor.Inclinometer().FilterLevel, 3.0);
  EXPECT_DOUBLE_EQ(compactor.PitchOffset(), 0.25);
  EXPECT_DOUBLE_EQ(compactor.RollOffset(), -0.5);
  EXPECT_EQ(compactor.SlopeSensorInput(), CString(L"None"));

  // Written, read and written again: the same document, one offsets record.
  CXMLMachineFile first;
  first.NewDocument();
  compactor.BuildXML(first);
  TestSoilCompactor reread(L"Soil 1", first);
  reread.UpdateParametersFromXML(first);
  CXMLMachineFile second;
  second.NewDocument();
  reread.BuildXML(second);
  // The whole documents are compared as text, so a record lost, added or changed by the second
  // trip shows up, even one that no accessor here reads.
  EXPECT_EQ(first.WriteToStringUtf8(false), second.WriteToStringUtf8(false));
  // Writing into a file that has the records modifies them: still one offsets record.
  reread.BuildXML(second);
  XMLTiltOffset written;
  written.Name = L"TiltSensor";
  ASSERT_TRUE(second.ExtractRecord(written, 0));
  EXPECT_DOUBLE_EQ(written.Pitch, 0.25);
  // Index 0 was found above; a failure at index 1 shows that the second write did not add another
  // offsets record.
  EXPECT_FALSE(second.ExtractRecord(written, 1));
}

TEST(SoilCompactor, AFileWithoutTheRecordsGivesNoNodeAndZeroOffsets)
{
  auto compactor = Made(FileSpec());
  // The largest 32-bit value, -1 stored in a DWORD, stands for no node, so that 0 is not what a
  // missing record gives.
  EXPECT_EQ(compactor->Inclinometer().NodeID, 4294967295u);
  EXPECT_DOUBLE_EQ(compactor->PitchOffset(), 0.0);
  EXPECT_DOUBLE_EQ(compactor->RollOffset(), 0.0);
}

// ---- Simulator ----

TEST(SoilCompactor, TheSimulatorTakesTheReceiversPlaceUnderItsName)
{
  FileSpec spec;
  // An SBAS receiver with a name of its own, so that both the change of type and the keeping of
  // "Mast" can be seen.
  spec.receiverType = CHalvexSBASGPS::StaticIdentifier();
  spec.receiverName = L"Mast";
  auto compactor = Made(spec);
  GPSSimulatorSeams seams;
  seams.TickMs = 1;
  // The seams go in before StartSimulator, which puts the simulator in the receiver's place.
  compactor->SetSimulatorSeams(seams);
  ASSERT_TRUE(compactor->StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(compactor->Receiver());
  ASSERT_NE(simulator, nullptr);
  EXPECT_EQ(compactor->PrimarySensor(), compactor->Receiver());
  EXPECT_EQ(simulator->Name(), CString(L"Mast"));
  simulator->CloseComms();
}

// ---- Driven on the event thread ----

// A compactor that counts its position passes.
class PassingCompactor : public TestSoilCompactor {
public:
  using TestSoilCompactor::TestSoilCompactor;
  // Stops the thread while this class is still whole: the thread calls the override below and
  // counts in `passes`, and both are gone once this destructor has finished.
  ~PassingCompactor() override { ShutDownEventThread(false); }
  // Atomic because the event thread adds to it while the test's thread reads it.
  std::atomic<int> passes{0};

protected:
  void OnPositionSensorChange() override
  {
    // The base does its pass first, so a count that has gone up means a finished pass.
    TestSoilCompactor::OnPositionSensorChange();
    ++passes;
  }
};

// The file read again on the test's thread (as a save that reapplies it does on the UI thread)
// while the simulated compactor's event thread runs its passes on a millisecond time-out, two
// files of other body lengths in turn: the passes take their slopes under points a share of the
// body length behind the drum, and the thread checker's run shows that the reading's writes of
// the length and the passes' reads do not meet. Between two passes the body is the one of the
// file read last.
TEST(SoilCompactor, ItsFileReadAgainWhileTheEventThreadPassesChangesTheBodyBetweenTwoPasses)
{
  CGeoSurface design{viewstest::PlaneTIN(4900, 1900, 5100, 2100, 100.0, 0.02, -0.01), geosurf_TIN};
  FileSpec shortSpec, longSpec;
  // The short file keeps the 6.0 by 2.5 m of FileSpec and the long one gets 8.0 by 3.0, so each
  // reading changes both length and width.
  shortSpec.dimensions = longSpec.dimensions = true;
  longSpec.length = 8.0;
  longSpec.width = 3.0;
  const auto shortFile = SoilCompactorFile(shortSpec), longFile = SoilCompactorFile(longSpec);
  PassingCompactor compactor(L"Soil 1", *shortFile);
  compactor.UpdateParametersFromXML(*shortFile);
  dumptrucktest::HeldTickClock held;
  GPSSimulatorSeams seams;
  seams.Clock = &held;
  seams.TickMs = dumptrucktest::HeldTickClock::kTickMs;
  compactor.SetSimulatorSeams(seams);
  ASSERT_TRUE(compactor.StartSimulator());
  auto* simulator = dynamic_cast<CGPSSimulator*>(compactor.Receiver());
  ASSERT_NE(simulator, nullptr);
  CGeoPoint start(5000.0, 2000.0, 104.0);
  simulator->ChangeSimulatorPos(start);
  simulator->SetSimHeading(0.0);
  // The design and the simulated state are in place before the event thread is started, so its
  // first pass already takes the design's slopes.
  compactor.SetElevationSurface(&design, false);
  compactor.SetSimulatorActive(true);
  MachineEventTiming timing;
  // Time-outs of 1 ms keep the passes coming, so that many fall close to a reading.
  timing.IdleTimeout = 1;
  timing.SimulatorTimeout = 1;
  compactor.SetEventTiming(timing);
  // Either answer will do, as long as the event thread is running.
  ASSERT_TRUE(compactor.OpenComms() || compactor.EventThreadRunning());
  // True once more than `seen` passes have finished, false after 20 s.
  const auto passedBeyond = [&](int seen) {
    return testsupport::WaitFor([&] { return compactor.passes.load() > seen; }, std::chrono::seconds(20));
  };
  ASSERT_TRUE(passedBeyond(2));

  const struct {
    CXMLMachineFile* file;
    double length, width;
  } reads[] = {{longFile.get(), 8.0, 3.0},
               {shortFile.get(), 6.0, 2.5},
               {longFile.get(), 8.0, 3.0},
               {shortFile.get(), 6.0, 2.5}};
  for (const auto& read : reads) {
    // Taken before the reading. Waiting for more than seen + 1 asks for two more finished passes,
    // because the first may have begun before the file was applied: from 10, the wait ends at 12.
    const int seen = compactor.passes.load();
    compactor.UpdateParametersFromXML(*read.file);
    ASSERT_TRUE(passedBeyond(seen + 1));
    // No pass runs while this lock is held, so length and width belong to one state. It is
    // released at the end of each turn, which lets the passes go on during the next reading.
    CSingleLock between(&compactor.EventProcessingLock(), TRUE);
    EXPECT_EQ(compactor.BodyLength(), read.length);
    EXPECT_EQ(compactor.BodyWidth(), read.width);
  }
  // Stopped here and not left to the destructor: `held` is declared after the compactor and so is
  // destroyed before it, while the simulator still uses that clock. The design is detached last,
  // when no pass can be using it.
  compactor.ShutDownEventThread(false);
  compactor.CloseComms();
  compactor.SetElevationSurface(nullptr, false);
}

} // namespace soilcompactortest
