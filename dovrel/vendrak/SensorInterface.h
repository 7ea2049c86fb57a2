// What the rest of the system holds of a sensor on the sensor hub: identity, online state, the
// use note that keeps the hub streaming, and two notifications: a data event fired after new
// values were stored and an online event fired with the new state, each followed by a signal of
// the Win32 event handle a consumer may assign. The concrete interfaces (attitude, position,
// compaction and the others) add their values, stored and copied under the interface lock.
//
// Observers of the events run on the thread that stores the values (the factory's data thread,
// which holds the sensor's lock then) or that changes the online state (its control thread,
// which may hold the factory's registry lock). They may read the sensor's getters; they must not
// call the factory's lookups, whose registry lock comes before a sensor's lock.
#pragma once

#include "dovrel/vendrak/Event1.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace vendrak {

class CSensorInterface {
public:
  CSensorInterface() = default;
  virtual ~CSensorInterface();
  CSensorInterface(const CSensorInterface&) = delete;
  CSensorInterface& operator=(const CSensorInterface&) = delete;

  virtual std::uint8_t GetSensorID() const = 0;
  virtual std::uint64_t GetCaps() const = 0;
  virtual const std::string& GetName() const = 0;
  // Empty unless the sensor has a type.
  virtual const std::string& GetType() const;
  // Asking counts as a use of the sensor.
  virtual bool IsOnline() = 0;
  virtual void SetEnabled(bool enabled);
  virtual void ClearEnabled();
  virtual bool IsEnabled();
  // Notes a use: the hub streams the sensor's data while it is in use.
  virtual void SetSensorInUse() = 0;

  Event1<int>& DataEvent() { return m_dataEvent; }
  const Event1<int>& DataEvent() const { return m_dataEvent; }
  Event1<bool>& OnlineEvent() { return m_onlineEvent; }
  const Event1<bool>& OnlineEvent() const { return m_onlineEvent; }

  // The handles are the consumer's: it sets them before it waits and clears them afterwards.
  void SetDataEventHandle(HANDLE event) { m_dataEventHandle.store(event); }
  HANDLE GetDataEventHandle() const { return m_dataEventHandle.load(); }
  void SetOnlineEventHandle(HANDLE event) { m_onlineEventHandle.store(event); }
  HANDLE GetOnlineEventHandle() const { return m_onlineEventHandle.load(); }

  // Hub time (milliseconds) of the newest data message taken; 0 after the sensor went offline.
  std::uint64_t GetLastTimestamp() const { return m_lastTimestamp.load(); }

protected:
  // Fires the data event (when it has observers) with 0, then signals the data event handle.
  void NotifyData();
  // Offline forgets the last timestamp, so the first message after a return is taken whatever
  // the hub's clock did; then fires the online event and signals its handle.
  void NotifyOnline(bool online);
  // Whether a message of hub time `timestamp` is newer than the last one taken; if so it becomes
  // the last one. Called under the interface lock.
  bool TakeNewer(std::uint64_t timestamp);
  void SetLastTimestamp(std::uint64_t timestamp) { m_lastTimestamp.store(timestamp); }
  bool HasInterfaceListeners() const;

  std::recursive_mutex& InterfaceLock() const { return m_interfaceLock; }

private:
  Event1<int> m_dataEvent;
  Event1<bool> m_onlineEvent;
  std::atomic<std::uint64_t> m_lastTimestamp{0};
  std::atomic<HANDLE> m_dataEventHandle{nullptr};
  std::atomic<HANDLE> m_onlineEventHandle{nullptr};
  mutable std::recursive_mutex m_interfaceLock;
};

// Signals a Win32 event handle when one is set.
void SignalHandle(HANDLE event);

} // namespace vendrak
