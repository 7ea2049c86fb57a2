// Byte helpers of the data logger's tests: the bytes of a message list, a zlib stream inflated
// with the library's inflating stream, text as bytes.
#pragma once

#include "RPC/MessageList.h"
#include "RPC/StreamBufferInflate.h"

#include <string>
#include <vector>

namespace qelv_vesk::test {

using Bytes = std::vector<unsigned char>;

inline Bytes ListBytes(const serial::MessageList& list)
{
  Bytes out;
  for (auto* node = list.first; node; node = node->next)
    out.insert(out.end(), node->Data(), node->Data() + node->Size());
  return out;
}

// Inflates as far as the bytes go (a stream ended by a sync flush needs no trailer); corrupt or
// headless input throws StreamException.
inline Bytes Inflate(const Bytes& compressed)
{
  serial::StreamBufferReadMemory<unsigned char> source(compressed.data(), compressed.data() + compressed.size());
  serial::StreamBufferInflate inflater(source);
  Bytes out;
  while (inflater.Refill() > 0)
    out.insert(out.end(), inflater.readPos, inflater.readEnd);
  return out;
}

inline Bytes AsBytes(const std::string& text)
{
  return Bytes(text.begin(), text.end());
}

} // namespace qelv_vesk::test
