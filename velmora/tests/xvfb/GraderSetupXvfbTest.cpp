// The motor grader's and the surface miner's setup from the running program on a private X
// server (Xvfb), driven with keys: Equipment > "New machine...", "Motor grader" with its receiver
// on the blade's left and, on a second run, with a total station's prism there: the blade page
// with values typed over what it shows, the pages that follow, Finish; the machine factory makes
// a CMotorGrader of the file whose blade record holds the typed values, on a receiver or a total
// station. "Surface Miner" with its options page, its track page and both drum antenna pages
// typed, the receiver's pages, Finish; the factory makes a CSurfaceMiner whose legs and drum
// antennas are the typed ones. Edit machine setup... cancelled leaves each file as it was. The
// run's control box and sensor hub are on loopback, so nothing off this machine is contacted.
#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/CuttingHead.h"
#include "dovrel/implement/GraderBlade.h"
#include "dovrel/implement/RotatingBlade.h"
#include "dovrel/propulsion/4Track.h"
#include "dovrel/totalstation/TotalStation.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/graders/MotorGrader.h"
#include "rigvane/graders/SurfaceMiner.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "velmora/tests/xvfb/MachineNetworkOnLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program's length unit in a new run: the US survey foot.
constexpr double kFoot = 1200.0 / 3937.0;

// Where the name-and-type page's three lists must go for one machine: steps down from the type
// list's first selection, and from the top of the sensor and location lists.
struct ListSteps {
  int type = -1;
  int sensor = -1;
  int location = -1;
};

// The steps the factory's lists give for `type` on a sensor `sensor` at `mount`.
ListSteps StepsFor(const wchar_t* name, const CString& type, const CString& sensor, SensorMountPoint mount)
{
  ListSteps steps;
  CXMLMachineFile probe;
  if (!probe.NewDocument())
    return steps;
  CMachineFactory& factory = *CMachineFactory::Instance();
  std::vector<MachineTypePair> types;
  int index = -1;
  factory.GetMachineDisplayNames(name, probe, types, index);
  for (size_t i = 0; i < types.size(); ++i)
    if (types[i].first == type)
      steps.type = static_cast<int>(i) - (index < 0 ? 0 : index);
  std::vector<SensorTypePair> sensors;
  std::vector<SensorLocationPair> locations;
  int sensorIndex = -1, locationIndex = -1;
  factory.GetSensorDisplayNames(name, type, CString(), probe, sensors, locations, sensorIndex, locationIndex);
  CString sensorText;
  for (size_t i = 0; i < sensors.size(); ++i)
    if (sensors[i].first == sensor) {
      steps.sensor = static_cast<int>(i);
      sensorText = sensors[i].second;
    }
  // The locations the page lists once the sensor is chosen.
  sensors.clear();
  locations.clear();
  factory.GetSensorDisplayNames(name, type, sensorText, probe, sensors, locations, sensorIndex, locationIndex);
  for (size_t i = 0; i < locations.size(); ++i)
    if (locations[i].first == mount)
      steps.location = static_cast<int>(i);
  CMachineFactory::DestroyInstance();
  return steps;
}

const XMLOffset3D* PointNamed(const XMLImplement& implement, const wchar_t* name)
{
  for (const XMLOffset3D& p : implement.PointsOfInterest)
    if (p.Name == name)
      return &p;
  return nullptr;
}

