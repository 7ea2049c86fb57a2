// The wheel loader's bucket list page in the setup wizard on a private X server (Xvfb) with the
// SDL2 display back end, worked with real clicks and keys through the X server: Delete on the
// second of two buckets of one name, answered Yes, removes the first of them; Next makes the
// selected bucket the current one; New with nothing selected opens the bucket wizard on a copy
// of the default bucket named "Bucket", whose typed length, Next, Next and Finish add it to the
// list and make it current; Edit on the second of two namesakes opens the bucket wizard, without
// Apply or Help, on the first one's copy through its pages in order. Finish writes the file, which
// holds what the list showed; Cancel leaves it byte for byte. On the test hub's bucket
// inclinometer, the vertical measure makes the shown deviation 0 and the base measure's angle is
// the bucket's base angle.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "platform/base/CodePage.h"
#include "rigvane/tests/excavators/ExcavatorSetupSupport.h"
#include "rigvane/tests/smallmachines/WheelLoaderFixtures.h"
#include "rigvane/tests/xvfb/TypeInto.h"
#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;
using Report = std::map<std::string, std::string>;

class WheelLoaderBucketsOnX : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = MissingTools(true); !missing.empty())
      GTEST_SKIP() << missing;
    ASSERT_TRUE(m_temp.Made());
    machineFile = fs::canonical(m_temp.Path()) / "Loader.mx3";
  }
  // A machine file whose wheel loader record holds `buckets` with `current` the current one; with
  // `hub`, on that hub's sensor input, its bucket inclinometer the hub's bucket node.
  void Write(std::vector<XMLWheelLoaderBucket> buckets, const wchar_t* current,
             const excavatorsetup::SetupHub* hub = nullptr)
  {
    XMLWheelLoader record;
    record.Buckets = std::move(buckets);
    record.CurrentBucket = current;
    loadertest::LoaderFileSpec spec;
    spec.implement = true;
    if (hub) {
      spec.sensorInput = L"Vendrak";
      record.BucketSensor.NodeID = excavatorsetup::kBucket.node;
      record.BucketSensor.Type = L"acs80";
    }
    spec.record = record;
    auto file = loadertest::LoaderFile(spec);
    if (hub) {
      XMLVendrak hubRecord;
      hubRecord.IpAddr = CString(vendraktest::TestHub::Address());
      hubRecord.TcpPort = hub->hub.ControlPort();
      hubRecord.UdpPort = hub->dataPort;
      ASSERT_TRUE(file->CreateRecord(hubRecord));
    }
    ASSERT_TRUE(file->WriteToFile(platform::FromUtf8(machineFile.string()), true));
  }
  XMLWheelLoader Written()
  {
    CXMLMachineFile file;
    XMLWheelLoader record;
    EXPECT_TRUE(file.ReadFromFile(platform::FromUtf8(machineFile.string())));
    XMLMachine header;
    header.Name = loadertest::kLoaderName;
    EXPECT_TRUE(file.ExtractHeader(header, true));
    EXPECT_TRUE(file.ExtractRecord(record));
    return record;
  }
  // Starts the X server and the demo; the list page's report once it shows.
  Report StartDemo()
  {
    x.emplace();
    if (!x->Running())
      return {};
    demo.emplace(*x, WHEELLOADERBUCKETSDEMO_PROGRAM, "wheelloaderbucketsdemo",
                 std::vector<std::string>{"100000", machineFile.string()});
    if (!demo->Started())
      return {};
    Report report = WaitForPage("0");
    if (report.count("next"))
      origin = ShownOrigin(*x, ParseBox(report.at("next")), 30s);
    window = ProgramWindow(*x);
    return report;
  }
  Report WaitForPage(const std::string& index)
  {
    EXPECT_TRUE(WaitForValue(demo->out, "ready", index, 30s)) << ReadAll(demo->out);
    return WaitForReport(demo->out, "ready", 5s);
  }
  Report WaitForBucketPage(const std::string& name)
  {
    EXPECT_TRUE(WaitForValue(demo->out, "modalready", name, 30s)) << ReadAll(demo->out);
    return WaitForReport(demo->out, "modalready", 5s);
  }
  // The list's rows once they read `rows`, with their boxes.
  Report WaitForRows(const std::string& rows)
  {
    EXPECT_TRUE(WaitForValue(demo->out, "rows", rows, 30s)) << ReadAll(demo->out);
    return WaitForReport(demo->out, "rows", 5s);
  }
  std::string FileText() { return testsupport::ReadAll(machineFile); }
  bool Click(const Report& report, const std::string& key) { return ClickReported(*x, origin, report, key); }
  // Clicks `key` until the demo reports `value` under `reported` (the first click after the
  // start can be lost while the program's window is still coming up).
  bool ClickUntil(const Report& report, const std::string& key, const std::string& reported, const std::string& value)
  {
    for (int i = 0; i < 3; ++i)
      if (Click(report, key) && WaitForValue(demo->out, reported, value, 10s))
        return true;
    ADD_FAILURE() << key << " never brought " << reported << "=" << value << "\n" << ReadAll(demo->out);
    return false;
  }
  // Clicks row `row` until the demo reports it selected.
  bool Select(const Report& rows, int row)
  {
    return ClickUntil(rows, "row" + std::to_string(row), "selected", std::to_string(row));
  }
  // Finish on the completed page after Next on the list page; the demo ends having saved.
  void NextAndFinish(const Report& list)
  {
    ASSERT_TRUE(Click(list, "next"));
    const Report completed = WaitForPage("1");
    ASSERT_TRUE(Click(completed, "finish"));
    ASSERT_TRUE(WaitForValue(demo->out, "saved", "1", 30s)) << ReadAll(demo->out);
    EXPECT_EQ(demo->Wait(60s), 0) << ReadAll(demo->out);
  }

  fs::path machineFile;
  std::optional<XServer> x;
  std::optional<Demo> demo;
  XServer::Origin origin;
  std::string window;

