// A library's entry point is called once on load with its own module and once on unload, and a
// library that refuses to load is not told that it leaves.
#include "platform/base/ModuleEntry.h"

#include "platform/base/Module.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

struct Call {
  HINSTANCE module;
  DWORD reason;
};
std::vector<Call> g_calls;
BOOL g_answer = TRUE;

BOOL RecordingEntry(HINSTANCE module, DWORD reason, LPVOID)
{
  g_calls.push_back({module, reason});
  return g_answer;
}

} // namespace

TEST(ModuleEntry, AttachAndDetachReachTheEntryPointWithTheModule)
{
  for (BOOL answer : {TRUE, FALSE}) {
    SCOPED_TRACE(answer ? "accepts" : "refuses");
    g_calls.clear();
    g_answer = answer;
    {
      std::optional<platform::ModuleEntry> entry;
      entry.emplace(&RecordingEntry, reinterpret_cast<const void*>(&RecordingEntry));
      ASSERT_EQ(g_calls.size(), 1u);
      EXPECT_EQ(g_calls[0].reason, DLL_PROCESS_ATTACH);
      EXPECT_EQ(g_calls[0].module, platform::ProgramModule()) << "the module that holds the entry point";
      EXPECT_EQ(entry->Module(), platform::ProgramModule());
      EXPECT_EQ(entry->Attached(), answer);
    }
    if (answer) {
      ASSERT_EQ(g_calls.size(), 2u);
      EXPECT_EQ(g_calls[1].reason, DLL_PROCESS_DETACH);
      EXPECT_EQ(g_calls[1].module, platform::ProgramModule());
    } else {
      EXPECT_EQ(g_calls.size(), 1u) << "no detach after a refused attach";
    }
  }
}
