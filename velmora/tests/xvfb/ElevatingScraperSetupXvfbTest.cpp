// The elevating scraper's and the rotary mixer's setup from the running program on a private X
// server (Xvfb), driven with
// keys: Equipment > "New machine...", "Elevating Scraper" from the type list, the sensor input (the
// hub, "Vendrak") chosen on its options page with the network receiver as position input, the
// bowl's antenna, the receiver's precisions and radio pages and the light bars, Finish; the
// machine factory makes a CElevatingScraper of the file whose bowl takes its slopes from the
// hub-fed sensors; Edit machine setup... cancelled leaves the file as it was. The run's control
// box and sensor hub are on loopback, so nothing off this machine is contacted. A rotary mixer goes
// through its receiver's pages and is read back as a rotary mixer with its drum, its boom pivot
// where the main antenna page's point puts it.
#include "dovrel/implement/MixerDrum.h"
#include "dovrel/implements/Scraper.h"
#include "dovrel/slope/APSSlopeSensor.h"
#include "dovrel/vendrak/SensorFactory.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "rigvane/haul/ElevatingScraper.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/pavers/RotaryMixer.h"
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

constexpr const wchar_t* kName = L"Scraper 1";

// How many steps down from the type list's first entry the factory lists `type`; -1 when it
// lists it first or not at all.
int StepsTo(const CString& type, const wchar_t* name)
{
  CXMLMachineFile probe;
  if (!probe.NewDocument())
    return -1;
  std::vector<MachineTypePair> types;
  int index = -1;
  int steps = -1;
  CMachineFactory::Instance()->GetMachineDisplayNames(name, probe, types, index);
  for (size_t i = 0; i < types.size(); ++i)
    if (types[i].first == type)
      steps = static_cast<int>(i) - (index < 0 ? 0 : index);
  CMachineFactory::DestroyInstance();
  return steps;
}

class ElevatingScraperSetupOnX : public xvfbprogram::MachineWizardOnLoopback {
protected:
  void TearDown() override
  {
    MachineWizardOnLoopback::TearDown();
    if (vendrak::CSensorFactory::HasInstance())
      vendrak::CSensorFactory::DestroyInstance();
  }
  // Keys on the page shown in `page`; the screen once they have changed it.
  xgrab::Picture Changed(const xgrab::Picture& page, const std::string& keys, const char* what)
  {
    Keys(keys);
    const xgrab::Picture changed =
        ScreenOnce([&](const xgrab::Picture& p) { return Difference(page, p) > 20u; });
    if (changed.width > 0)
      Shot(what);
    return changed;
  }
};

} // namespace

TEST_F(ElevatingScraperSetupOnX, ANewScraperOnTheHubIsReadBackWithItsBowlOnTheHubsSensors)
{
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  const int steps = StepsTo(CElevatingScraper::StaticIdentifier(), kName);
  ASSERT_GT(steps, 0) << "the type list offers no elevating scraper after its first entry";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Scraper 1.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  Shot("name-and-type");

  std::string walk = "Tab";
  for (int i = 0; i < steps; ++i)
    walk += " Down";
  page = Changed(page, walk, "type-chosen");
  ASSERT_GT(page.width, 0) << "the type list did not move";

  // The options page: a new scraper starts on the network receiver with no control output and no
  // sensor input; the sensor input (the third combo) goes to its last choice, the hub.
  page = Next(page);
  ASSERT_GT(page.width, 0) << "Next on the name and type page showed nothing new";
  Shot("options");
  page = Changed(page, "Tab Tab End", "sensor-hub");
  ASSERT_GT(page.width, 0) << "the sensor input did not move to the hub";

  for (const char* leaving : {"options", "antenna", "precisions", "radio", "light bars"}) {
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << leaving << " page showed nothing new";
    Shot(std::string("after-") + leaving);
  }
  // The closing page, whose default button is Finish.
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
  EXPECT_EQ(header.Type, CElevatingScraper::StaticIdentifier());
  EXPECT_EQ(header.CurrentPositionInput, CString(L"Dostrel"));
  EXPECT_EQ(header.CurrentControlType, CString(L"None"));
  EXPECT_EQ(header.CurrentSensorInput, CString(L"Vendrak"));
  // The hub's address the options page gave the new file: the run's loopback.
  XMLVendrak hub;
  ASSERT_TRUE(file.ExtractRecord(hub, 0)) << "the file names no sensor hub";
  EXPECT_EQ(hub.IpAddr, CString(xvfbprogram::MachineNetworkOnLoopback::kHost));

  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kName, &file));
  auto* scraper = dynamic_cast<CElevatingScraper*>(machine.get());
  ASSERT_NE(scraper, nullptr) << "the factory made no elevating scraper of the file";
  ASSERT_NE(scraper->HubCrossSlopeSensor(), nullptr);
  ASSERT_NE(scraper->HubMainSlopeSensor(), nullptr);
  EXPECT_EQ(scraper->Bowl()->CrossSlopeSensor(), scraper->HubCrossSlopeSensor());
  EXPECT_EQ(scraper->Bowl()->MainSlopeSensor(), scraper->HubMainSlopeSensor());
  EXPECT_EQ(scraper->SensorHub().IpAddr, hub.IpAddr) << "the scraper does not take the file's hub";
  machine.reset();
  CMachineFactory::DestroyInstance();
}

