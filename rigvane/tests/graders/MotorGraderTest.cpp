// The grader model: what it builds from its file, its answers, its setup pages, its cab menu, its
// sensor-button combinations, the simulator's blade keys and joystick buttons, its per-position
// hooks, what it logs, and the factory's grader row.
#include "rigvane/tests/graders/MotorGraderTestSupport.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/GraderBlade.h"
#include "dovrel/implement/RotationSensor.h"
#include "dovrel/propulsion/Wheels.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/tests/sensor/support/SensorTestSupport.h"
#include "dovrel/totalstation/KorvelmMC.h"
#include "dovrel/totalstation/TotalStation.h"
#include "morvath/Geo7PTrans.h"
#include "pemrin/machinefile/AsBuiltUpdateParameters.h"
#include "platform/audio/MmSystem.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/MachineLogOutput.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/MachineOptionsDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "dovrel/tests/support/SteppedClock.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/tests/support/MachineSimulatorTestSupport.h"
#include "rigvane/tests/support/ProcessHubFactory.h"
#include "vesk/data/VeskMachinePosition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace motor_grader_test {
namespace {

using gradertest::GraderFile;
using gradertest::GraderFileSpec;
using gradertest::MakeGrader;

// The case tables read in degrees; the grader, its rotation sensor and the transforms take
// radians.
double Deg(double degrees) { return degrees * std::numbers::pi / 180.0; }

// The two angles name the same direction.
testing::AssertionResult SameAngle(double a, double b)
{
  // remainder folds the difference into plus or minus half a turn, so 355 and -5 degrees compare
  // equal: their difference of 360 folds to 0. The folded value may be negative, hence the fabs
  // below.
  const double d = std::remainder(a - b, 2.0 * std::numbers::pi);
  if (std::fabs(d) < 1e-9)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << a << " and " << b << " differ by " << d;
}

// ---- Construction ----

TEST(MotorGrader, TheSensorTypeAndInputChooseTheSensorAndTheMountPointItsSide)
{
  struct Case {
    CString sensorType;
    CString positionInput;
    CString mountPoint;
    // "none" means the grader must have built no sensor; the row's side is then not read, and its
    // 0 only fills the place.
    const char* kind; // "gps", "pzgps", "station", "none"
    int side;
  };
  // The type and the input decide together: a total station on the Kordel input is built, the same
  // type on an SLR4 input is not, and neither is a GPS on one. The left-and-right mount still
  // yields one sensor, on the left.
  const Case cases[] = {
      {CGPS::StaticIdentifier(), L"Generic", L"Implement Left", "gps", SMP_IMPLEMENT_LEFT},
      {CGPS::StaticIdentifier(), L"Generic", L"Implement Right", "gps", SMP_IMPLEMENT_RIGHT},
      {CGPS::StaticIdentifier(), L"Generic", L"Implement Left and Right", "gps", SMP_IMPLEMENT_LEFT},
      {CpzGPS::StaticIdentifier(), L"Generic", L"Implement Right", "pzgps", SMP_IMPLEMENT_RIGHT},
      {CTotalStation::StaticIdentifier(), L"Kordel", L"Implement Left", "station", SMP_IMPLEMENT_LEFT},
      // The control box's own sensors: the grader builds none.
      {CTotalStation::StaticIdentifier(), L"Dostrel-SLR4", L"Implement Left", "none", 0},
      {CTotalStation::StaticIdentifier(), L"Hublen-SLR4", L"Implement Left", "none", 0},
      {CGPS::StaticIdentifier(), L"Dostrel-SLR4", L"Implement Left", "none", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensorType).GetString() << " "
                                    << CStringA(c.positionInput).GetString() << " "
                                    << CStringA(c.mountPoint).GetString());
    // A new spec for each case, so a field set by one row does not leak into the next; fields not
    // set here keep the spec's defaults.
    GraderFileSpec spec;
    spec.sensorType = c.sensorType;
    spec.positionInput = c.positionInput;
    spec.mountPoint = c.mountPoint;
    auto file = GraderFile(spec);
    // As constructed: a receiver reading its own record later takes the record's mounting.
    auto grader = MakeGrader(*file, false);
    CPositionSensor* sensor = grader->PositionSensor();
    // Held as a std::string so that the comparisons below go by text; comparing the const char*
    // with a literal would compare addresses.
    const std::string kind = c.kind;
    if (kind == "none") {
      EXPECT_EQ(sensor, nullptr);
      EXPECT_NE(grader->PrimarySensor(), nullptr) << "the machine's placeholder stands in";
      EXPECT_TRUE(grader->PositionSensors().empty());
    } else {
      ASSERT_NE(sensor, nullptr);
      // The station and the pzgps are told by class, the plain receiver by its identifier, so a
      // receiver with another identifier fails even if its class derives from CGPS.
      if (kind == "station")
        EXPECT_NE(dynamic_cast<CKorvelmMC*>(sensor), nullptr);
      else if (kind == "pzgps")
        EXPECT_NE(dynamic_cast<CpzGPS*>(sensor), nullptr);
      else
        EXPECT_EQ(sensor->Identifier(), CGPS::StaticIdentifier());
      // The name is the mount text as written in the file, even where the side is a narrower
      // answer: "Implement Left and Right" is the name of a sensor whose side is
      // SMP_IMPLEMENT_LEFT.
      EXPECT_EQ(sensor->Name(), c.mountPoint);
      EXPECT_EQ(sensor->MountPosition(), c.side);
      EXPECT_EQ(grader->PrimarySensor(), sensor);
      ASSERT_EQ(grader->PositionSensors().size(), 1u);
      // The sensor's path has a far finer tolerance and a longer regression than the machine's own
      // path checked further down: 0.015 and 20 here against 0.6 and 6 there. Swapping the two
      // settings would fail both pairs.
      EXPECT_DOUBLE_EQ(sensor->SensorPath().MinPosTolerance(), 0.015);
      EXPECT_EQ(sensor->SensorPath().MaxRegressionCount(), 20);
    }
    ASSERT_NE(grader->Blade(), nullptr);
    EXPECT_EQ(grader->Implement(), grader->Blade());
    // The blade's width comes into play again in the pivot test, which takes half of 3.658 as the
    // arm the pivot moves on.
    EXPECT_DOUBLE_EQ(grader->Blade()->Width(), 3.658);
    ASSERT_NE(grader->Wheels(), nullptr);
    EXPECT_EQ(grader->Propulsion(), grader->Wheels());
    EXPECT_FALSE(grader->Wheels()->SoftWandEnabled());
    EXPECT_DOUBLE_EQ(grader->MachinePath().MinPosTolerance(), 0.6);
    EXPECT_EQ(grader->MachinePath().MaxRegressionCount(), 6);
    EXPECT_EQ(grader->HeadingOffset(), 0.0);
  }
}

