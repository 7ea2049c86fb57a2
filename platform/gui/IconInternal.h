// Icons as the layer holds them (internal).
#pragma once

#include "platform/gui/Icon.h"
#include "platform/gui/ResourceImage.h"

#include <memory>

namespace platform::gui::detail {

// Icons made, loaded or stretched on request are at most this wide and high (as icon files
// allow).
constexpr int kMaxIconSide = 1024;

// The pixels of an icon: drawn as (screen AND mask) XOR colour, or, for an alpha icon, by
// blending the colour with its alpha.
struct IconData {
  int width = 0;
  int height = 0;
  bool isIcon = true;
  POINT hotspot{0, 0};
  bool alpha = false;                // colour carries straight alpha
  bool monochrome = false;           // made without a colour bitmap
  std::vector<std::uint32_t> color;  // 0xAARRGGBB, top-down
  std::vector<std::uint8_t> andMask; // 1 = transparent, one byte per pixel

  bool Masked(int x, int y) const { return andMask[static_cast<size_t>(y) * width + x] != 0; }
};

// Puts an icon in the table; a shared icon survives DestroyIcon.
HICON RegisterIcon(std::shared_ptr<const IconData> data, bool shared);
// The data of a live icon (or of a system cursor), or null.
std::shared_ptr<const IconData> IconDataOf(HICON icon);
// Nearest-pixel stretch to width x height (the hot spot scales along).
IconData ScaleIcon(const IconData& icon, int width, int height);
// Straight-alpha pixels (masked pixels alpha 0) of an icon at its own size.
std::vector<std::uint32_t> StraightPixels(const IconData& icon);
// An icon from straight-alpha pixels: alpha 0 is masked, any other alpha blends.
IconData IconFromPixels(int width, int height, const std::uint32_t* pixels);
// Decodes one image of an icon or cursor resource or file; false when malformed.
bool DecodeImage(const IconImage& image, bool isIcon, IconData& out);

// The system icons (IDI_*) drawn at a size, and the shapes of the system cursors.
std::shared_ptr<const IconData> SystemIcon(int id, int size);
std::shared_ptr<const IconData> SystemCursorShape(int id);

} // namespace platform::gui::detail
