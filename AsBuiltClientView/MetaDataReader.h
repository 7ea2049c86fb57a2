// Reading a layer manager's chunk of the tile cache's meta data: every count and string length is
// checked against the rest of the block before it is used, and a block that ends early throws,
// each with the texts of the manager that reads ("<kind> layer meta data ended early", "... count
// longer than the block", "... name longer than the block").
#pragma once

#include <Poco/BinaryReader.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace asbuilt_client_view {

class MetaDataReader {
public:
  MetaDataReader(Poco::BinaryReader& reader, std::string kind) : reader(reader), m_kind(std::move(kind)) {}

  void Check() const
  {
    if (!reader.good())
      Fail("ended early");
  }
  // A count of items of at least itemBytes each that the rest of the block can hold.
  std::uint32_t Count(std::int64_t itemBytes) const
  {
    std::uint32_t count = 0;
    reader >> count;
    Check();
    if (std::int64_t(count) * itemBytes > std::int64_t(reader.available()))
      Fail("count longer than the block");
    return count;
  }
  // A string with a 7-bit encoded length.
  std::string String() const
  {
    std::uint32_t length = 0;
    reader.read7BitEncoded(length);
    Check();
    if (std::int64_t(length) > std::int64_t(reader.available()))
      Fail("name longer than the block");
    std::string text;
    reader.readRaw(std::streamsize(length), text);
    Check();
    return text;
  }

  Poco::BinaryReader& reader;

private:
  [[noreturn]] void Fail(const char* what) const { throw std::runtime_error(m_kind + " layer meta data " + what); }

  const std::string m_kind;
};

} // namespace asbuilt_client_view
