// Runs the curber's options page and its mold page in the setup wizard on a private X server
// (Xvfb) with the SDL2 display back end, with real clicks and keys through the X server, on a
// curber file of VAra on four tracks with the mold in the middle and the molds "a" and "d" (d
// current). The options page: the controller changed to one of a single configuration and back
// finds its entry again, the spin wraps, the cross-track box checked and hidden by "Wirtgen SP"
// is still written. The mold page: a new mold of an existing name replaces it (its ahead shown as
// typed, stored negated, its empty width kept), a rename re-sorts, a delete is asked and a No
// keeps the mold. Each run ends with Cancel; the machine file the program writes holds the result.
#include "dovrel/implement/Mold.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "pemrin/machinefile/XMLImplementRecords.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "pemrin/tests/xvfb/XvfbSession.h"
#include "rigvane/tests/xvfb/TypeInto.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace xvfbtest;

constexpr double kUnset = 2e-308;

class CurberPagesOnX : public ::testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = MissingTools(true); !missing.empty())
      GTEST_SKIP() << missing;
    ASSERT_TRUE(temp.Made());
    machineFile = temp.Path() / "curber.mx3";
  }
  // The demo over `pages` ("options" or "molds"), up with its wizard.
  void Start(const std::string& pages)
  {
    x.emplace();
    ASSERT_TRUE(x->Running()) << "Xvfb did not start";
    demo.emplace(*x, CURBERPAGESDEMO_PROGRAM, "curberpagesdemo",
                 std::vector<std::string>{"60000", machineFile.string(), pages});
    ASSERT_TRUE(demo->Started());
    wizard = WaitForReport(demo->out, "cancel", 30s);
    ASSERT_EQ(wizard.count("next"), 1u) << ReadAll(demo->out);
    origin = ShownOrigin(*x, ParseBox(wizard.at("next")), 30s);
    window = ProgramWindow(*x);
  }
  std::map<std::string, std::string> Report() { return testsupport::ReadReport(demo->out); }
  // Waits for `key` to say `value`; the failure names what was waited for.
  void Expect(const std::string& key, const std::string& value)
  {
    EXPECT_TRUE(WaitForValue(demo->out, key, value, 30s)) << key << " never became " << value << "\n"
                                                          << ReadAll(demo->out);
  }
  void Click(const std::string& key) { ASSERT_TRUE(ClickReported(*x, origin, Report(), key)) << "no box " << key; }
  void Pick(const std::string& entry)
  {
    const auto report = Report();
    const std::string failed =
        PickEntry(*x, origin, window, report, demo->out, "control", EntryIndex(report.at("control.items"), entry));
    ASSERT_TRUE(failed.empty()) << failed;
  }
  // Selects the edit's text and types `text` over it.
  void Type(const std::string& key, const std::string& text)
  {
    const std::string failed =
        TypeInto(*x, origin, window, Report(), demo->out, key, "ctrl+a " + TextKeys(text), text);
    ASSERT_TRUE(failed.empty()) << failed;
  }
  // Cancel, and the file the program wrote.
  void Finish(CXMLMachineFile& file)
  {
    ASSERT_TRUE(ClickReported(*x, origin, wizard, "cancel"));
    ASSERT_TRUE(WaitForValue(demo->out, "written", "1", 30s)) << ReadAll(demo->out);
    EXPECT_EQ(demo->Wait(60s), 0) << ReadAll(demo->out);
    x->Stop();
    ASSERT_TRUE(file.ReadFromFile(CString(machineFile.wstring().c_str())));
    XMLMachine header;
    ASSERT_TRUE(file.ExtractHeader(header, 0));
  }

  testsupport::TempFolder temp{"rigvane-curberpages-x", testsupport::TempFolder::OnFailure::Keep};
  fs::path machineFile;
  std::optional<XServer> x;
  std::optional<Demo> demo;
  std::map<std::string, std::string> wizard;
  XServer::Origin origin{};
  std::string window;
};

