// Runs the light-bar setup page of the setup wizard on a private X server (Xvfb) with the SDL2
// display back end, with real clicks through the X server: the page opens on light bar 2,
// centred with pattern 0; a click unticks centred, a click on the spin button's right arrow steps
// the pattern to 1; Next leaves the page, which writes the light bar; the machine file the program
// writes holds it.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(LightBarOnX, CentredAndThePatternChangedByClicksAreWrittenOnLeaving)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp("rigvane-lightbar-x", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(temp.Made());
  const fs::path machineFile = temp.Path() / "rig.mx3";
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, LIGHTBARDEMO_PROGRAM, "lightbardemo", {"60000", machineFile.string()});
  ASSERT_TRUE(demo.Started());
  const auto report = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(report.count("spin"), 1u) << ReadAll(demo.out);
  ASSERT_TRUE(WaitForValue(demo.out, "shown", "2|0|1", 30s)) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("spin")), 30s);
  auto clickAt = [&](const std::string& box, double across) {
    const Box b = ParseBox(box);
    return b.Width() > 0 && x.ClickAt(origin, b.left + static_cast<int>(b.Width() * across), b.CentreY());
  };

  ASSERT_TRUE(clickAt(report.at("centred"), 0.5));
  ASSERT_TRUE(WaitForValue(demo.out, "shown", "2|0|0", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(clickAt(report.at("spin"), 0.75));
  ASSERT_TRUE(WaitForValue(demo.out, "shown", "2|1|0", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(clickAt(report.at("next"), 0.5));
  ASSERT_TRUE(WaitForValue(demo.out, "active", "1", 30s)) << ReadAll(demo.out);
  ASSERT_TRUE(clickAt(report.at("cancel"), 0.5));
  ASSERT_TRUE(WaitForValue(demo.out, "written", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  x.Stop();

  CXMLMachineFile file;
  ASSERT_TRUE(file.ReadFromFile(CString(machineFile.wstring().c_str())));
  XMLMachine header;
  ASSERT_TRUE(file.ExtractHeader(header, 0)) << "the records are read below the machine's header";
  XMLLightBar bar;
  bar.ID = L"2";
  ASSERT_TRUE(file.ExtractRecord(bar));
  EXPECT_FALSE(bar.Centred);
  EXPECT_EQ(bar.ColorPattern, 1);
  EXPECT_EQ(bar.Name, L"CutFill");
  EXPECT_DOUBLE_EQ(bar.Extents, 0.03);
}

} // namespace
