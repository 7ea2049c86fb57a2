// The skid steer's setup from the running program on a private X server (Xvfb), driven with keys:
// Equipment > "New machine...", "Skid Steer" from the type list on a pzGPS receiver, its options
// page and the dual paver's pages behind it (slope, track, both antennas, the receiver's pages),
// values typed on the track and precisions pages, Finish; the file holds them, the machine
// factory makes a CSkidSteer of it, and Edit machine setup... cancelled leaves the file byte for
// byte. The run's control box and sensor hub are on loopback, so nothing off this machine is
// contacted.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/smallmachines/SkidSteer.h"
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

constexpr const wchar_t* kName = L"Skid 1";
constexpr const wchar_t* kSensor = L"pzGPS";
// The program shows feet on a new machine; the file holds metres.
constexpr double kFoot = 1200.0 / 3937.0;

class SkidSteerSetupOnX : public xvfbprogram::MachineWizardOnLoopback {
protected:
  // Where the type list offers the skid steer, and where its sensor list offers a pzGPS receiver
  // (-1 for either when it does not).
  static void Positions(int& type, int& sensor)
  {
    type = sensor = -1;
    CXMLMachineFile probe;
    if (!probe.NewDocument())
      return;
    std::vector<MachineTypePair> types;
    int index = -1;
    CMachineFactory::Instance()->GetMachineDisplayNames(kName, probe, types, index);
    for (size_t i = 0; i < types.size(); ++i)
      if (types[i].first == CSkidSteer::StaticIdentifier())
        type = static_cast<int>(i);
    std::vector<SensorTypePair> sensors;
    std::vector<SensorLocationPair> locations;
    int sensorIndex = -1, locationIndex = -1;
    CMachineFactory::Instance()->GetSensorDisplayNames(kName, CSkidSteer::StaticIdentifier(), CString(), probe,
                                                       sensors, locations, sensorIndex, locationIndex);
    for (size_t i = 0; i < sensors.size(); ++i)
      if (sensors[i].first == kSensor)
        sensor = static_cast<int>(i);
    CMachineFactory::DestroyInstance();
  }
};

} // namespace

TEST_F(SkidSteerSetupOnX, ANewSkidSteerOnAReceiverIsMadeByTheFactoryAndACancelledEditLeavesItsFile)
{
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  int type = -1, sensor = -1;
  Positions(type, sensor);
  ASSERT_GE(type, 0) << "the type list offers no skid steer";
  ASSERT_GE(sensor, 0) << "the skid steer offers no pzGPS receiver";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Skid 1.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  Shot("name-and-type");

  // The type list (the first combo after the name) from its top, then the sensor list likewise.
  std::string walk = "Tab Home";
  for (int i = 0; i < type; ++i)
    walk += " Down";
  walk += " Tab Home";
  for (int i = 0; i < sensor; ++i)
    walk += " Down";
  Keys(walk);
  page = ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
  ASSERT_GT(page.width, 0) << "the type list did not move";
  Shot("type-chosen");

  // The options page and the pages behind it on both sides' receivers (the slope page, the track
  // page, the left antenna, its radio, precisions, comms and receiver pages, the right antenna),
  // then the closing page, where Finish stands in Next's place. Values are typed over the track
  // page's legs (behind and right of the first track, behind and left of the second) and over
  // the left receiver's precisions (roving horizontal and vertical, measuring horizontal and
  // vertical), each page's first edit holding the focus. The page count is known: a Next that
  // changes nothing fails rather than pressing on to find the last page, which would wait out
  // the screen's patience.
  const struct {
    const char* page;
    std::vector<const char*> typed;
  } pages[] = {
      {"name and type", {}}, {"options", {}}, {"slope", {}}, {"track", {"4", "1.5", "3", "2"}},
      {"left antenna", {}},  {"radio", {}},   {"precisions", {"0.3", "0.4", "0.1", "0.2"}},
      {"comms", {}},         {"receiver", {}}, {"right antenna", {}},
  };
  for (const auto& step : pages) {
    if (!step.typed.empty()) {
      TypeOver(step.typed);
      page = Typed(page, step.page);
      ASSERT_GT(page.width, 0) << "the " << step.page << " page did not take the typed values";
    }
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << step.page << " page showed nothing new";
    Shot(std::string("after-") + step.page);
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
  EXPECT_EQ(header.Type, CSkidSteer::StaticIdentifier());
  EXPECT_EQ(header.CurrentSensorType, CString(kSensor));

  // The legs as the page labels them: the first track behind and right of the reference, the
  // second behind and left of it.
  XMLPropulsion propulsion;
  ASSERT_TRUE(file.ExtractRecord(propulsion, 0));
  ASSERT_EQ(propulsion.Offsets.size(), 2u) << "a two-track machine has two legs";
  const auto hasLeg = [&](double ahead, double right) {
    return std::any_of(propulsion.Offsets.begin(), propulsion.Offsets.end(), [&](const XMLOffset2D& leg) {
      return std::abs(leg.Ahead - ahead) < 1e-6 && std::abs(leg.Right - right) < 1e-6;
    });
  };
  EXPECT_TRUE(hasLeg(-4 * kFoot, 1.5 * kFoot)) << "the first track's typed leg";
  EXPECT_TRUE(hasLeg(-3 * kFoot, -2 * kFoot)) << "the second track's typed leg";

  XMLGPS gps;
  gps.Name = CSkidSteer::kImplementLeft;
  gps.Type = CString(kSensor);
  ASSERT_TRUE(file.ExtractRecord(gps, 0)) << "no record of the left receiver";
  EXPECT_NEAR(gps.MaxRovingHRMS, 0.3 * kFoot, 1e-6);
  EXPECT_NEAR(gps.MaxRovingVRMS, 0.4 * kFoot, 1e-6);
  EXPECT_NEAR(gps.MaxStaticHRMS, 0.1 * kFoot, 1e-6);
  EXPECT_NEAR(gps.MaxStaticVRMS, 0.2 * kFoot, 1e-6);

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  EXPECT_NE(dynamic_cast<CSkidSteer*>(machine.get()), nullptr) << "the factory made no skid steer of the file";
  machine.reset();
  CMachineFactory::DestroyInstance();
}