class GraderSetupOnX : public xvfbprogram::MachineWizardOnLoopback {
protected:
  // The new machine's name-and-type page with the three lists moved by `steps`; the screen once
  // they have moved, empty when the wizard did not come or nothing moved.
  xgrab::Picture ChooseOnNewMachine(const fs::path& rig, const ListSteps& steps, const xgrab::Picture& empty)
  {
    xgrab::Picture page = OpenWizard(1, rig, empty);
    if (page.width == 0) {
      ADD_FAILURE() << "New machine... brought no wizard up";
      return page;
    }
    Shot("name-and-type");
    std::string walk = "Tab";
    for (int i = 0; i < steps.type; ++i)
      walk += " Down";
    walk += " Tab Home";
    for (int i = 0; i < steps.sensor; ++i)
      walk += " Down";
    walk += " Tab Home";
    for (int i = 0; i < steps.location; ++i)
      walk += " Down";
    Keys(walk);
    page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
    if (page.width == 0)
      ADD_FAILURE() << "the type list did not move";
    else
      Shot("type-chosen");
    return page;
  }
  // Next through the `pagesLeft` pages that follow (Finish stands where Next was on the last),
  // Finish, the no-document screen again and the file written. The count is the run's own: a
  // Next that changes nothing is a failure, not the way to find the last page (that waited out
  // the screen's time-out on every run).
  void FinishFrom(xgrab::Picture page, const fs::path& rig, const xgrab::Picture& empty, const std::string& what,
                  int pagesLeft)
  {
    for (int leaving = 0; leaving < pagesLeft; ++leaving) {
      page = Next(page);
      ASSERT_GT(page.width, 0) << "Next on " << what << " page " << leaving << " showed nothing new";
      Shot(what + "-after-" + std::to_string(leaving));
    }
    Keys("Return");
    const bool closed =
        ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) < 500u; }, 30s).width > 0;
    if (!closed)
      Shot(what + "-after-finish");
    ASSERT_TRUE(closed) << "the wizard did not close on Finish";
    ASSERT_TRUE(fs::exists(rig) && fs::file_size(rig) > 0) << "Finish wrote no machine file";
  }

  // The grader's run: "Motor grader" on `sensor` at `mount` (none: the sensor is offered at no
  // location), the blade page typed (slant height 8, inside 1, behind 2, width 12 feet), for two
  // receivers the right one's page (8, 1, 2), the `pagesLeft` pages that follow, Finish, Edit machine
  // setup... cancelled; then the file read back.
  void GraderRun(const wchar_t* name, const CString& sensor, std::optional<SensorMountPoint> mount,
                 const char* what,
                 int pagesLeft)
  {
    NetworkOnLoopback();
    if (HasFatalFailure())
      return;
    ListSteps steps = StepsFor(name, CMotorGrader::StaticIdentifier(), sensor, mount.value_or(SMP_UNUSED_14));
    ASSERT_GT(steps.type, 0) << "the type list offers no motor grader after its first entry";
    ASSERT_GE(steps.sensor, 0) << "the grader offers no such sensor";
    if (mount)
      ASSERT_GE(steps.location, 0) << "the grader offers the sensor nowhere at " << *mount;
    else
      ASSERT_EQ(steps.location, -1) << "the grader offers the sensor at a location";
    steps.location = std::max(steps.location, 0);

    const xgrab::Picture empty = StartWithoutProject();
    ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
    // The wizard names the machine after its file.
    m_rig = m_work / (std::string(CStringA(name).GetString()) + ".mx3");
    xgrab::Picture page = ChooseOnNewMachine(m_rig, steps, empty);
    ASSERT_GT(page.width, 0);

    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the name and type page showed nothing new";
    Shot(std::string(what) + "-blade");
    // The blade page: from its tabs to the height, inside, behind and width.
    Keys("Tab");
    TypeOver({"8", "1", "2", "12"});
    page = Typed(page, what);
    ASSERT_GT(page.width, 0) << "the blade page did not take the typed values";
    if (mount == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
      page = Next(page);
      ASSERT_GT(page.width, 0) << "Next on the left blade page showed nothing new";
      Shot(std::string(what) + "-right-blade");
      Keys("Tab");
      TypeOver({"8", "1", "2"});
      page = Typed(page, "right-blade");
      ASSERT_GT(page.width, 0) << "the right blade page did not take the typed values";
    }
    FinishFrom(page, m_rig, empty, what, pagesLeft);
    if (HasFatalFailure())
      return;
    EditCancelledAndExit(m_rig, empty);
  }

  // The blade record's point `name` with the typed values (inside `right` feet, 2 feet behind):
  // the slant height of 8 feet made a height over the point with the radius and height of the
  // antenna model `model` on top (none for a prism).
  static void ExpectTypedBladePoint(const XMLImplement& blade, const wchar_t* name, double right,
                                    const CString& model)
  {
    SCOPED_TRACE(testing::Message() << CStringA(name).GetString());
    const XMLOffset3D* point = PointNamed(blade, name);
    ASSERT_NE(point, nullptr) << "the blade record has no such point";
    EXPECT_NEAR(point->Right, right * kFoot, 1e-6) << "inside, towards the blade's middle";
    EXPECT_NEAR(point->Ahead, -2 * kFoot, 1e-6) << "behind, stored negated";
    double radius = 0.0, vOffset = 0.0;
    if (!model.IsEmpty()) {
      std::unique_ptr<CGNSSAntenna> antenna(CAntennaFactory::Instance()->CreateAntenna(std::wstring(model.GetString())));
      ASSERT_NE(antenna, nullptr) << "no antenna model " << CStringA(model).GetString();
      radius = antenna->Radius();
      vOffset = antenna->VOffset();
    }
    const std::optional<double> height = CGPSImplementDlg::HeightOfSlant(8 * kFoot, radius, point->Ahead);
    ASSERT_TRUE(height.has_value());
    EXPECT_NEAR(point->Above, *height + vOffset, 1e-6);
  }
  static XMLImplement BladeRecord(CXMLMachineFile& file)
  {
    XMLImplement blade;
    blade.Name = L"Blade";
    blade.Type = CRotatingBlade::StaticIdentifier();
    EXPECT_TRUE(file.ExtractRecord(blade, 0)) << "no blade record";
    return blade;
  }

  fs::path m_rig;
};

} // namespace

