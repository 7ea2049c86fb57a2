// The snow groomer's setup from the running program on a private X server (Xvfb), driven with
// keys: Equipment > "New machine...", "Snow Groomer" from the type list with its receivers on
// "Body Left and Right", the right and left antenna pages and the boom page with values typed over
// what they show, the precisions, communications and radio pages, Finish; the machine factory
// makes a CSnowGroomer of the file whose antennas, front distance and boom are the typed values;
// Edit machine setup... cancelled leaves the file as it was. The run's control box and sensor hub
// are on loopback, so nothing off this machine is contacted.
#include "dovrel/implements/SnowPlough.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/smallmachines/SnowGroomer.h"
#include "velmora/tests/xvfb/MachineNetworkOnLoopback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const wchar_t* kName = L"Groomer 1";
// The program's length unit in a new run: the US survey foot.
constexpr double kFoot = 1200.0 / 3937.0;

class SnowGroomerSetupOnX : public xvfbprogram::MachineWizardOnLoopback {
protected:
  // The steps from the type list's first selection to the groomer, and from the location list's
  // first entry to "Body Left and Right" for the first sensor type the groomer offers.
  static void Steps(int& type, int& location)
  {
    type = location = -1;
    CXMLMachineFile probe;
    if (!probe.NewDocument())
      return;
    std::vector<MachineTypePair> types;
    int index = -1;
    CMachineFactory::Instance()->GetMachineDisplayNames(kName, probe, types, index);
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i].first == CSnowGroomer::StaticIdentifier())
        type = static_cast<int>(i) - (index < 0 ? 0 : index);
    std::vector<SensorTypePair> sensors;
    std::vector<SensorLocationPair> locations;
    int sensorIndex = -1, locationIndex = -1;
    CMachineFactory::Instance()->GetSensorDisplayNames(kName, CSnowGroomer::StaticIdentifier(), CString(),
                                                       probe, sensors, locations, sensorIndex, locationIndex);
    for (size_t i = 0; i < locations.size(); ++i)
      if (locations[i].first == SMP_BODY_LEFT_AND_RIGHT)
        location = static_cast<int>(i);
    CMachineFactory::DestroyInstance();
  }
};

} // namespace

TEST_F(SnowGroomerSetupOnX, ANewGroomerOnTheBodysSidesIsMadeWithTheTypedValues)
{
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  int typeSteps = -1, locationSteps = -1;
  Steps(typeSteps, locationSteps);
  ASSERT_GT(typeSteps, 0) << "the type list offers no snow groomer after its first entry";
  ASSERT_GE(locationSteps, 0) << "the groomer offers no receivers on the body's left and right";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Groomer 1.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";

  std::string walk = "Tab";
  for (int i = 0; i < typeSteps; ++i)
    walk += " Down";
  walk += " Tab Tab Home";
  for (int i = 0; i < locationSteps; ++i)
    walk += " Down";
  Keys(walk);
  page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(page.width, 0) << "the type list did not move";
  Shot("type-chosen");

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the name and type page showed nothing new";
  Shot("right-antenna");
  // The right antenna page: from its tabs to above, right, ahead, width and to front.
  Keys("Tab");
  TypeOver({"8", "1", "2", "12", "14"});
  page = Typed(page, "right-antenna");
  ASSERT_GT(page.width, 0) << "the right antenna page did not take the typed values";

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the right antenna page showed nothing new";
  Shot("left-antenna");
  // The left antenna page: inside and ahead (no height for the second antenna).
  Keys("Tab");
  TypeOver({"1.5", "2.5"});
  page = Typed(page, "left-antenna");
  ASSERT_GT(page.width, 0) << "the left antenna page did not take the typed values";

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the left antenna page showed nothing new";
  Shot("boom");
  // The boom page: past the body, boom and blade sensor lists (no hub sensors: "?"), the pivot
  // height, the boom length and the pivot ahead.
  Keys("Tab Tab Tab");
  TypeOver({"3", "4.5", "7"});
  page = Typed(page, "boom");
  ASSERT_GT(page.width, 0) << "the boom page did not take the typed values";

  for (const char* leaving : {"boom", "precisions", "comms", "radio"}) {
    const xgrab::Picture next = Next(page);
    if (next.width == 0)
      break; // the last page: Finish stands where Next was
    page = next;
    Shot(std::string("after-") + leaving);
  }
  Keys("Return");
  const bool closed =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) < 500u; }, 30s).width > 0;
  if (!closed)
    Shot("after-finish");
  ASSERT_TRUE(closed) << "the wizard did not close on Finish";
  ASSERT_TRUE(fs::exists(rig) && fs::file_size(rig) > 0) << "Finish wrote no machine file";
  EditCancelledAndExit(rig, empty);
  if (HasFatalFailure())
    return;

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(rig.wstring().c_str())));
  XMLMachine header;
  header.Name = kName;
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(header.Type, CSnowGroomer::StaticIdentifier());
  EXPECT_EQ(header.CurrentMountPoint, CString(L"Body Left and Right"));
  XMLImplement blade;
  blade.Name = CSnowGroomer::kBladeName;
  blade.Type = CSnowPlough::StaticIdentifier();
  ASSERT_TRUE(file.ExtractRecord(blade, 0));
  const auto point = [&](const wchar_t* name) -> const XMLOffset3D* {
    for (const XMLOffset3D& p : blade.PointsOfInterest)
      if (p.Name == name)
        return &p;
    return nullptr;
  };
  const XMLOffset3D* right = point(CSnowPlough::kRightAntenna);
  const XMLOffset3D* left = point(CSnowPlough::kLeftAntenna);
  ASSERT_TRUE(right && left) << "each antenna is a point of the blade's record";
  EXPECT_NEAR(blade.Width, 12 * kFoot, 1e-6) << "the width the body follows";
  // The height typed to the antenna's mount, with the receiver antenna's own height on top.
  EXPECT_GT(right->Above, 8 * kFoot);
  EXPECT_LT(right->Above, 8 * kFoot + 0.05);
  EXPECT_NEAR(right->Right, 1 * kFoot, 1e-6);
  EXPECT_NEAR(right->Ahead, 2 * kFoot, 1e-6);
  EXPECT_NEAR(left->Right, 1.5 * kFoot, 1e-6);
  EXPECT_NEAR(left->Ahead, 2.5 * kFoot, 1e-6);
  double toFront = 0.0;
  EXPECT_TRUE(file.ExtractDoubleElement(L"ToFront", toFront));
  EXPECT_NEAR(toFront, 14 * kFoot, 1e-6);
  XMLSnowGroomer record;
  ASSERT_TRUE(file.ExtractRecord(record, 0));
  EXPECT_NEAR(record.BoomPivotHeight, 3 * kFoot, 1e-6);
  EXPECT_NEAR(record.BoomLength, 4.5 * kFoot, 1e-6);
  EXPECT_NEAR(record.BoomPivotAhead, 7 * kFoot, 1e-6);

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  auto* groomer = dynamic_cast<CSnowGroomer*>(machine.get());
  ASSERT_NE(groomer, nullptr) << "the factory made no snow groomer of the file";
  EXPECT_NEAR(groomer->GroomerRecord().BoomLength, 4.5 * kFoot, 1e-6);
  EXPECT_NEAR(groomer->GroomerRecord().BoomPivotAhead, 7 * kFoot, 1e-6);
  EXPECT_NEAR(groomer->ToFront(), 14 * kFoot, 1e-6);
  ASSERT_NE(groomer->Blade(), nullptr);
  ASSERT_NE(groomer->BodyImplement(), nullptr);
  machine.reset();
  CMachineFactory::DestroyInstance();
}
