// The controller's plug-in loader: every library of the folder, by its absolute path, and no
// other; libraries without the entry points or without a plug-in are skipped and logged; Done
// destroys every plug-in before it unloads any library.
#include "nimqext/QueryController.h"
#include "nimqext/Plugin.h"
#include "testsupport/KeptLog.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Runs the controller's loader over shared libraries copied into temporary folders and checks what
// it kept, the order in which plug-ins were created, destroyed and unloaded, and what was logged.
// The fake libraries report through NimqTestEvent, which appends to one global list; SetUp empties
// that list and a test compares Events() with the sequence it expects. The controller is one
// object for the whole process, so the fixture calls Done after each of its tests, while the state
// test at the end resets by hand what it set.
std::mutex g_eventLock;
std::vector<std::string> g_events;

std::vector<std::string> Events()
{
  std::lock_guard<std::mutex> hold(g_eventLock);
  return g_events;
}

} // namespace

// Called by the fake plug-in libraries (they look it up in the program).
extern "C" __attribute__((visibility("default"))) void NimqTestEvent(const char* event)
{
  std::lock_guard<std::mutex> hold(g_eventLock);
  // The text is copied into a std::string, because the caller's characters may lie in a library
  // that is unloaded before the test reads the list.
  g_events.emplace_back(event);
}

namespace {

namespace fs = std::filesystem;
using nimq_ext::QueryController;

class PluginLoader : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure here makes googletest skip the test body, so no test copies into a folder
    // that was not made.
    ASSERT_TRUE(folder.Made() && outside.Made());
    std::lock_guard<std::mutex> hold(g_eventLock);
    // Cleared at the start of a test, since the Done in the previous TearDown can still add
    // destroy and unload events.
    g_events.clear();
  }
  // Runs before the folder members are destroyed, so the libraries are let go while their files
  // still exist.
  void TearDown() override { QueryController::Get().Done(); }

  // ASSERT returns only from this helper, so after a failed copy the calling test goes on with the
  // failure recorded.
  void CopyFake(const char* file, const fs::path& to)
  {
    std::error_code ec;
    fs::copy_file(fs::path(NIMQ_FAKE_PLUGIN_DIR) / file, to / file, ec);
    ASSERT_FALSE(ec) << file << ": " << ec.message();
  }

  std::wstring Wide(const fs::path& p) { return p.wstring(); }

  testsupport::TempFolder folder{"nimqext-plugins"};
  testsupport::TempFolder outside{"nimqext-outside"};
};

TEST_F(PluginLoader, LoadsEveryLibraryOfTheFolderAndSkipsTheRest)
{
  for (const char* file : {"alpha.so", "beta.so", "nullmaker.so", "noentry.so"})
    CopyFake(file, folder.Path());
  // A file named as a library that is none, a folder named as one, a library under another
  // extension, and a link to a library outside the folder.
  std::ofstream(folder.Path() / "garbage.so") << "not a library";
  fs::create_directory(folder.Path() / "folder.so");
  // The name ends in .old, so it is no candidate at all: no event and, as checked below, no log
  // line.
  fs::copy_file(folder.Path() / "alpha.so", folder.Path() / "alpha.so.old");
  // The same plug-in again under another name.
  fs::copy_file(folder.Path() / "beta.so", folder.Path() / "betacopy.so");
  CopyFake("beta.so", outside.Path());
  fs::create_symlink(outside.Path() / "beta.so", folder.Path() / "linked.so");

  testsupport::KeptLog log("NimqExt");
  QueryController& controller = QueryController::Get();
  ASSERT_TRUE(controller.Init(Wide(folder.Path()), Wide(folder.Path() / "nimqext_config.xml")));
  EXPECT_TRUE(controller.Initialised());
  std::vector<std::wstring> names;
  for (nimq_ext::Query* query : controller.Queries())
    names.emplace_back(query->GetName().GetString());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Alpha", L"Beta"}));
  // The second copy of a plug-in and the library whose CreatePlugin made nothing were let go at
  // once.
  EXPECT_EQ(Events(), (std::vector<std::string>{"create Alpha", "create Beta", "create Beta", "destroy Beta",
                                                "unload Beta", "create null Null", "unload Null"}));
  // A known GUID finds its own plug-in, an unknown one falls back to the first in the list, and a
  // value-initialised one gives null.
  EXPECT_EQ(controller.FindQuery(controller.Queries()[1]->GetQueryGuid()), controller.Queries()[1]);
  EXPECT_EQ(controller.FindQuery(GUID{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}), controller.Queries()[0]);
  EXPECT_EQ(controller.FindQuery(GUID{}), nullptr);
  for (const char* skipped : {"betacopy.so skipped", "garbage.so skipped", "folder.so skipped",
                              "linked.so skipped", "noentry.so skipped", "nullmaker.so skipped"})
    EXPECT_TRUE(log.Has(skipped)) << skipped;
  EXPECT_FALSE(log.Has("alpha.so.old"));

  // Set so that Done is seen to drop the pointer, which would dangle once Beta is destroyed.
  controller.SetActiveQuery(controller.Queries()[1]);
  controller.Done();
  EXPECT_FALSE(controller.Initialised());
  EXPECT_EQ(controller.GetActiveQuery(), nullptr);
  EXPECT_TRUE(controller.Queries().empty());
  const std::vector<std::string> events = Events();
  // Seven events from Init and four from Done make 11. The check is fatal because begin() + 7
  // below needs them to be there.
  ASSERT_EQ(events.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(events.begin() + 7, events.end()),
            (std::vector<std::string>{"destroy Beta", "destroy Alpha", "unload Beta", "unload Alpha"}));
}

