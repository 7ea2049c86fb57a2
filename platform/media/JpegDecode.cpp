#include "platform/media/JpegDecode.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace platform::media {

namespace {

// The library's error manager with a way back: error_exit jumps to the decoder's set-up point
// instead of ending the process. Only plain data lives between the jump and its target.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info)
{
  ErrorManager* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->back, 1);
}

void OutputMessage(j_common_ptr)
{
  // Warnings are not written to the standard error stream.
}

bool WithinBounds(unsigned width, unsigned height, const JpegLimits& limits)
{
  return width > 0 && height > 0 && width <= static_cast<unsigned>(limits.maxSide) &&
         height <= static_cast<unsigned>(limits.maxSide) &&
         static_cast<std::size_t>(width) * height <= limits.maxPixels;
}

// Decodes into `image`; every object that owns memory outside the library's pools is created
// by the caller, so a jump out of here leaks nothing.
bool Decode(jpeg_decompress_struct* info, ErrorManager* manager, std::string_view bytes, DecodedImage* image,
            std::vector<unsigned char>* row, const JpegLimits& limits, const char** refusal)
{
  if (setjmp(manager->back))
    return false;
  jpeg_create_decompress(info);
  jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK) {
    *refusal = "no picture in the data";
    return false;
  }
  // The size the header declares is checked before the library makes its buffers: for a
  // progressive picture it makes room for every coefficient when it starts, gigabytes for a few
  // bytes that declare 65000 x 65000 pixels.
  if (!WithinBounds(info->image_width, info->image_height, limits)) {
    *refusal = "picture size out of bounds";
    return false;
  }
  info->out_color_space = JCS_RGB;
  jpeg_start_decompress(info);
  const unsigned width = info->output_width, height = info->output_height;
  if (!WithinBounds(width, height, limits) || info->output_components != 3) {
    *refusal = "picture size out of bounds";
    return false;
  }
  image->width = static_cast<int>(width);
  image->height = static_cast<int>(height);
  image->pixels.assign(static_cast<std::size_t>(width) * height, 0);
  row->assign(static_cast<std::size_t>(width) * 3, 0);
  while (info->output_scanline < height) {
    const unsigned y = info->output_scanline;
    JSAMPROW rows[1] = {row->data()};
    if (jpeg_read_scanlines(info, rows, 1) != 1) {
      *refusal = "picture data ended early";
      return false;
    }
    std::uint32_t* out = image->pixels.data() + static_cast<std::size_t>(y) * width;
    const unsigned char* in = row->data();
    for (unsigned x = 0; x < width; ++x, in += 3)
      out[x] = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
  }
  // A picture whose data ran short is padded by the library with a warning; such a frame is
  // a damaged one and refused.
  if (manager->base.num_warnings > 0) {
    *refusal = "picture data damaged";
    return false;
  }
  jpeg_finish_decompress(info);
  return true;
}

} // namespace

bool DecodeJpeg(std::string_view bytes, DecodedImage* image, std::string* error, const JpegLimits& limits)
{
  jpeg_decompress_struct info{};
  ErrorManager manager{};
  info.err = jpeg_std_error(&manager.base);
  manager.base.error_exit = &ErrorExit;
  manager.base.output_message = &OutputMessage;
  std::vector<unsigned char> row;
  DecodedImage decoded;
  const char* refusal = nullptr;
  bool ok = false;
  if (bytes.empty())
    refusal = "no picture in the data";
  else
    ok = Decode(&info, &manager, bytes, &decoded, &row, limits, &refusal);
  jpeg_destroy_decompress(&info);
  if (!ok) {
    if (error)
      *error = refusal ? refusal : manager.message;
    return false;
  }
  *image = std::move(decoded);
  return true;
}

} // namespace platform::media
