// The control channel's requests and replies. The program sends every request with sequence
// number 0; the hub answers with one reply per request (id 0), or a negative reply (id 1).
// The parses of the requests serve the hub's side (test hubs and tools).
#pragma once

#include "dovrel/vendrak/BaseMessage.h"
#include "dovrel/vendrak/SensorConfig.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vendrak {

// Command numbers of the control messages.
constexpr std::uint8_t kCmdEnableDataFrame = 0;
constexpr std::uint8_t kCmdGetSensor = 1;
constexpr std::uint8_t kCmdGetSensorList = 2;
constexpr std::uint8_t kCmdAddNewSensors = 3;
constexpr std::uint8_t kCmdGetInclinometerConfig = 4;
constexpr std::uint8_t kCmdSetInclinometerConfig = 5;
constexpr std::uint8_t kCmdEnableSensor = 7;
constexpr std::uint8_t kCmdDisableSensor = 8;
constexpr std::uint8_t kCmdGetFWVersion = 9;
constexpr std::uint8_t kCmdSetTotalStationConfig = 11;

constexpr std::uint64_t kAllCapabilities = 0xFFFFFFFFFFFFFFFFull;
constexpr std::size_t kMaxSensorNameLength = 32;

// One sensor as the hub lists it.
struct SensorInfo {
  SensorInfo() = default;
  // Built from parts: the entry length follows the name and type (a name longer than 32 bytes
  // is cut to 32, a type cut so that the entry length fits its byte).
  SensorInfo(std::uint8_t uid, bool enabled, std::uint64_t capabilities, std::string name, std::string type,
    bool online, std::optional<std::uint8_t> nodeId = std::nullopt);

  std::uint8_t uid = kNoSensorUID;
  std::uint8_t entryLength = 0;
  bool enabled = false;
  std::uint64_t capabilities = 0;
  std::string name;
  std::string type;
  bool online = false;
  std::uint8_t nodeId = 0;
};

class SetEnableDataFrameMessage : public BaseSetGetMessage {
public:
  SetEnableDataFrameMessage(std::uint16_t dataMessageId = 0, std::uint8_t sensorUID = kNoSensorUID,
    bool enabled = false, std::uint8_t sequence = 0);
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetFrameSize() const override { return 14; }

  std::uint16_t dataMessageId;
  std::uint8_t sensorUID;
  std::uint8_t enabled;
};

template <std::uint16_t Id, std::uint8_t Command>
class SensorUIDMessageT : public BaseSetGetMessage {
public:
  explicit SensorUIDMessageT(std::uint8_t sensorUID = kNoSensorUID, std::uint8_t sequence = 0)
    : BaseSetGetMessage(Id, Command, sequence), sensorUID(sensorUID)
  {
  }
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetFrameSize() const override { return 11; }

  std::uint8_t sensorUID;
};

using GetSensorMessage = SensorUIDMessageT<kGetRequestId, kCmdGetSensor>;
using GetInclinometerConfigMessage = SensorUIDMessageT<kGetRequestId, kCmdGetInclinometerConfig>;
using EnableSensorMessage = SensorUIDMessageT<kSetRequestId, kCmdEnableSensor>;
using DisableSensorMessage = SensorUIDMessageT<kSetRequestId, kCmdDisableSensor>;

class GetSensorListMessage : public BaseSetGetMessage {
public:
  explicit GetSensorListMessage(std::uint64_t capabilityFilter = kAllCapabilities, std::uint8_t sequence = 0)
    : BaseSetGetMessage(kGetRequestId, kCmdGetSensorList, sequence), capabilityFilter(capabilityFilter)
  {
  }
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetFrameSize() const override { return 18; }

  std::uint64_t capabilityFilter;
};

class SetAddNewSensorsMessage : public BaseSetGetMessage {
public:
  explicit SetAddNewSensorsMessage(std::uint8_t sequence = 0)
    : BaseSetGetMessage(kSetRequestId, kCmdAddNewSensors, sequence)
  {
  }
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetFrameSize() const override;

