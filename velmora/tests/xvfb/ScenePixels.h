// The colours of the 3D simulation view's pictures as the program copies them into its window:
// the sky's faces and the sand theme in the content archive's colours, and the bulldozer's lit
// yellow.
#pragma once

#include "velmora/resources/render3d/ArchiveContent.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace xvfbscene {

// Each channel within `tolerance` of the other colour's.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 4)
{
  for (int shift = 0; shift <= 16; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}
inline bool IsSky(std::uint32_t c)
{
  return std::any_of(std::begin(render3d_content::kSkyTextures), std::end(render3d_content::kSkyTextures),
                     [c](const auto& face) { return Near(c, face.rgb); });
}
inline bool IsSand(std::uint32_t c)
{
  return Near(c, render3d_content::kThemeTextures[2].rgb);
}
inline bool IsDozer(std::uint32_t c)
{
  return (c >> 16 & 0xFF) >= 0xF0 && (c & 0xFF) <= 0x10 && ((c >> 8) & 0xFF) >= 0x70;
}

} // namespace xvfbscene
