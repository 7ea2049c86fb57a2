// The test programs' child processes: a program that cannot start is reported, and a child
// outlives no test program that died without stopping it.
#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testsupport/TempFolder.h"

namespace {

using testsupport::ChildProcess;
using namespace std::chrono_literals;

// Whether the process `pid` (not a child of this one) ends within `limit`.
bool EndsWithin(pid_t pid, std::chrono::milliseconds limit)
{
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0)
    return true; // already gone
  pollfd p{pidfd, POLLIN, 0};
  const int ready = ::poll(&p, 1, static_cast<int>(limit.count()));
  ::close(pidfd);
  return ready > 0;
}

TEST(ChildProcess, AProgramThatCannotStartIsNotStarted)
{
  ChildProcess missing({"/nonexistent/program"});
  EXPECT_FALSE(missing.Started());
  EXPECT_EQ(missing.Wait(0ms), -1);
  // Its output file cannot be made: the program never runs.
  ChildProcess noOutput({"/bin/true"}, {}, "/nonexistent/folder/out.txt");
  EXPECT_FALSE(noOutput.Started());
}

TEST(ChildProcess, ItsOutputGoesToTheFileAndItsExitStatusIsReported)
{
  testsupport::TempFolder folder("childprocess");
  ASSERT_TRUE(folder.Made());
  const auto output = folder.Path() / "out.txt";
  ChildProcess echo({"/bin/sh", "-c", "echo $GREETING; exit 3"}, {"GREETING=hello"}, output);
  ASSERT_TRUE(echo.Started());
  EXPECT_EQ(echo.Wait(10s), 3);
  EXPECT_EQ(testsupport::ReadAll(output), "hello\n");
}

TEST(ChildProcess, RestartRunsTheSameProgramAgainWithItsArgumentsAndEnvironment)
{
  testsupport::TempFolder folder("child-restart");
  const auto out = folder.Path() / "out.txt";
  // Each run appends the argument and the variable it was given to the same file.
  ChildProcess child({"/bin/sh", "-c", "echo \"$0 $CHILD_MARK\" >> \"$1\"; exit 3", "run",
                      out.string()},
                     {"CHILD_MARK=kept"});
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(child.Wait(10s), 3);
  ASSERT_TRUE(child.Restart());
  EXPECT_EQ(child.Wait(10s), 3);
  EXPECT_EQ(testsupport::ReadAll(out), "run kept\nrun kept\n");

  // A child still running is stopped before the next one starts.
  ChildProcess sleeper({"/bin/sleep", "60"});
  ASSERT_TRUE(sleeper.Started());
  const pid_t first = sleeper.Pid();
  ASSERT_TRUE(sleeper.Restart());
  EXPECT_NE(sleeper.Pid(), first);
  EXPECT_TRUE(EndsWithin(first, 5s)) << "the first run was stopped";
}

TEST(ChildProcess, AChildEndsWithTheTestProgramThatDiedWithoutStoppingIt)
{
  int pids[2];
  ASSERT_EQ(::pipe(pids), 0);
  const pid_t testProgram = ::fork();
  ASSERT_GE(testProgram, 0);
  if (testProgram == 0) {
    // A test program that starts a long child and then dies abruptly, running no destructor.
    ChildProcess* child = new ChildProcess({"/bin/sleep", "60"});
    const pid_t pid = child->Pid();
    ssize_t ignored = ::write(pids[1], &pid, sizeof pid);
    (void)ignored;
    ::_exit(0);
  }
  ::close(pids[1]);
  pid_t child = -1;
  ASSERT_EQ(::read(pids[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
  ::close(pids[0]);
  ::waitpid(testProgram, nullptr, 0);
  ASSERT_GT(child, 0);
  const bool ended = EndsWithin(child, 10s);
  if (!ended)
    ::kill(child, SIGKILL);
  EXPECT_TRUE(ended);
}

} // namespace