// Most of the calls here have no expectation after them: reaching the end without touching the
// null position sensor is the check.
TEST(MotorGrader, WithoutASensorOfItsOwnEveryStepSkipsTheSensor)
{
  GraderFileSpec spec;
  spec.sensorType = CTotalStation::StaticIdentifier();
  spec.positionInput = L"Hublen-SLR4";
  auto file = GraderFile(spec);
  auto grader = MakeGrader(*file);
  // Without this the test would prove nothing, since the calls below would run with a sensor
  // present.
  ASSERT_EQ(grader->PositionSensor(), nullptr);
  EXPECT_FALSE(grader->CalcControlData());
  CGeoPoint p(100.0, 200.0, 10.0);
  grader->UpdateBodyTrans(p);
  grader->SetupSlopeSensor(L"Cat CAN");
  grader->PopulateSensorButtonList();
  CXMLMachineFile out;
  // BuildXML adds to an open document, so the document and its header are made first.
  out.NewDocument();
  out.CreateHeader(XMLMachine());
  grader->BuildXML(out);
  // The blade keys still turn the blade; the base's placeholder answers for the rest.
  grader->SetSimulatorActive(true);
  // A known start of zero, so that one key press reads back as exactly one step of 5 degrees.
  grader->BladeRotationSensor()->NewRotation(0.0);
  grader->KeyPressed(122);
  double rotation = 0.0;
  grader->BladeRotationSensor()->GetRotation(rotation);
  EXPECT_NEAR(rotation, 5.0 * std::numbers::pi / 180.0, 1e-12);
  grader->SetSimulatorActive(false);
}

// The rows with "cat can" in lower case and "Farnook CAT " with a blank at its end hold the match
// to the exact text: no folding of case, no trimming.
TEST(MotorGrader, TheBladeInterfacesAreTheControlTypesNamedExactly)
{
  struct Case {
    const wchar_t* controlType;
    bool interface;
    bool elevation;
  };
  // The two answers are not the same question: Plus1 counts as an interface but has no elevation
  // interface.
  const Case cases[] = {
      {L"Cat CAN", true, true},      {L"HBM", true, true},    {L"Farnook CAT", true, true},
      {L"Plus1", true, false},       {L"None", false, false}, {L"cat can", false, false},
      {L"Farnook CAT ", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.controlType).GetString());
    GraderFileSpec spec;
    spec.controlType = c.controlType;
    auto file = GraderFile(spec);
    auto grader = MakeGrader(*file);
    EXPECT_EQ(grader->InterfaceIsVerevedod(), c.interface);
    EXPECT_EQ(grader->ElevationInterfaceIsVerevedod(), c.elevation);
  }
}

TEST(MotorGrader, ItsAnswersAndItsAsBuiltConfigurations)
{
  auto file = GraderFile({});
  auto grader = MakeGrader(*file);
  EXPECT_EQ(grader->Identifier(), CString(L"Motor Grader"));
  EXPECT_EQ(grader->StringID(), 13675u);
  EXPECT_EQ(grader->MenuIconID(), 13190u);
  EXPECT_TRUE(grader->PlatformOK());
  EXPECT_TRUE(grader->CanUseGPS());
  EXPECT_TRUE(grader->CanUsepzGPS());
  EXPECT_TRUE(grader->CanUsePrism());
  EXPECT_TRUE(grader->RaiseImplementViewPoint());
  EXPECT_TRUE(grader->CanDoLightBars());
  // Of the three sensor types asked here the plain receiver alone may sit on both ends of the
  // blade, which is why the pages test below has a left-and-right row for it and none for the
  // pzgps.
  EXPECT_TRUE(grader->SensorLeftAndRightMountOK(CGPS::StaticIdentifier()));
  EXPECT_FALSE(grader->SensorLeftAndRightMountOK(CpzGPS::StaticIdentifier()));
  EXPECT_FALSE(grader->SensorLeftAndRightMountOK(CTotalStation::StaticIdentifier()));
  EXPECT_EQ(grader->GetOptionsPage(CGPS::StaticIdentifier(), SMP_IMPLEMENT_LEFT), nullptr);
  EXPECT_EQ(grader->GetSlopeAdjustDlg(), nullptr);
  // One bit is tested; the other flags may change without failing here.
  EXPECT_TRUE(grader->GetSurveyMenuFlags() & 0x400u);

  AsBuiltUpdateParameters parameters;
  grader->SetDefaultAsBuiltUpdateParameters(parameters);
  // The order is part of the contract: the default-constructed configuration comes first, then
  // cut, then fill. The size is asserted because the lines below index the list.
  const auto& list = parameters.GetConfigurations();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], AsBuiltUpdateParameters::Configuration());
  EXPECT_EQ(list[1].name, CString(L"Earthworks (cut)"));
  EXPECT_EQ(list[1].elevation, AsBuiltUpdateParameters::ElevationLower);
  EXPECT_EQ(list[2].name, CString(L"Earthworks (fill)"));
  EXPECT_EQ(list[2].elevation, AsBuiltUpdateParameters::ElevationHigher);
  // The loop takes in the first entry too, so a default-constructed configuration must itself say
  // always for direction and valve control.
  for (const auto& c : list) {
    EXPECT_EQ(c.direction, AsBuiltUpdateParameters::DirectionAlways);
    EXPECT_EQ(c.valveControl, AsBuiltUpdateParameters::ValveControlAlways);
  }
}

// ---- Setup pages ----

// The pages of one GetSetupPages call, deleted with the holder.
struct Pages {
  // Filled by GetSetupPages with raw pointers that the caller owns. Keep one holder for one call
  // and do not copy it, since the destructor deletes what the list names.
  std::vector<CRigvanePage*> list;
  ~Pages()
  {
    // Done in the destructor so that the pages go even when a failed ASSERT leaves the test early.
    for (CRigvanePage* page : list)
      delete page;
  }
  // Null for an index past the end as well as for a page of another class, so a caller has one
  // thing to check.
  template <class Page> Page* At(std::size_t i) const { return i < list.size() ? dynamic_cast<Page*>(list[i]) : nullptr; }
};

