// The drill rig's setup pages on a private X server (Xvfb) with the SDL2 display back end, worked
// with real clicks and keys through the X server: the wizard goes from the drill's options page
// to the pages the machine factory hands out for a drill.
// - A rig without a swing boom goes from the frame page straight to the feeders and back;
//   ticking the swing-boom box on the options page shows the swing-boom page, and the drill
//   record holds both boom flags; without a hub record the options page points the sensor hub at
//   the default address with ports 3000 and 3001.
// - The antenna distances and heights typed on the mounting and heights pages are stored with
//   their signs and the antenna model's height offset on leaving, and the receiver record holds
//   one model for both antennas.
// - The boom lengths typed on the frame page and the swing pivot's offset typed on the swing-boom
//   page are stored on leaving.
// - With the file's hub the test hub, the frame page's lists offer its sensors and leaving
//   records the two picked with the keys.
// - The feeders page's New runs the head wizard, through whose dimensions page (where Back stays)
//   and shaft offsets page (a non-tilting head skips the pivot page) a head is typed; Finish lists
//   it last and makes it the current head of the drill record, the first head kept.
#include "dovrel/gnss/AntennaFactory.h"
#include "dovrel/gnss/GNSSAntenna.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "pemrin/machinefile/XMLMountedSensorRecords.h"
#include "pemrin/machinefile/XMLReceiverRecords.h"
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "platform/base/CodePage.h"
#include "rigvane/setup/MachineNetworkSettings.h"
#include "rigvane/tests/excavators/ExcavatorSetupSupport.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;
using Report = std::map<std::string, std::string>;

constexpr unsigned kSecondaryBoomFlag = 2, kSwingFlag = 4;

