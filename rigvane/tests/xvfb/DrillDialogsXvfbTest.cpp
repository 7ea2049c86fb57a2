// The drill rig's dialogs on a private X server (Xvfb) with the SDL2 display back end, worked with
// real clicks and keys through the X server. The drilling options dialog opens with both sources
// "From pattern"; the manual entries picked with the keys and the typed bearing and inclination
// are what OK leaves in it. The drill-hole position details without a navigation target open
// with empty texts open to typing and "Top of hole" without a depth; "Bottom of hole" shows the
// depth, and OK leaves the typed pattern, hole and depth and the location.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;
using Report = std::map<std::string, std::string>;

constexpr double kDegree = 3.14159265358979323846 / 180.0;

class DrillDialogsOnX : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = MissingTools(true); !missing.empty())
      GTEST_SKIP() << missing;
  }
  // The X server and the demo on `dialog`; its report once the dialog is up.
  Report Open(const std::string& dialog)
  {
    x.emplace();
    if (!x->Running())
      return {};
    demo.emplace(*x, DRILLDIALOGSDEMO_PROGRAM, "drilldialogsdemo", std::vector<std::string>{"60000", dialog});
    if (!demo->Started())
      return {};
    if (!WaitForValue(demo->out, "ready", "1", 30s))
      return {};
    Report report = WaitForReport(demo->out, "ready", 5s);
    origin = ShownOrigin(*x, ParseBox(report.at("ok")), 30s);
    window = ProgramWindow(*x);
    return report;
  }
  void Type(const Report& report, const std::string& key, const std::string& text, const std::string& shown)
  {
    const std::string failed =
        TypeInto(*x, origin, window, report, demo->out, key, ClearAndTypeKeys(text), shown);
    ASSERT_TRUE(failed.empty()) << failed;
  }
  // The entry `text` of the combo reported under `key`, taken with the keys.
  void Pick(const Report& report, const std::string& key, const std::string& text)
  {
    const int index = EntryIndex(report.at(key + ".items"), text);
    ASSERT_GE(index, 0) << text << " in " << report.at(key + ".items");
    const std::string failed = PickEntry(*x, origin, window, report, demo->out, key, index);
    ASSERT_TRUE(failed.empty()) << failed;
    ASSERT_TRUE(WaitForValue(demo->out, key + ".sel", text, 30s)) << ReadAll(demo->out);
  }
  // OK, and what the dialog collected.
  Report Ok(const Report& report)
  {
    EXPECT_TRUE(ClickReported(*x, origin, report, "ok"));
    EXPECT_TRUE(WaitForValue(demo->out, "end", "1", 30s)) << ReadAll(demo->out);
    EXPECT_EQ(demo->Wait(60s), 0) << ReadAll(demo->out);
    x->Stop();
    return WaitForReport(demo->out, "end", 5s);
  }

  std::optional<XServer> x;
  std::optional<Demo> demo;
  XServer::Origin origin;
  std::string window;
};

TEST_F(DrillDialogsOnX, TheDrillingOptionsTakeThePickedSourcesAndTypedValues)
{
  const Report report = Open("options");
  ASSERT_EQ(report.count("ok"), 1u) << (demo ? ReadAll(demo->out) : "Xvfb did not start");
  EXPECT_TRUE(WaitForValue(demo->out, "directionsource.sel", "From pattern", 5s)) << ReadAll(demo->out);
  EXPECT_TRUE(WaitForValue(demo->out, "anglesource.sel", "From pattern", 5s)) << ReadAll(demo->out);
  const std::string& directions = report.at("directionsource.items");
  const std::string manualDirection = directions.substr(directions.rfind('|') + 1);
  const std::string& angles = report.at("anglesource.items");
  const std::string manualAngle = angles.substr(angles.rfind('|') + 1);
  Pick(report, "directionsource", manualDirection);
  ASSERT_FALSE(HasFatalFailure());
  Pick(report, "anglesource", manualAngle);
  ASSERT_FALSE(HasFatalFailure());
  const std::string failed =
      TypeInto(*x, origin, window, report, demo->out, "direction", ClearAndTypeKeys("45"), "45");
  ASSERT_TRUE(failed.empty()) << failed;
  const std::string typed =
      TypeInto(*x, origin, window, report, demo->out, "inclination", ClearAndTypeKeys("-12.5"), "-12.5");
  ASSERT_TRUE(typed.empty()) << typed;

  const Report result = Ok(report);
  EXPECT_EQ(result.at("result.directionsource"), "2") << "manual bearing";
  EXPECT_EQ(result.at("result.anglesource"), "1") << "manual inclination";
  EXPECT_NEAR(std::stod(result.at("result.direction")), 45.0 * kDegree, 1e-6);
  EXPECT_NEAR(std::stod(result.at("result.inclination")), -12.5 * kDegree, 1e-6);
}

TEST_F(DrillDialogsOnX, WithoutATargetTheHoleTextsAreTypedAndTheBottomTakesItsDepth)
{
  const Report report = Open("hole");
  ASSERT_EQ(report.count("ok"), 1u) << (demo ? ReadAll(demo->out) : "Xvfb did not start");
  for (const char* text : {"pattern", "hole", "surface"}) {
    EXPECT_EQ(report.at(std::string(text) + ".readonly"), "0") << text << " open to typing";
    EXPECT_TRUE(WaitForValue(demo->out, std::string(text) + ".text", "", 5s)) << text << " empty";
  }
  EXPECT_TRUE(WaitForValue(demo->out, "location.sel", "Top of hole", 5s)) << ReadAll(demo->out);
  EXPECT_TRUE(WaitForValue(demo->out, "depth.shown", "0", 5s)) << "the top of the hole has no depth";
  Type(report, "pattern", "P1", "P1");
  ASSERT_FALSE(HasFatalFailure());
  Type(report, "hole", "17", "17");
  ASSERT_FALSE(HasFatalFailure());
  Pick(report, "location", "Bottom of hole");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(WaitForValue(demo->out, "depth.shown", "1", 30s)) << ReadAll(demo->out);
  Type(report, "depth", "3.5", "3.5");
  ASSERT_FALSE(HasFatalFailure());

  const Report result = Ok(report);
  EXPECT_EQ(result.at("result.location"), "1") << "the bottom of the hole";
  EXPECT_NEAR(std::stod(result.at("result.depth")), 3.5, 1e-9);
  EXPECT_EQ(result.at("result.pattern"), "P1");
  EXPECT_EQ(result.at("result.hole"), "17");
  EXPECT_EQ(result.at("result.surface"), "");
}

} // namespace
