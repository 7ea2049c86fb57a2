// Updates in the form a rasteriser applies to tiles: a machine update with the outline of its
// implement, a point cloud binned into 8 x 8 cell blocks, or a piece of triangle mesh.
#pragma once

#include "AsBuiltCore/Serializable.h"

#include <array>
#include <vector>

namespace asbuilt_core {

class ClientUpdate;

class IntermediateUpdate : public Serializable {
public:
  virtual std::uint32_t GetTypeTag() const = 0;
  // The tag of the client update class it is made from (0: none).
  virtual std::uint32_t GetClientTypeTag() const = 0;
  // A standalone update is applied by itself; a machine update together with the previous one.
  virtual bool IsStandalone() const = 0;
  // Takes the fields of a client update (of the class GetClientTypeTag names, where it reads more
  // than the base fields).
  virtual void FromClientUpdate(const ClientUpdate& update);
  // The plan rectangle the update covers, as min and max (x, y).
  virtual void GetBounds(double* minimum, double* maximum) const = 0;

  std::uint64_t key = 0;
  std::uint64_t timeMs = 0;
  std::uint32_t auxA = 0;
  std::uint32_t auxB = 0;
  std::uint32_t tagA = 0;
  std::uint32_t tagB = 0;
  std::uint16_t codeA = 0;
  std::uint16_t codeB = 0;

protected:
  void ReadBase(Stream& stream);
  void WriteBase(Stream& stream) const;
};

class IntermediateUpdateMachine : public IntermediateUpdate {
public:
  static constexpr const char* kClassName = "IntermediateUpdateMachine";
  static constexpr std::uint32_t kTypeTag = 0x69756D63; // "iumc"
  static constexpr std::uint16_t kNoValue = 0xFFFF;
  struct Point {
    double x = 0, y = 0, z = 0;
    bool operator==(const Point&) const = default;
  };

  const char* GetClassName() const override { return kClassName; }
  std::uint32_t GetSerializedSize() const override;
  std::uint32_t GetVersion() const override { return 3; }
  // Versions 0 to 3.
  void Read(Stream& stream) override;
  void Write(Stream& stream) const override;
  std::uint32_t GetTypeTag() const override { return kTypeTag; }
  std::uint32_t GetClientTypeTag() const override;
  bool IsStandalone() const override { return false; }
  // Also valueC, the codes and the four readings as 16-bit values; needs a ClientUpdateMachine.
  void FromClientUpdate(const ClientUpdate& update) override;
  void GetBounds(double* minimum, double* maximum) const override;

  // Whether the implement may be swept from previous to current: same machine, both joinable,
  // finite points, and matching segments whose midpoints lie within 10 units.
  static bool CanJoin(const IntermediateUpdateMachine& previous, const IntermediateUpdateMachine& current);

  std::vector<std::uint16_t> shapeCodes;
  std::vector<Point> points;
  std::uint32_t flags = 0;
  std::uint32_t machineKey = 0xFFFFFFFF;
  std::uint32_t valueC = 0;
  std::array<std::uint16_t, 4> codes = {};
  std::uint16_t density = 0;
  std::uint16_t temperature = 0;
  std::uint16_t vibrationFrequency = 0;
  std::uint16_t vibrationAmplitude = 0;
};

class IntermediateUpdatePointCloud : public IntermediateUpdate {
public:
  static constexpr const char* kClassName = "IntermediateUpdatePointCloud";
  static constexpr std::uint32_t kTypeTag = 0x69757063; // "iupc"
  static constexpr std::uint32_t kLowerOnly = 1u << 8;
  struct Block {
    std::int32_t column = 0;
    std::int32_t row = 0;
    // Entry r * 8 + c: the cell c to the right and r up; the no-height bits mean no value.
    std::array<float, 64> heights = {};
  };

  const char* GetClassName() const override { return kClassName; }
  std::uint32_t GetSerializedSize() const override;
  void Read(Stream& stream) override;
  void Write(Stream& stream) const override;
  std::uint32_t GetTypeTag() const override { return kTypeTag; }
  std::uint32_t GetClientTypeTag() const override;
  bool IsStandalone() const override { return true; }
  void GetBounds(double* minimum, double* maximum) const override;

  double cellSize = 0;
  std::vector<Block> blocks;
  std::uint32_t options = 0;
};

class IntermediateUpdateTINMesh : public IntermediateUpdate {
public:
  static constexpr const char* kClassName = "IntermediateUpdateTINMesh";
  static constexpr std::uint32_t kTypeTag = 0x6975746D; // "iutm"
  struct Offset {
    float dx = 0, dy = 0;
  };

  const char* GetClassName() const override { return kClassName; }
  std::uint32_t GetSerializedSize() const override;
  void Read(Stream& stream) override;
  void Write(Stream& stream) const override;
  std::uint32_t GetTypeTag() const override { return kTypeTag; }
  std::uint32_t GetClientTypeTag() const override { return 0; }
  bool IsStandalone() const override { return true; }
  void GetBounds(double* minimum, double* maximum) const override;

  double originX = 0;
  double originY = 0;
  std::vector<Offset> vertexOffsets;
  std::vector<float> heights;
  std::vector<std::uint32_t> indices;
  std::uint16_t flagValue = 0;
  std::uint16_t passValue = 0;
  bool writeHeight = false;
  bool writeTime = false;
  bool writePass = false;
  bool writeFlag = false;
};

} // namespace asbuilt_core
