// Runs the dual paver's "Range Pole" calibration from its control menu on a private X server
// (Xvfb) with the SDL2 display back end, typed and clicked through the X server: Next on the
// introduction observes both sensors, track 1's position is typed and track 2 skipped, the left
// edge is typed and the right edge and the heading point skipped, then Next through the results
// to Finish. The paver's menu end must have written the sensors' offsets and the width between the
// typed edge and the one the right sensor's old offsets place to the screed, track 1 to the track
// model and kept track 2, saved the file with them and freed the sheet.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

double Number(const std::map<std::string, std::string>& report, const std::string& key)
{
  return report.count(key) ? std::stod(report.at(key)) : std::nan("");
}

// "<ahead>,<right>" as two numbers.
std::pair<double, double> Pair(const std::map<std::string, std::string>& report, const std::string& key)
{
  if (!report.count(key))
    return {std::nan(""), std::nan("")};
  const std::string& text = report.at(key);
  const size_t comma = text.find(',');
  return {std::stod(text.substr(0, comma)), std::stod(text.substr(comma + 1))};
}

using Typed = std::tuple<std::string, std::string, std::string>; // edit, keys, text shown

TEST(DualPaverCalibrationOnX, RangePoleFinishWritesScreedTracksAndFile)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp("rigvane-dualcal-x", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(temp.Made());
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, DUALPAVERCALIBRATIONDEMO_PROGRAM, "dualpavercalibrationdemo",
            {"60000", (temp.Path() / "Paver.xml").string()});
  ASSERT_TRUE(demo.Started());
  ASSERT_TRUE(WaitForValue(demo.out, "page", "0", 30s)) << ReadAll(demo.out);
  const auto intro = WaitForReport(demo.out, "page", 1s);
  EXPECT_EQ(intro.count("pages") ? intro.at("pages") : "", "9") << "two tracks: two track pages";
  const XServer::Origin origin = ShownOrigin(x, ParseBox(intro.at("next")), 30s);
  const std::string window = ProgramWindow(x);

  // Each page in turn: what is typed into it, then Next (Finish on the last).
  const std::vector<std::vector<Typed>> pages = {
      {},                                                                          // introduction
      {{"north", "1 0 2 period 5", "102.5"}, {"east", "1 9 8 period 5", "198.5"}}, // track 1
      {},                                                                          // track 2 skipped
      {{"north", "1 0 0", "100"},
       {"east", "1 9 9", "199"},
       {"elevation", "1 0 period 5", "10.5"}}, // left edge
      {},                                      // right edge skipped
      {},                                      // heading point skipped
      {},                                      // track results
      {},                                      // first side's result
      {},                                      // second side's result
  };
  for (size_t index = 0; index < pages.size(); ++index) {
    SCOPED_TRACE("page " + std::to_string(index));
    ASSERT_TRUE(WaitForValue(demo.out, "page", std::to_string(index), 30s)) << ReadAll(demo.out);
    const auto report = WaitForReport(demo.out, "page", 1s);
    for (const auto& [key, keys, text] : pages[index]) {
      ASSERT_FALSE(report.at(key).empty()) << key << " not on the page\n" << ReadAll(demo.out);
      const std::string failed = TypeInto(x, origin, window, report, demo.out, key, "ctrl+a " + keys, text);
      ASSERT_TRUE(failed.empty()) << failed;
    }
    ASSERT_TRUE(ClickReported(x, origin, report, index + 1 == pages.size() ? "finish" : "next"));
  }
  ASSERT_TRUE(WaitForValue(demo.out, "end", "12325", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  const auto result = WaitForReport(demo.out, "end", 1s);
  EXPECT_EQ(result.at("open"), "0") << "the sheet and its pages are gone";
  // Heading north: the left sensor stands 1.5 m above and 1 m right of the typed left edge; the
  // right edge is where the right sensor's old offsets put it, (100, 206.5, 10).
  EXPECT_NEAR(Number(result, "left.above"), 1.5, 1e-6);
  EXPECT_NEAR(Number(result, "left.ahead"), 0.0, 1e-6);
  EXPECT_NEAR(Number(result, "left.right"), 1.0, 1e-6);
  EXPECT_NEAR(Number(result, "right.above"), 2.0, 1e-6);
  EXPECT_NEAR(Number(result, "right.right"), -0.5, 1e-6);
  const double width = std::sqrt(7.5 * 7.5 + 0.5 * 0.5);
  EXPECT_NEAR(Number(result, "width"), width, 1e-6);
  // Track 1 measured 2.5 m ahead of and 0.5 m left of the left edge; track 2 keeps its legs.
  const auto track1 = Pair(result, "track1");
  EXPECT_NEAR(track1.first, 2.5, 1e-6);
  EXPECT_NEAR(track1.second, -0.5, 1e-6);
  const auto start2 = Pair(result, "start.track2");
  ASSERT_FALSE(std::isnan(start2.first)) << ReadAll(demo.out);
  EXPECT_EQ(Pair(result, "track2"), start2);
  // Saved once, with what the paver now holds.
  EXPECT_EQ(result.at("saves"), "1");
  EXPECT_NEAR(Number(result, "file.width"), width, 1e-6);
  const auto file1 = Pair(result, "file.track1");
  EXPECT_NEAR(file1.first, 2.5, 1e-6);
  EXPECT_NEAR(file1.second, -0.5, 1e-6);
  EXPECT_EQ(Pair(result, "file.track2"), start2);
}

} // namespace
