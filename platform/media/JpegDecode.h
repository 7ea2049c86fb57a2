// Decoding one JPEG picture into 32-bit pixels through libjpeg.
//
// A picture the library cannot read (truncated, corrupt, unsupported) is refused with the
// library's message: its fatal-error exit is replaced, so a bad frame from a peer never ends the
// process. Pictures larger than the size bound are refused before their pixels are allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::media {

struct DecodedImage {
  int width = 0;
  int height = 0;
  // Top-down rows of width pixels, each 0x00RRGGBB (blue in the lowest byte, as a 32-bit
  // device-independent bitmap holds it).
  std::vector<std::uint32_t> pixels;
};

struct JpegLimits {
  int maxSide = 8192;
  std::size_t maxPixels = std::size_t{16} << 20; // 64 MB of pixels; a 4K frame is 8.3 million
};

// False, with the reason in `error` (when given), for anything but a whole readable picture.
bool DecodeJpeg(std::string_view bytes, DecodedImage* image, std::string* error = nullptr,
                const JpegLimits& limits = {});

} // namespace platform::media
