#include "dovrel/vendrak/Sensor.h"

#include "dovrel/vendrak/ControlMessages.h"
#include "dovrel/vendrak/DataMessages.h"
#include "dovrel/vendrak/SensorFactory.h"

#include <chrono>

namespace vendrak {

namespace {

std::int64_t SystemSeconds()
{
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

const SensorTimings kDefaultTimings;

} // namespace

CSensor::CSensor(CSensorFactory* factory, const SensorInfo& info)
    : m_factory(factory), m_uid(info.uid), m_online(info.online), m_enabledOnHub(info.enabled),
      m_caps(info.capabilities), m_name(info.name), m_type(info.type), m_nodeId(info.nodeId)
{
}

CSensor::~CSensor() = default;

std::int64_t CSensor::Now() const
{
  return m_factory ? m_factory->NowSeconds() : SystemSeconds();
}

const SensorTimings& CSensor::Timings() const
{
  return m_factory ? m_factory->Timings() : kDefaultTimings;
}

std::vector<std::uint8_t> CSensor::Exchange(BaseMessage& request) const
{
  std::vector<std::uint8_t> reply;
  std::vector<std::uint8_t> bytes;
  if (m_factory && request.Serialize(bytes))
    m_factory->RunCommand(bytes, &reply, Timings().exchangeWaitMs);
  return reply;
}

bool CSensor::ExchangeForAck(BaseMessage& request) const
{
  const std::vector<std::uint8_t> reply = Exchange(request);
  SetAckMessage ack;
  return !reply.empty() && ack.Parse(reply.data(), reply.size()) == kParseOk;
}

void CSensor::RegisterDataMessage(std::uint16_t id, std::unique_ptr<BaseDataMessage> message)
{
  std::lock_guard hold(m_lock);
  m_dataMessages.try_emplace(id, std::move(message));
}

BaseDataMessage* CSensor::FindDataMessage(std::uint16_t id) const
{
  std::lock_guard hold(m_lock);
  const auto found = m_dataMessages.find(id);
  return found == m_dataMessages.end() ? nullptr : found->second.get();
}

std::vector<std::uint16_t> CSensor::DataMessageIds() const
{
  std::lock_guard hold(m_lock);
  std::vector<std::uint16_t> ids;
  for (const auto& [id, message] : m_dataMessages)
    ids.push_back(id);
  return ids;
}

void CSensor::DispatchFrame(std::uint16_t id, const std::uint8_t* frame, std::size_t length)
{
  std::lock_guard hold(m_lock);
  const auto found = m_dataMessages.find(id);
  if (found == m_dataMessages.end())
    return;
  m_lastData.store(Now());
  m_streaming.store(StreamArriving);
  // A frame that fails to parse still reaches the handler: its timestamp decides.
  (void)found->second->Parse(frame, length);
  OnDataMessage(*found->second);
}

void CSensor::OnDataMessage(BaseDataMessage&) {}

void CSensor::OnOnlineChanged(bool) {}

bool CSensor::HasListeners() const
{
  return false;
}

void CSensor::OnTick() {}

void CSensor::WishEnabled(bool enabled)
{
  m_desiredEnable.store(enabled ? WantEnabled : WantDisabled);
  SyncEnabledState(false, false);
}

void CSensor::MarkInUse()
{
  m_lastUsed.store(Now());
}

bool CSensor::IsInUse() const
{
  if (HasListeners())
    return true;
  const std::int64_t now = Now();
  std::int64_t lastUsed = m_lastUsed.load();
  // The clock was set back: the last use counts from now, or the sensor would stay in use (and
  // streaming) until the clock came back to it.
  if (lastUsed > now && m_lastUsed.compare_exchange_strong(lastUsed, now))
    lastUsed = now;
  return lastUsed > 0 && now < lastUsed + Timings().inUseSeconds;
}

bool CSensor::IsDataTimedOut()
{
  const std::int64_t now = Now();
  // The clock was set back: count from now.
  if (now < m_lastData.load())
    m_lastData.store(now);
  return now - m_lastData.load() > Timings().dataTimeoutSeconds;
}

void CSensor::RequestDataFrames()
{
  const std::int64_t now = Now();
  // A last request ahead of the clock (the clock was set back) holds nothing back: it would hold
  // every request until the clock came back to it.
  const std::int64_t last = m_lastRequest.load();
  if (now >= last && now <= last + Timings().requestIntervalSeconds)
    return;
  if (EnableDataFrames(true)) {
    m_lastData.store(now);
    m_streaming.store(StreamRequested);
  }
  m_lastRequest.store(now);
}

void CSensor::StopDataFrames()
{
  if (m_streaming.load() == StreamIdle)
    return;
  (void)EnableDataFrames(false);
  m_streaming.store(StreamIdle);
}

bool CSensor::EnableDataFrames(bool on)
{
  std::lock_guard hold(m_lock);
  bool result = !m_dataMessages.empty();
  for (const auto& [id, message] : m_dataMessages)
    result = SendEnableDataFrame(id, on) && result;
  return result;
}

bool CSensor::SendEnableDataFrame(std::uint16_t id, bool on)
{
  constexpr std::uint8_t kSequence = 0;
  SetEnableDataFrameMessage request(id, Uid(), on, kSequence);
  const std::vector<std::uint8_t> reply = Exchange(request);
  // Only here is a negative reply told from an acknowledgement: the reply is checked whole.
  std::size_t offset = 0;
  std::size_t frameLength = 0;
  std::uint16_t replyId = 0;
  if (FindFrame(reply.data(), reply.size(), offset, replyId, frameLength) != kFrameFound ||
      replyId != kReplyId)
    return false;
  SetAckMessage ack;
  return ack.Parse(reply.data() + offset, reply.size() - offset) == kParseOk &&
         ack.GetSequence() == kSequence;
}

void CSensor::Tick()
{
  if (!m_seenInList.load())
    m_online.store(false); // missing from the list: offline without a notification
  if (m_enabledOnHub.load() && m_online.load()) {
    OnTick();
    switch (m_streaming.load()) {
    case StreamNew:
      m_streaming.store(StreamIdle);
      break;
    case StreamIdle:
      if (IsInUse())
        RequestDataFrames();
      break;
    default:
      if (!IsInUse())
        StopDataFrames();
      else if (IsDataTimedOut())
        m_streaming.store(StreamIdle); // asked again by a later tick, at most every request interval
      break;
    }
  } else if (m_streaming.load() >= StreamRequested) {
    StopDataFrames();
  }
}

void CSensor::UpdateFromInfo(const SensorInfo& info)
{
  m_enabledOnHub.store(info.enabled);
  SyncEnabledState(true, false);
  m_name.Set(info.name);
  if (Type() != info.type) {
    if (info.capabilities & kCapAttitude)
      m_configReload.store(true);
    m_type.Set(info.type);
  }
  if (info.online != m_online.load()) {
    m_online.store(info.online);
    if (!info.online)
      StopDataFrames();
    OnOnlineChanged(info.online);
  }
  m_seenInList.store(true);
}

void CSensor::SetOffline()
{
  m_online.store(false);
  OnOnlineChanged(false);
}

bool CSensor::SyncEnabledState(bool forbidOn, bool forbidOff)
{
  const std::int32_t wish = m_desiredEnable.load();
  const std::uint8_t uid = Uid();
  if (wish == NoWish || uid == kNoSensorUID)
    return true;
  if (wish == WantDisabled && m_enabledOnHub.load()) {
    if (forbidOff)
      return true;
    DisableSensorMessage request(uid);
    return ExchangeForAck(request);
  }
  if (wish != WantEnabled || m_enabledOnHub.load() || forbidOn)
    return true;
  EnableSensorMessage request(uid);
  return ExchangeForAck(request);
}

} // namespace vendrak
