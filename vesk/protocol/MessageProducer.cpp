#include "vesk/protocol/MessageProducer.h"

namespace qelv_vesk {

CMessageProducer::CMessageProducer() : m_lock(qelv_util::cPosixMutex::Recursive) {}

CMessageProducer::~CMessageProducer() = default;

bool CMessageProducer::Register(CVeskMessageReceiver* receiver)
{
  qelv_util::cPosixLock lock(&m_lock);
  return receiver && m_receivers.insert(receiver).second;
}

bool CMessageProducer::Unregister(CVeskMessageReceiver* receiver)
{
  qelv_util::cPosixLock lock(&m_lock);
  return m_receivers.erase(receiver) > 0;
}

void CMessageProducer::Notify(const VeskNotificationRecord* record)
{
  qelv_util::cPosixLock lock(&m_lock);
  auto it = m_receivers.begin();
  while (it != m_receivers.end()) {
    CVeskMessageReceiver* receiver = *it;
    receiver->OnNotification(record);
    // The set may have changed inside the callback: continue behind the receiver just called.
    it = m_receivers.upper_bound(receiver);
  }
}

} // namespace qelv_vesk
