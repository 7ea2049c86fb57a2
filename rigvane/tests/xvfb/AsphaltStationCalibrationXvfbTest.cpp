// Runs the four-track asphalt paver's "Totalstation" calibration from its control menu on a private
// X server (Xvfb) with the SDL2 display back end, a conventional total station on the instrument
// peer of a pseudo-terminal measuring: the pages in order (the instrument's choice, the four
// tracks, both edges, both sensors, the track and side results; no heading page), Measure clicked
// on each measuring page while the prism stands on that page's point, the measured coordinates
// shown, Next and Finish clicked. Finish must have written the width between the measured edges,
// the sensors' offsets from them and the measured tracks to the table and the track model, saved
// the file once and freed the sheet; Cancel part-way must change and save nothing and free it too.
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

using Report = std::map<std::string, std::string>;

// The comma-separated numbers reported under `key` (empty when absent).
std::vector<double> Numbers(const Report& report, const std::string& key)
{
  std::vector<double> numbers;
  if (!report.count(key))
    return numbers;
  std::stringstream in(report.at(key));
  std::string item;
  while (std::getline(in, item, ','))
    numbers.push_back(std::stod(item));
  return numbers;
}

void ExpectNear(const Report& report, const std::string& key, const std::vector<double>& want, double tol)
{
  const std::vector<double> got = Numbers(report, key);
  ASSERT_EQ(got.size(), want.size()) << key;
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i], tol) << key << "[" << i << "]";
}

// What the instrument measures on each measuring page (north, east, elevation), as the demo's
// scene places the prism.
const std::map<size_t, std::vector<double>> kMeasured = {
    {1, {1012.5, 1999.5, 99.6}},  {2, {1012.5, 2005.0, 99.6}},  {3, {1007.0, 1999.5, 99.6}},
    {4, {1007.0, 2005.0, 99.6}},  {5, {1010.0, 2000.0, 100.0}}, {6, {1010.0, 2004.5, 100.0}},
    {7, {1010.35, 2000.4, 102.2}}, {8, {1010.3, 2004.05, 102.1}},
};
constexpr size_t kPages = 12;

// Whether the page's coordinate edits show `want` (to the display's millimetre): north and east,
// and the elevation where the page has it (a track's page measures in plan only).
bool Shows(const Report& page, const Report& report, const std::vector<double>& want)
{
  const char* keys[] = {"north.text", "east.text", "elevation.text"};
  for (size_t i = 0; i < 3; ++i) {
    if (i == 2 && page.at("elevation").empty())
      continue;
    if (!report.count(keys[i]) || report.at(keys[i]).empty())
      return false;
    try {
      if (std::fabs(std::stod(report.at(keys[i])) - want[i]) > 2e-3)
        return false;
    } catch (const std::exception&) {
      return false;
    }
  }
  return true;
}

