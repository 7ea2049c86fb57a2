// Running a piece of a test where memory can hardly grow: a reader that makes room for what its
// input declares, before it checks the declaration, runs out there instead of succeeding slowly.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace testsupport {

// The bytes of address space the process has mapped now.
inline unsigned long long AddressSpaceInUse()
{
  std::ifstream statm("/proc/self/statm");
  unsigned long long pages = 0;
  statm >> pages;
  return pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
}

// What a child, a fork of this process whose address space may grow by `room` bytes at most,
// gives when it runs `body`: the child's exit code (body's result), 256 + the signal that ended
// it, or -1 when the address space cannot be limited here (or no child could be made).
template <class Body> int ExitCodeWithAddressSpaceLeft(unsigned long long room, Body body)
{
  const unsigned long long inUse = AddressSpaceInUse();
  if (inUse == 0)
    return -1;
  const pid_t child = ::fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    const rlimit limit{inUse + room, inUse + room};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
      ::_exit(255);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child)
    return -1;
  if (WIFSIGNALED(status))
    return 256 + WTERMSIG(status);
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

} // namespace testsupport
