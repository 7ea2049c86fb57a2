// The fan-out of the site client's notifications to the receivers the application registers.
// The client behaviour derives from CMessageProducer.
#pragma once

#include "vesk/protocol/PosixSync.h"

#include <cstdint>
#include <set>

namespace qelv_vesk {

// One notification: its index in the table of the client's notifications and two parameters.
struct VeskNotificationRecord {
  int index;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

// Implemented by the application to receive notifications as calls.
class CVeskMessageReceiver {
public:
  virtual ~CVeskMessageReceiver() = default;
  virtual void OnNotification(const VeskNotificationRecord* record) = 0;
};

class CMessageProducer {
public:
  CMessageProducer();
  virtual ~CMessageProducer();

  // True when the receiver was not registered before.
  bool Register(CVeskMessageReceiver* receiver);
  // True when the receiver was registered.
  bool Unregister(CVeskMessageReceiver* receiver);
  // Calls every registered receiver, in the set's order, on the calling thread and under the
  // producer's lock, so Register and Unregister from other threads wait for the walk. A
  // receiver may register or unregister receivers from its callback: the walk goes on from the
  // receiver it has just called, so one unregistered during the walk is not called any more
  // and one registered behind the current position is called in this walk.
  void Notify(const VeskNotificationRecord* record);

private:
  std::set<CVeskMessageReceiver*> m_receivers;
  qelv_util::cPosixMutex m_lock;
};

} // namespace qelv_vesk