class DrillPagesOnX : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = MissingTools(true); !missing.empty())
      GTEST_SKIP() << missing;
    ASSERT_TRUE(m_temp.Made());
    data = fs::canonical(m_temp.Path()) / "data";
    fs::create_directories(data);
    machineFile = data / "Rig.mx3";
  }
  // The machine file the demo edits: a drill "Rig 1", with `drill` as its drill record when given
  // and, with `hub`, the record of that test hub (the demo's factory on `hub->dataPort`).
  void WriteFixture(const XMLDrill* drill, excavatorsetup::SetupHub* hub = nullptr)
  {
    CXMLMachineFile file;
    ASSERT_TRUE(file.NewDocument());
    XMLMachine header;
    header.Name = L"Rig 1";
    header.Type = L"Drill";
    ASSERT_TRUE(file.CreateHeader(header));
    if (drill) {
      ASSERT_TRUE(file.CreateRecord(*drill));
    }
    if (hub) {
      hub->dataPort = vendraktest::FreeUdpPort();
      XMLVendrak hubRecord;
      hubRecord.IpAddr = CString(vendraktest::TestHub::Address());
      hubRecord.TcpPort = hub->hub.ControlPort();
      hubRecord.UdpPort = hub->dataPort;
      ASSERT_TRUE(file.CreateRecord(hubRecord));
    }
    ASSERT_TRUE(file.WriteToFile(platform::FromUtf8(machineFile.string()), true));
  }
  // Starts the X server and the demo; the start page's report once it shows.
  Report StartDemo()
  {
    x.emplace();
    if (!x->Running())
      return {};
    demo.emplace(*x, DRILLPAGESDEMO_PROGRAM, "drillpagesdemo",
                 std::vector<std::string>{"100000", data.string(), machineFile.string()});
    if (!demo->Started())
      return {};
    Report report = Shown(1);
    if (report.count("next"))
      origin = ShownOrigin(*x, ParseBox(report.at("next")), 30s);
    window = ProgramWindow(*x);
    return report;
  }
  // The report of the n-th page the demo showed.
  Report Shown(int n)
  {
    EXPECT_TRUE(WaitForValue(demo->out, "shown", std::to_string(n), 30s)) << ReadAll(demo->out);
    shown = n;
    return WaitForReport(demo->out, "shown", 5s);
  }
  // `button` ("next" or "back") on the page up; the report of the page it leads to.
  Report Press(const Report& page, const std::string& button)
  {
    EXPECT_TRUE(ClickReported(*x, origin, page, button)) << button;
    return Shown(shown + 1);
  }
  // Next until the page of `kind` is up (at most `most` pages on).
  Report NextTo(Report page, const std::string& kind, int most = 5)
  {
    for (int i = 0; i < most && page.count("kind") && page.at("kind") != kind; ++i)
      page = Press(page, "next");
    EXPECT_EQ(page.count("kind") ? page.at("kind") : "", kind) << ReadAll(demo->out);
    return page;
  }
  void Type(const Report& page, const std::string& key, const std::string& text)
  {
    const std::string failed = TypeInto(*x, origin, window, page, demo->out, key, ClearAndTypeKeys(text), text);
    ASSERT_TRUE(failed.empty()) << failed;
  }
  // Drops the list of the combo reported under `key` and takes the entry that starts with
  // `prefix` and a space with the keys. The page's report tells the combo's list state, so the
  // keys wait for the list to be down and the pick ends once it is closed again: keys that came
  // before the list dropped would leave it down, holding the mouse, and the next click would go
  // to the list.
  void Pick(const Report& page, const std::string& key, const std::string& prefix)
  {
    ASSERT_EQ(page.count(key + ".items"), 1u) << key;
    ASSERT_EQ(page.count(key + ".dropped"), 1u) << "the page's report tells the list state of " << key;
    const std::string& items = page.at(key + ".items");
    const int index = EntryIndex(items, prefix + " ", true);
    ASSERT_GE(index, 0) << prefix << " in " << items;
    const std::string failed = PickEntry(*x, origin, window, page, demo->out, key, index);
    ASSERT_TRUE(failed.empty()) << "picking " << prefix << " of " << items << ": " << failed;
    const std::string shown = key + ".sel";
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          const auto now = WaitForReport(demo->out, shown, 0ms);
          return now.count(shown) && now.at(shown).rfind(prefix + " ", 0) == 0;
        },
        30s))
        << ReadAll(demo->out);
  }
  // The box reported under `key` clicked until it shows `check`.
  void Tick(const Report& page, const std::string& key, const std::string& check)
  {
    ASSERT_TRUE(ClickReported(*x, origin, page, key));
    ASSERT_TRUE(WaitForValue(demo->out, key + ".check", check, 30s)) << ReadAll(demo->out);
  }
  // Cancel on the page up; the file the demo wrote, read back.
  std::unique_ptr<CXMLMachineFile> CancelAndRead(const Report& page)
  {
    EXPECT_TRUE(ClickReported(*x, origin, page, "cancel"));
    EXPECT_TRUE(WaitForValue(demo->out, "written", "1", 30s)) << ReadAll(demo->out);
    EXPECT_EQ(demo->Wait(60s), 0) << ReadAll(demo->out);
    x->Stop();
    auto file = std::make_unique<CXMLMachineFile>();
    EXPECT_TRUE(file->ReadFromFile(platform::FromUtf8(machineFile.string())));
    // The records read are those of the machine whose header was read last.
    XMLMachine header;
    EXPECT_TRUE(file->ExtractHeader(header, 0));
    EXPECT_EQ(header.Name, CString(L"Rig 1"));
    return file;
  }

  fs::path data, machineFile;
  std::optional<XServer> x;
  std::optional<Demo> demo;
  XServer::Origin origin;
  std::string window;
  int shown = 0;

private:
  testsupport::TempFolder m_temp{"rigvane-drillpages-x", testsupport::TempFolder::OnFailure::Keep};
};

