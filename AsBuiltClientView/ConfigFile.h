// The fields of the client view's configuration file: four-byte tags, little-endian integers and
// doubles, wide texts as UTF-16 code units and narrow texts, each text after its 32-bit length.
// Reading past the end gives 0, as for a missing file; a text or list longer than the rest of the
// file, or a cell description of more than 12 elements, is malformed.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace asbuilt_client_view::config_file {

class Malformed : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The tag whose four bytes in file order spell text.
constexpr std::uint32_t Tag(const char (&text)[5])
{
  return std::uint32_t(std::uint8_t(text[0])) | std::uint32_t(std::uint8_t(text[1])) << 8 |
         std::uint32_t(std::uint8_t(text[2])) << 16 | std::uint32_t(std::uint8_t(text[3])) << 24;
}

std::u16string ToUtf16(const std::wstring& text);
std::wstring FromUtf16(const std::u16string& text);

void PutU32(std::string& out, std::uint32_t value);
void PutF64(std::string& out, double value);
void PutWide(std::string& out, const std::wstring& text);
void PutNarrow(std::string& out, const std::string& text);

class Reader {
public:
  Reader(std::string_view bytes, std::size_t at = 0) : bytes(bytes), at(at) {}

  std::uint32_t U32();
  std::uint8_t Byte();
  double F64();
  std::wstring Wide();
  std::string Narrow();
  // A count of items of at least itemBytes each that the rest can hold; malformed otherwise.
  std::uint32_t Count(std::size_t itemBytes);

  std::string_view bytes;
  std::size_t at;

private:
  // Copies n bytes, or zeros past the end.
  void Take(void* out, std::size_t n);
  std::size_t Left() const { return at < bytes.size() ? bytes.size() - at : 0; }
};

} // namespace asbuilt_client_view::config_file
