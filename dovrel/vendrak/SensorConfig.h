// The configuration records the program writes to and reads from hub sensors: a fixed head,
// then optional items (tag, length, value) in ascending tag order, only those present. The
// record length is recomputed from the items present whenever the record is written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

struct XMLInclinometer;

namespace vendrak {

class SensorConfigBase {
public:
  virtual ~SensorConfigBase();
  // Bytes written, 0 when `capacity` is smaller than the record.
  virtual std::size_t Serialize(std::uint8_t* out, std::size_t capacity) = 0;
  // Bytes the record occupies, 0 when the data is too short.
  virtual std::size_t Parse(const std::uint8_t* data, std::size_t length) = 0;
  // The record length its present items give.
  virtual std::size_t GetRecordLength() const = 0;
  virtual bool HasItems() const = 0;

  std::uint8_t uid = 255;
};

class InclinometerConfig : public SensorConfigBase {
public:
  static constexpr std::size_t kHeadSize = 8;

  InclinometerConfig() = default;
  // From a machine-file entry: node id, serial number, filter level and orientation (low
  // bytes of the node id and orientation); no UID.
  explicit InclinometerConfig(const XMLInclinometer& entry);

  std::size_t Serialize(std::uint8_t* out, std::size_t capacity) override;
  std::size_t Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetRecordLength() const override;
  bool HasItems() const override;

  std::uint8_t recordLength = kHeadSize; // as last written or read
  std::uint8_t nodeId = 0;
  std::uint8_t flag = 0;
  std::uint32_t serialNumber = 0;
  std::optional<float> filterLevel;       // tag 0
  std::optional<std::uint8_t> orientation; // tag 1
  std::optional<std::uint16_t> weight;    // tag 2
  std::optional<float> pitchOffset;       // tag 3
  std::optional<float> rollOffset;        // tag 4
};

class TotalStationConfig : public SensorConfigBase {
public:
  static constexpr std::size_t kHeadSize = 2;

  std::size_t Serialize(std::uint8_t* out, std::size_t capacity) override;
  std::size_t Parse(const std::uint8_t* data, std::size_t length) override;
  std::size_t GetRecordLength() const override;
  bool HasItems() const override;

  std::uint8_t recordLength = kHeadSize;
  std::optional<std::uint8_t> enabled;                 // tag 0: 1 on, 0 off
  std::optional<std::array<double, 3>> coordinates;    // tag 1
  std::optional<std::array<float, 2>> pair2;           // tag 2
  std::optional<std::array<float, 2>> pair3;           // tag 3
  std::optional<std::array<float, 2>> pair4;           // tag 4
};

} // namespace vendrak