TEST_F(DrillPagesOnX, TheSwingPageIsSkippedBothWaysUntilItsBoxIsTicked)
{
  XMLDrill stored;
  stored.BoomLength = 4.0;
  stored.Flags = kSecondaryBoomFlag;
  WriteFixture(&stored);
  ASSERT_FALSE(HasFatalFailure());
  Report page = StartDemo();
  ASSERT_EQ(page.count("next"), 1u) << (demo ? ReadAll(demo->out) : "Xvfb did not start");
  ASSERT_EQ(page.at("kind"), "start");
  page = Press(page, "next");
  ASSERT_EQ(page.at("kind"), "options") << ReadAll(demo->out);
  EXPECT_EQ(page.at("title"), "Drill Options");
  EXPECT_TRUE(WaitForValue(demo->out, "secondary.check", "1", 30s)) << "from the record's flags";
  EXPECT_TRUE(WaitForValue(demo->out, "swing.check", "0", 30s));

  // Without a swing boom: the frame page's Next reaches the feeders, whose Back the frame page.
  page = NextTo(Press(page, "next"), "frame");
  ASSERT_FALSE(HasFailure());
  page = Press(page, "next");
  EXPECT_EQ(page.at("kind"), "feeders") << "the swing-boom page skipped";
  page = Press(page, "back");
  EXPECT_EQ(page.at("kind"), "frame") << "and skipped going back";

  // Back to the options page, where a click ticks the swing boom; the swing page now follows the
  // frame page.
  for (int i = 0; i < 4 && page.at("kind") != "options"; ++i)
    page = Press(page, "back");
  ASSERT_EQ(page.at("kind"), "options") << ReadAll(demo->out);
  Tick(page, "swing", "1");
  page = NextTo(Press(page, "next"), "frame");
  ASSERT_FALSE(HasFailure());
  page = Press(page, "next");
  EXPECT_EQ(page.at("kind"), "swing") << ReadAll(demo->out);
  page = Press(page, "next");
  EXPECT_EQ(page.at("kind"), "feeders");

  // Leaving the options page with the hub's sensor input and no hub record in the file pointed
  // the sensor hub at the control box's default address, ports 3000 and 3001.
  EXPECT_TRUE(WaitForValue(demo->out, "hub", platform::ToUtf8(machine_network::ControlBoxAddress()) + ":3000:3001", 5s))
      << ReadAll(demo->out);

  const auto file = CancelAndRead(page);
  XMLDrill written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  EXPECT_EQ(written.Flags & (kSecondaryBoomFlag | kSwingFlag), kSecondaryBoomFlag | kSwingFlag)
      << "the options page stored both boxes on leaving";
  EXPECT_DOUBLE_EQ(written.BoomLength, 4.0);
}

TEST_F(DrillPagesOnX, TypedAntennaOffsetsAndHeightsAreStoredOnLeaving)
{
  WriteFixture(nullptr);
  ASSERT_FALSE(HasFatalFailure());
  Report page = StartDemo();
  ASSERT_EQ(page.count("next"), 1u) << (demo ? ReadAll(demo->out) : "Xvfb did not start");
  page = NextTo(page, "mounts");
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(page.at("title"), "Drill Antenna Mounting");
  // Without a drill record the pages' defaults show: the main antenna 1 m behind and 2 m left
  // of the pivot, the auxiliary one 1 m behind and 0.5 m right (as shown, ahead and right).
  for (const auto& [key, shownValue] :
       std::vector<std::pair<std::string, std::string>>{{"mainahead", "1"}, {"mainright", "2"}, {"auxahead", "1"},
                                                        {"auxright", "0.5"}}) {
    const Report now = WaitForReport(demo->out, key + ".text", 5s);
    ASSERT_EQ(now.count(key + ".text"), 1u) << key;
    EXPECT_DOUBLE_EQ(std::stod(now.at(key + ".text")), std::stod(shownValue)) << key;
  }
  for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
           {"mainahead", "2.5"}, {"mainright", "0.5"}, {"auxahead", "1.5"}, {"auxright", "1.25"}}) {
    Type(page, key, text);
    ASSERT_FALSE(HasFatalFailure());
  }
  page = Press(page, "next");
  ASSERT_EQ(page.at("kind"), "heights") << ReadAll(demo->out);
  EXPECT_EQ(page.at("title"), "Drill Antenna Heights");
  for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
           {"mainabove", "2.0"}, {"auxabove", "1.5"}, {"boompivot", "1.75"}}) {
    Type(page, key, text);
    ASSERT_FALSE(HasFatalFailure());
  }
  page = Press(page, "next");
  EXPECT_EQ(page.at("kind"), "frame");

  const auto file = CancelAndRead(page);
  XMLDrill drill;
  ASSERT_TRUE(file->ExtractRecord(drill, 0)) << "the pages made the drill record";
  // The main offsets and the auxiliary ahead offset kept negated, the auxiliary right as shown.
  EXPECT_DOUBLE_EQ(drill.MainOffsetAhead, -2.5);
  EXPECT_DOUBLE_EQ(drill.MainOffsetRight, -0.5);
  EXPECT_DOUBLE_EQ(drill.AuxOffsetAhead, -1.5);
  EXPECT_DOUBLE_EQ(drill.AuxOffsetRight, 1.25);
  XMLGPS gps;
  gps.Name = L"Cab";
  ASSERT_TRUE(file->ExtractRecord(gps)) << "the heights page wrote the receiver";
  EXPECT_EQ(gps.SecondAntenna.Type, gps.Antenna.Type) << "one model for both antennas";
  const std::unique_ptr<CGNSSAntenna> antenna(
      CAntennaFactory::Instance()->CreateAntenna(std::wstring(gps.Antenna.Type.GetString())));
  const double offset = antenna ? antenna->VOffset() : 0.0;
  EXPECT_DOUBLE_EQ(drill.MainOffsetAbove, 2.0 + offset);
  EXPECT_DOUBLE_EQ(drill.AuxOffsetAbove, 1.5 + offset);
  EXPECT_DOUBLE_EQ(drill.BoomPivotHeightAboveTracks, 1.75);
  XMLHobrisk laser;
  ASSERT_TRUE(file->ExtractRecord(laser, 0)) << "the mounting page made the laser record";
  EXPECT_TRUE(laser.Use2DMode);
  EXPECT_TRUE(laser.Use3DMode);
}

