// Builds SMBIOS structure tables byte by byte, for the tests of the table's readers.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

class SmbiosTableBuilder {
public:
  using Byte = std::uint8_t;
  // A structure with the given type, formatted-area bytes after the 4-byte header, and strings.
  SmbiosTableBuilder& Add(Byte type, std::vector<Byte> formatted, std::initializer_list<const char*> strings)
  {
    bytes_.push_back(type);
    bytes_.push_back(static_cast<Byte>(4 + formatted.size()));
    bytes_.push_back(static_cast<Byte>(handle_));
    bytes_.push_back(static_cast<Byte>(handle_++ >> 8));
    bytes_.insert(bytes_.end(), formatted.begin(), formatted.end());
    for (const char* s : strings)
      bytes_.insert(bytes_.end(), s, s + std::strlen(s) + 1);
    if (strings.size() == 0)
      bytes_.push_back(0);
    bytes_.push_back(0);
    return *this;
  }
  // A System Information structure whose string numbers at offsets 4.. are given.
  SmbiosTableBuilder& System(std::vector<Byte> numbers, std::initializer_list<const char*> strings)
  {
    numbers.resize(23, 0); // offsets 4 to 26
    return Add(1, numbers, strings);
  }
  SmbiosTableBuilder& End() { return Add(127, {}, {}); }
  const std::vector<Byte>& Bytes() const { return bytes_; }
  std::string Text() const { return std::string(bytes_.begin(), bytes_.end()); }

private:
  std::vector<Byte> bytes_;
  int handle_ = 0;
};

} // namespace testsupport
