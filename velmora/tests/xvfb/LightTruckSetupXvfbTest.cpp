// The light truck's setup from the running program on a private X server (Xvfb), driven with
// keys: Equipment > "New machine...", "Light Truck" from the type list, its options page, the
// reference-point page, the dimensions page with a bumper height typed in, the receiver's
// precisions, communications and radio pages, Finish; the machine factory makes a CLightTruck of
// the file with the typed bumper point; Edit machine setup... cancelled leaves the file as it was.
// The run's control box is on loopback, so the sensor hub the options page reaches is looked for
// on this machine only.
#include "dovrel/gnss/GPS.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/haul/LightTruck.h"
#include "rigvane/machine/MachineFactory.h"
#include "velmora/tests/xvfb/MachineNetworkOnLoopback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 1.95 US survey feet in metres.
constexpr double kTypedAbove = 1.95 * 1200.0 / 3937.0;

// The run's control box is on loopback.
class LightTruckSetupOnX : public xvfbprogram::MachineWizardOnLoopback {};

} // namespace

TEST_F(LightTruckSetupOnX, ANewLightTruckWithATypedBumperHeightIsReadBackAsALightTruck)
{
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  int steps = -1;
  {
    // Where the type list offers the light truck.
    CXMLMachineFile probe;
    ASSERT_TRUE(probe.NewDocument());
    std::vector<MachineTypePair> types;
    int index = -1;
    CMachineFactory::Instance()->GetMachineDisplayNames(L"Pick-up 1", probe, types, index);
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i].first == CLightTruck::StaticIdentifier())
        steps = static_cast<int>(i) - (index < 0 ? 0 : index);
    CMachineFactory::DestroyInstance();
  }
  ASSERT_GT(steps, 0) << "the type list offers no light truck after its first entry";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Pick-up 1.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  Shot("name-and-type");

  std::string walk = "Tab";
  for (int i = 0; i < steps; ++i)
    walk += " Down";
  Keys(walk);
  const xgrab::Picture chosen =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(chosen.width, 0) << "the type list did not move";
  Shot("type-chosen");

  page = chosen;
  for (const char* leaving : {"name and type", "options", "reference point"}) {
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << leaving << " page showed nothing new";
    Shot(std::string("after-") + leaving);
  }
  // The dimensions page: its first edit, Below (1), has the focus; 1.95 typed over what it shows,
  // in the program's length unit (a new run's: the US survey foot).
  Keys("End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  XDo("type --delay 20 1.95");
  const xgrab::Picture typed = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(typed.width, 0) << "the bumper height did not take the typed text";
  Shot("typed");

  // A new truck's "Generic" position input brings the communications page.
  page = typed;
  for (const char* leaving : {"dimensions", "precisions", "comms", "radio"}) {
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << leaving << " page showed nothing new";
    Shot(std::string("after-") + leaving);
  }
  Keys("Return");
  const bool closed =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) < 500u; }, 30s).width > 0;
  if (!closed)
    Shot("after-finish");
  ASSERT_TRUE(closed) << "the wizard did not close on Finish";
  ASSERT_TRUE(fs::exists(rig) && fs::file_size(rig) > 0) << "Finish wrote no machine file";
  // Edit machine setup... on the truck's file, cancelled: the file byte for byte as it was.
  EditCancelledAndExit(rig, empty);
  if (HasFatalFailure())
    return;

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(rig.wstring().c_str())));
  XMLMachine header;
  header.Name = L"Pick-up 1";
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(header.Type, CLightTruck::StaticIdentifier());
  EXPECT_EQ(header.CurrentPositionInput, CString(L"Generic"));
  XMLOffset3D bumper;
  bumper.Name = L"FrontRightBumper";
  ASSERT_TRUE(file.ExtractRecord(bumper, 0)) << "the dimensions page wrote no bumper point";
  EXPECT_NEAR(bumper.Above, kTypedAbove, 1e-6);
  EXPECT_NEAR(bumper.Ahead, 1.8, 1e-9);

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(L"Pick-up 1", &file));
  auto* truck = dynamic_cast<CLightTruck*>(machine.get());
  ASSERT_NE(truck, nullptr) << "the factory made no light truck of the file";
  EXPECT_NE(dynamic_cast<CGPS*>(truck->GnssSensor()), nullptr) << "the truck's cab receiver";
  EXPECT_NEAR(truck->GetSensorOffsetFromFRB().elev, kTypedAbove, 1e-6);
  EXPECT_NEAR(truck->GetSensorOffsetFromFRB().east, 0.822, 1e-9);
  EXPECT_NEAR(truck->BodyLength(), 5.044, 1e-9);
  machine.reset();
}
