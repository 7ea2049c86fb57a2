// Runs the compacting roller's units and extents page and button display page of the setup
// wizard on a private X server (Xvfb) with the SDL2 display back end, with real clicks through the
// X server. On the units page the bounds are typed on the on-screen keypad: an entry that would
// make them cross is undone, one that is no number gives 0. On the display page nine entries
// scroll by one under the arrows, a row's box ticks its item and a row's arrows move it. Leaving
// the pages writes what they show, and the machine file the program writes holds it.
#include "pemrin/AsphaltCompactorQuantity.h"
#include "pemrin/XMLAsphaltCompactorFile.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/tests/xvfb/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

// The demo on its own X server, the wizard shown; the report of the wizard's buttons.
class CompactorPagesOnX : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = MissingTools(true); !missing.empty())
      GTEST_SKIP() << missing;
    ASSERT_TRUE(temp.Made());
    ASSERT_TRUE(x.Running()) << "Xvfb did not start";
    demo = std::make_unique<Demo>(x, COMPACTORPAGESDEMO_PROGRAM, "compactorpagesdemo",
                                  std::vector<std::string>{"60000", machineFile.string()});
    ASSERT_TRUE(demo->Started());
    wizard = WaitForReport(demo->out, "cancel", 30s);
    ASSERT_EQ(wizard.count("next"), 1u) << ReadAll(demo->out);
    origin = ShownOrigin(x, ParseBox(wizard.at("next")), 30s);
  }
  // Next from the page at `from` to the one after it.
  void NextFrom(int from)
  {
    ASSERT_TRUE(ClickReported(x, origin, wizard, "next"));
    ASSERT_TRUE(WaitForValue(demo->out, "active", std::to_string(from + 1), 30s)) << ReadAll(demo->out);
  }
  // Cancel, the file written and read back.
  XMLAsphaltCompactor CancelAndRead()
  {
    XMLAsphaltCompactor record;
    EXPECT_TRUE(ClickReported(x, origin, wizard, "cancel"));
    EXPECT_TRUE(WaitForValue(demo->out, "written", "1", 30s)) << ReadAll(demo->out);
    EXPECT_EQ(demo->Wait(60s), 0) << ReadAll(demo->out);
    x.Stop();
    CXMLMachineFile file;
    EXPECT_TRUE(file.ReadFromFile(CString(machineFile.wstring().c_str())));
    XMLMachine header;
    EXPECT_TRUE(file.ExtractHeader(header, 0));
    EXPECT_TRUE(AsphaltCompactorXMLHandler::Extract(&file, record));
    return record;
  }

  testsupport::TempFolder temp{"rigvane-compactorpages-x", testsupport::TempFolder::OnFailure::Keep};
  const fs::path machineFile = temp.Path() / "roller.mx3";
  XServer x;
  std::unique_ptr<Demo> demo;
  std::map<std::string, std::string> wizard;
  XServer::Origin origin{};
};

std::string Stiffness(double value)
{
  return CStringA(AsphaltCompactorQuantityTraits<ACQ_STIFFNESS>::format(UNITS_DENSITY_UNITLESS, value, 1))
      .GetString();
}

TEST_F(CompactorPagesOnX, BoundsTypedOnTheKeypadAreKeptUnlessTheyCross)
{
  NextFrom(0);
  const auto page = WaitForReport(demo->out, "upper", 30s);
  ASSERT_TRUE(WaitForValue(demo->out, "lower.caption", Stiffness(0.0), 30s)) << ReadAll(demo->out);
  ASSERT_TRUE(WaitForValue(demo->out, "upper.caption", Stiffness(5.0), 30s)) << ReadAll(demo->out);
  const struct {
    const char* bound;
    std::vector<std::pair<std::string, std::string>> keys;
    const char* caption; // the caption once the keypad is gone
  } steps[] = {
      {"lower", {{"key1", "1"}, {"key0", "10"}}, "0"}, // 10 above the upper 5: undone
      {"lower", {{"key3", "3"}}, "3"},                 // kept
      {"upper", {{"key2", "2"}}, "5"},                 // under the lower 3: undone
      {"lower", {{"minus", "-"}}, "0"},                // no number: 0
      {"upper", {{"key3", "3"}}, "3"},                 // above the lower 0: kept
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.bound) + " " + step.keys.back().second);
    ASSERT_TRUE(ClickReported(x, origin, page, step.bound));
    ASSERT_TRUE(WaitForValue(demo->out, "keypad", "1", 30s)) << ReadAll(demo->out);
    const auto keypad = WaitForReport(demo->out, "ok", 30s);
    const std::string failed = TapInTurn(x, keypad, demo->out, step.keys);
    ASSERT_TRUE(failed.empty()) << failed;
    ASSERT_TRUE(ClickReported(x, origin, keypad, "ok"));
    ASSERT_TRUE(WaitForValue(demo->out, "keypad", "0", 30s)) << ReadAll(demo->out);
    EXPECT_TRUE(WaitForValue(demo->out, std::string(step.bound) + ".caption",
                             Stiffness(std::stod(step.caption)), 30s))
        << ReadAll(demo->out);
  }
  NextFrom(1);
  const XMLAsphaltCompactor record = CancelAndRead();
  const XMLAsphaltCompactorQuantity& stiffness = record.quantities.at(ACQ_STIFFNESS);
  EXPECT_DOUBLE_EQ(stiffness.lowerBound, 0.0);
  EXPECT_DOUBLE_EQ(stiffness.upperBound, 3.0);
  EXPECT_TRUE(stiffness.lowerBoundEnabled);
  EXPECT_TRUE(stiffness.upperBoundEnabled);
}

TEST_F(CompactorPagesOnX, TheDisplayPageScrollsTicksAndMovesItemsAndStoresTheirOrder)
{
  NextFrom(0);
  NextFrom(1);
  const auto page = WaitForReport(demo->out, "scrolldown", 30s);
  ASSERT_EQ(page.count("check7"), 1u) << ReadAll(demo->out);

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
    EXPECT_TRUE(WaitForValue(demo->out, "rows", step.rows, 30s)) << ReadAll(demo->out);
  }
  NextFrom(2);
  const XMLAsphaltCompactor record = CancelAndRead();
  std::vector<std::wstring> names, ticked;
  for (const auto& [name, on] : record.buttonEntries) {
    names.emplace_back(name.GetString());
    if (on)
      ticked.emplace_back(name.GetString());
  }
  EXPECT_EQ(names,
            (std::vector<std::wstring>{L"Stiffness", L"Temperature", L"Frequency", L"Speed", L"Amplitude",
                                       L"Direction", L"Extra1", L"PassCount", L"Extra2"}));
  EXPECT_EQ(ticked, (std::vector<std::wstring>{L"Frequency", L"Speed"}));
}

} // namespace
