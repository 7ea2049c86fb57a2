// The excavator's setup on a private X server (Xvfb) with the SDL2 display back end, worked with
// real keys and clicks through the X server: the setup wizard on the pages the excavator hands
// out for dual GNSS antennas on the body, over a fixture machine file whose hub is this test's
// test hub. The antenna distances, heights and boom length are typed, the frame and hitch pages'
// lists choose the hub's inclinometers, the attachments page's New opens the bucket wizard, where
// an attachment is typed and calibrated against the pitches this test's hub serves (each
// calibration's question answered OK); Finish writes the file, which holds the typed and
// calibrated values, and an excavator made of it (also the office's virtual one) puts its cutting
// edge at the closed form. Cancel after typing leaves the file byte for byte.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "platform/base/CodePage.h"
#include "rigvane/tests/excavators/ExcavatorSetupChecks.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;
using excavatorsetup::kBasePitch;
using excavatorsetup::kBody;
using excavatorsetup::kBoom;
using excavatorsetup::kBucket;
using excavatorsetup::kStick;
using excavatorsetup::kStickPitchAtCalibration;
using excavatorsetup::kVerticalPitch;

// The keys that clear an edit and type `text` into it.
std::string KeysFor(const std::string& text)
{
  std::string keys = "End";
  for (int i = 0; i < 12; ++i)
    keys += " BackSpace";
  for (char c : text)
    keys += c == '.' ? " period" : c == '-' ? " minus" : std::string(" ") + c;
  return keys;
}

