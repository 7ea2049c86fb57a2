// Runs the "Range Pole" calibration from a paver's control menu on a private X server (Xvfb) with
// the SDL2 display back end, typed and clicked through the X server: Next on the introduction
// observes both sensors, the points typed or skipped page by page, then Next through the results
// to Finish. The paver's menu end must have written the sensors' offsets and the width between the
// typed left edge and the one the right sensor's old offsets place to the screed, the measured
// tracks to the track model and kept the others, saved the file with them and freed the sheet:
// the dual paver's sheet with its track pages, the asphalt paver's with the edges only.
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

// Runs the demo's "Range Pole" for `paver` ("dual" or "asphalt") through `pages` (what is typed
// into each page, then Next, Finish on the last) and answers the demo's final report.
std::map<std::string, std::string> RunToFinish(const std::string& paver,
                                               const std::vector<std::vector<Typed>>& pages)
{
  std::map<std::string, std::string> none;
  testsupport::TempFolder temp("rigvane-dualcal-x", testsupport::TempFolder::OnFailure::Keep);
  EXPECT_TRUE(temp.Made());
  XServer x;
  EXPECT_TRUE(x.Running()) << "Xvfb did not start";
  if (!temp.Made() || !x.Running())
    return none;
  Demo demo(x, DUALPAVERCALIBRATIONDEMO_PROGRAM, "dualpavercalibrationdemo",
            {"60000", (temp.Path() / "Paver.xml").string(), paver});
  EXPECT_TRUE(demo.Started());
  if (!WaitForValue(demo.out, "page", "0", 30s)) {
    ADD_FAILURE() << ReadAll(demo.out);
    return none;
  }
  const auto intro = WaitForReport(demo.out, "page", 1s);
  EXPECT_EQ(intro.count("pages") ? intro.at("pages") : "", std::to_string(pages.size()));
  const XServer::Origin origin = ShownOrigin(x, ParseBox(intro.at("next")), 30s);
  const std::string window = ProgramWindow(x);
  for (size_t index = 0; index < pages.size(); ++index) {
    SCOPED_TRACE("page " + std::to_string(index));
    if (!WaitForValue(demo.out, "page", std::to_string(index), 30s)) {
      ADD_FAILURE() << ReadAll(demo.out);
      return none;
    }
    const auto report = WaitForReport(demo.out, "page", 1s);
    for (const auto& [key, keys, text] : pages[index]) {
      if (report.at(key).empty()) {
        ADD_FAILURE() << key << " not on the page\n" << ReadAll(demo.out);
        return none;
      }
      const std::string failed = TypeInto(x, origin, window, report, demo.out, key, "ctrl+a " + keys, text);
      if (!failed.empty()) {
        ADD_FAILURE() << failed;
        return none;
      }
    }
    if (!ClickReported(x, origin, report, index + 1 == pages.size() ? "finish" : "next")) {
      ADD_FAILURE() << "no click";
      return none;
    }
  }
  EXPECT_TRUE(WaitForValue(demo.out, "end", "12325", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();
  return WaitForReport(demo.out, "end", 1s);
}

const std::vector<Typed> kLeftEdge = {
    {"north", "1 0 0", "100"}, {"east", "1 9 9", "199"}, {"elevation", "1 0 period 5", "10.5"}};

// Heading north: the left sensor stands 1.5 m above and 1 m right of the typed left edge; the
// right edge is where the right sensor's old offsets put it, (100, 206.5, 10); the screed is as
// wide as the two edges are apart; the file is saved once with that width.
void ExpectEdgesMeasured(const std::map<std::string, std::string>& result)
{
  EXPECT_EQ(result.count("open") ? result.at("open") : "", "0") << "the sheet and its pages are gone";
  EXPECT_NEAR(Number(result, "left.above"), 1.5, 1e-6);
  EXPECT_NEAR(Number(result, "left.ahead"), 0.0, 1e-6);
  EXPECT_NEAR(Number(result, "left.right"), 1.0, 1e-6);
  EXPECT_NEAR(Number(result, "right.above"), 2.0, 1e-6);
  EXPECT_NEAR(Number(result, "right.right"), -0.5, 1e-6);
  const double width = std::sqrt(7.5 * 7.5 + 0.5 * 0.5);
  EXPECT_NEAR(Number(result, "width"), width, 1e-6);
  EXPECT_EQ(result.count("saves") ? result.at("saves") : "", "1");
  EXPECT_NEAR(Number(result, "file.width"), width, 1e-6);
}

TEST(DualPaverCalibrationOnX, RangePoleFinishWritesScreedTracksAndFile)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  // Two tracks: two track pages.
  const auto result = RunToFinish(
      "dual", {
                  {},                                                                          // introduction
                  {{"north", "1 0 2 period 5", "102.5"}, {"east", "1 9 8 period 5", "198.5"}}, // track 1
                  {},        // track 2 skipped
                  kLeftEdge, // left edge
                  {},        // right edge skipped
                  {},        // heading point skipped
                  {},        // track results
                  {},        // first side's result
                  {},        // second side's result
              });
  ASSERT_FALSE(result.empty());
  ExpectEdgesMeasured(result);
  // Track 1 measured 2.5 m ahead of and 0.5 m left of the left edge; track 2 keeps its legs.
  const auto track1 = Pair(result, "track1");
  EXPECT_NEAR(track1.first, 2.5, 1e-6);
  EXPECT_NEAR(track1.second, -0.5, 1e-6);
  const auto start2 = Pair(result, "start.track2");
  ASSERT_FALSE(std::isnan(start2.first));
  EXPECT_EQ(Pair(result, "track2"), start2);
  const auto file1 = Pair(result, "file.track1");
  EXPECT_NEAR(file1.first, 2.5, 1e-6);
  EXPECT_NEAR(file1.second, -0.5, 1e-6);
  EXPECT_EQ(Pair(result, "file.track2"), start2);
}

TEST(DualPaverCalibrationOnX, AsphaltRangePoleMeasuresTheEdgesOnly)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  // Six pages, no track among them.
  const auto result = RunToFinish("asphalt", {
                                                 {},        // introduction
                                                 {},        // heading point skipped
                                                 kLeftEdge, // left edge
                                                 {},        // right edge skipped
                                                 {},        // first side's result
                                                 {},        // second side's result
                                             });
  ASSERT_FALSE(result.empty());
  ExpectEdgesMeasured(result);
  const auto start2 = Pair(result, "start.track2");
  ASSERT_FALSE(std::isnan(start2.first));
  EXPECT_EQ(Pair(result, "track2"), start2);
  EXPECT_EQ(Pair(result, "file.track2"), start2);
}

} // namespace
