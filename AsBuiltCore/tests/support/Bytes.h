// Writing objects into byte vectors and reading them back, for the as-built tests.
#pragma once

#include "AsBuiltCore/Serializable.h"
#include "AsBuiltCore/StreamIo.h"
#include "testsupport/FuzzSeeds.h"

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace asbuilt_test {

using Bytes = std::vector<unsigned char>;

// Object header and body, as the site server sends an object; also left as a seed of the object
// reader's fuzz target.
inline Bytes WriteWhole(const asbuilt_core::Serializable& object)
{
  Bytes bytes;
  {
    asbuilt_core::StreamBufferWriteVector stream(bytes);
    asbuilt_core::Serializable::WriteObjectHeader(object, stream);
    object.Write(stream);
  }
  const std::string text(bytes.begin(), bytes.end());
  testsupport::LeaveFuzzSeed(
      "asbuilt-object",
      std::string(object.GetClassName()) + "-" + std::to_string(std::hash<std::string>()(text)), text);
  return bytes;
}

// The body alone.
inline Bytes WriteBody(const asbuilt_core::Serializable& object)
{
  Bytes bytes;
  {
    asbuilt_core::StreamBufferWriteVector stream(bytes);
    object.Write(stream);
  }
  return bytes;
}

inline asbuilt_core::Ptr<asbuilt_core::Serializable> ReadWhole(const Bytes& bytes)
{
  serial::StreamBufferReadMemory<unsigned char> stream(bytes.data(), bytes.data() + bytes.size());
  return asbuilt_core::Serializable::CreateByName(stream);
}

inline void PutU32(Bytes& bytes, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// The text of the exception a call throws, or "no exception".
inline std::string Message(const std::function<void()>& call)
{
  try {
    call();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no exception";
}

} // namespace asbuilt_test
