/*
 * Turns colour maps into lookup tables and rows of cells into colours. BuildColorTable spreads the
 * control points over equal key steps, and SelectColorizeKernel picks the ColorizeRow instance for
 * a component type and two flags. The kernel then reads everything else from the ColorTable:
 * range, stride, offsets and fallback colours. The table's range has to match the map's first and
 * last key for entries and cells to line up.
 */
#include "AsBuiltClientView/InterleavedRasterColorize.h"

#include "AsBuiltCore/InterleavedCellDescription.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace asbuilt_core::image_expr {

std::uint32_t HexColor(const std::string& text)
{
  if (text.size() != 8)
    throw std::runtime_error("8 characters expected for hex RRGGBBAA color");
  auto pair = [&](int index) {
    const char digits[3] = {text[std::size_t(index) * 2], text[std::size_t(index) * 2 + 1], 0};
    // strtoul takes a sign and stops at a bad digit, so "-1" ends as 0xFF through the mask and
    // "zz" as 0.
    return std::uint32_t(std::strtoul(digits, nullptr, 16)) & 0xFF;
  };
  // Text order is red, green, blue, alpha, but alpha goes to the top byte: "11223344" becomes
  // 0x44112233.
  return pair(3) << 24 | pair(0) << 16 | pair(1) << 8 | pair(2);
}

