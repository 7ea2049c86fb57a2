// A site's as-built configuration: the side length of a tile in metres.
#pragma once

#include "AsBuiltCore/Serializable.h"

namespace asbuilt_core {

class SiteConfig : public Serializable {
public:
  static constexpr const char* kClassName = "SiteConfig";

  const char* GetClassName() const override { return kClassName; }
  std::uint32_t GetSerializedSize() const override { return 20; }
  void Read(Stream& stream) override;
  void Write(Stream& stream) const override;

  // 102.4 as a single-precision value, widened.
  double tileSideLength = static_cast<double>(102.4f);
};

} // namespace asbuilt_core