  // Records by node id, written in ascending node id order.
  std::map<std::uint8_t, std::unique_ptr<InclinometerConfig>> records;
};

class GetFWVersionMessage : public BaseSetGetMessage {
public:
  explicit GetFWVersionMessage(std::uint8_t sequence = 0) : BaseSetGetMessage(kGetRequestId, kCmdGetFWVersion, sequence)
  {
  }
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
};

class GetFWVersionAckMessage : public BaseControlMessage {
public:
  explicit GetFWVersionAckMessage(std::uint8_t sequence = 0) : BaseControlMessage(kReplyId, kCmdGetFWVersion, sequence)
  {
  }
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetFrameSize() const override { return 11 + version.size(); }
  // The hub's firmware version, none when its text is empty.
  std::optional<std::string> GetVersion() const;

  std::string version; // at most 255 bytes on the wire
};

class SetAckMessage : public BaseControlMessage {
public:
  explicit SetAckMessage(std::uint8_t command = 0, std::uint8_t sequence = 0)
    : BaseControlMessage(kReplyId, command, sequence)
  {
  }
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
};

class BaseGetSensorListAckMessage : public BaseControlMessage {
public:
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetFrameSize() const override;

  std::vector<SensorInfo> sensors;

protected:
  BaseGetSensorListAckMessage(std::uint8_t command, std::uint8_t sequence)
    : BaseControlMessage(kReplyId, command, sequence)
  {
  }
};

class GetSensorListAckMessage : public BaseGetSensorListAckMessage {
public:
  explicit GetSensorListAckMessage(std::uint8_t sequence = 0) : BaseGetSensorListAckMessage(kCmdGetSensorList, sequence) {}
};

class GetSensorAckMessage : public BaseGetSensorListAckMessage {
public:
  explicit GetSensorAckMessage(std::uint8_t sequence = 0) : BaseGetSensorListAckMessage(kCmdGetSensor, sequence) {}
};

// A reply carrying one configuration record (id 0) and a request writing one (id 2).
template <class Config, std::uint16_t Id, std::uint8_t Command>
class SensorConfigMessageT : public BaseControlMessage {
public:
  explicit SensorConfigMessageT(std::uint8_t sequence = 0) : BaseControlMessage(Id, Command, sequence) {}
  bool Serialize(std::vector<std::uint8_t>& bytes) override;
  int Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetFrameSize() const override { return config.GetRecordLength() + 10; }

  Config config;
};

template <class Config, std::uint8_t Command>
using GetSensorConfigAckMessageT = SensorConfigMessageT<Config, kReplyId, Command>;
template <class Config, std::uint8_t Command>
using SetSensorConfigMessage = SensorConfigMessageT<Config, kSetRequestId, Command>;

using GetInclinometerConfigAckMessage = GetSensorConfigAckMessageT<InclinometerConfig, kCmdGetInclinometerConfig>;
using SetInclinometerConfigMessage = SetSensorConfigMessage<InclinometerConfig, kCmdSetInclinometerConfig>;
using SetTotalStationConfigMessage = SetSensorConfigMessage<TotalStationConfig, kCmdSetTotalStationConfig>;

extern template class SensorUIDMessageT<kGetRequestId, kCmdGetSensor>;
extern template class SensorUIDMessageT<kGetRequestId, kCmdGetInclinometerConfig>;
extern template class SensorUIDMessageT<kSetRequestId, kCmdEnableSensor>;
extern template class SensorUIDMessageT<kSetRequestId, kCmdDisableSensor>;
extern template class SensorConfigMessageT<InclinometerConfig, kReplyId, kCmdGetInclinometerConfig>;
extern template class SensorConfigMessageT<InclinometerConfig, kSetRequestId, kCmdSetInclinometerConfig>;
extern template class SensorConfigMessageT<TotalStationConfig, kSetRequestId, kCmdSetTotalStationConfig>;

} // namespace vendrak