// Turns a page into a short word so that a whole page list can be compared, with its order and
// count, in one expectation. The first cast that fits decides.
std::string KindOf(CRigvanePage* page)
{
  if (dynamic_cast<CGPSImplementDlg*>(page))
    return "blade";
  if (dynamic_cast<CGPSPrecisionsDlg*>(page))
    return "precisions";
  if (dynamic_cast<CGPSCommsDlg*>(page))
    return "comms";
  if (dynamic_cast<CGNSSRadioDlg*>(page))
    return "radio";
  if (dynamic_cast<CSorvikReceiverDlg*>(page))
    return "beam";
  // Two classes share the name CLPSCommsDlg: the one in namespace mc is "box-lps", the global one
  // is "lps". Dropping the qualifier would test for the wrong page.
  if (dynamic_cast<mc::CLPSCommsDlg*>(page))
    return "box-lps";
  if (dynamic_cast<CLPSCommsDlg*>(page))
    return "lps";
  // A page of no listed class stays in the list as a question mark, so it shows up as a mismatch
  // and is not passed over.
  return "?";
}

TEST(MotorGraderPages, TheSensorAndMountPointChooseThePagesTheirTextsAndPictures)
{
  // mountText is expected in m_gpsName and secondText in m_antennaName. They differ only in the
  // two-receiver row, where the first page carries the joint mount text but the left antenna's
  // name.
  struct Case {
    CString sensor;
    SensorMountPoint mount;
    std::vector<std::string> kinds;
    CString mountText;
    CString secondText;
    int side;
    UINT picture;
    UINT title;
  };
  const CString gps = CGPS::StaticIdentifier();
  const CString pz = CpzGPS::StaticIdentifier();
  // The sensor sets the title, 13676 for the plain receiver and 13678 for the pzgps, and adds the
  // beam page for the latter. The mount sets the side, 2 for left and 3 for right, and with the
  // sensor the picture.
  const Case cases[] = {
      {gps, SMP_IMPLEMENT_LEFT, {"blade", "precisions", "comms", "radio"}, L"Implement Left", L"Implement Left", 2,
       13188, 13676},
      {gps, SMP_IMPLEMENT_RIGHT, {"blade", "precisions", "comms", "radio"}, L"Implement Right", L"Implement Right", 3,
       13189, 13676},
      {pz, SMP_IMPLEMENT_LEFT, {"blade", "precisions", "comms", "radio", "beam"}, L"Implement Left",
       L"Implement Left", 2, 13193, 13678},
      {pz, SMP_IMPLEMENT_RIGHT, {"blade", "precisions", "comms", "radio", "beam"}, L"Implement Right",
       L"Implement Right", 3, 13194, 13678},
      // Two receivers: two blade pages, left then right.
      {gps, SMP_IMPLEMENT_LEFT_AND_RIGHT, {"blade", "blade", "precisions", "comms", "radio"},
       L"Implement Left and Right", L"Implement Left", 2, 13188, 13676},
  };
  auto file = GraderFile({});
  auto grader = MakeGrader(*file);
  // Held over the whole loop, so the rows differ in sensor and mount alone.
  gradertest::PositionInputGuard input(L"Generic");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.sensor).GetString() << " mount " << c.mount);
    // Declared inside the loop: the pages of one case are deleted before the next case asks for
    // its own.
    Pages pages;
    grader->GetSetupPages(pages.list, c.sensor, c.mount, nullptr);
    std::vector<std::string> kinds;
    for (CRigvanePage* page : pages.list)
      kinds.push_back(KindOf(page));
    EXPECT_EQ(kinds, c.kinds);
    auto* first = pages.At<CGPSImplementDlg>(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_gpsName, c.mountText);
    EXPECT_EQ(first->m_antennaName, c.secondText);
    EXPECT_EQ(first->m_insideSign, c.side);
    EXPECT_EQ(first->m_bitmapID, c.picture);
    EXPECT_EQ(first->m_titleID, c.title);
    EXPECT_EQ(first->m_gpsType, c.sensor);
    EXPECT_EQ(first->m_implementName, CString(L"Blade"));
    EXPECT_EQ(first->m_implementType, CRotatingBlade::StaticIdentifier());
    EXPECT_TRUE(first->m_behindNegated);
    EXPECT_FALSE(first->m_toRear);
    // The page's default is a width of its own, not the 3.658 of the blade in this grader's file.
    EXPECT_DOUBLE_EQ(first->m_defaultWidth, 4.267);
    // The receiver pages name the first page's mount text.
    auto* precisions = pages.At<CGPSPrecisionsDlg>(c.mount == SMP_IMPLEMENT_LEFT_AND_RIGHT ? 2 : 1);
    ASSERT_NE(precisions, nullptr);
    EXPECT_EQ(precisions->m_gpsName, c.mountText);
    if (c.mount == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
      EXPECT_FALSE(first->m_listSecondAntennas);
      auto* second = pages.At<CGPSImplementDlg>(1);
      ASSERT_NE(second, nullptr);
      // The second page keeps the joint mount text but otherwise takes what a right mount gets in
      // the table above: the right antenna's name, side 3, picture 13189 and title 13676.
      EXPECT_EQ(second->m_gpsName, CString(L"Implement Left and Right"));
      EXPECT_EQ(second->m_antennaName, CString(L"Implement Right"));
      EXPECT_EQ(second->m_insideSign, 3);
      EXPECT_EQ(second->m_bitmapID, 13189u);
      EXPECT_EQ(second->m_titleID, 13676u);
      EXPECT_FALSE(second->m_listSecondAntennas);
      EXPECT_FALSE(second->m_firstAntenna);
      // The width belongs to the one blade both pages describe; the second page hides it.
      EXPECT_TRUE(second->m_hideWidth);
      EXPECT_TRUE(second->m_behindNegated);
    }
  }
}

