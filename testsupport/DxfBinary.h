// Test drawings in both DXF forms: an ASCII DXF text re-encoded as binary DXF by the published
// layout (sentinel, 2-byte codes from R13 on or 1-byte codes with an escape before, values typed
// by their group code), so that one drawing can be read both ways.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace testsupport {

namespace dxfbinary {

inline void PutLittle(std::string& out, std::uint64_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline bool In(int code, int low, int high)
{
  return code >= low && code <= high;
}

} // namespace dxfbinary

// `ascii`: code and value lines ("\n" or "\r\n"). Hex text of codes 310-319 becomes bytes.
inline std::string AsciiToBinaryDxf(std::string_view ascii, bool wideCodes = true)
{
  using namespace dxfbinary;
  std::string out("AutoCAD Binary DXF\r\n\x1a\0", 22);
  std::size_t pos = 0;
  const auto line = [&](std::string& l) {
    if (pos >= ascii.size())
      return false;
    std::size_t nl = ascii.find('\n', pos);
    if (nl == std::string_view::npos)
      nl = ascii.size();
    l = std::string(ascii.substr(pos, nl - pos));
    if (!l.empty() && l.back() == '\r')
      l.pop_back();
    pos = nl + 1;
    return true;
  };
  std::string codeLine, value;
  while (line(codeLine) && line(value)) {
    const int code = std::atoi(codeLine.c_str());
    if (wideCodes)
      PutLittle(out, static_cast<std::uint64_t>(code), 2);
    else if (code < 255)
      out.push_back(static_cast<char>(code));
    else {
      out.push_back(static_cast<char>(255));
      PutLittle(out, static_cast<std::uint64_t>(code), 2);
    }
    if (In(code, 10, 59) || In(code, 110, 149) || In(code, 210, 239) || In(code, 460, 469) ||
        In(code, 1010, 1059)) {
      const double d = std::strtod(value.c_str(), nullptr);
      std::uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      PutLittle(out, bits, 8);
    } else if (In(code, 60, 79) || In(code, 170, 179) || In(code, 270, 289) || In(code, 370, 389) ||
               In(code, 400, 409) || In(code, 1060, 1070)) {
      PutLittle(out, static_cast<std::uint64_t>(std::strtoll(value.c_str(), nullptr, 10)), 2);
    } else if (In(code, 90, 99) || In(code, 420, 429) || In(code, 440, 459) || code == 1071) {
      PutLittle(out, static_cast<std::uint64_t>(std::strtoll(value.c_str(), nullptr, 10)), 4);
    } else if (In(code, 160, 169)) {
      PutLittle(out, static_cast<std::uint64_t>(std::strtoll(value.c_str(), nullptr, 10)), 8);
    } else if (In(code, 290, 299)) {
      out.push_back(static_cast<char>(std::atoi(value.c_str())));
    } else if (In(code, 310, 319) || code == 1004) {
      std::string bytes;
      for (std::size_t i = 0; i + 1 < value.size(); i += 2)
        bytes.push_back(static_cast<char>(std::strtol(value.substr(i, 2).c_str(), nullptr, 16)));
      out.push_back(static_cast<char>(bytes.size()));
      out += bytes;
    } else {
      out += value;
      out.push_back('\0');
    }
  }
  return out;
}

} // namespace testsupport