class ExcavatorSetupOnX : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = MissingTools(true); !missing.empty())
      GTEST_SKIP() << missing;
    ASSERT_TRUE(m_temp.Made());
    data = fs::canonical(m_temp.Path()) / "data";
    fs::create_directories(data);
    machineFile = data / "Digger.mx3";
    hub.dataPort = vendraktest::FreeUdpPort(); // the demo's
    ASSERT_TRUE(hub.WriteFixture(platform::FromUtf8(machineFile.string())));
  }
  // Starts the X server and the demo; its first page's report once the page shows.
  std::map<std::string, std::string> StartDemo()
  {
    x.emplace();
    if (!x->Running())
      return {};
    demo.emplace(*x, EXCAVATORSETUPDEMO_PROGRAM, "excavatorsetupdemo",
                 std::vector<std::string>{"100000", data.string(), machineFile.string()});
    if (!demo->Started())
      return {};
    auto report = WaitForPage("0");
    if (report.count("next"))
      origin = ShownOrigin(*x, ParseBox(report.at("next")), 30s);
    window = ProgramWindow(*x);
    return report;
  }
  // Waits for the page at `index` and gives the report.
  std::map<std::string, std::string> WaitForPage(const std::string& index)
  {
    EXPECT_TRUE(WaitForValue(demo->out, "ready", index, 30s)) << ReadAll(demo->out);
    return WaitForReport(demo->out, "ready", 5s);
  }
  std::map<std::string, std::string> WaitForBucketPage(const std::string& name)
  {
    EXPECT_TRUE(WaitForValue(demo->out, "modalready", name, 30s)) << ReadAll(demo->out);
    return WaitForReport(demo->out, "modalready", 5s);
  }
  bool Click(const std::map<std::string, std::string>& report, const std::string& key)
  {
    return ClickReported(*x, origin, report, key);
  }
  // Next on the page up, and the report of the page at `index`.
  std::map<std::string, std::string> Next(const std::map<std::string, std::string>& report, const std::string& index)
  {
    EXPECT_TRUE(Click(report, "next"));
    return WaitForPage(index);
  }
  void Type(const std::map<std::string, std::string>& report, const std::string& key, const std::string& text)
  {
    const std::string failed = TypeInto(*x, origin, window, report, demo->out, key, KeysFor(text), text);
    ASSERT_TRUE(failed.empty()) << failed;
  }
  // Drops the list of the combo reported under `key` and takes the entry that starts with
  // `prefix` with the keys.
  void Pick(const std::map<std::string, std::string>& report, const std::string& key, const std::string& prefix)
  {
    ASSERT_EQ(report.count(key + ".items"), 1u) << key;
    const std::string& items = report.at(key + ".items");
    const std::string failed =
        PickEntry(*x, origin, window, report, demo->out, key, EntryIndex(items, prefix + " ", true));
    ASSERT_TRUE(failed.empty()) << "picking " << prefix << " of " << items << ": " << failed;
    // The chosen entry then shows the role it was chosen for.
    const std::string shown = key + ".sel";
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
          const auto report = WaitForReport(demo->out, shown, 0ms);
          return report.count(shown) && report.at(shown).rfind(prefix + " ", 0) == 0;
        },
        30s))
        << ReadAll(demo->out);
  }
  // A calibration: Calibrate on the bucket wizard's page, OK on its question.
  void Calibrate(const std::map<std::string, std::string>& page, int question)
  {
    ASSERT_TRUE(Click(page, "calibrate")) << "no Calibrate shown\n" << ReadAll(demo->out);
    ASSERT_TRUE(WaitForValue(demo->out, "box", std::to_string(question), 30s)) << ReadAll(demo->out);
    const auto box = WaitForReport(demo->out, "boxcancel", 5s);
    ASSERT_TRUE(Click(box, "boxok"));
    ASSERT_TRUE(WaitForValue(demo->out, "boxgone", std::to_string(question), 30s)) << ReadAll(demo->out);
  }
  // The hub's frame of `node`, and the wait until the demo's sensor reads it.
  void Serve(const excavatorsetup::HubNode& node, float pitch, const std::string& key, const std::string& text)
  {
    hub.Send(node, pitch);
    ASSERT_TRUE(WaitForValue(demo->out, key, text, 30s)) << ReadAll(demo->out);
  }

  // The receiver's comms page passed; the antenna mounts and heights typed; the page after the
  // heights is up.
  std::map<std::string, std::string> TypeTheAntennas()
  {
    std::map<std::string, std::string> page = StartDemo();
    EXPECT_EQ(page.count("next"), 1u) << (demo ? ReadAll(demo->out) : "Xvfb did not start");
    if (!page.count("next"))
      return {};
    page = Next(page, "1");
    EXPECT_EQ(page.at("title"), "Excavator Antenna Mounting");
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
             {"mainahead", "1.25"}, {"mainright", "0.5"}, {"auxahead", "-0.75"}, {"auxright", "0.375"}}) {
      Type(page, key, text);
      if (HasFatalFailure())
        return {};
    }
    page = Next(page, "2");
    for (const auto& [key, text] : std::vector<std::pair<std::string, std::string>>{
             {"mainabove", "1.875"}, {"auxabove", "1.75"}, {"boompivot", "1.625"}}) {
      Type(page, key, text);
      if (HasFatalFailure())
        return {};
    }
    // The inertial unit's mounting and the centre of rotation keep what they show.
    page = Next(page, "3");
    EXPECT_EQ(page.at("title"), "Excavator IMU Mounting");
    page = Next(page, "4");
    return Next(page, "5");
  }

  excavatorsetup::SetupHub hub;
  fs::path data, machineFile;
  std::optional<XServer> x;
  std::optional<Demo> demo;
  XServer::Origin origin;
  std::string window;

private:
  testsupport::TempFolder m_temp{"rigvane-excavatorsetup-x", testsupport::TempFolder::OnFailure::Keep};
};

