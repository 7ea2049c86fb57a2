// A program of this system started on an X server that has just come up: on a loaded machine the
// server may still refuse the program's connection, and the program then ends at once with status
// 3 (its standard error says the display could not be opened). That says nothing about the
// program under test, so a wait for its window starts it once more, the same program with the
// same arguments and environment, instead of failing.
#pragma once

#include "testsupport/ChildProcess.h"

#include <chrono>
#include <cstdio>

namespace testsupport {

// The exit status of a program of this system that could not open the display it was given.
inline constexpr int kDisplayRefusedStatus = 3;

// Follows a program while its window is waited for. Ended() is false while it runs, and also once
// after it ended because the display refused it (it is started again then); true when it has
// ended otherwise (or a second time so), with its status in Status().
class DisplayRefusedRestart {
public:
  explicit DisplayRefusedRestart(ChildProcess* program) : m_program(program) {}

  bool Ended()
  {
    if (!m_program || (m_status = m_program->Wait(std::chrono::milliseconds(0))) == -1)
      return false;
    if (m_status != kDisplayRefusedStatus || m_restarted)
      return true;
    m_restarted = true;
    std::fprintf(stderr, "the display refused the program; starting it once more\n");
    if (!m_program->Restart())
      return true;
    m_status = -1;
    return false;
  }
  // The exit status once Ended() said so; -1 while the program runs.
  int Status() const { return m_status; }

private:
  ChildProcess* m_program;
  int m_status = -1;
  bool m_restarted = false;
};

} // namespace testsupport