// With an options page at hand the position input decides about the communications page: "Kordel"
// yields blade, precisions and radio, without the comms page between them.
TEST(MotorGraderPages, AnOptionsPageLeavesTheCommunicationsPageToTheGenericInput)
{
  auto file = GraderFile({});
  auto grader = MakeGrader(*file);
  CMachineOptionsDlg options(CMachineOptionsDlg::kGenericTemplate);
  for (const wchar_t* position : {L"Generic", L"Kordel"}) {
    SCOPED_TRACE(CStringA(position).GetString());
    // The input comes from the guard and not from the grader's file, so one grader answers for
    // both inputs.
    gradertest::PositionInputGuard input(position);
    Pages pages;
    grader->GetSetupPages(pages.list, CGPS::StaticIdentifier(), SMP_IMPLEMENT_LEFT, &options);
    std::vector<std::string> kinds;
    for (CRigvanePage* page : pages.list)
      kinds.push_back(KindOf(page));
    // One side is made a CString so that the texts are compared; two plain wchar_t pointers would
    // be compared as addresses.
    if (CString(position) == L"Generic")
      EXPECT_EQ(kinds, (std::vector<std::string>{"blade", "precisions", "comms", "radio"}));
    else
      EXPECT_EQ(kinds, (std::vector<std::string>{"blade", "precisions", "radio"}));
  }
}

TEST(MotorGraderPages, ATotalStationGetsTheStationRadioPageByPositionInput)
{
  // options says whether an options page is handed in. It matters as much as the input: "Vendrak"
  // gives the box's page with one and the plain station page without.
  struct Case {
    const wchar_t* input;
    bool options;
    SensorMountPoint mount;
    std::vector<std::string> kinds;
    CString mountText;
    UINT picture;
    int side;
  };
  // Pictures and sides go in pairs: 13191 with side 2 on the left, 13192 with side 3 on the right.
  // The left-and-right mount has no station pages of its own and shows 13188 with side 0.
  const Case cases[] = {
      {L"Generic", true, SMP_IMPLEMENT_LEFT, {"blade", "lps"}, L"Implement Left", 13191, 2},
      {L"Kordel", true, SMP_IMPLEMENT_RIGHT, {"blade", "lps"}, L"Implement Right", 13192, 3},
      {L"Vendrak", true, SMP_IMPLEMENT_LEFT, {"blade", "box-lps"}, L"Implement Left", 13191, 2},
      {L"Dostrel-SLR4", true, SMP_IMPLEMENT_LEFT, {"blade", "box-lps"}, L"Implement Left", 13191, 2},
      {L"Hublen-SLR4", true, SMP_IMPLEMENT_RIGHT, {"blade", "box-lps"}, L"Implement Right", 13192, 3},
      // Another input with an options page: the blade page alone.
      {L"Custom", true, SMP_IMPLEMENT_LEFT, {"blade"}, L"Implement Left", 13191, 2},
      // No options page: the station radio page whatever the input.
      {L"Vendrak", false, SMP_IMPLEMENT_LEFT, {"blade", "lps"}, L"Implement Left", 13191, 2},
      // Mount point 7 keeps the blade page's first texts.
      {L"Generic", false, SMP_IMPLEMENT_LEFT_AND_RIGHT, {"blade", "lps"}, L"Implement Middle", 13188, 0},
  };
  auto file = GraderFile({});
  auto grader = MakeGrader(*file);
  CMachineOptionsDlg options(CMachineOptionsDlg::kGenericTemplate);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.input).GetString() << (c.options ? " options" : "") << " mount "
                                    << c.mount);
    gradertest::PositionInputGuard input(c.input);
    Pages pages;
    // The options object is passed by pointer and lives outside the loop, so it outlives the pages
    // made from it.
    grader->GetSetupPages(pages.list, CTotalStation::StaticIdentifier(), c.mount, c.options ? &options : nullptr);
    std::vector<std::string> kinds;
    for (CRigvanePage* page : pages.list)
      kinds.push_back(KindOf(page));
    EXPECT_EQ(kinds, c.kinds);
    auto* first = pages.At<CGPSImplementDlg>(0);
    ASSERT_NE(first, nullptr);
    // One title for stations in every row, whatever the input and the mount.
    EXPECT_EQ(first->m_titleID, 13677u);
    EXPECT_TRUE(first->m_totalStation);
    EXPECT_EQ(first->m_gpsName, c.mountText);
    EXPECT_EQ(first->m_bitmapID, c.picture);
    EXPECT_EQ(first->m_insideSign, c.side);
    // Null when the second page is the box's or there is none, and the block is then skipped. A
    // wrong page cannot slip through that way, because the list of kinds has been compared above.
    if (auto* lps = pages.At<CLPSCommsDlg>(1)) {
      EXPECT_EQ(lps->m_titleId, 14177u);
      EXPECT_TRUE(lps->m_singleStation);
      EXPECT_EQ(lps->m_primaryName, c.mountText);
      EXPECT_EQ(lps->m_primaryMount, CString(L"Blade"));
    }
    if (auto* box = pages.At<mc::CLPSCommsDlg>(1)) {
      EXPECT_EQ(box->m_name, c.mountText);
      EXPECT_EQ(box->m_mount, CString(L"Blade"));
    }
  }
}

// ---- Cab menu ----

TEST(MotorGraderMenus, TheCalibrationNodeOffersTrimOnlyWithAControlType)
{
  // Offsets count from FirstMenuId, since the absolute numbers depend on what is numbered before
  // the grader's own commands.
  struct Case {
    const wchar_t* controlType;
    std::vector<unsigned> childOffsets;
    std::vector<UINT> childTexts;
    int nextOffset;
  };
  // The trim child comes first in the list although its offset is 1; calibrate comes last with
  // offset 0. Without a control type trim is gone and the next free command moves down from 2 to
  // 1.
  const Case cases[] = {
      {L"Cat CAN", {1, 0}, {13152, 13237}, 2},
      {L"None", {0}, {13237}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.controlType).GetString());
    GraderFileSpec spec;
    spec.controlType = c.controlType;
    auto file = GraderFile(spec);
    auto grader = MakeGrader(*file);
    std::vector<MenuTree> menus;
    // 900 is the first command the grader may use. The return value is the first one left free:
    // with children at offsets 1 and 0 it is the grader's first command plus 2.
    const int next = grader->GetControlMenuIDs(900, menus);
    ASSERT_FALSE(menus.empty());
    const unsigned first = grader->FirstMenuId();
    // Not tested as equal to 900, so commands numbered ahead of the grader's own are allowed for.
    EXPECT_GE(first, 900u);
    EXPECT_EQ(next, static_cast<int>(first) + c.nextOffset);
    // The grader's node is the last in the list; entries before it are not looked at here.
    const MenuTree& node = menus.back();
    EXPECT_EQ(node.commandId, first);
    EXPECT_EQ(node.bitmapId, 13042u);
    CString calibration;
    calibration.LoadString(13141);
    EXPECT_EQ(node.text, calibration);
    // Asserted and not just expected, because the loop below indexes the expected lists by the
    // children's count.
    ASSERT_EQ(node.children.size(), c.childOffsets.size());
    for (std::size_t i = 0; i < node.children.size(); ++i) {
      EXPECT_EQ(node.children[i].commandId, first + c.childOffsets[i]) << i;
      CString text;
      text.LoadString(c.childTexts[i]);
      // A string that fails to load is empty, and two empty texts would compare equal in the next
      // line; this keeps that from passing.
      EXPECT_FALSE(text.IsEmpty()) << c.childTexts[i];
      EXPECT_EQ(node.children[i].text, text) << i;
    }
    // "Calibrate sensors..." carries the node's own command.
    EXPECT_EQ(node.children.back().commandId, first);
    CString calibrate;
    calibrate.LoadString(13237);
    // Ties the string number to its wording, which the comparisons by loaded text above would not
    // notice changing.
    EXPECT_EQ(calibrate, CString(L"Calibrate sensors..."));
  }
}

