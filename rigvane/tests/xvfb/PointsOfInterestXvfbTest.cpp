// Runs the custom machine's points-of-interest page of the setup wizard on a private X server
// (Xvfb) with the SDL2 display back end, with real clicks and keys through the X server: a new
// machine lists "Left Edge" and "Right Edge"; Add, a name typed into the entry dialog and OK add
// the point; Next leaves the page, which writes the three points; the machine file the program
// writes holds them in list order.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(PointsOfInterestOnX, APointAddedThroughTheEntryDialogIsWrittenAfterTheEdges)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp("rigvane-poi-x", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(temp.Made());
  const fs::path machineFile = temp.Path() / "rig.mx3";
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, POINTSOFINTERESTDEMO_PROGRAM, "pointsofinterestdemo", {"60000", machineFile.string()});
  ASSERT_TRUE(demo.Started());
  auto report = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(report.count("add"), 1u) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "points", "Left Edge|Right Edge", 30s)) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("list")), 30s);
  const std::string window = ProgramWindow(x);
  auto click = [&](const std::string& box) {
    const Box b = ParseBox(box);
    return b.Width() > 0 && x.ClickAt(origin, b.CentreX(), b.CentreY());
  };

  ASSERT_TRUE(click(report.at("add")));
  report = WaitForReport(demo.out, "ok", 30s);
  ASSERT_EQ(report.count("entry"), 1u) << ReadAll(demo.out);
  const std::string failed = TypeInto(x, origin, window, report, demo.out, "entry", "ctrl+a t i p", "tip");
  ASSERT_TRUE(failed.empty()) << failed;
  ASSERT_TRUE(click(report.at("ok")));
  ASSERT_TRUE(WaitForValue(demo.out, "points", "Left Edge|Right Edge|tip", 30s)) << ReadAll(demo.out);

  ASSERT_TRUE(click(report.at("next")));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "1", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(click(report.at("cancel")));
  ASSERT_TRUE(WaitForValue(demo.out, "written", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  CXMLMachineFile file;
  XMLMachine header;
  ASSERT_TRUE(file.ReadFromFile(CString(machineFile.wstring().c_str())));
  ASSERT_TRUE(file.ExtractHeader(header, 0));
  std::vector<std::wstring> names;
  for (int index = 0;; ++index) {
    XMLOffset3D point;
    if (!file.ExtractRecord(point, index))
      break;
    names.emplace_back(point.Name.GetString());
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Left Edge", L"Right Edge", L"tip"}));
}

} // namespace
