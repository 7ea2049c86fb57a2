// The wheel loader's setup from the running program on a private X server (Xvfb), driven with
// keys: Equipment > "New machine...", "Wheel Loader" from the type list with its receiver as
// "GPS+GPS" (a main and an auxiliary antenna on the body), both antenna pages, the precisions page
// typed over what they show, the radio page's port moved one entry down, Finish; the machine
// factory makes a CWheelLoader of the file, whose antennas, body width, precisions and radio are
// the typed and chosen values; Edit machine setup... cancelled leaves the file byte for byte. The
// run's control box and sensor hub are on loopback, so nothing off this machine is contacted.
#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/gnss/GPS.h"
#include "dovrel/implement/LoaderBucket.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/smallmachines/WheelLoader.h"
#include "velmora/tests/xvfb/MachineNetworkOnLoopback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const wchar_t* kName = L"Loader 1";
// The program's length unit in a new run: the US survey foot.
constexpr double kFoot = 1200.0 / 3937.0;

class WheelLoaderSetupOnX : public xvfbprogram::MachineWizardOnLoopback {
protected:
  // The steps from the type list's first selection to the wheel loader, and from the receiver
  // list's first entry to "GPS+GPS" for the loader.
  static void Steps(int& type, int& receiver)
  {
    type = receiver = -1;
    CXMLMachineFile probe;
    if (!probe.NewDocument())
      return;
    std::vector<MachineTypePair> types;
    int index = -1;
    CMachineFactory::Instance()->GetMachineDisplayNames(kName, probe, types, index);
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i].first == CWheelLoader::StaticIdentifier())
        type = static_cast<int>(i) - (index < 0 ? 0 : index);
    std::vector<SensorTypePair> sensors;
    std::vector<SensorLocationPair> locations;
    int sensorIndex = -1, locationIndex = -1;
    CMachineFactory::Instance()->GetSensorDisplayNames(kName, CWheelLoader::StaticIdentifier(), CString(), probe,
                                                       sensors, locations, sensorIndex, locationIndex);
    for (size_t i = 0; i < sensors.size(); ++i)
      if (sensors[i].first == L"GPS+GPS")
        receiver = static_cast<int>(i);
    CMachineFactory::DestroyInstance();
  }

  static const XMLOffset3D* Point(const XMLImplement& implement, const wchar_t* name)
  {
    for (const XMLOffset3D& p : implement.PointsOfInterest)
      if (p.Name == name)
        return &p;
    return nullptr;
  }
};

} // namespace