TEST(MotorGraderMenus, TheFiveCommandsAreTheGradersAndTrimAndTheFifthReleaseTheControlLoop)
{
  auto file = GraderFile({});
  auto grader = MakeGrader(*file);
  std::vector<MenuTree> menus;
  // Called before FirstMenuId is read, since this call hands the grader the number its commands
  // start from.
  grader->GetControlMenuIDs(900, menus);
  const unsigned first = grader->FirstMenuId();
  struct Case {
    unsigned offset;
    bool releases;
  };
  // Offsets 2 to 4 are answered as well, although the menu of this grader without wear settings
  // lists 0 and 1 alone: a command need not be on show to be the grader's.
  const Case cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    CWnd* opened = nullptr;
    unsigned result = 0;
    EXPECT_TRUE(grader->MenuRequest(first + c.offset, &opened, nullptr, 0, result));
    EXPECT_EQ(opened, nullptr) << "no window of the grader's own";
    // Set before every EndMenuRequest so that a release can be seen; a loop that was free from the
    // start would look released in each case.
    grader->InhibitControlLoop(true);
    bool save = false;
    // Result 0 here, so the release at offsets 1 and 4 does not depend on the dialog ending with
    // 1.
    EXPECT_TRUE(grader->EndMenuRequest(first + c.offset, 0, save));
    EXPECT_EQ(grader->ControlLoopInhibited(), !c.releases);
    // Cleared by hand because offsets 0, 2 and 3 leave the loop inhibited.
    grader->InhibitControlLoop(false);
  }
  CWnd* opened = nullptr;
  unsigned result = 0;
  bool save = false;
  // The range has two ends: the command after the fifth and the one before the first must be
  // refused, so that their own owner can answer for them.
  EXPECT_FALSE(grader->MenuRequest(first + 5, &opened, nullptr, 0, result));
  EXPECT_FALSE(grader->EndMenuRequest(first + 5, 1, save));
  EXPECT_FALSE(grader->MenuRequest(first - 1, &opened, nullptr, 0, result));
}

TEST(MotorGraderMenus, TheWearEntryComesOnlyWithTheBladesWearSettings)
{
  // The same grader twice, apart from the wear record, so the extra entry can come from nothing
  // else.
  for (bool wear : {false, true}) {
    SCOPED_TRACE(wear ? "wear set" : "no wear");
    auto file = GraderFile({});
    if (wear) {
      XMLImplement blade;
      // The wear record goes under the blade's own name and into the file before the grader is
      // made, because the grader's blade takes its settings from the file as it is built.
      blade.Name = CMotorGrader::kBladeName;
      BladeWearAdjustment2D adjustment;
      adjustment.Name = L"Implement Left";
      adjustment.Values[BladeWearAdjustment2D::Above] = 0.02;
      blade.WearAdjustments[adjustment.Name] = adjustment;
      file->CreateRecord(blade);
    }
    auto grader = MakeGrader(*file);
    // Checks that the record in the file reached the blade; otherwise a missing menu entry would
    // not tell which half failed.
    ASSERT_EQ(grader->Blade()->AdvancedWearSet(), wear);
    std::vector<MenuTree> menus;
    const int next = grader->GetControlMenuIDs(900, menus);
    const unsigned first = grader->FirstMenuId();
    ASSERT_FALSE(menus.empty());
    std::vector<unsigned> offsets;
    for (const MenuTree& child : menus.back().children)
      offsets.push_back(child.commandId - first);
    // The wear entry has offset 2 but stands between trim and calibrate, so the list reads 1, 2, 0
    // and the next free command becomes first plus 3.
    EXPECT_EQ(offsets, wear ? (std::vector<unsigned>{1, 2, 0}) : (std::vector<unsigned>{1, 0}));
    EXPECT_EQ(next, static_cast<int>(first) + (wear ? 3 : 2));
    if (wear) {
      const MenuTree& entry = menus.back().children[1];
      CString text;
      text.LoadString(14899);
      EXPECT_EQ(entry.text, text);
      EXPECT_EQ(entry.bitmapId, 13027u);
    }
  }
}

TEST(MotorGraderMenus, CalibrationTrimAndTheFifthCommandSaveTheFileOnlyOnResultOne)
{
  // The process id and the test's name make the directory this run's own, so tests running side by
  // side do not delete each other's file.
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) /
                                    ("grader-save-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
  // Passing an error code picks the filesystem calls that report and do not throw; a directory or
  // file that is not there is no failure here.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / "Grader 3.xml";
  auto file = GraderFile({});
  auto grader = MakeGrader(*file);
  // Saving once under this name gives the grader the path that the saves from EndMenuRequest write
  // to later.
  ASSERT_TRUE(grader->SaveXML(CString(path.wstring().c_str()), false));
  std::vector<MenuTree> menus;
  grader->GetControlMenuIDs(900, menus);
  const unsigned first = grader->FirstMenuId();
  struct Case {
    unsigned offset;
    int result;
    bool saves;
  };
  // Two conditions must hold together: the command is at offset 0, 1 or 4, and the result is
  // exactly 1. Result 2 at offset 1 saves nothing, nor does result 1 at offsets 2 and 3.
  const Case cases[] = {{0, 1, true}, {0, 0, false}, {1, 1, true},  {1, 2, false},
                        {4, 1, true}, {2, 1, false}, {3, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " result " << c.result);
    // The file is taken away before each case, so its presence afterwards can come only from that
    // case.
    std::filesystem::remove(path, ignored);
    bool save = false;
    EXPECT_TRUE(grader->EndMenuRequest(first + c.offset, c.result, save));
    EXPECT_EQ(std::filesystem::exists(path), c.saves);
  }
  std::filesystem::remove_all(dir, ignored);
}

