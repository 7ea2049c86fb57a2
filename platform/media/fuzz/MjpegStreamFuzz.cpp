// The Motion-JPEG reader under arbitrary input: the first byte picks the block size the rest is
// fed in, and every part that comes out goes through the JPEG decoder, as the media control
// takes a camera's stream. Small bounds make the refusal paths reachable.
//
// Built with the other fuzz targets by `make fuzz` (clang, -DVELMORA_FUZZ=ON, folder build-fuzz);
//   build-fuzz/bin/mjpegstream_fuzz -max_total_time=600 corpus/mjpeg
// with the corpus seeded from the streams `VELMORA_FUZZ_SEEDS=corpus platform_media_tests` leaves
// in corpus/mjpeg.
#include "platform/media/JpegDecode.h"
#include "platform/media/MjpegStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 2)
    return 0;
  const std::size_t block = data[0] % 64 + 1;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  // A type line first (up to the first line break), then the stream.
  const std::size_t eol = rest.find('\n');
  std::string boundary = "frame";
  std::string_view stream = rest;
  if (eol != std::string_view::npos) {
    std::string named;
    if (platform::media::BoundaryFromContentType(rest.substr(0, eol), &named))
      boundary = named;
    stream = rest.substr(eol + 1);
  }
  platform::media::MjpegLimits limits;
  limits.maxFrameBytes = 4096;
  limits.maxHeaderBytes = 256;
  platform::media::JpegLimits jpegLimits;
  jpegLimits.maxSide = 256;
  jpegLimits.maxPixels = 256 * 256;
  std::size_t total = 0;
  platform::media::MjpegStream reader(
      boundary,
      [&](std::string_view frame) {
        if (frame.empty() || frame.size() > limits.maxFrameBytes)
          std::abort(); // the reader promised a bounded, non-empty part
        total += frame.size();
        platform::media::DecodedImage image;
        platform::media::DecodeJpeg(frame, &image, nullptr, jpegLimits);
      },
      limits);
  for (std::size_t at = 0; at < stream.size(); at += block)
    reader.Feed(stream.substr(at, block));
  if (total > stream.size())
    std::abort(); // frames are cut from the input, never invented
  return 0;
}
