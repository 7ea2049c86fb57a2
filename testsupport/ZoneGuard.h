// The local time zone (TZ) for the length of a test ("<+01>-1" is one hour east of UTC); the
// former zone comes back when the guard goes.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace testsupport {

class ZoneGuard {
public:
  explicit ZoneGuard(const char* tz)
  {
    if (const char* old = std::getenv("TZ")) {
      m_had = true;
      m_old = old;
    }
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ZoneGuard()
  {
    if (m_had)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
  bool m_had = false;
  std::string m_old;
};

} // namespace testsupport