TEST_F(WheelLoaderSetupOnX, ANewDualAntennaLoaderIsMadeWithTheTypedValuesAndACancelledEditKeepsItsFile)
{
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  int typeSteps = -1, receiverSteps = -1;
  Steps(typeSteps, receiverSteps);
  ASSERT_GT(typeSteps, 0) << "the type list offers no wheel loader after its first entry";
  ASSERT_GE(receiverSteps, 0) << "the wheel loader offers no GPS+GPS receiver";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Loader 1.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";

  // From the name to the type list, down to the loader, on to the receiver list and down to
  // "GPS+GPS" from its first entry.
  std::string walk = "Tab";
  for (int i = 0; i < typeSteps; ++i)
    walk += " Down";
  walk += " Tab Home";
  for (int i = 0; i < receiverSteps; ++i)
    walk += " Down";
  Keys(walk);
  page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(page.width, 0) << "the type list did not move";
  Shot("type-chosen");

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the name and type page showed nothing new";
  Shot("main-antenna");
  // The main antenna page: from its tabs to the height, the distance left of the centre line, the
  // distance behind the boom pivot and the body's width.
  Keys("Tab");
  TypeOver({"8", "1", "2", "9"});
  page = Typed(page, "main-antenna");
  ASSERT_GT(page.width, 0) << "the main antenna page did not take the typed values";

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the main antenna page showed nothing new";
  Shot("aux-antenna");
  // The auxiliary antenna page: height, right of the centre line, behind the pivot (no width).
  Keys("Tab");
  TypeOver({"7", "1.5", "2.5"});
  page = Typed(page, "aux-antenna");
  ASSERT_GT(page.width, 0) << "the auxiliary antenna page did not take the typed values";

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the auxiliary antenna page showed nothing new";
  Shot("precisions");
  // The precisions page, its first edit holding the focus: roving horizontal and vertical,
  // measuring horizontal and vertical.
  TypeOver({"0.3", "0.4", "0.1", "0.2"});
  page = Typed(page, "precisions");
  ASSERT_GT(page.width, 0) << "the precisions page did not take the typed values";

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the precisions page showed nothing new";
  Shot("radio");
  // The radio page, its radio type holding the focus: the port it is connected to one entry down
  // from the one it shows.
  Keys("Tab Down");
  page = Typed(page, "radio");
  ASSERT_GT(page.width, 0) << "the radio page's port did not move";

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the radio page showed nothing new";
  Shot("completed");
  // Finish, the completed page's default button.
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
  EXPECT_EQ(header.Type, CWheelLoader::StaticIdentifier());
  EXPECT_EQ(header.CurrentSensorType, CString(L"GPS+GPS"));

  // One receiver "Body" holding both antennas, its precisions and the chosen radio.
  XMLGPS gps;
  gps.Name = CWheelLoader::kBodyName;
  gps.Type = CGPS::StaticIdentifier();
  ASSERT_TRUE(file.ExtractRecord(gps, 0));
  EXPECT_EQ(gps.Antenna.Name, CString(CLoaderBucket::kMainAntenna));
  EXPECT_EQ(gps.SecondAntenna.Name, CString(CLoaderBucket::kAuxAntenna)) << "the auxiliary antenna is the second";
  EXPECT_NEAR(gps.MaxRovingHRMS, 0.3 * kFoot, 1e-6);
  EXPECT_NEAR(gps.MaxRovingVRMS, 0.4 * kFoot, 1e-6);
  EXPECT_NEAR(gps.MaxStaticHRMS, 0.1 * kFoot, 1e-6);
  EXPECT_NEAR(gps.MaxStaticVRMS, 0.2 * kFoot, 1e-6);
  EXPECT_EQ(gps.Radio.RadioType, XMLGNSSRadio{}.RadioType);
  EXPECT_EQ(gps.Radio.ComPortNum, XMLGNSSRadio{}.ComPortNum + 1) << "the port chosen one entry down";

  XMLImplement bucket;
  bucket.Name = CWheelLoader::kBucketName;
  ASSERT_TRUE(file.ExtractRecord(bucket, 0));
  const XMLOffset3D* main = Point(bucket, CLoaderBucket::kMainAntenna);
  const XMLOffset3D* aux = Point(bucket, CLoaderBucket::kAuxAntenna);
  ASSERT_TRUE(main && aux) << "each antenna is a point of the bucket's record";
  // The main antenna left of the centre line, the auxiliary one right of it, both behind the
  // pivot; the typed height is the slant from the antenna's rim to the mount, so the point's
  // height is the rim's over the mount plus the antenna's own offset.
  const auto above = [](const XMLGNSSAntenna& antenna, double slant, double ahead) {
    const std::unique_ptr<CGNSSAntenna> model(
        CAntennaFactory::Instance()->CreateAntenna(std::wstring(antenna.Type.GetString())));
    if (!model)
      return -1.0;
    const double rim = std::max(slant, model->Radius()), horizontal = ahead + model->Radius();
    return std::sqrt(rim * rim - horizontal * horizontal) + model->VOffset();
  };
  EXPECT_NEAR(main->Right, -1 * kFoot, 1e-6);
  EXPECT_NEAR(main->Ahead, -2 * kFoot, 1e-6);
  EXPECT_NEAR(main->Above, above(gps.Antenna, 8 * kFoot, -2 * kFoot), 1e-6);
  EXPECT_NEAR(aux->Right, 1.5 * kFoot, 1e-6);
  EXPECT_NEAR(aux->Ahead, -2.5 * kFoot, 1e-6);
  EXPECT_NEAR(aux->Above, above(gps.SecondAntenna, 7 * kFoot, -2.5 * kFoot), 1e-6);
  XMLVehicleDimensions dimensions;
  ASSERT_TRUE(file.ExtractRecord(dimensions, 0));
  EXPECT_NEAR(dimensions.Width, 9 * kFoot, 1e-6) << "the main page's width is the body's";

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  auto* loader = dynamic_cast<CWheelLoader*>(machine.get());
  ASSERT_NE(loader, nullptr) << "the factory made no wheel loader of the file";
  ASSERT_NE(loader->Bucket(), nullptr);
  EXPECT_NE(dynamic_cast<CGPS*>(loader->GNSSSensor()), nullptr) << "the loader's receiver";
  // The boom pivot lies ahead of and beside the main antenna by its typed offsets.
  CGeoPoint pivot = loader->BodyFramePoint(CWheelLoader::kBoomPivot);
  EXPECT_NEAR(pivot.Northing(), 2 * kFoot, 1e-6);
  EXPECT_NEAR(pivot.Easting(), 1 * kFoot, 1e-6);
  machine.reset();
  CMachineFactory::DestroyInstance();
}