private:
  testsupport::TempFolder m_temp{"rigvane-wheelloaderbuckets-x", testsupport::TempFolder::OnFailure::Keep};
};

} // namespace

TEST_F(WheelLoaderBucketsOnX, DeletingTheSecondOfTwoNamesakesRemovesTheFirstAndNextMakesTheSelectedCurrent)
{
  Write({loadertest::Bucket(L"A", 1.0, 3.0), loadertest::Bucket(L"Rock", 1.0, 2.0),
         loadertest::Bucket(L"Rock", 1.0, 2.8)},
        L"A");
  const Report page = StartDemo();
  ASSERT_EQ(page.count("next"), 1u) << (demo ? ReadAll(demo->out) : "Xvfb did not start");
  Report rows = WaitForRows("A:3.000m:1.000m|Rock:2.000m:1.000m|Rock:2.800m:1.000m");
  ASSERT_EQ(rows.count("row2"), 1u);

  ASSERT_TRUE(Select(rows, 2));
  ASSERT_TRUE(Click(page, "delete"));
  ASSERT_TRUE(WaitForValue(demo->out, "box", "1", 30s)) << ReadAll(demo->out);
  const Report question = WaitForReport(demo->out, "boxno", 5s);
  ASSERT_TRUE(Click(question, "boxyes"));
  ASSERT_TRUE(WaitForValue(demo->out, "boxgone", "1", 30s)) << ReadAll(demo->out);
  // The first "Rock" went, though the second was selected.
  rows = WaitForRows("A:3.000m:1.000m|Rock:2.800m:1.000m");

  ASSERT_TRUE(Select(rows, 1));
  NextAndFinish(page);
  if (HasFatalFailure())
    return;
  const XMLWheelLoader written = Written();
  ASSERT_EQ(written.Buckets.size(), 2u);
  EXPECT_EQ(written.Buckets[0].Name, CString(L"A"));
  EXPECT_EQ(written.Buckets[1].Name, CString(L"Rock"));
  EXPECT_EQ(written.Buckets[1].Width, 2.8);
  EXPECT_EQ(written.CurrentBucket, CString(L"Rock")) << "Next made the selected bucket current";
}

