/*
 * Gives sensors without a type or an enable switch their defaults, and runs both notifications in
 * one order: observers first, on the calling thread, then the consumer's handle.
 */
#include "dovrel/vendrak/SensorInterface.h"

#include "platform/base/Sync.h"

namespace vendrak {

CSensorInterface::~CSensorInterface() = default;

const std::string& CSensorInterface::GetType() const
{
  static const std::string none;
  return none;
}

void CSensorInterface::SetEnabled(bool) {}

void CSensorInterface::ClearEnabled() {}

bool CSensorInterface::IsEnabled()
{
  return true;
}

void CSensorInterface::NotifyData()
{
  if (m_dataEvent.HasHandlers())
    m_dataEvent.Fire(0);
  SignalHandle(GetDataEventHandle());
}

void CSensorInterface::NotifyOnline(bool online)
{
  // Cleared before the observers run, so one told of the offline state already reads 0.
  if (!online)
    m_lastTimestamp.store(0);
  if (m_onlineEvent.HasHandlers())
    m_onlineEvent.Fire(online);
  SignalHandle(GetOnlineEventHandle());
}

bool CSensorInterface::TakeNewer(std::uint64_t timestamp)
{
  // Equal counts as old: after 500, another 500 is refused and 501 taken. Timestamp 0 is never
  // taken.
  if (timestamp <= m_lastTimestamp.load())
    return false;
  m_lastTimestamp.store(timestamp);
  return true;
}

bool CSensorInterface::HasInterfaceListeners() const
{
  return m_dataEvent.HasHandlers() || m_onlineEvent.HasHandlers() || GetDataEventHandle() ||
         GetOnlineEventHandle();
}

void SignalHandle(HANDLE event)
{
  if (event)
    SetEvent(event);
}

} // namespace vendrak
