// The link to the machine interface's controller, as the excavator model sees it: something it
// can close and delete, and that signals the model's new-angle-data event when new angles are
// ready. No link is made in this library; the model holds none until one is bound.
#pragma once

#include "platform/base/WinTypes.h"

#include <atomic>

// Told by a link of what it received.
class CKomatsuJ1939Observer {
public:
  virtual ~CKomatsuJ1939Observer() = default;
  virtual void KomatsuDataReceived() = 0;
};

class CKomatsuJ1939 {
public:
  virtual ~CKomatsuJ1939() = default;
  // Stops the link's traffic; the model calls it from its own CloseComms.
  virtual void CloseComms() {}
  // The event the link signals when new angle data arrive (not owned; may be replaced from
  // another thread than the link's).
  void SetNewAngleDataEvent(HANDLE event) { m_newAngleDataEvent.store(event); }
  HANDLE NewAngleDataEvent() const { return m_newAngleDataEvent.load(); }

private:
  std::atomic<HANDLE> m_newAngleDataEvent{nullptr};
};