// ---- Playback and the sensor hub ----

constexpr ULONGLONG kGraderPlaybackT0 = 1709647503000ull;

TEST(MotorGraderPlayback, APlayedRecordTurnsTheBladeToItsNinthDoubleWithinOneTurn)
{
  struct Case {
    double logged, turned;
  };
  // The logged angle is brought into one turn: -30 degrees reads back as 330, and a full turn plus
  // 0.5 radians as 0.5.
  const Case cases[] = {{Deg(30), Deg(30)}, {-Deg(30), Deg(330)}, {2.0 * std::numbers::pi + 0.5, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    auto file = GraderFile({});
    // Declared before the grader, so it is destroyed after it: the grader holds a pointer to this
    // clock.
    dovreltest::SteppedClock clock;
    auto grader = MakeGrader(*file);
    CPositionSensor* own = grader->PositionSensor();
    rigvanetest::SimulatorCallSensor sensor;
    grader->SetPrimarySensorForTest(&sensor);
    grader->SetEventClock(&clock);
    CRotationSensor* rotation = grader->BladeRotationSensor();
    rotation->SetSimulatorMode(true);
    rotation->SetRotationValid(true);

    std::vector<mblog_Position> records = {
        rigvanetest::PlaybackRecordAt(kGraderPlaybackT0, 100.0, 200.0, 30.0),
        rigvanetest::PlaybackRecordAt(kGraderPlaybackT0 + 200, 101.0, 200.0, 30.0)};
    // The first record has an angle that is the answer to no case, so the reading at the end must
    // come from the second record.
    records[0].componentAngles[0] = Deg(5);
    records[1].componentAngles[0] = c.logged;
    grader->SetSimulatorPlaybackFile(L"Grader_05Mar2024_140503.ml3", 0, 0);
    // The records come from memory; the file name set just before is not opened for them.
    ASSERT_TRUE(grader->BeginSimulatorPlayback(std::make_unique<rigvanetest::MemoryPlaybackLog>(records)));
    // The clock is moved on only after this returns, then by two cycles for the two records.
    ASSERT_TRUE(clock.AwaitWaits(2));
    ASSERT_TRUE(clock.Cycle());
    ASSERT_TRUE(clock.Cycle());
    // The blade turns before the record places the sensor: both records placed, both turned.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The playback places the sensor outside this thread's control, so the test polls. The
    // deadline turns a playback that stalls into a failed expectation below and not into a hang.
    while (sensor.PlacedCount() < 2 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    // Playback ends before the count is asserted and the blade is read, so a failed assertion does
    // not leave it running and the angle no longer changes.
    grader->EndSimulatorPlayback();
    ASSERT_GE(sensor.PlacedCount(), 2u);
    // Starts as unset, so a GetRotation that wrote nothing could not pass for a result.
    double turned = GEO_UNSET;
    ASSERT_TRUE(rotation->GetRotation(turned));
    EXPECT_NEAR(turned, c.turned, 1e-9);
    grader->SetEventClock(nullptr);
    grader->SetPrimarySensorForTest(own);
  }
}

TEST(MotorGrader, AVendrakGraderTakesTheHubOutOf2DModeUnlessItIsVirtual)
{
  // The graders read on the hub input aim the factory at the default hub: it ends with the test.
  const rigvanetest::ProcessHubFactoryScope ends;
  vendrak::CSensorFactory& hub = vendrak::CSensorFactory::Instance();
  // The hub is one object for the whole process. Its mode is kept here and put back at the end, or
  // later tests would find it changed.
  const bool before = hub.Is2DMode();
  struct Case {
    const wchar_t* positionInput;
    const wchar_t* sensorInput;
    bool isVirtual;
    bool stays2D;
  };
  // Either input naming "Vendrak" is enough to leave 2D mode, the position's or the sensors';
  // being virtual overrides it.
  const Case cases[] = {
      {L"Vendrak", L"Cat CAN", false, false},
      {L"Generic", L"Vendrak", false, false},
      {L"Vendrak", L"Cat CAN", true, true},
      {L"Generic", L"Cat CAN", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << CStringA(c.positionInput).GetString() << " "
                                    << CStringA(c.sensorInput).GetString() << (c.isVirtual ? " virtual" : ""));
    // Set anew for each case, because the case before may have switched the mode off.
    hub.Enable2DMode(true, true);
    GraderFileSpec spec;
    spec.positionInput = c.positionInput;
    spec.sensorInput = c.sensorInput;
    spec.isVirtual = c.isVirtual;
    auto file = GraderFile(spec);
    // Making the grader is the whole action under test; no later call is needed for the hub's mode
    // to change.
    auto grader = MakeGrader(*file);
    EXPECT_EQ(hub.Is2DMode(), c.stays2D);
  }
  hub.Enable2DMode(before, true);
}

// ---- Sensor buttons ----

TEST(MotorGraderButtons, TheSensorsSideChoosesTheDefaultAndTheGraderAddsItsTwoCombinations)
{
  // dropped lists the combinations that must be absent, kept the one of the sensor's own side that
  // must remain.
  struct Case {
    const wchar_t* mountPoint;
    unsigned defaultCombination;
    std::vector<unsigned> dropped;
    unsigned kept;
  };
  // The rows mirror each other: with the sensor on the right 13005 and 13018 go, with it on the
  // left 13006 and 13019. The default is the remaining one of 13005 and 13006.
  const Case cases[] = {
      {L"Implement Right", 13006, {13005, 13018}, 13019},
      {L"Implement Left", 13005, {13006, 13019}, 13018},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CStringA(c.mountPoint).GetString());
    GraderFileSpec spec;
    spec.mountPoint = c.mountPoint;
    auto file = GraderFile(spec);
    auto grader = MakeGrader(*file);
    sensortest::RecordingWindows windows;
    CWnd* parent = windows.Make();
    // The combinations are read only after both forms of the call, one with a single button and
    // one with a pair, have been made.
    grader->AddButtonTemplate(parent, 500u);
    std::vector<unsigned> pair{501, 502};
    grader->AddButtonTemplate(parent, pair, true);
    std::vector<unsigned> ids;
    grader->ButtonList()->Combinations(ids);
    for (unsigned id : c.dropped)
      EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0) << id;
    // A count of exactly 1 catches a combination added twice as well as one missing.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), c.kept), 1) << c.kept;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 13020u), 1);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 13021u), 1);
    // The grader and its button list each give a default, and the two must agree.
    EXPECT_EQ(grader->DefaultCombination(), c.defaultCombination);
    EXPECT_EQ(grader->ButtonList()->DefaultCombination(), c.defaultCombination);
    bool flag = false;
    EXPECT_FALSE(grader->ButtonList()->IsCombination2D(13020, flag)) << "the cross slope is a 3D button";
    // The parent window belongs to the holder declared after the grader, which goes first at the
    // end of the pass; the buttons are deleted while their parent still exists.
    grader->DeleteSensorButtons();
  }
}