TEST_F(DrillPagesOnX, TypedBoomLengthsAndSwingOffsetAreStoredOnLeaving)
{
  XMLDrill stored;
  stored.BoomLength = 4.0;
  stored.SecondaryBoomLength = 2.0;
  stored.Flags = kSecondaryBoomFlag | kSwingFlag;
  WriteFixture(&stored);
  ASSERT_FALSE(HasFatalFailure());
  Report page = StartDemo();
  ASSERT_EQ(page.count("next"), 1u) << (demo ? ReadAll(demo->out) : "Xvfb did not start");
  page = NextTo(page, "frame");
  ASSERT_FALSE(HasFailure());
  Type(page, "boomlength", "6.5");
  ASSERT_FALSE(HasFatalFailure());
  Type(page, "secondarylength", "2.25");
  ASSERT_FALSE(HasFatalFailure());
  page = Press(page, "next");
  ASSERT_EQ(page.at("kind"), "swing") << ReadAll(demo->out);
  Type(page, "swingahead", "0.75");
  ASSERT_FALSE(HasFatalFailure());
  page = Press(page, "next");
  EXPECT_EQ(page.at("kind"), "feeders");
  // Back to the frame page: it shows what it stored.
  page = Press(Press(page, "back"), "back");
  ASSERT_EQ(page.at("kind"), "frame") << ReadAll(demo->out);
  EXPECT_TRUE(WaitForValue(demo->out, "boomlength.text", "6.500m", 5s)) << ReadAll(demo->out);

  const auto file = CancelAndRead(page);
  XMLDrill written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  EXPECT_DOUBLE_EQ(written.BoomLength, 6.5);
  EXPECT_DOUBLE_EQ(written.SecondaryBoomLength, 2.25);
  EXPECT_DOUBLE_EQ(written.BoomPivotAheadOfSwingPivot, 0.75);
  EXPECT_EQ(written.Flags & (kSecondaryBoomFlag | kSwingFlag), kSecondaryBoomFlag | kSwingFlag);
}

TEST_F(DrillPagesOnX, TheFramePagesListsOfferTheHubsSensorsAndLeavingRecordsThePicked)
{
  excavatorsetup::SetupHub hub; // lists four inclinometers online
  XMLDrill stored;
  stored.BoomLength = 4.0;
  WriteFixture(&stored, &hub);
  ASSERT_FALSE(HasFatalFailure());
  Report page = StartDemo();
  ASSERT_EQ(page.count("next"), 1u) << (demo ? ReadAll(demo->out) : "Xvfb did not start");
  page = NextTo(page, "frame");
  ASSERT_FALSE(HasFailure());
  for (const char* list : {"body", "boom"}) {
    const std::string& items = page.at(std::string(list) + ".items");
    for (const excavatorsetup::HubNode& n :
         {excavatorsetup::kBody, excavatorsetup::kBoom, excavatorsetup::kStick, excavatorsetup::kBucket})
      EXPECT_GE(EntryIndex(items, std::to_string(n.node) + " ", true), 0)
          << "an online sensor is offered to every mount: " << int(n.node) << " in " << list << ": " << items;
  }
  Pick(page, "body", std::to_string(excavatorsetup::kBody.node));
  ASSERT_FALSE(HasFatalFailure());
  Pick(page, "boom", std::to_string(excavatorsetup::kBoom.node));
  ASSERT_FALSE(HasFatalFailure());
  page = Press(page, "next");
  EXPECT_EQ(page.at("kind"), "feeders") << ReadAll(demo->out);

  const auto file = CancelAndRead(page);
  XMLDrill written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  EXPECT_EQ(written.BodySensor.NodeID, excavatorsetup::kBody.node);
  EXPECT_EQ(written.BoomSensor.NodeID, excavatorsetup::kBoom.node);
  EXPECT_DOUBLE_EQ(written.BoomLength, 4.0);
}

