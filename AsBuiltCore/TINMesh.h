// A triangulated irregular network: plan vertices, one height a vertex and three vertex indices a
// triangle, each sequence stored and sent as it is.
#pragma once

#include "AsBuiltCore/Serializable.h"

#include <vector>

namespace asbuilt_core {

class TINMesh : public Serializable {
public:
  static constexpr const char* kClassName = "TINMesh";
  struct Vertex {
    double x = 0;
    double y = 0;
    bool operator==(const Vertex&) const = default;
  };

  const char* GetClassName() const override { return kClassName; }
  std::uint32_t GetSerializedSize() const override;
  void Read(Stream& stream) override;
  void Write(Stream& stream) const override;

  std::vector<Vertex> vertices;
  std::vector<float> heights;
  std::vector<std::uint32_t> indices;
};

// The configuration record of one machine.
class MachineConfig : public Serializable {
public:
  static constexpr const char* kClassName = "MachineConfig";

  const char* GetClassName() const override { return kClassName; }
  std::uint32_t GetSerializedSize() const override { return 38; }
  void Read(Stream& stream) override;
  void Write(Stream& stream) const override;

  std::uint64_t keyA = 0;
  std::uint64_t keyB = 0;
  std::uint32_t valueA = 0;
  std::uint32_t valueB = 0;
  std::uint16_t code = 0;
};

} // namespace asbuilt_core