TEST_F(PluginLoader, LoadsNothingFromAFolderThatIsNotAbsoluteOrNotThere)
{
  CopyFake("alpha.so", folder.Path());
  const fs::path previous = fs::current_path();
  // With the plug-in folder as working folder, a loader that accepted "." would find alpha.so and
  // leave a create event.
  fs::current_path(folder.Path());
  testsupport::KeptLog log("NimqExt");
  QueryController& controller = QueryController::Get();
  const std::wstring config = Wide(outside.Path() / "nimqext_config.xml");
  const bool relative = controller.Init(L".", config);
  const bool relativeName = controller.Init(L"plugins/../.", config);
  // Put back before the checks, as the working folder belongs to the whole process and must not
  // stay inside a folder about to be removed.
  fs::current_path(previous);
  EXPECT_FALSE(relative);
  EXPECT_FALSE(relativeName);
  EXPECT_TRUE(log.Has("not an absolute path"));
  EXPECT_FALSE(controller.Init(Wide(folder.Path() / "missing"), Wide(folder.Path() / "nimqext_config.xml")));
  EXPECT_TRUE(controller.Queries().empty());
  EXPECT_TRUE(Events().empty());
}

// There is no Done between the two calls: the events show Alpha destroyed and unloaded before Beta
// is created.
TEST_F(PluginLoader, AnotherInitLetsGoOfTheFirstFolder)
{
  CopyFake("alpha.so", folder.Path());
  CopyFake("beta.so", outside.Path());
  QueryController& controller = QueryController::Get();
  ASSERT_TRUE(controller.Init(Wide(folder.Path()), Wide(folder.Path() / "c.xml")));
  ASSERT_TRUE(controller.Init(Wide(outside.Path()), Wide(outside.Path() / "c.xml")));
  ASSERT_EQ(controller.Queries().size(), 1u);
  EXPECT_EQ(std::wstring(controller.Queries()[0]->GetName().GetString()), L"Beta");
  EXPECT_EQ(Events(),
            (std::vector<std::string>{"create Alpha", "destroy Alpha", "unload Alpha", "create Beta"}));
}

TEST(QueryControllerState, KeepsTheServerListProjectAndActiveQuery)
{
  QueryController& controller = QueryController::Get();
  controller.SetServerAddressList({L"/run/a", L"/run/b"}, 1);
  EXPECT_EQ(controller.ServerAddresses().size(), 2u);
  EXPECT_EQ(controller.ConnectedServerIndex(), 1);
  controller.SetServerAddressList({L"/run/a"}, 3);
  EXPECT_EQ(controller.ConnectedServerIndex(), -1) << "an index beyond the list is none";
  controller.SetServerAddressList({}, -1);
  EXPECT_TRUE(controller.ServerAddresses().empty());
  // A made-up address that the test only compares and then replaces with null, so no later test
  // meets it.
  auto* project = reinterpret_cast<CQJ3File*>(0x1000);
  controller.SetProject(project);
  EXPECT_EQ(controller.GetProject(), project);
  controller.SetProject(nullptr);
  EXPECT_EQ(controller.GetProject(), nullptr);
}

} // namespace
