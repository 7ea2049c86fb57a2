// Runs the machine setup wizard on a private X server (Xvfb) with the SDL2 display back end over
// a machine file the test wrote, and works it with real keys and clicks through the X server: the
// configuration name typed, the machine type and the options chosen from their drop-down lists,
// a rule of the options page replacing an excluded control interface, Finish writing the file;
// and Cancel, which leaves the file as it was, byte for byte.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "platform/base/CodePage.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

std::string Bytes(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SetupWizardOnX : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = MissingTools(true); !missing.empty())
      GTEST_SKIP() << missing;
    ASSERT_TRUE(m_temp.Made());
    data = fs::canonical(m_temp.Path()) / "data";
    fs::create_directories(data);
    machineFile = data / "Rig 0.mx3";
    CXMLMachineFile file;
    ASSERT_TRUE(file.NewDocument());
    XMLMachine header;
    header.Name = L"Rig 0";
    header.Type = L"Wheel Loader";
    ASSERT_TRUE(file.CreateHeader(header));
    ASSERT_TRUE(file.WriteToFile(platform::FromUtf8(machineFile.string()), true));
  }
  // Starts the X server and the wizard; its first page's report once the page shows.
  std::map<std::string, std::string> StartDemo()
  {
    x.emplace();
    if (!x->Running())
      return {};
    demo.emplace(*x, SETUPWIZARDDEMO_PROGRAM, "setupwizarddemo",
                 std::vector<std::string>{"60000", data.string(), machineFile.string()});
    if (!demo->Started())
      return {};
    auto report = WaitForReport(demo->out, "types", 30s);
    if (report.count("next"))
      origin = ShownOrigin(*x, ParseBox(report.at("next")), 30s);
    window = ProgramWindow(*x);
    return report;
  }
  bool Click(const std::map<std::string, std::string>& report, const std::string& key)
  {
    return ClickReported(*x, origin, report, key);
  }
  // Drops the list of the combo reported under `key` and takes entry `item` with the keys.
  void Pick(const std::map<std::string, std::string>& report, const std::string& key, int item)
  {
    const std::string failed = PickEntry(*x, origin, window, report, demo->out, key, item);
    ASSERT_TRUE(failed.empty()) << failed;
  }
  // Waits for the page at `index` and gives its report.
  std::map<std::string, std::string> WaitForPage(const std::string& index)
  {
    EXPECT_TRUE(WaitForValue(demo->out, "page", index, 30s)) << ReadAll(demo->out);
    return WaitForReport(demo->out, "cancel", 30s);
  }

  fs::path data, machineFile;
  std::optional<XServer> x;
  std::optional<Demo> demo;
  XServer::Origin origin;
  std::string window;

private:
  testsupport::TempFolder m_temp{"rigvane-setup-x", testsupport::TempFolder::OnFailure::Keep};
};

TEST_F(SetupWizardOnX, TypedNameChosenTypeAndOptionsAreWrittenOnFinish)
{
  auto report = StartDemo();
  ASSERT_TRUE(demo) << "Xvfb did not start";
  const fs::path& out = demo->out;
  ASSERT_EQ(report.count("name"), 1u) << ReadAll(out);
  EXPECT_EQ(report.at("display"), "sdl");
  EXPECT_EQ(report.at("title"), "Configuration name/type");

  const std::string failed = TypeInto(*x, origin, window, report, out, "name",
                                      "End BackSpace BackSpace BackSpace BackSpace BackSpace r i g space 7", "rig 7");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(WaitForValue(out, "chosenname", "rig 7", 30s)) << ReadAll(out);
  Pick(report, "type", EntryIndex(report.at("types"), "Trencher"));
  ASSERT_TRUE(WaitForValue(out, "chosentype", "Trencher", 30s)) << ReadAll(out);

  ASSERT_TRUE(Click(report, "next"));
  report = WaitForPage("1");
  ASSERT_EQ(report.count("position"), 1u) << "no options page\n" << ReadAll(out);
  EXPECT_EQ(report.at("positions"), "Hublen receiver|Dostrel box");
  Pick(report, "control", 1);
  ASSERT_TRUE(WaitForValue(out, "chosencontrol", "Vurmel network", 30s)) << ReadAll(out);
  Pick(report, "position", 1);
  ASSERT_TRUE(WaitForValue(out, "chosenposition", "Dostrel box", 30s)) << ReadAll(out);
  ASSERT_TRUE(WaitForValue(out, "chosencontrol", "Kordel valves", 30s))
      << "the rule of the new input replaced the interface\n"
      << ReadAll(out);

  // Back to the first page and on again: the factory's new options page shows the choices kept.
  ASSERT_TRUE(Click(report, "back"));
  WaitForPage("0");
  ASSERT_TRUE(Click(report, "next"));
  report = WaitForPage("1");
  ASSERT_EQ(report.count("position"), 1u) << ReadAll(out);
  EXPECT_TRUE(WaitForValue(out, "chosenposition", "Dostrel box", 30s)) << ReadAll(out);

  ASSERT_TRUE(Click(report, "next"));
  report = WaitForPage("2");
  EXPECT_EQ(report.at("title"), "Configuration complete !");
  ASSERT_TRUE(Click(report, "finish"));
  ASSERT_TRUE(WaitForValue(out, "end", "12325", 30s)) << ReadAll(out);
  EXPECT_EQ(WaitForReport(out, "saved", 5s).at("saved"), "1");
  EXPECT_EQ(demo->Wait(60s), 0) << ReadAll(out);
  x->Stop();

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(platform::FromUtf8(machineFile.string())));
  XMLMachine header;
  header.Name = L"rig 7";
  ASSERT_TRUE(file.ExtractHeader(header, true)) << Bytes(machineFile);
  EXPECT_EQ(header.Type, CString(L"DemoRig"));
  EXPECT_EQ(header.CurrentSensorType, CString(L"GPS"));
  XMLMachine parameters;
  ASSERT_TRUE(file.ExtractMachineParameters(parameters));
  EXPECT_EQ(parameters.CurrentPositionInput, CString(L"Dostrel"));
  EXPECT_EQ(parameters.CurrentControlType, CString(L"Kordel"));
}

TEST_F(SetupWizardOnX, CancelLeavesTheFileAsItWas)
{
  const std::string before = Bytes(machineFile);
  auto report = StartDemo();
  ASSERT_TRUE(demo) << "Xvfb did not start";
  const fs::path& out = demo->out;
  ASSERT_EQ(report.count("next"), 1u) << ReadAll(out);
  Pick(report, "type", EntryIndex(report.at("types"), "Trencher"));
  ASSERT_TRUE(WaitForValue(out, "chosentype", "Trencher", 30s)) << ReadAll(out);
  ASSERT_TRUE(Click(report, "next"));
  report = WaitForPage("1");
  ASSERT_TRUE(Click(report, "cancel"));
  ASSERT_TRUE(WaitForValue(out, "end", "2", 30s)) << ReadAll(out);
  EXPECT_EQ(WaitForReport(out, "saved", 5s).at("saved"), "0");
  EXPECT_EQ(demo->Wait(60s), 0) << ReadAll(out);
  x->Stop();
  EXPECT_EQ(Bytes(machineFile), before) << "the wizard changed only the file in memory";
}

} // namespace