// Runs the demo's sheet: Next on the instrument's page, Measure and Next on each measuring page,
// Next through the results and Finish on the last; with `cancelOn`, Escape (the sheet's Cancel) on
// that page instead.
// Answers the demo's final report (empty when the run broke off).
Report RunSheet(size_t cancelOn = kPages)
{
  Report none;
  testsupport::TempFolder temp("rigvane-asphts-x", testsupport::TempFolder::OnFailure::Keep);
  EXPECT_TRUE(temp.Made());
  XServer x;
  EXPECT_TRUE(x.Running()) << "Xvfb did not start";
  if (!temp.Made() || !x.Running())
    return none;
  Demo demo(x, ASPHALTSTATIONCALIBRATIONDEMO_PROGRAM, "asphaltstationcalibrationdemo",
            {"60000", (temp.Path() / "Paver.xml").string()});
  EXPECT_TRUE(demo.Started());
  if (!WaitForValue(demo.out, "page", "0", 30s)) {
    ADD_FAILURE() << ReadAll(demo.out);
    return none;
  }
  const Report first = WaitForReport(demo.out, "page", 1s);
  EXPECT_EQ(first.count("pages") ? first.at("pages") : "", std::to_string(kPages)) << "no heading page";
  const XServer::Origin origin = ShownOrigin(x, ParseBox(first.at("next")), 30s);
  for (size_t index = 0; index < kPages; ++index) {
    SCOPED_TRACE("page " + std::to_string(index));
    if (!WaitForValue(demo.out, "page", std::to_string(index), 30s)) {
      ADD_FAILURE() << ReadAll(demo.out);
      return none;
    }
    const Report page = WaitForReport(demo.out, "page", 1s);
    if (index == cancelOn) {
      EXPECT_TRUE(x.KeysInto(ProgramWindow(x), "Escape"));
      break;
    }
    if (const auto point = kMeasured.find(index); point != kMeasured.end()) {
      EXPECT_FALSE(page.at("north").empty()) << "a measuring page shows its point";
      if (!ClickReported(x, origin, page, "measure")) {
        ADD_FAILURE() << "no Measure button\n" << ReadAll(demo.out);
        return none;
      }
      const bool shown = testsupport::WaitFor([&] { return Shows(page, WaitForReport(demo.out, "page", 1s), point->second); },
                                              30s);
      EXPECT_TRUE(shown) << ReadAll(demo.out);
    } else {
      EXPECT_TRUE(page.at("measure").empty()) << "only the measuring pages measure";
    }
    if (!ClickReported(x, origin, page, index + 1 == kPages ? "finish" : "next")) {
      ADD_FAILURE() << "no click";
      return none;
    }
  }
  if (!WaitForReport(demo.out, "end", 30s).count("end"))
    ADD_FAILURE() << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();
  return WaitForReport(demo.out, "end", 1s);
}

TEST(AsphaltStationCalibrationOnX, FinishWritesTheMeasuredTableAndTracks)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  const Report result = RunSheet();
  ASSERT_FALSE(result.empty());
  EXPECT_EQ(result.at("end"), "12325") << "Finish";
  EXPECT_EQ(result.count("open") ? result.at("open") : "", "0") << "the sheet and its pages are gone";
  // To the instrument's millimetre: the edges 4.5 m apart, the sensors where the prism stood on
  // them from the edges (above, ahead, right), the left tracks (1 and 3) from the left edge and the
  // right ones (2 and 4) from the right edge (ahead, right).
  constexpr double tol = 2e-3;
  ExpectNear(result, "width", {4.5}, tol);
  ExpectNear(result, "left", {2.2, 0.35, 0.4}, tol);
  ExpectNear(result, "right", {2.1, 0.3, -0.45}, tol);
  ExpectNear(result, "fl", {2.5, -0.5}, tol);
  ExpectNear(result, "fr", {2.5, 0.5}, tol);
  ExpectNear(result, "rl", {-3.0, -0.5}, tol);
  ExpectNear(result, "rr", {-3.0, 0.5}, tol);
  EXPECT_EQ(result.count("saves") ? result.at("saves") : "", "1");
  ExpectNear(result, "file.width", {4.5}, tol);
}

TEST(AsphaltStationCalibrationOnX, CancelAfterMeasuringChangesNothing)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  // Both edges and the left sensor measured, Cancel on the right sensor's page.
  const Report result = RunSheet(8);
  ASSERT_FALSE(result.empty());
  EXPECT_EQ(result.at("end"), "2") << "Cancel";
  EXPECT_EQ(result.count("open") ? result.at("open") : "", "0") << "the sheet and its pages are gone";
  for (const char* key : {"width", "left", "right", "fl", "fr", "rl", "rr"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(result.count(key));
    EXPECT_EQ(result.at(key), result.at(std::string("start.") + key));
  }
  EXPECT_EQ(result.count("saves") ? result.at("saves") : "", "0");
  ExpectNear(result, "file.width", Numbers(result, "start.width"), 1e-6);
}

} // namespace
