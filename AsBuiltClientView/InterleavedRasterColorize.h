// Colour maps turned into colours: the 2048-entry lookup table a colour-map node fills once, and the
// row kernels that colour cells through it, one per destination format, component type, alpha
// element and clamp flag, chosen once so that the per-cell work has no decisions left.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace asbuilt_core::image_expr {

enum class SampleType : int { Last = 0, Nearest = 1, Linear = 2 };

// One control point: the colour (bytes blue, green, red, alpha from the lowest address) applied at
// the raster value key.
struct ColorMapPoint {
  std::uint32_t color = 0;
  double key = 0;
};

// "RRGGBBAA" as a colour; each pair converted alone as base 16, low byte kept. Throws "8 characters
// expected for hex RRGGBBAA color" for any other length.
std::uint32_t HexColor(const std::string& text);

using ColorFloats = std::array<float, 4>; // red, green, blue, alpha in 0..1

ColorFloats UnpackColorFloats(std::uint32_t color);
// Each channel x 255, truncated toward zero.
void PackColorFloats(const ColorFloats& floats, std::uint32_t& color);
ColorFloats LerpColorFloats(const ColorFloats& a, const ColorFloats& b, float t);

// 32-bit colour to 16-bit RGB 5-6-5; alpha is dropped.
constexpr std::uint16_t To565(std::uint32_t color)
{
  return std::uint16_t((((color >> 16) & 0xFF) >> 3) << 11 | (((color >> 8) & 0xFF) >> 2) << 5 |
                       ((color & 0xFF) >> 3));
}

// The destination formats of the colour-map nodes.
struct ColorTraits16SrcDst {
  using Dst = std::uint16_t;
  static Dst FromColor(std::uint32_t color) { return To565(color); }
};
struct ColorTraitsUBSrcDst {
  using Dst = std::uint32_t;
  static Dst FromColor(std::uint32_t color) { return color; }
};

// Fills table[0..count-1] from the map (sorted by ascending key). Throws "invalid color map" when
// the first and last keys are equal and "unknown sample type", both before writing anything.
template <typename Traits>
void BuildColorTable(const std::vector<ColorMapPoint>& map, SampleType sample, typename Traits::Dst* table,
                     int count);

// The state the kernels read.
template <typename Dst> struct ColorTable {
  static constexpr int kEntries = 2048;
  using Kernel = void (*)(const ColorTable& table, Dst* destination, const unsigned char* source, int width);

  std::unique_ptr<Dst[]> owned{new Dst[kEntries]};
  const Dst* entries = owned.get();
  int count = kEntries;
  Dst keyColor = 0;
  double lo = 0;
  Dst loColor = 0;
  double hi = 0;
  Dst hiColor = 0;
  std::uint32_t stride = 0;
  std::uint32_t offset = 0;
  std::uint32_t alphaOffset = 0;
  Kernel kernel = nullptr;
};

// The kernel for a component type (0..5; others throw "unknown component type"), with or without
// a uint8 alpha element and clamping.
template <typename Traits>
typename ColorTable<typename Traits::Dst>::Kernel SelectColorizeKernel(std::uint32_t componentType, bool alpha,
                                                                       bool clamp);

} // namespace asbuilt_core::image_expr