TEST_F(GraderSetupOnX, ANewGraderOnBladeReceiversIsMadeWithTheTypedBlade)
{
  constexpr const wchar_t* kName = L"Grader 1";
  // The one location the grader offers a receiver: both ends of the blade.
  GraderRun(kName, CGPS::StaticIdentifier(), SMP_IMPLEMENT_LEFT_AND_RIGHT, "receiver", 4);
  if (HasFatalFailure())
    return;

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(m_rig.wstring().c_str())));
  XMLMachine header;
  header.Name = kName;
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(header.Type, CMotorGrader::StaticIdentifier());
  EXPECT_EQ(header.CurrentSensorType, CGPS::StaticIdentifier());
  EXPECT_EQ(header.CurrentMountPoint, CString(L"Implement Left and Right"));
  XMLGPS gps;
  gps.Name = L"Implement Left and Right";
  gps.Type = CGPS::StaticIdentifier();
  ASSERT_TRUE(file.ExtractRecord(gps, 0)) << "no receiver record";
  const XMLImplement blade = BladeRecord(file);
  EXPECT_NEAR(blade.Width, 12 * kFoot, 1e-6);
  // The left antenna's inside is to the right, the right one's to the left.
  ExpectTypedBladePoint(blade, L"Implement Left", 1, gps.Antenna.Type);
  ExpectTypedBladePoint(blade, L"Implement Right", -1, gps.SecondAntenna.Type);

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  auto* grader = dynamic_cast<CMotorGrader*>(machine.get());
  ASSERT_NE(grader, nullptr) << "the factory made no motor grader of the file";
  EXPECT_NE(dynamic_cast<CGPS*>(grader->PositionSensor()), nullptr) << "the grader's receiver";
  ASSERT_NE(grader->Blade(), nullptr);
  EXPECT_NEAR(grader->Blade()->Width(), 12 * kFoot, 1e-6) << "the blade takes the typed width";
  machine.reset();
  CMachineFactory::DestroyInstance();
}

TEST_F(GraderSetupOnX, ANewGraderOnATotalStationIsMadeWithTheTypedBlade)
{
  constexpr const wchar_t* kName = L"Grader 2";
  // The grader offers the total station at no location of the list.
  GraderRun(kName, CTotalStation::StaticIdentifier(), std::nullopt, "station", 2);
  if (HasFatalFailure())
    return;

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(m_rig.wstring().c_str())));
  XMLMachine header;
  header.Name = kName;
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(header.Type, CMotorGrader::StaticIdentifier());
  EXPECT_EQ(header.CurrentSensorType, CTotalStation::StaticIdentifier());
  const XMLImplement blade = BladeRecord(file);
  EXPECT_NEAR(blade.Width, 12 * kFoot, 1e-6);
  // Without a location the page keeps its first defaults: the prism is the blade's "Antenna"
  // point, its slant measured to the point itself.
  ExpectTypedBladePoint(blade, L"Antenna", 1, CString());
  const XMLOffset3D* prism = PointNamed(blade, L"Antenna");
  ASSERT_NE(prism, nullptr);

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  auto* grader = dynamic_cast<CMotorGrader*>(machine.get());
  ASSERT_NE(grader, nullptr) << "the factory made no motor grader of the file";
  EXPECT_NE(dynamic_cast<CTotalStation*>(grader->PositionSensor()), nullptr) << "the grader's total station";
  ASSERT_NE(grader->Blade(), nullptr);
  EXPECT_NEAR(grader->Blade()->Width(), 12 * kFoot, 1e-6) << "the blade takes the typed width";
  // The blade measures from the typed prism.
  EXPECT_NEAR(grader->Blade()->SensorOffsetAbove(), prism->Above, 1e-9);
  EXPECT_NEAR(grader->Blade()->SensorOffsetRight(), prism->Right, 1e-9);
  EXPECT_NEAR(grader->Blade()->SensorOffsetAhead(), prism->Ahead, 1e-9);
  machine.reset();
  CMachineFactory::DestroyInstance();
}

