// The factory's half of a sensor on the hub: its identity as the hub lists it, the data messages
// it takes, whether the hub should stream its data, and the requests that switch the sensor and
// its data on and off. The factory creates one per listed sensor, feeds it data frames from its
// data thread (DispatchFrame) and drives it from its control thread (Tick, UpdateFromInfo,
// SetOffline). A bare CSensor, without a consumer interface, stands for a listed sensor that no
// sensor class takes; it has no data messages.
//
// Streaming: the hub streams a sensor's data only while somebody uses it (a listener, or a read
// within the last in-use span, 30 s); data asked for and not arriving for the data time-out (3 s)
// is asked for again, never more often than the request interval (5 s).
//
// Threads: the flags and times below are written by the control thread, the data thread and the
// consumers' threads, so each is an atomic. Locks: the sensor lock (held while a frame is
// dispatched and while all data messages are switched) before the interface lock, before the
// factory's command lock.
#pragma once

#include "dovrel/vendrak/SensorText.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vendrak {

class BaseDataMessage;
class BaseMessage;
class CSensorFactory;
struct SensorInfo;

// The sensors' time spans, in seconds; the factory's settings carry them.
struct SensorTimings {
  std::int64_t dataTimeoutSeconds = 3;
  std::int64_t requestIntervalSeconds = 5;
  std::int64_t inUseSeconds = 30;
  int exchangeWaitMs = 1000; // every request of a sensor
};

class CSensor {
public:
  enum EnableWish : std::int32_t { NoWish = 0, WantEnabled = 1, WantDisabled = 2 };
  enum Streaming : std::int32_t { StreamNew = 0, StreamIdle = 1, StreamRequested = 2, StreamArriving = 3 };

  // `factory` may be null: such a sensor has no hub to ask (every exchange fails) and keeps the
  // system clock.
  CSensor(CSensorFactory* factory, const SensorInfo& info);
  virtual ~CSensor();
  CSensor(const CSensor&) = delete;
  CSensor& operator=(const CSensor&) = delete;

  // A data frame for this sensor's UID: parsed into the message registered for `id` (a frame of
  // another id is dropped) and handed to OnDataMessage, under the sensor lock.
  void DispatchFrame(std::uint16_t id, const std::uint8_t* frame, std::size_t length);
  // The control thread's per-pass check: streaming decisions, and OnTick while online and enabled.
  void Tick();
  // A new list entry of this sensor.
  void UpdateFromInfo(const SensorInfo& info);
  void SetOffline();
  // Sends the wished enable state to the hub (nothing for no wish or no UID). The two flags
  // forbid a switch-on and a switch-off. True when nothing was sent or the hub acknowledged.
  bool SyncEnabledState(bool forbidOn, bool forbidOff);
  // Switches every data message of the sensor, in ascending id order; false for a sensor that
  // takes none or when one switch failed (each is tried).
  bool EnableDataFrames(bool on);
  // Switches one data message; true only for an acknowledgement (id 0) of the same sequence.
  bool SendEnableDataFrame(std::uint16_t id, bool on);

  std::uint8_t Uid() const { return m_uid.load(); }
  void SetUid(std::uint8_t uid) { m_uid.store(uid); }
  std::uint8_t NodeId() const { return m_nodeId.load(); }
  void SetNodeId(std::uint8_t nodeId) { m_nodeId.store(nodeId); }
  std::uint64_t Caps() const { return m_caps.load(); }
  const std::string& Name() const { return m_name.Get(); }
  const std::string& Type() const { return m_type.Get(); }
  void SetType(const std::string& type) { m_type.Set(type); }
  bool Online() const { return m_online.load(); }
  bool EnabledOnHub() const { return m_enabledOnHub.load(); }
  bool SeenInList() const { return m_seenInList.load(); }
  void SetSeenInList(bool seen) { m_seenInList.store(seen); }
  bool ConfigReload() const { return m_configReload.load(); }
  void SetConfigReload(bool reload) { m_configReload.store(reload); }
  std::int32_t DesiredEnableState() const { return m_desiredEnable.load(); }
  void SetDesiredEnableState(std::int32_t wish) { m_desiredEnable.store(wish); }
  std::int32_t StreamingState() const { return m_streaming.load(); }
  std::int64_t LastUsed() const { return m_lastUsed.load(); }
  // The ids of the data messages the sensor takes, ascending.
  std::vector<std::uint16_t> DataMessageIds() const;

protected:
  virtual void OnDataMessage(BaseDataMessage& message);
  virtual void OnOnlineChanged(bool online);
  virtual bool HasListeners() const;
  virtual void OnTick();

  // Registers the message that frames of `id` are parsed into, unless one is registered already.
  void RegisterDataMessage(std::uint16_t id, std::unique_ptr<BaseDataMessage> message);
  // The message registered for `id`, or null; read it under the sensor lock.
  BaseDataMessage* FindDataMessage(std::uint16_t id) const;
  void SetCaps(std::uint64_t caps) { m_caps.store(caps); }

  // The consumer's wish (enabled or disabled on the hub), sent at once.
  void WishEnabled(bool enabled);

  void MarkInUse();
  bool IsInUse() const;
  bool IsDataTimedOut();
  void RequestDataFrames();
  void StopDataFrames();

  // Seconds since 1970, from the factory's clock.
  std::int64_t Now() const;
  const SensorTimings& Timings() const;
  // One request through the factory's command operation: the reply bytes from its first sync
  // pair, empty when there is no factory, no connection or no reply.
  std::vector<std::uint8_t> Exchange(BaseMessage& request) const;
  // A request whose reply must parse as an acknowledgement (any 10-byte frame).
  bool ExchangeForAck(BaseMessage& request) const;

  std::recursive_mutex& SensorLock() const { return m_lock; }
  CSensorFactory* Factory() const { return m_factory; }

private:
  CSensorFactory* m_factory;
  std::map<std::uint16_t, std::unique_ptr<BaseDataMessage>> m_dataMessages;
  mutable std::recursive_mutex m_lock;
  std::atomic<std::uint8_t> m_uid;
  std::atomic<bool> m_online;
  std::atomic<bool> m_enabledOnHub;
  std::atomic<std::uint64_t> m_caps;
  SensorText m_name;
  SensorText m_type;
  std::atomic<std::uint8_t> m_nodeId;
  mutable std::atomic<std::int64_t> m_lastUsed{0}; // brought to a clock set back by IsInUse
  std::atomic<std::int64_t> m_lastData{0};
  std::atomic<std::int64_t> m_lastRequest{0};
  std::atomic<bool> m_seenInList{true};
  std::atomic<bool> m_configReload{false};
  std::atomic<std::int32_t> m_desiredEnable{NoWish};
  std::atomic<std::int32_t> m_streaming{StreamNew};
};

} // namespace vendrak
