// Runs the concrete screed dimensions page of the setup wizard on a private X server (Xvfb) with
// the SDL2 display back end, with real clicks and keys through the X server: both sensors' heights
// and side offsets and the screed width typed, Next, Cancel; the machine file the program writes
// holds the screed's width and its two sensor points named after the sides (prisms: the heights
// as typed).
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(ConcreteScreedDimensionsPageOnX, TypedOffsetsAreStoredAsTheScreedsSensorPoints)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp{"rigvane-concretescreedpages-x", testsupport::TempFolder::OnFailure::Keep};
  ASSERT_TRUE(temp.Made());
  const fs::path machineFile = temp.Path() / "screed.mx3";
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, CONCRETESCREEDPAGESDEMO_PROGRAM, "concretescreedpagesdemo", {"60000", machineFile.string()});
  ASSERT_TRUE(demo.Started());
  const auto wizard = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(wizard.count("next"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(wizard.at("next")), 30s);
  const std::string window = ProgramWindow(x);

  ASSERT_TRUE(ClickReported(x, origin, wizard, "next"));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "1", 30s)) << ReadAll(demo.out);
  const auto page = WaitForReport(demo.out, "width", 30s);
  ASSERT_EQ(page.count("leftHeight"), 1u) << ReadAll(demo.out);
  const std::string clear = "End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace ";
  const struct {
    const char* edit;
    std::string keys;
    const char* shown;
  } typed[] = {
      {"leftHeight", clear + "1 period 5", "1.5"},    {"leftOffset", clear + "0 period 2", "0.2"},
      {"rightHeight", clear + "1 period 6", "1.6"},   {"rightOffset", clear + "minus 0 period 3", "-0.3"},
      {"width", clear + "3 period 5", "3.5"},
  };
  for (const auto& t : typed) {
    const std::string failed = TypeInto(x, origin, window, page, demo.out, t.edit, t.keys, t.shown);
    ASSERT_TRUE(failed.empty()) << t.edit << ": " << failed;
  }
  ASSERT_TRUE(ClickReported(x, origin, wizard, "next"));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "2", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(ClickReported(x, origin, wizard, "cancel"));
  ASSERT_TRUE(WaitForValue(demo.out, "written", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(machineFile.wstring().c_str())));
  XMLMachine header;
  ASSERT_TRUE(file.ExtractHeader(header, 0));
  XMLImplement screed;
  screed.Name = L"Screed";
  ASSERT_TRUE(file.ExtractRecord(screed, 0));
  EXPECT_DOUBLE_EQ(screed.Width, 3.5);
  ASSERT_EQ(screed.PointsOfInterest.size(), 2u);
  const struct {
    const wchar_t* name;
    double above, right;
  } points[] = {{L"Implement Left", 1.5, 0.2}, {L"Implement Right", 1.6, -0.3}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(screed.PointsOfInterest[i].Name, CString(points[i].name));
    EXPECT_DOUBLE_EQ(screed.PointsOfInterest[i].Above, points[i].above);
    EXPECT_DOUBLE_EQ(screed.PointsOfInterest[i].Ahead, 0.0);
    EXPECT_DOUBLE_EQ(screed.PointsOfInterest[i].Right, points[i].right);
  }
}

} // namespace