// ---- Simulator keys and joystick ----

TEST(MotorGraderKeys, TheBladeTurnsInFiveDegreeStepsWithinEightyDegreesWhileTheSimulatorRuns)
{
  // from is set straight on the sensor and may lie outside the limits, as 90 and 200 do: the
  // sensor accepts it, and the limit is the key handling's.
  struct Case {
    double from; // degrees
    unsigned char key;
    bool simulator;
    double to; // degrees
    bool taken; // the grader answers for the key (at a limit)
  };
  // F11 adds a step; O and F12 both take one off.
  const unsigned char O = 'O', F11 = 122, F12 = 123;
  // One rule fits every running row: a step is made if it lands within 80 degrees of zero on
  // either side, wherever it began. From 275, F11 lands on 280 and is made; from 270 it would land
  // on 275 and is refused, and so is O from 90, which would land on 85.
  const Case cases[] = {
      {80, F11, true, 80, true},   {280, O, true, 280, true}, {280, F12, true, 280, true},
      {75, F11, true, 80, false},  {85, F12, true, 80, false}, {0, O, true, 355, false},
      {355, F11, true, 0, false},  {0, F11, true, 5, false},  {270, F11, true, 270, true},
      {275, F11, true, 280, false}, {90, O, true, 90, true},  {200, F11, true, 200, true},
      // Stopped: the key reaches the base alone, the blade stays.
      {80, F11, false, 80, false}, {40, O, false, 40, false},
      // Another key: the base alone.
      {40, 'T', true, 40, false},
  };
  auto file = GraderFile({});
  auto grader = MakeGrader(*file);
  CRotationSensor* rotation = grader->BladeRotationSensor();
  ASSERT_NE(rotation, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << int(c.key) << (c.simulator ? " running" : " stopped"));
    grader->SetSimulatorActive(c.simulator);
    rotation->NewRotation(Deg(c.from));
    // True means the grader took the key itself, which happens when a step is refused at a limit;
    // after a step that was made the answer is still the base's.
    const bool answer = grader->KeyPressed(c.key);
    if (c.taken)
      EXPECT_TRUE(answer);
    else
      EXPECT_FALSE(answer) << "the base's answer (a receiver takes no key)";
    double now = 0.0;
    rotation->GetRotation(now);
    // Compared as directions, since the step from 355 to 0 crosses the full turn.
    EXPECT_TRUE(SameAngle(now, Deg(c.to)));
  }
  grader->SetSimulatorActive(false);
}

// Single steps are covered above; here rounding can add up over many steps, and the blade must
// still reach the limit itself and not stop one step short.
TEST(MotorGraderKeys, RepeatedStepsStopExactlyAtTheLimits)
{
  auto file = GraderFile({});
  auto grader = MakeGrader(*file);
  CRotationSensor* rotation = grader->BladeRotationSensor();
  grader->SetSimulatorActive(true);
  rotation->NewRotation(0.0);
  // Sixteen steps of 5 degrees reach 80; the remaining fourteen must leave it there.
  for (int i = 0; i < 30; ++i)
    grader->KeyPressed(122);
  double now = 0.0;
  rotation->GetRotation(now);
  EXPECT_NEAR(now, Deg(80), 1e-9);
  // From 80 it takes sixteen steps down to 0 and sixteen more to 280; the other twenty-eight are
  // refused. The reading must be 280 as such, not -80, because this comparison does not fold
  // turns.
  for (int i = 0; i < 60; ++i)
    grader->KeyPressed('O');
  rotation->GetRotation(now);
  EXPECT_NEAR(now, Deg(280), 1e-9);
  grader->SetSimulatorActive(false);
}

TEST(MotorGraderKeys, JoystickButtonsFourAndFiveTurnTheBlade)
{
  struct Case {
    UINT buttons;
    double to;
  };
  // Bit 0x08 is button four and turns the blade down by 5 degrees, 0x10 is button five and turns
  // it up. With both pressed the result is 35, so button four wins; button one does nothing to the
  // blade.
  const Case cases[] = {{0x08, 35}, {0x10, 45}, {0x18, 35}, {0x01, 40}, {0, 40}};
  auto file = GraderFile({});
  auto grader = MakeGrader(*file);
  CRotationSensor* rotation = grader->BladeRotationSensor();
  grader->SetSimulatorActive(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    // Back to 40 for each row, so the steps do not add up across the cases.
    rotation->NewRotation(Deg(40));
    // The three axes sit at the middle of their range, which leaves the buttons as the one thing
    // that differs between rows.
    JOYINFO joy{32767, 32767, 32767, c.buttons};
    grader->Joy1Moved(joy);
    double now = 0.0;
    rotation->GetRotation(now);
    EXPECT_NEAR(now, Deg(c.to), 1e-9);
  }
  grader->SetSimulatorActive(false);
}

// ---- Per-position hooks, logging and site data ----

