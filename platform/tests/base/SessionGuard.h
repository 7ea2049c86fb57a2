// A test's hold on the session it runs in (VELMORA_SESSION): it starts in no session, may move
// to named ones, and gives the process back the session it had, since a test program may run
// in a session of its own.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace platformtest {

class SessionGuard {
public:
  SessionGuard()
  {
    if (const char* session = std::getenv("VELMORA_SESSION"))
      m_old = session;
    Use(nullptr);
  }
  ~SessionGuard()
  {
    if (m_old)
      ::setenv("VELMORA_SESSION", m_old->c_str(), 1);
    else
      ::unsetenv("VELMORA_SESSION");
  }
  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;

  // Runs from now on in `session`; in none when it is null.
  static void Use(const char* session)
  {
    if (session)
      ::setenv("VELMORA_SESSION", session, 1);
    else
      ::unsetenv("VELMORA_SESSION");
  }

private:
  std::optional<std::string> m_old;
};

} // namespace platformtest
