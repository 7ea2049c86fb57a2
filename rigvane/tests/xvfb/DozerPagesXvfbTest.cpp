// Runs the outside slope system's IMU page of the setup wizard on a private X server (Xvfb) with
// the SDL2 display back end, with real clicks and keys through the X server: 0.5 m typed as "IMU
// Inside (2)"; Next leaves the page, which writes the Razoriv record; the machine file the program
// writes holds the IMU's Right negated, -0.5, and the centre of rotation's Ahead at 0.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(DozerPagesOnX, TheTypedInsideDistanceIsStoredNegatedOnLeaving)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp("rigvane-dozerpages-x", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(temp.Made());
  const fs::path machineFile = temp.Path() / "dozer.mx3";
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, DOZERPAGESDEMO_PROGRAM, "dozerpagesdemo", {"60000", machineFile.string()});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "inside", 30s);
  ASSERT_EQ(report.count("next"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("inside")), 30s);
  std::istringstream lines(x.XDoOutput("search --name '^Velmora$'"));
  std::string window;
  std::getline(lines, window);

  const std::string failed =
      TypeInto(x, origin, window, report, demo.out, "inside",
               "End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace "
               "BackSpace 0 period 5",
               "0.5");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(ClickReported(x, origin, report, "next"));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "1", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, report, "cancel"));
  ASSERT_TRUE(WaitForValue(demo.out, "written", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(machineFile.wstring().c_str())));
  XMLMachine header;
  ASSERT_TRUE(file.ExtractHeader(header, 0));
  XMLRazoriv record;
  ASSERT_TRUE(file.ExtractRecord(record, 0));
  EXPECT_DOUBLE_EQ(record.PointsOfInterest[0].Right, -0.5)
      << "the IMU's Right is the inside distance negated";
  EXPECT_EQ(record.PointsOfInterest[3].Ahead, 0.0);
}

} // namespace
