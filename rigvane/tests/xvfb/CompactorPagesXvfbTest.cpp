// Runs the compacting roller's button display page of the setup wizard on a private X server
// (Xvfb) with the SDL2 display back end, with real clicks through the X server: nine entries
// scroll by one under the arrows, a row's box ticks its item and a row's up arrow moves it; Next
// leaves the page, which writes the entries in the order shown with the ticks, and the machine
// file the program writes holds them.
#include "pemrin/XMLAsphaltCompactorFile.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

TEST(CompactorPagesOnX, TheDisplayPageScrollsTicksAndMovesItemsAndStoresTheirOrder)
{
  if (const std::string missing = MissingTools(true); !missing.empty())
    GTEST_SKIP() << missing;
  testsupport::TempFolder temp("rigvane-compactorpages-x", testsupport::TempFolder::OnFailure::Keep);
  ASSERT_TRUE(temp.Made());
  const fs::path machineFile = temp.Path() / "roller.mx3";
  XServer x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  Demo demo(x, COMPACTORPAGESDEMO_PROGRAM, "compactorpagesdemo", {"60000", machineFile.string()});
  ASSERT_TRUE(demo.Started());
  const auto wizard = WaitForReport(demo.out, "cancel", 30s);
  ASSERT_EQ(wizard.count("next"), 1u) << ReadAll(demo.out);
  const XServer::Origin origin = ShownOrigin(x, ParseBox(wizard.at("next")), 30s);
  ASSERT_TRUE(ClickReported(x, origin, wizard, "next")) << "on to the display page";
  ASSERT_TRUE(WaitForValue(demo.out, "active", "1", 30s)) << ReadAll(demo.out);
  const auto page = WaitForReport(demo.out, "scrolldown", 30s);
  ASSERT_EQ(page.count("check7"), 1u) << ReadAll(demo.out);

  const struct {
    const char* click;
    const char* rows;
  } steps[] = {
      {nullptr, "ICMV|Temperature|[x] Speed|Frequency|Amplitude|Direction"},
      {"scrolldown", "[x] Speed|Frequency|Amplitude|Direction|PassCount"},
      {"scrolldown", "Frequency|Amplitude|Direction|PassCount|Extra1|Extra2"},
      {"scrollup", "[x] Speed|Frequency|Amplitude|Direction|PassCount"},
      {"check3", "[x] Speed|[x] Frequency|Amplitude|Direction|PassCount"},
      {"up3", "[x] Frequency|[x] Speed|Amplitude|Direction|PassCount"},
      {"down6", "[x] Frequency|[x] Speed|Amplitude|Direction|Extra1"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.click ? step.click : "shown");
    if (step.click) {
      ASSERT_TRUE(ClickReported(x, origin, page, step.click));
    }
    EXPECT_TRUE(WaitForValue(demo.out, "rows", step.rows, 30s)) << ReadAll(demo.out);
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
  XMLAsphaltCompactor record;
  ASSERT_TRUE(AsphaltCompactorXMLHandler::Extract(&file, record));
  std::vector<std::wstring> names, ticked;
  for (const auto& [name, on] : record.buttonEntries) {
    names.emplace_back(name.GetString());
    if (on)
      ticked.emplace_back(name.GetString());
  }
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Stiffness", L"Temperature", L"Frequency", L"Speed", L"Amplitude",
                                              L"Direction", L"Extra1", L"PassCount", L"Extra2"}));
  EXPECT_EQ(ticked, (std::vector<std::wstring>{L"Frequency", L"Speed"}));
}

} // namespace