ColorFloats UnpackColorFloats(std::uint32_t color)
{
  return {float((color >> 16) & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f, float(color & 0xFF) / 255.0f,
          float(color >> 24) / 255.0f};
}

void PackColorFloats(const ColorFloats& floats, std::uint32_t& color)
{
  // Expects channels in 0..1, as nothing is clamped here; 0.5 gives 127.5 and is stored as 127.
  auto byte = [](float channel) { return std::uint32_t(std::uint8_t(float(channel * 255.0f))); };
  color = byte(floats[3]) << 24 | byte(floats[0]) << 16 | byte(floats[1]) << 8 | byte(floats[2]);
}

ColorFloats LerpColorFloats(const ColorFloats& a, const ColorFloats& b, float t)
{
  ColorFloats out;
  for (int i = 0; i < 4; ++i)
    out[std::size_t(i)] = float(double(a[std::size_t(i)]) + (double(b[std::size_t(i)]) - a[std::size_t(i)]) * t);
  return out;
}

template <typename Traits>
void BuildColorTable(const std::vector<ColorMapPoint>& map, SampleType sample, typename Traits::Dst* table,
                     int count)
{
  // The map must not be empty, since front() and back() are read unchecked.
  const double k0 = map.front().key, k1 = map.back().key;
  if (k1 - k0 == 0)
    throw std::runtime_error("invalid color map");
  if (sample != SampleType::Last && sample != SampleType::Nearest && sample != SampleType::Linear)
    throw std::runtime_error("unknown sample type");
  const double inv = 1.0 / (k1 - k0);
  auto position = [&](double key) {
    // With keys 0 to 10 and 2048 entries, key 5 lands at 1024, while key 10 lands at 2048 and is
    // pulled back to 2047.
    double p = std::floor((key - k0) * inv * count);
    p = std::min(p, double(count - 1));
    p = std::max(p, 0.0);
    return int(p);
  };
  // Neighbouring segments share their boundary entry and the later one overwrites it. The first
  // starts at 0 and the last ends at count - 1, so a sorted map leaves no entry unset.
  for (std::size_t i = 0; i + 1 < map.size(); ++i) {
    const ColorMapPoint& p = map[i];
    const ColorMapPoint& q = map[i + 1];
    const int s = position(p.key), e = position(q.key);
    switch (sample) {
    // Each segment takes its lower point's colour, so the final point's colour does not enter the
    // table.
    case SampleType::Last:
      for (int k = s; k <= e; ++k)
        table[k] = Traits::FromColor(p.color);
      break;
    case SampleType::Nearest: {
      // The middle entry goes to the lower point: for s = 0 and e = 1024, entries 0..512 take p
      // and 513..1024 take q.
      const int m = s + (e - s) / 2;
      for (int k = s; k <= m; ++k)
        table[k] = Traits::FromColor(p.color);
      for (int k = m + 1; k <= e; ++k)
        table[k] = Traits::FromColor(q.color);
      break;
    }
    case SampleType::Linear: {
      // Two keys can fall into one entry; the division by e - s below would then be by zero.
      if (s == e) {
        table[s] = Traits::FromColor(p.color);
        break;
      }
      const ColorFloats a = UnpackColorFloats(p.color), b = UnpackColorFloats(q.color);
      for (int l = 0; l <= e - s; ++l) {
        const float t = float(l) / float(e - s);
        std::uint32_t packed = 0;
        PackColorFloats(LerpColorFloats(a, b, t), packed);
        table[s + l] = Traits::FromColor(packed);
      }
      break;
    }
    }
  }
}

// The template bodies live in this source file, so these instantiations are what other sources
// link to.
template void BuildColorTable<ColorTraits16SrcDst>(const std::vector<ColorMapPoint>&, SampleType,
                                                   std::uint16_t*, int);
template void BuildColorTable<ColorTraitsUBSrcDst>(const std::vector<ColorMapPoint>&, SampleType,
                                                   std::uint32_t*, int);

namespace {

// How each component type is read, recognised as empty and worked on.
template <typename T, typename W> struct Component {
  using Work = W;
  // Copied bytewise, because an element may sit at an unaligned address within its cell.
  static T Read(const unsigned char* cell)
  {
    T value;
    std::memcpy(&value, cell, sizeof value);
    return value;
  }
  static bool NoData(T value) { return value == 0; }
};
// Empty is one exact bit pattern here; a float with other NaN bits goes on and ends at table entry
// 0.
struct Real32 : Component<float, float> {
  static bool NoData(float value)
  {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits == kNoHeightBits;
  }
};
struct Real64 : Component<double, double> {
  static bool NoData(double value) { return std::isnan(value); }
};

template <typename Dst> Dst ScaleAlpha(Dst color, std::uint8_t alpha)
{
  // Adding one lets 255 act as a full factor: cell alpha 255 keeps the table's alpha as it is, and
  // 127 with cell alpha 200 gives 128 * 200 / 256 = 100.
  return Dst((color & 0x00FFFFFFu) | ((((color >> 24) + 1) * alpha) >> 8) << 24);
}

// Lets the 16-bit alpha kernels compile and be selected; the throw comes when such a kernel
// reaches a cell that has a colour to scale.
template <typename Dst> [[noreturn]] void NoAlphaIn16Bit()
{
  throw std::runtime_error("alpha lerp not supported for 16 bit color.");
}

template <typename Dst, typename C, bool kClamp, bool kAlpha>
void ColorizeRow(const ColorTable<Dst>& table, Dst* destination, const unsigned char* source, int width)
{
  using Work = typename C::Work;
  constexpr bool k16 = sizeof(Dst) == 2;
  const Work lo = Work(table.lo), hi = Work(table.hi);
  const Work scale = Work((1.0 / (table.hi - table.lo)) * table.count);
  const int last = table.count - 1;
  const std::uint32_t stride = table.stride, offset = table.offset, alphaOffset = table.alphaOffset;
  for (int i = 0; i < width; ++i, source += stride) {
    const auto value = C::Read(source + offset);
    if (C::NoData(value)) {
      destination[i] = table.keyColor;
      continue;
    }
    const Work v = Work(value);
    Dst colour;
    // The range is half open, so a value equal to hi counts as above it. Without clamping, such
    // cells get the key colour, and alpha is not applied.
    if (v < lo || v >= hi) {
      if constexpr (!kClamp) {
        destination[i] = table.keyColor;
        continue;
      }
      colour = v < lo ? table.loColor : table.hiColor;
    } else {
      // For lo 0, hi 100 and 2048 entries the scale is 20.48: value 50 picks entry 1024, and 99.99
      // gives 2047.8, which rounds to 2048 and is held at 2047.
      const Work position = Work((double(v) - double(lo)) * double(scale));
      int index = 0;
      // A NaN position fails this test and keeps index 0 instead of reaching the integer
      // conversion.
      if (position >= Work(0))
        index = position >= Work(table.count) ? last : std::min(int(std::nearbyint(position)), last);
      colour = table.entries[index];
    }
    if constexpr (kAlpha) {
      if constexpr (k16)
        NoAlphaIn16Bit<Dst>();
      else
        colour = ScaleAlpha(colour, source[alphaOffset]);
    }
    destination[i] = colour;
  }
}

// Turns the two run-time flags into template arguments, so the row loop does not test them per
// cell.
template <typename Dst, typename C>
typename ColorTable<Dst>::Kernel Pick(bool alpha, bool clamp)
{
  if (alpha)
    return clamp ? &ColorizeRow<Dst, C, true, true> : &ColorizeRow<Dst, C, false, true>;
  return clamp ? &ColorizeRow<Dst, C, true, false> : &ColorizeRow<Dst, C, false, false>;
}

} // namespace

// Integers up to 32 bits are worked in float, which is exact to 2^24; uint64 and double cells are
// worked in double.
template <typename Traits>
typename ColorTable<typename Traits::Dst>::Kernel SelectColorizeKernel(std::uint32_t componentType, bool alpha,
                                                                       bool clamp)
{
  using Dst = typename Traits::Dst;
  switch (componentType) {
  case kUInt8:
    return Pick<Dst, Component<std::uint8_t, float>>(alpha, clamp);
  case kUInt16:
    return Pick<Dst, Component<std::uint16_t, float>>(alpha, clamp);
  case kUInt32:
    return Pick<Dst, Component<std::uint32_t, float>>(alpha, clamp);
  case kUInt64:
    return Pick<Dst, Component<std::uint64_t, double>>(alpha, clamp);
  case kReal32:
    return Pick<Dst, Real32>(alpha, clamp);
  case kReal64:
    return Pick<Dst, Real64>(alpha, clamp);
  default:
    throw std::runtime_error("unknown component type");
  }
}

template ColorTable<std::uint16_t>::Kernel SelectColorizeKernel<ColorTraits16SrcDst>(std::uint32_t, bool, bool);
template ColorTable<std::uint32_t>::Kernel SelectColorizeKernel<ColorTraitsUBSrcDst>(std::uint32_t, bool, bool);

} // namespace asbuilt_core::image_expr
