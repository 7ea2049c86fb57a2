// Runs the paver track page of the setup wizard on a private X server (Xvfb) with the SDL2 display
// back end, with real clicks and keys through the X server: the first track's distance ahead and
// the second track's distance to the right typed over the machine's defaults, Next, Cancel; the
// machine file the program writes holds the four legs, the typed ones with their signs.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(PaverTrackPageOnX, TypedDistancesAreStoredAsTheTracksLegs)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp{"rigvane-paverpages-x", testsupport::TempFolder::OnFailure::Keep};
  ASSERT_TRUE(temp.Made());
  const fs::path machineFile = temp.Path() / "paver.mx3";
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, PAVERPAGESDEMO_PROGRAM, "paverpagesdemo", {"60000", machineFile.string()});
  ASSERT_TRUE(demo.Started());
  const auto wizard = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(wizard.count("next"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(wizard.at("next")), 30s);
  const std::string window = ProgramWindow(x);

  ASSERT_TRUE(ClickReported(x, origin, wizard, "next"));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "1", 30s)) << ReadAll(demo.out);
  const auto page = WaitForReport(demo.out, "side2", 30s);
  ASSERT_EQ(page.count("along1"), 1u) << ReadAll(demo.out);
  const std::string clear = "End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace ";
  std::string failed = TypeInto(x, origin, window, page, demo.out, "along1", clear + "2 period 5", "2.5");
  ASSERT_TRUE(failed.empty()) << failed;
  failed = TypeInto(x, origin, window, page, demo.out, "side2", clear + "1 period 2 5", "1.25");
  ASSERT_TRUE(failed.empty()) << failed;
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
  XMLPropulsion propulsion;
  ASSERT_TRUE(file.ExtractRecord(propulsion, 0));
  EXPECT_EQ(propulsion.Type, CString(L"4Track"));
  ASSERT_EQ(propulsion.Offsets.size(), 4u);
  const struct {
    const wchar_t* name;
    double ahead, right;
  } legs[] = {{L"Front Left Leg", 2.5, 0}, {L"Front Right Leg", 2, 1.25}, {L"Rear Left Leg", -2, 0},
              {L"Rear Right Leg", -2, 0}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(propulsion.Offsets[i].Name, CString(legs[i].name));
    EXPECT_DOUBLE_EQ(propulsion.Offsets[i].Ahead, legs[i].ahead);
    EXPECT_DOUBLE_EQ(propulsion.Offsets[i].Right, legs[i].right);
  }
}

} // namespace