TEST_F(WheelLoaderBucketsOnX, NewWithNothingSelectedStartsTheBucketWizardFromTheDefaultNamedBucket)
{
  Write({}, L"");
  const Report page = StartDemo();
  ASSERT_EQ(page.count("new"), 1u) << (demo ? ReadAll(demo->out) : "Xvfb did not start");
  WaitForRows("");

  ASSERT_TRUE(ClickUntil(page, "new", "modalready", "dimensions"));
  Report dimensions = WaitForBucketPage("dimensions");
  // The default bucket's copy under the new name.
  ASSERT_TRUE(WaitForValue(demo->out, "name.text", "Bucket", 30s)) << ReadAll(demo->out);
  ASSERT_TRUE(WaitForValue(demo->out, "width.text", "3.000m", 30s)) << ReadAll(demo->out);
  std::string keys = "End";
  for (int i = 0; i < 12; ++i)
    keys += " BackSpace";
  keys += " 1 period 5";
  const std::string failed = TypeInto(*x, origin, window, dimensions, demo->out, "length", keys, "1.5");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(Click(dimensions, "m.next"));
  const Report vertical = WaitForBucketPage("vertical");
  ASSERT_TRUE(Click(vertical, "m.next"));
  const Report base = WaitForBucketPage("base");
  ASSERT_TRUE(Click(base, "m.finish"));
  ASSERT_TRUE(WaitForValue(demo->out, "modalgone", "1", 30s)) << ReadAll(demo->out);
  WaitForRows("Bucket:3.000m:1.500m");

  NextAndFinish(page);
  if (HasFatalFailure())
    return;
  const XMLWheelLoader written = Written();
  ASSERT_EQ(written.Buckets.size(), 1u);
  EXPECT_EQ(written.Buckets[0].Name, CString(L"Bucket"));
  EXPECT_DOUBLE_EQ(written.Buckets[0].Width, 3.0);
  EXPECT_NEAR(written.Buckets[0].Length, 1.5, 1e-9);
  EXPECT_EQ(written.CurrentBucket, CString(L"Bucket"));
}

TEST_F(WheelLoaderBucketsOnX, EditingTheSecondNamesakeStartsFromTheFirstAndCancelKeepsTheFile)
{
  Write({loadertest::Bucket(L"A", 1.0, 3.0), loadertest::Bucket(L"Rock", 1.0, 2.0),
         loadertest::Bucket(L"Rock", 1.0, 2.8)},
        L"A");
  const std::string before = FileText();
  const Report page = StartDemo();
  ASSERT_EQ(page.count("edit"), 1u) << (demo ? ReadAll(demo->out) : "Xvfb did not start");
  const Report rows = WaitForRows("A:3.000m:1.000m|Rock:2.000m:1.000m|Rock:2.800m:1.000m");

  ASSERT_TRUE(Select(rows, 2));
  ASSERT_TRUE(Click(page, "edit"));
  Report dimensions = WaitForBucketPage("dimensions");
  EXPECT_EQ(dimensions.at("m.apply"), "0") << "the bucket wizard offers Apply";
  EXPECT_EQ(dimensions.at("m.help"), "0") << "the bucket wizard offers Help";
  // The first "Rock" in file order, though the second was selected.
  ASSERT_TRUE(WaitForValue(demo->out, "name.text", "Rock", 30s)) << ReadAll(demo->out);
  ASSERT_TRUE(WaitForValue(demo->out, "width.text", "2.000m", 30s)) << ReadAll(demo->out);
  std::string keys = "End";
  for (int i = 0; i < 12; ++i)
    keys += " BackSpace";
  keys += " 2 period 5";
  const std::string failed = TypeInto(*x, origin, window, dimensions, demo->out, "width", keys, "2.5");
  ASSERT_TRUE(failed.empty()) << failed;
  // Dimensions, vertical, base: the pages in order.
  ASSERT_TRUE(Click(dimensions, "m.next"));
  const Report vertical = WaitForBucketPage("vertical");
  ASSERT_TRUE(Click(vertical, "m.next"));
  const Report base = WaitForBucketPage("base");
  ASSERT_TRUE(Click(base, "m.finish"));
  ASSERT_TRUE(WaitForValue(demo->out, "modalgone", "1", 30s)) << ReadAll(demo->out);
  // The edited copy takes the selected row's place.
  WaitForRows("A:3.000m:1.000m|Rock:2.000m:1.000m|Rock:2.500m:1.000m");

  ASSERT_TRUE(Click(page, "cancel"));
  ASSERT_TRUE(WaitForValue(demo->out, "saved", "0", 30s)) << ReadAll(demo->out);
  EXPECT_EQ(demo->Wait(60s), 0) << ReadAll(demo->out);
  EXPECT_EQ(FileText(), before) << "a cancelled setup changed the machine file";
}