TEST_F(DrillPagesOnX, ANewHeadFromTheHeadWizardIsListedLastAndCurrent)
{
  XMLDrill stored;
  stored.BoomLength = 4.0;
  XMLDrillHead hammer;
  hammer.Name = L"Hammer";
  hammer.HeadPivotToTip = 1.0;
  hammer.HeadPivotToTopOfFrame = 3.0;
  stored.Heads = {hammer};
  stored.CurrentHead = L"Hammer";
  WriteFixture(&stored);
  ASSERT_FALSE(HasFatalFailure());
  Report page = StartDemo();
  ASSERT_EQ(page.count("next"), 1u) << (demo ? ReadAll(demo->out) : "Xvfb did not start");
  page = NextTo(page, "feeders", 6);
  ASSERT_FALSE(HasFailure());
  const fs::path& out = demo->out;
  ASSERT_TRUE(WaitForValue(out, "rows", "Hammer|Drill (Non-tilting, Non-extending)", 30s)) << ReadAll(out);
  ASSERT_TRUE(WaitForValue(out, "current", "Hammer", 30s)) << ReadAll(out);

  // New: the head wizard's dimensions page; a non-tilting head goes on to the shaft offsets.
  ASSERT_TRUE(ClickReported(*x, origin, page, "new"));
  ASSERT_TRUE(WaitForValue(out, "modalready", "dimensions", 30s)) << ReadAll(out);
  Report head = WaitForReport(out, "modalready", 5s);
  // Back on the first page stays there: the name typed next goes into its edit.
  ASSERT_TRUE(ClickReported(*x, origin, head, "m.back"));
  Type(head, "name", "Auger");
  ASSERT_FALSE(HasFatalFailure());
  Type(head, "tiplength", "1.5");
  ASSERT_FALSE(HasFatalFailure());
  Type(head, "toplength", "2.75");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(ClickReported(*x, origin, head, "m.next"));
  ASSERT_TRUE(WaitForValue(out, "modalready", "offsets", 30s)) << "the pivot page is for tilting heads\n"
                                                                << ReadAll(out);
  head = WaitForReport(out, "modalready", 5s);
  Type(head, "first", "0.25");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(ClickReported(*x, origin, head, "m.finish"));
  ASSERT_TRUE(WaitForValue(out, "modalgone", "1", 30s)) << ReadAll(out);
  EXPECT_TRUE(WaitForValue(out, "rows",
                           "Hammer|Drill (Non-tilting, Non-extending);Auger|Drill (Non-tilting, Non-extending)", 30s))
      << "listed last\n"
      << ReadAll(out);
  EXPECT_TRUE(WaitForValue(out, "current", "Auger", 30s)) << "and current\n" << ReadAll(out);

  const auto file = CancelAndRead(page);
  XMLDrill written;
  ASSERT_TRUE(file->ExtractRecord(written, 0));
  ASSERT_EQ(written.Heads.size(), 2u);
  EXPECT_EQ(written.Heads[0].Name, CString(L"Hammer"));
  EXPECT_DOUBLE_EQ(written.Heads[0].HeadPivotToTip, 1.0) << "the first head kept";
  const XMLDrillHead& auger = written.Heads[1];
  EXPECT_EQ(auger.Name, CString(L"Auger"));
  EXPECT_EQ(auger.Flags, 0) << "neither tilting nor extending";
  EXPECT_DOUBLE_EQ(auger.HeadPivotToTip, 1.5);
  EXPECT_DOUBLE_EQ(auger.HeadPivotToTopOfFrame, 2.75);
  EXPECT_DOUBLE_EQ(auger.ShaftOffsetX, 0.25);
  EXPECT_EQ(written.CurrentHead, CString(L"Auger"));
}

} // namespace
