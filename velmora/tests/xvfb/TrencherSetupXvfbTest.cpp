// The trencher's setup from the running program on a private X server (Xvfb), driven with keys:
// Equipment > "New machine...", "Trencher" from the type list with its receivers on "Body and
// Boom", the dimensions, boom, antenna heights and antenna mounts pages with values typed over
// what they show, the radio, precisions and communications pages of both receivers, Finish; the
// machine factory makes a CTrencher of the file whose tracks, chain, antenna offsets and legs are
// the typed values; Edit machine setup... cancelled leaves the file as it was. The run's control
// box and sensor hub are on loopback, so nothing off this machine is contacted.
#include "dovrel/implement/ImplementComponent.h"
#include "dovrel/propulsion/2Track.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/trenchers/Trencher.h"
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

constexpr const wchar_t* kName = L"Trencher 1";
// The program's length unit in a new run: the US survey foot.
constexpr double kFoot = 1200.0 / 3937.0;

class TrencherSetupOnX : public xvfbprogram::MachineWizardOnLoopback {
protected:
  // The steps from the type list's first selection to the trencher, and from the location list's
  // first entry to "Body and Boom" for the first sensor type the trencher offers.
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
      if (types[i].first == CTrencher::StaticIdentifier())
        type = static_cast<int>(i) - (index < 0 ? 0 : index);
    std::vector<SensorTypePair> sensors;
    std::vector<SensorLocationPair> locations;
    int sensorIndex = -1, locationIndex = -1;
    CMachineFactory::Instance()->GetSensorDisplayNames(kName, CTrencher::StaticIdentifier(), CString(), probe,
                                                       sensors, locations, sensorIndex, locationIndex);
    for (size_t i = 0; i < locations.size(); ++i)
      if (locations[i].first == SMP_BODY_AND_BOOM)
        location = static_cast<int>(i);
    CMachineFactory::DestroyInstance();
  }
};

} // namespace

TEST_F(TrencherSetupOnX, ANewBodyAndBoomTrencherIsMadeWithTheTypedValues)
{
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  int typeSteps = -1, locationSteps = -1;
  Steps(typeSteps, locationSteps);
  ASSERT_GT(typeSteps, 0) << "the type list offers no trencher after its first entry";
  ASSERT_GE(locationSteps, 0) << "the trencher offers no body-and-boom receivers";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Trencher 1.mx3";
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
  Shot("dimensions");
  // The dimensions page: from its tabs to the track length, track to track, boom offset and
  // cutting width.
  Keys("Tab");
  TypeOver({"10", "6", "2", "1.5"});
  page = Typed(page, "dimensions");
  ASSERT_GT(page.width, 0) << "the dimensions page did not take the typed values";

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the dimensions page showed nothing new";
  Shot("boom");
  // The boom page: boom length, pivot height, wheel radius, track to pivot.
  TypeOver({"9", "4", "4", "3"});
  page = Typed(page, "boom");
  ASSERT_GT(page.width, 0) << "the boom page did not take the typed values";

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the boom page showed nothing new";
  Shot("heights");
  // The antenna heights page: past the antenna type and the along-boom box, the main antenna's
  // height, its distance along the boom and the body antenna's height.
  Keys("Tab Tab");
  TypeOver({"5", "7", "8"});
  page = Typed(page, "heights");
  ASSERT_GT(page.width, 0) << "the antenna heights page did not take the typed values";

  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the antenna heights page showed nothing new";
  Shot("mounts");
  // The antenna mounts page: the main antenna's right, the auxiliary's ahead and left (the main
  // antenna's ahead on the boom comes from its distance along the boom).
  TypeOver({"1.5", "-6", "1"});
  page = Typed(page, "mounts");
  ASSERT_GT(page.width, 0) << "the antenna mounts page did not take the typed values";

  for (const char* leaving : {"mounts", "radio", "precisions", "comms", "body precisions", "body comms"}) {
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
  EXPECT_EQ(header.Type, CTrencher::StaticIdentifier());
  EXPECT_EQ(header.CurrentMountPoint, CString(L"Body and Boom"));
  XMLTrencher record;
  ASSERT_TRUE(file.ExtractRecord(record));
  EXPECT_NEAR(record.BoomLength, 9 * kFoot, 1e-6);
  EXPECT_NEAR(record.PivotHeight, 4 * kFoot, 1e-6);
  EXPECT_NEAR(record.WheelRadius, 4 * kFoot, 1e-6);
  EXPECT_NEAR(record.TrackPivotOffset, 3 * kFoot, 1e-6);
  EXPECT_NEAR(record.MainOffsetAhead, -7 * kFoot, 1e-6) << "7 along a level boom, behind the pivot";
  EXPECT_NEAR(record.MainOffsetRight, 1.5 * kFoot, 1e-6);
  EXPECT_NEAR(record.AuxOffsetAhead, -6 * kFoot, 1e-6);
  EXPECT_NEAR(record.AuxOffsetRight, -1 * kFoot, 1e-6) << "the left distance kept as the offset right";
  XMLPropulsion propulsion;
  ASSERT_TRUE(file.ExtractRecord(propulsion));
  EXPECT_NEAR(propulsion.TrackLength, 10 * kFoot, 1e-6);

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  auto* trencher = dynamic_cast<CTrencher*>(machine.get());
  ASSERT_NE(trencher, nullptr) << "the factory made no trencher of the file";
  ASSERT_NE(trencher->Chain(), nullptr);
  EXPECT_NEAR(trencher->Chain()->Length(), 9 * kFoot, 1e-6);
  EXPECT_NEAR(trencher->PivotHeight(), 4 * kFoot, 1e-6);
  EXPECT_NEAR(trencher->TrackPivotOffset(), 3 * kFoot, 1e-6);
  EXPECT_NE(trencher->BodyReceiver(), nullptr) << "a body and a boom receiver";
  ASSERT_NE(trencher->Tracks(), nullptr);
  EXPECT_NEAR(trencher->Tracks()->TrackLength(), 10 * kFoot, 1e-6);
  // Track to track across the two legs.
  EXPECT_NEAR(trencher->Tracks()->RightLeg().right - trencher->Tracks()->LeftLeg().right, 6 * kFoot, 1e-6);
  machine.reset();
  CMachineFactory::DestroyInstance();
}