TEST_F(WheelLoaderBucketsOnX, TheMeasuresOnTheHubsBucketSensorZeroTheDeviationAndGiveTheBaseAngle)
{
  excavatorsetup::SetupHub hub;
  hub.dataPort = vendraktest::FreeUdpPort(); // the demo's
  Write({}, L"", &hub);
  const Report page = StartDemo();
  ASSERT_EQ(page.count("new"), 1u) << (demo ? ReadAll(demo->out) : "Xvfb did not start");
  ASSERT_TRUE(WaitForValue(demo->out, "hub", "1", 30s)) << ReadAll(demo->out);
  // The bucket sensor reads 0.1 rad while the bucket edge is level with its pivot pin.
  hub.Send(excavatorsetup::kBucket, 0.1f);
  ASSERT_TRUE(WaitForValue(demo->out, "pitch.bucket", "0.1", 30s)) << ReadAll(demo->out);

  ASSERT_TRUE(ClickUntil(page, "new", "modalready", "dimensions"));
  const Report dimensions = WaitForBucketPage("dimensions");
  ASSERT_TRUE(Click(dimensions, "m.next"));
  const Report vertical = WaitForBucketPage("vertical");
  const auto shownNumber = [&](const std::string& key, double expected, double tolerance) {
    return testsupport::WaitFor(
        [&] {
          const Report now = WaitForReport(demo->out, key, 0ms);
          return now.count(key) && !now.at(key).empty() &&
                 std::abs(std::strtod(now.at(key).c_str(), nullptr) - expected) <= tolerance;
        },
        30s);
  };
  // The measure asks, OK measures: the deviation shown is then 0.
  const auto measure = [&](const Report& at, int question) {
    ASSERT_TRUE(Click(at, "calibrate")) << ReadAll(demo->out);
    ASSERT_TRUE(WaitForValue(demo->out, "box", std::to_string(question), 30s)) << ReadAll(demo->out);
    const Report box = WaitForReport(demo->out, "boxok", 5s);
    ASSERT_TRUE(Click(box, "boxok"));
    ASSERT_TRUE(WaitForValue(demo->out, "boxgone", std::to_string(question), 30s)) << ReadAll(demo->out);
  };
  // Before the measure the page shows the sensor's 0.1 rad (in whole degrees) as the deviation.
  EXPECT_TRUE(shownNumber("deviation.text", 0.1 * 180.0 / 3.14159265358979323846, 0.5)) << ReadAll(demo->out);
  measure(vertical, 1);
  if (HasFatalFailure())
    return;
  EXPECT_TRUE(shownNumber("deviation.text", 0.0, 1e-9)) << ReadAll(demo->out);

  ASSERT_TRUE(Click(vertical, "m.next"));
  const Report base = WaitForBucketPage("base");
  // The bucket's base level: the sensor reads 0.35 rad, which the measure shows in whole degrees.
  hub.Send(excavatorsetup::kBucket, 0.35f);
  ASSERT_TRUE(WaitForValue(demo->out, "pitch.bucket", "0.35", 30s)) << ReadAll(demo->out);
  measure(base, 2);
  if (HasFatalFailure())
    return;
  EXPECT_TRUE(shownNumber("angle.text", 0.35 * 180.0 / 3.14159265358979323846, 0.5)) << ReadAll(demo->out);
  ASSERT_TRUE(Click(base, "m.finish"));
  ASSERT_TRUE(WaitForValue(demo->out, "modalgone", "1", 30s)) << ReadAll(demo->out);
  WaitForRows("Bucket:3.000m:1.000m");

  NextAndFinish(page);
  if (HasFatalFailure())
    return;
  const XMLWheelLoader written = Written();
  ASSERT_EQ(written.Buckets.size(), 1u);
  // The vertical measure's pitch turned the sensor's rotation; the base measure's angle, as the
  // field shows it, stored.
  EXPECT_NEAR(written.Buckets[0].SensorRotationOffset, -0.1, 1e-6);
  EXPECT_NEAR(written.Buckets[0].BaseAngle, 0.35, 0.5 * 3.14159265358979323846 / 180.0);
  EXPECT_NE(written.Buckets[0].BaseAngle, XMLWheelLoaderBucket{}.BaseAngle);
}
