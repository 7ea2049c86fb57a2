// CCriticalSectionLock: the scoped guard the sensor classes place around reads and writes of
// their shared state. It enters the section on construction and leaves it on every way out of
// the scope; a section whose leaving throws ends the guard quietly, as a destructor must not
// throw.
#pragma once

#include "platform/base/Sync.h"

class CCriticalSectionLock {
public:
  explicit CCriticalSectionLock(CCriticalSection* section) : m_pSection(section)
  {
    if (m_pSection) {
      m_pSection->Lock();
      m_bAcquired = true;
    }
  }
  ~CCriticalSectionLock()
  {
    if (!m_bAcquired)
      return;
    try {
      m_pSection->Unlock();
    } catch (...) {
    }
  }
  CCriticalSectionLock(const CCriticalSectionLock&) = delete;
  CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

  bool Acquired() const { return m_bAcquired; }

private:
  CCriticalSection* m_pSection;
  bool m_bAcquired = false;
};
