// Runs the topo point details dialog on a private X server (Xvfb) with the SDL2 display back end,
// with real clicks and keys through the X server: the preset layer "Rock" is chosen at first and,
// without a machine that works grid patterns, no attribute list shows; the layer list opened with
// a click and moved with keys chooses "Topo", and OK ends the dialog with that layer and no
// attribute codes.
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(TopoDetailsOnX, ALayerChosenWithClicksAndKeysIsTheOneOkGivesBack)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, TOPODETAILSDEMO_PROGRAM, "topodetailsdemo", {"60000"});
  ASSERT_TRUE(demo.Started());
  auto report = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(report.count("layer"), 1u) << ReadAll(demo.out);
  EXPECT_EQ(report.at("list"), "0");
  ASSERT_TRUE(WaitForValue(demo.out, "chosen", "Rock", 30s)) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(report.at("layer")), 30s);
  const std::string window = ProgramWindow(x);

  // The list: "<new layer>", "Rock", "Topo", "Clay"; Home and two steps down land on "Topo",
  // F4 closes the list on it (Return would go to the dialog's OK).
  bool chosen = false;
  for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
    if (!ClickReported(x, origin, report, "layer") || !WaitForValue(demo.out, "focus", "layer", 15s))
      continue;
    chosen = x.KeysInto(window, "Home Down Down F4") && WaitForValue(demo.out, "chosen", "Topo", 15s);
  }
  ASSERT_TRUE(chosen) << ReadAll(demo.out);

  ASSERT_TRUE(ClickReported(x, origin, report, "ok"));
  ASSERT_TRUE(WaitForValue(demo.out, "end", "1", 30s)) << ReadAll(demo.out);
  EXPECT_EQ(demo.Wait(60s), 0) << ReadAll(demo.out);
  const auto results = WaitForReport(demo.out, "end", 5s);
  EXPECT_EQ(results.at("result.layer"), "Topo");
  EXPECT_EQ(results.at("result.codes"), "");
  x.Stop();
}

} // namespace
