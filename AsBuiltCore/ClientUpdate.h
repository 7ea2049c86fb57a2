// What a producer reports to the as-built surface: one machine state or one batch of points.
#pragma once

#include "AsBuiltCore/Serializable.h"

#include <array>
#include <vector>

namespace asbuilt_core {

// Holds what both kinds of update share. ReadBase and WriteBase handle only this part, so a
// derived Read or Write calls them first and then goes on with its own.
class ClientUpdate : public Serializable {
public:
  virtual std::uint32_t GetTypeTag() const = 0;

  std::uint64_t key = 0;
  std::uint64_t timeMs = 0;
  std::uint32_t tagA = 0;
  std::uint32_t tagB = 0;
  std::uint16_t codeA = 0;
  std::uint16_t codeB = 0;

protected:
  // The fields take 28 bytes (8 + 8 + 4 + 4 + 2 + 2); the other 12 are the version part.
  static constexpr std::uint32_t kBaseSize = 40;
  void ReadBase(Stream& stream);
  void WriteBase(Stream& stream) const;
};

class ClientUpdateMachine : public ClientUpdate {
public:
  static constexpr const char* kClassName = "ClientUpdateMachine";
  static constexpr std::uint32_t kTypeTag = 0x63756D63; // "cumc"
  // Entries of readings with a meaning here.
  enum Reading { kDensity = 4, kTemperature = 5, kVibrationFrequency = 6, kVibrationAmplitude = 7 };

  const char* GetClassName() const override { return kClassName; }
  // 40 for the base, 12 for the second version, 12 for the values, 8 for codes, 24 for position
  // and 36 for readings; a change to the fields must change this sum.
  std::uint32_t GetSerializedSize() const override { return 132; }
  void Read(Stream& stream) override;
  void Write(Stream& stream) const override;
  std::uint32_t GetTypeTag() const override { return kTypeTag; }

  std::array<double, 3> position = {};
  std::uint32_t valueA = 0;
  std::uint32_t valueB = 0;
  std::uint32_t valueC = 0;
  std::array<std::uint16_t, 4> codes = {};
  // Reading names entries 4 to 7 only; the others are streamed as well, so the array must keep its
  // nine places.
  std::array<float, 9> readings = {};
};

class ClientUpdatePointCloud : public ClientUpdate {
public:
  static constexpr const char* kClassName = "ClientUpdatePointCloud";
  static constexpr std::uint32_t kTypeTag = 0x63757063; // "cupc"
  using Point = std::array<std::uint16_t, 3>;

  const char* GetClassName() const override { return kClassName; }
  std::uint32_t GetSerializedSize() const override;
  void Read(Stream& stream) override;
  void Write(Stream& stream) const override;
  std::uint32_t GetTypeTag() const override { return kTypeTag; }

  std::uint8_t option = 0;
  std::uint32_t valueA = 0;
  std::uint32_t valueB = 0;
  std::uint32_t valueC = 0;
  std::vector<Point> points;
};

} // namespace asbuilt_core