TEST(MotorGrader, AVirtualGradersPivotMovesWithTheBladeRotationOnBothAxes)
{
  auto file = GraderFile({});
  auto grader = MakeGrader(*file);
  // Zero shows the pivot unmoved, and the negative angle shows that the shift changes sign with
  // the rotation.
  for (double degrees : {0.0, 30.0, -45.0}) {
    SCOPED_TRACE(degrees);
    grader->BladeRotationSensor()->SetSimulatorMode(true);
    grader->BladeRotationSensor()->SetRotationValid(true);
    // The rotation is set before UpdatePosition, because that call builds the body's transform
    // from the rotation the sensor holds at the time.
    grader->BladeRotationSensor()->NewRotation(Deg(degrees));
    CGeoPoint position(1000.0, 2000.0, 50.0);
    const double heading = Deg(20);
    grader->UpdatePosition(position, heading, 0.0, 0.01, 0.02);
    // Half the blade's width times the sine: at 30 degrees 0.5 * 1.829 = 0.9145, at -45 degrees
    // about -1.293.
    const double s = std::sin(Deg(degrees)) * 3.658 / 2.0;
    geo_nee pivot = grader->Origin();
    // The same shift goes on both north and east; a cosine on one of them would fail already at
    // zero degrees.
    pivot.north += s;
    pivot.east += s;
    CGeo7PTrans expected;
    // The slopes change places on the way into the transform: UpdatePosition gets 0.01 and then
    // 0.02, and the transform takes the second one first, with its sign turned.
    expected.Set(pivot, -0.02, 0.01, heading, position.Easting(), position.Northing(), position.Elevation(), 1.0,
                 0.0, 0.0);
    // The transforms are compared by what they do to one point that lies off every axis. Both
    // calls change their argument in place, so each needs its own copy.
    geo_nee a{3.0, 1.0, 0.5}, b = a;
    grader->Body().Transform(a);
    expected.Transform(b);
    EXPECT_NEAR(a.north, b.north, 1e-9);
    EXPECT_NEAR(a.east, b.east, 1e-9);
    EXPECT_NEAR(a.elev, b.elev, 1e-9);
  }
}

TEST(MotorGrader, TheBladeRotationGoesIntoTheLogAndTheSiteRecord)
{
  auto file = GraderFile({});
  auto grader = MakeGrader(*file);
  CRotationSensor* rotation = grader->BladeRotationSensor();
  rotation->SetSimulatorMode(true);
  rotation->NewRotation(Deg(25));
  mblog_Position record;
  grader->OnDoMachineLogging(&record);
  EXPECT_NEAR(record.componentAngles[0], Deg(25), 1e-12) << "the ninth double";
  // A null record must be put up with; returning from the call is the check.
  grader->OnDoMachineLogging(nullptr);

  // The machine posed with a cross slope and a main slope: the site record keeps both where
  // the machine's record puts them and carries the rotation after the heading.
  CGeoPoint at(1000.0, 2000.0, 50.0);
  grader->UpdatePosition(at, Deg(30), 0.0, 0.02, -0.01);
  qelv_vesk::VeskMachinePosition plain{};
  // The qualified call runs the base class's version on the same pose, which gives the values the
  // grader must leave alone.
  grader->CMachine::UpdateVeskMachineData(plain);
  // Zeroed like the plain record, so entries that neither call writes compare equal.
  qelv_vesk::VeskMachinePosition site{};
  grader->UpdateVeskMachineData(site);
  // The record holds floats, so the expected angle is narrowed too and the tolerance is wider than
  // for the log.
  EXPECT_NEAR(site.machineValues[4], static_cast<float>(Deg(25)), 1e-6) << "the first angle after the heading";
  // Compared exactly: entries 0 to 3 must be the base's own values, not ones computed again.
  for (int value : {0, 1, 2, 3})
    EXPECT_EQ(site.machineValues[value], plain.machineValues[value]) << value;
}

TEST(MotorGrader, TheOfficesCopyOfASiteRecordTurnsItsBladeAsTheMachinesIs)
{
  auto file = GraderFile({});
  auto grader = MakeGrader(*file);
  CRotationSensor* rotation = grader->BladeRotationSensor();
  rotation->SetSimulatorMode(true);
  rotation->SetRotationValid(true);
  // The rotation is set before the position pass and the record is taken after it, so the blade's
  // edges, the heading and the record belong to one pose.
  rotation->NewRotation(Deg(25));
  CGeoPoint at(1000.0, 2000.0, 50.0);
  grader->UpdatePosition(at, Deg(30), 0.0, 0.0, 0.0);
  qelv_vesk::VeskMachinePosition site{};
  grader->UpdateVeskMachineData(site);

  // The office's copy gets a file object of its own and shares nothing with the first grader but
  // the record.
  auto officeFile = GraderFile({});
  std::unique_ptr<CVirtualMachine> office(CMachineFactory::Instance()->CreateVirtualMachine(L"Grader 3", officeFile.get()));
  ASSERT_NE(office, nullptr);
  // Borrowed from the virtual machine that office owns, so it is good only while office lives and
  // is not deleted here.
  auto* copy = dynamic_cast<CMotorGrader*>(office->Machine());
  ASSERT_NE(copy, nullptr);
  office->UpdateFromVeskMachineData(site);
  // The copy's blade lies square to the blade's own heading, the machine's heading less the
  // rotation (as the machine's blade takes it), not square to the machine.
  CGeoPoint left, right;
  ASSERT_TRUE(copy->Blade()->LeftEdge(left, true, false));
  ASSERT_TRUE(copy->Blade()->RightEdge(right, true, false));
  // East before north in atan2 gives a bearing clockwise from north. With heading 30 and rotation
  // 25 the blade points to 5 degrees, and the line from its left to its right edge to 95.
  const double across = std::atan2(right.Easting() - left.Easting(), right.Northing() - left.Northing());
  // The record carries the rotation as a float.
  EXPECT_NEAR(std::remainder(across - (Deg(30) - Deg(25) + std::numbers::pi / 2), 2.0 * std::numbers::pi), 0.0, 1e-6);
  // The machine's own bearing stays 30: the rotation turns the blade and not the body.
  EXPECT_NEAR(copy->Bearing(), Deg(30), 1e-6);
}

// ---- The factory's grader row ----

TEST(MotorGraderFactory, AGraderFileBecomesAMotorGraderAndAVirtualOne)
{
  auto file = GraderFile({});
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Grader 3", file.get()));
  // The cast gives null for a null machine too, so this one assertion covers both a failed
  // creation and a wrong class.
  ASSERT_NE(dynamic_cast<CMotorGrader*>(machine.get()), nullptr);
  EXPECT_EQ(machine->Identifier(), CString(L"Motor Grader"));

  // A second file object, so the virtual machine does not share one with the machine made above,
  // which is still alive.
  auto other = GraderFile({});
  std::unique_ptr<CVirtualMachine> office(CMachineFactory::Instance()->CreateVirtualMachine(L"Grader 3", other.get()));
  ASSERT_NE(office, nullptr);
  auto* grader = dynamic_cast<CMotorGrader*>(office->Machine());
  ASSERT_NE(grader, nullptr);
  // The class is the same for both; what sets the office's grader apart is this answer.
  EXPECT_TRUE(grader->IsVirtualMachine());
}

} // namespace
} // namespace motor_grader_test