TEST_F(ElevatingScraperSetupOnX, ANewRotaryMixerIsReadBackAsARotaryMixerWithItsDrum)
{
  constexpr const wchar_t* kMixer = L"Mixer 1";
  NetworkOnLoopback();
  if (HasFatalFailure())
    return;
  const int steps = StepsTo(CRotaryMixer::StaticIdentifier(), kMixer);
  ASSERT_GT(steps, 0) << "the type list offers no rotary mixer after its first entry";

  const xgrab::Picture empty = StartWithoutProject();
  ASSERT_GT(empty.width, 0) << "the program did not come up, or File > Close left the project";
  const fs::path rig = m_work / "Mixer 1.mx3";
  xgrab::Picture page = OpenWizard(1, rig, empty);
  ASSERT_GT(page.width, 0) << "New machine... brought no wizard up";
  std::string walk = "Tab";
  for (int i = 0; i < steps; ++i)
    walk += " Down";
  page = Changed(page, walk, "mixer-chosen");
  ASSERT_GT(page.width, 0) << "the type list did not move";

  // No options page: the main antenna, precisions, communications, radio and light bars.
  for (const char* leaving : {"name and type", "antenna", "precisions", "comms", "radio", "light bars"}) {
    page = Next(page);
    ASSERT_GT(page.width, 0) << "Next on the " << leaving << " page showed nothing new";
    Shot(std::string("mixer-after-") + leaving);
  }
  Keys("Return");
  const bool closed =
      ScreenOnce([&](const xgrab::Picture& p) { return Difference(empty, p) < 500u; }, 30s).width > 0;
  if (!closed)
    Shot("mixer-after-finish");
  ASSERT_TRUE(closed) << "the wizard did not close on Finish";
  ASSERT_TRUE(fs::exists(rig) && fs::file_size(rig) > 0) << "Finish wrote no machine file";
  EditCancelledAndExit(rig, empty);
  if (HasFatalFailure())
    return;

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(rig.wstring().c_str())));
  XMLMachine header;
  header.Name = kMixer;
  ASSERT_TRUE(file.ExtractHeader(header, true));
  EXPECT_EQ(header.Type, CRotaryMixer::StaticIdentifier());
  std::unique_ptr<CMachine> machine(CMachineFactory::Instance()->CreateMachine(kMixer, &file));
  auto* mixer = dynamic_cast<CRotaryMixer*>(machine.get());
  ASSERT_NE(mixer, nullptr) << "the factory made no rotary mixer of the file";
  EXPECT_NE(mixer->Drum(), nullptr);
  EXPECT_NE(mixer->GnssSensor(), nullptr);
  // The main antenna page's point keeps its name through the program's writing of the file, and
  // the mixer hangs its boom pivot below and behind it by the point's offsets.
  XMLImplement drum;
  drum.Name = CMixerDrum::StaticIdentifier();
  ASSERT_TRUE(file.ExtractRecord(drum, 0)) << "the file holds no drum";
  const XMLOffset3D* main = nullptr;
  for (const XMLOffset3D& point : drum.PointsOfInterest)
    if (point.Name == CString(CMixerDrum::kMainAntenna))
      main = &point;
  ASSERT_NE(main, nullptr) << "the drum's main antenna point lost its name";
  CGeoPoint pivot, centre;
  mixer->GetPoints(pivot, centre);
  EXPECT_DOUBLE_EQ(pivot.Northing(), -main->Ahead);
  EXPECT_DOUBLE_EQ(pivot.Easting(), -main->Right);
  EXPECT_DOUBLE_EQ(pivot.Elevation(), -main->Above);
  machine.reset();
  CMachineFactory::DestroyInstance();
}
