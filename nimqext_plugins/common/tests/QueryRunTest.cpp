#include "nimqext_plugins/common/QueryRun.h"

#include "nimqext/HostErrors.h"
#include "nimqext/QueryObject.h"

#include <gtest/gtest.h>

namespace nimq_frame_test {
namespace {

// A query object ready to run, but with no server: the host's own Execute then refuses.
void MakeReady(nimq_ext::QueryObject& object, int machines)
{
  object.m_connectionState = nimq_ext::kConnectedToSite;
  object.m_selectedMachines.assign(static_cast<std::size_t>(machines), Nimbrel::cMachine());
  object.m_machineNames.assign(static_cast<std::size_t>(machines), L"Dozer");
  object.m_startTime = 1767225600;
  object.m_endTime = 1767229200;
}

TEST(QueryRun, RefusedChecksSetTheirCodeAndNeverReachTheHost)
{
  struct Case {
    const char* name;
    void (*change)(nimq_ext::QueryObject&);
    MachineRule rule;
    bool own;
    unsigned code;
  };
  const Case cases[] = {
      {"cancelled run", [](nimq_ext::QueryObject& o) { o.m_runState = nimq_ext::kRunCancelled; },
       MachineRule::ExactlyOne, true, 2},
      {"database only",
       [](nimq_ext::QueryObject& o) { o.m_connectionState = nimq_ext::kConnectedToDatabase; },
       MachineRule::ExactlyOne, true, 13},
      {"two machines for one", [](nimq_ext::QueryObject& o) { MakeReady(o, 2); }, MachineRule::ExactlyOne,
       true, 14},
      {"end unset", [](nimq_ext::QueryObject& o) { o.m_endTime = 0; }, MachineRule::AtLeastOne, true, 14},
      {"plug-in's own condition", [](nimq_ext::QueryObject&) {}, MachineRule::ExactlyOne, false, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nimq_ext::QueryObject object;
    MakeReady(object, 1);
    c.change(object);
    object.m_errorCode = 0;
    EXPECT_FALSE(ExecuteChecked(object, c.rule, [&] { return c.own; }));
    EXPECT_EQ(object.m_errorCode.load(), c.code);
    EXPECT_FALSE(object.IsRunning());
  }
}

TEST(QueryRun, PassedChecksHandTheRunToTheHost)
{
  nimq_ext::QueryObject object;
  MakeReady(object, 2);
  int asked = 0;
  // The host's Execute refuses an object that holds no server; its refusal is the result.
  EXPECT_FALSE(ExecuteChecked(object, MachineRule::AtLeastOne, [&] { return ++asked > 0; }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(object.m_errorCode.load(), static_cast<unsigned>(nimq_ext::kHostErrNotConnected));

  const ExecuteState state = ExecuteStateOf(object);
  EXPECT_EQ(state.runState, 0);
  EXPECT_EQ(state.connectionState, 3);
  EXPECT_EQ(state.selectedMachines, 2u);
  EXPECT_EQ(state.startTime, 1767225600);
  EXPECT_EQ(state.endTime, 1767229200);
}

TEST(QueryRun, WriteFailureLeavesThePluginsCode)
{
  nimq_ext::QueryObject object;
  AbortOnWriteFailure(object, 18);
  EXPECT_EQ(object.m_errorCode.load(), 18u);
  EXPECT_FALSE(object.IsRunning());
}

} // namespace
} // namespace nimq_frame_test