TEST_F(GraderSetupOnX, ANewSurfaceMinerIsMadeWithTheTypedTracksAndAntennas)
{
  constexpr const wchar_t* kName = L"Miner 1";
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  ListSteps steps = StepsFor(kName, CSurfaceMiner::StaticIdentifier(), CGPS::StaticIdentifier(), SMP_IMPLEMENT_LEFT);
  ASSERT_GT(steps.type, 0) << "the type list offers no surface miner after its first entry";
  ASSERT_GE(steps.sensor, 0) << "the miner offers no receiver";
  // The miner's receivers are its own, whatever the location list shows.
  steps.location = 0;

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Miner 1.mx3";
  xgrab::Picture page = ChooseOnNewMachine(rig, steps, empty);
  ASSERT_GT(page.width, 0);

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the name and type page showed nothing new";
  Shot("options");
  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the options page showed nothing new";
  Shot("tracks");
  // The track page: ahead and inside of the front tracks, behind and inside of the rear ones.
  TypeOver({"5", "0.5", "5", "0.5", "4", "0.5", "4", "0.5"});
  page = Typed(page, "tracks");
  ASSERT_GT(page.width, 0) << "the track page did not take the typed values";

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the track page showed nothing new";
  Shot("left-antenna");
  // The left antenna page: from its tabs to the height, the centre offset, ahead and the width.
  Keys("Tab");
  TypeOver({"9", "-3", "1", "12"});
  page = Typed(page, "left-antenna");
  ASSERT_GT(page.width, 0) << "the left antenna page did not take the typed values";

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the left antenna page showed nothing new";
  Shot("right-antenna");
  // The right antenna page: height, centre offset and ahead (no width).
  Keys("Tab");
  TypeOver({"9", "3", "1"});
  page = Typed(page, "right-antenna");
  ASSERT_GT(page.width, 0) << "the right antenna page did not take the typed values";

  FinishFrom(page, rig, empty, "miner", 4);
  if (HasFatalFailure())
    return;
  EditCancelledAndExit(rig, empty);
  if (HasFatalFailure())
    return;

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(rig.wstring().c_str())));
  XMLMachine header;
  header.Name = kName;
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(header.Type, CSurfaceMiner::StaticIdentifier());
  XMLImplement drum;
  drum.Name = CCuttingHead::StaticIdentifier();
  drum.Type = CCuttingHead::StaticIdentifier();
  ASSERT_TRUE(file.ExtractRecord(drum, 0)) << "no drum record";
  EXPECT_NEAR(drum.Width, 12 * kFoot, 1e-6);
  const XMLOffset3D* left = PointNamed(drum, L"Implement Left");
  const XMLOffset3D* right = PointNamed(drum, L"Implement Right");
  ASSERT_TRUE(left && right) << "each antenna is a point of the drum's record";
  EXPECT_NEAR(left->Right, -3 * kFoot, 1e-6);
  EXPECT_NEAR(left->Ahead, 1 * kFoot, 1e-6);
  EXPECT_NEAR(right->Right, 3 * kFoot, 1e-6);
  EXPECT_NEAR(right->Ahead, 1 * kFoot, 1e-6);
  // Heights as typed (no slant), the antenna model's height on top: equal for both antennas.
  EXPECT_GE(left->Above, 9 * kFoot - 1e-6);
  EXPECT_LT(left->Above, 9 * kFoot + 0.2);
  EXPECT_NEAR(right->Above, left->Above, 1e-6);

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  auto* miner = dynamic_cast<CSurfaceMiner*>(machine.get());
  ASSERT_NE(miner, nullptr) << "the factory made no surface miner of the file";
  ASSERT_NE(miner->Tracks(), nullptr);
  ASSERT_NE(miner->CuttingHead(), nullptr);
  ASSERT_NE(miner->LeftReceiver(), nullptr);
  ASSERT_NE(miner->RightReceiver(), nullptr);
  // The legs typed: 5 ahead and 4 behind, half a foot inside.
  EXPECT_NEAR(miner->Tracks()->FrontLeftLeg().ahead, 5 * kFoot, 1e-6);
  EXPECT_NEAR(miner->Tracks()->RearLeftLeg().ahead, -4 * kFoot, 1e-6);
  EXPECT_NEAR(miner->BodyLength(), 9 * kFoot, 1e-6);
  EXPECT_NEAR(miner->CuttingHead()->Width(), 12 * kFoot, 1e-6);
  machine.reset();
  CMachineFactory::DestroyInstance();
}