TEST_F(CurberPagesOnX, TheOptionsPageKeepsTheConfigurationAcrossControllersWrapsAndWritesTheHiddenBox)
{
  Start("options");
  if (HasFatalFailure())
    return;
  Expect("picture", "13107");
  Expect("spin.shown", "1");
  // A controller of one configuration: its entry, the spin hidden; back on VAra, the entry of the
  // same side and tracks again.
  Pick("Power Curber 7700");
  Expect("picture", "13056");
  Expect("spin.shown", "0");
  Pick("VAra");
  Expect("picture", "13107");
  Expect("spin.shown", "1");
  // The right arrow steps on, from the last entry to the first; the left one back again.
  Click("spinright");
  Expect("picture", "13109");
  Click("spinright");
  Expect("picture", "13082");
  Click("spinleft");
  Expect("picture", "13109");
  // The cross-track box checked, then hidden by "Wirtgen SP" (the mold on the right, four tracks).
  Click("crosstrack");
  Expect("crosstrack.checked", "1");
  Pick("Wirtgen SP");
  Expect("crosstrack.shown", "0");
  Expect("picture", "13094");
  // Leaving the page writes it.
  ASSERT_TRUE(ClickReported(*x, origin, wizard, "next"));
  Expect("active", "1");
  CXMLMachineFile file;
  Finish(file);
  if (HasFatalFailure())
    return;
  XMLMachine parameters;
  ASSERT_TRUE(file.ExtractMachineParameters(parameters));
  EXPECT_EQ(parameters.CurrentControlType, CString(L"Wirtgen SP"));
  XMLPropulsion propulsion;
  ASSERT_TRUE(file.ExtractRecord(propulsion, 0));
  EXPECT_TRUE(propulsion.CrossTrackOnly) << "the hidden box's state is written";
  EXPECT_EQ(propulsion.Type, CString(L"4Track"));
  XMLImplement mold;
  mold.Name = CMold::StaticIdentifier();
  ASSERT_TRUE(file.ExtractRecord(mold, 0));
  EXPECT_EQ(mold.Mounted, XMLImplement::MountedRight);
}

TEST_F(CurberPagesOnX, TheMoldPageReplacesRenamesAndAsksBeforeADelete)
{
  Start("molds");
  if (HasFatalFailure())
    return;
  Expect("rows", "a|d");
  Expect("selected", "1");
  // A new mold named as an existing one, its width left empty: still two rows, its ahead shown as
  // typed.
  Click("new");
  Expect("entry", "1");
  Type("name", "a");
  Type("below", "0.2");
  Type("left", "0.3");
  Type("aheadedit", "0.5");
  Type("length", "2");
  Click("ok");
  Expect("entry", "0");
  Expect("rows", "a|d");
  const std::string ahead = Report()["ahead"];
  EXPECT_EQ(ahead.rfind("0.500", 0), 0u) << ahead;
  // Renamed to "e": the rows re-sorted, the current mold still selected.
  Click("row0");
  Expect("selected", "0");
  Click("edit");
  Expect("entry", "1");
  Type("name", "e");
  Click("ok");
  Expect("entry", "0");
  Expect("rows", "d|e");
  Expect("selected", "0");
  // "d" deleted: asked first; No keeps it, Yes takes it.
  Click("delete");
  Expect("question", "Delete Mold./Are you sure?");
  Click("no");
  Expect("question", "");
  Expect("rows", "d|e");
  Click("delete");
  Expect("question", "Delete Mold./Are you sure?");
  Click("yes");
  Expect("rows", "e");
  CXMLMachineFile file;
  Finish(file);
  if (HasFatalFailure())
    return;
  XMLCurber curber;
  ASSERT_TRUE(file.ExtractRecord(curber, 0));
  ASSERT_EQ(curber.Molds.size(), 1u);
  ASSERT_EQ(curber.Molds.count(L"e"), 1u);
  const XMLMold& e = curber.Molds.at(L"e");
  EXPECT_DOUBLE_EQ(e.Ahead, -0.5) << "stored negated";
  EXPECT_DOUBLE_EQ(e.Right, 0.3);
  EXPECT_DOUBLE_EQ(e.Above, 0.2);
  EXPECT_DOUBLE_EQ(e.Length, 2.0);
  EXPECT_EQ(e.Width, kUnset) << "the empty width is kept";
  EXPECT_EQ(curber.CurrentMold, CString(L"d")) << "neither the rename nor the delete picks another";
}

} // namespace