TEST_F(ExcavatorSetupOnX, TypedAndCalibratedValuesAreWrittenOnFinishAndPoseTheExcavator)
{
  auto page = TypeTheAntennas();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(page.count("boomlength"), 1u) << "no frame/sensors page\n" << ReadAll(demo->out);
  const fs::path& out = demo->out;
  Type(page, "boomlength", "5.5");
  Pick(page, "body", std::to_string(kBody.node));
  Pick(page, "boom", std::to_string(kBoom.node));
  // The stick page keeps its length.
  page = Next(page, "6");
  page = Next(page, "7");
  ASSERT_EQ(page.count("bucketsensor"), 1u) << "no hitch page\n" << ReadAll(out);
  Pick(page, "bucketsensor", std::to_string(kBucket.node));
  page = Next(page, "8");
  ASSERT_EQ(page.count("new"), 1u) << "no attachments page\n" << ReadAll(out);
  ASSERT_TRUE(WaitForValue(out, "attachments", "0", 30s)) << ReadAll(out);

  // The bucket wizard: a standard bucket typed, its deviation from the vertical calibrated with
  // the bucket hanging straight down, its base calibrated level.
  Serve(kStick, kStickPitchAtCalibration, "pitch.stick", "-0.5");
  Serve(kBucket, kVerticalPitch, "pitch.bucket", "-1.375");
  ASSERT_TRUE(Click(page, "new"));
  auto bucket = WaitForBucketPage("dimensions");
  Type(bucket, "name", "Ditch");
  Type(bucket, "width", "1.25");
  Type(bucket, "length", "1.375");
  ASSERT_TRUE(Click(bucket, "m.next"));
  bucket = WaitForBucketPage("vertical");
  Calibrate(bucket, 1);
  Serve(kBucket, kBasePitch, "pitch.bucket", "-0.875");
  ASSERT_TRUE(WaitForValue(out, "modalready", "vertical", 30s)) << ReadAll(out);
  bucket = WaitForReport(out, "modalready", 5s);
  ASSERT_TRUE(Click(bucket, "m.next"));
  bucket = WaitForBucketPage("base");
  Calibrate(bucket, 2);
  ASSERT_TRUE(WaitForValue(out, "modalready", "base", 30s)) << ReadAll(out);
  bucket = WaitForReport(out, "modalready", 5s);
  ASSERT_TRUE(Click(bucket, "m.finish"));
  ASSERT_TRUE(WaitForValue(out, "modalgone", "1", 30s)) << ReadAll(out);
  ASSERT_TRUE(WaitForValue(out, "attachments", "1", 30s)) << "the defined attachment is listed\n" << ReadAll(out);

  // On through the receiver's precisions and radio pages and the audible guidance page to the
  // completed page, and Finish.
  for (const char* index : {"9", "10", "11", "12"})
    page = Next(page, index);
  EXPECT_EQ(page.at("title"), "Configuration complete !");
  ASSERT_TRUE(Click(page, "finish"));
  ASSERT_TRUE(WaitForValue(out, "end", "12325", 30s)) << ReadAll(out);
  EXPECT_EQ(WaitForReport(out, "saved", 5s).at("saved"), "1");
  EXPECT_EQ(demo->Wait(60s), 0) << ReadAll(out);
  x->Stop();

  CXMLMachineFile written;
  ASSERT_TRUE(written.ReadFromFile(platform::FromUtf8(machineFile.string())));
  double vOffset = 0.0;
  const XMLExcavator record = excavatorsetup::ExpectTypedAndCalibrated(written, vOffset);
  excavatorsetup::ExpectTheExcavatorsOfTheFile(written, record, vOffset, hub, data);
}

TEST_F(ExcavatorSetupOnX, CancelAfterTypingLeavesTheFileByteForByte)
{
  const std::string before = ReadAll(machineFile);
  ASSERT_FALSE(before.empty());
  auto page = TypeTheAntennas();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(page.count("boomlength"), 1u) << ReadAll(demo->out);
  Type(page, "boomlength", "5.5");
  ASSERT_TRUE(Click(page, "cancel"));
  ASSERT_TRUE(WaitForValue(demo->out, "end", "2", 30s)) << ReadAll(demo->out);
  EXPECT_EQ(WaitForReport(demo->out, "saved", 5s).at("saved"), "0");
  EXPECT_EQ(demo->Wait(60s), 0) << ReadAll(demo->out);
  x->Stop();
  EXPECT_EQ(ReadAll(machineFile), before) << "the wizard changed only the file in memory";
}

} // namespace
