// A byte sink of the host's XML classes in memory: the saved queries of the frame's tests and
// fuzz target.
#pragma once

#include "nimqext/MXML.h"

#include <cstddef>
#include <string>

namespace nimq_frame_test {

class MemoryStream : public nimq_ext::MXMLStream {
public:
  bool Write(const void* data, std::size_t size) override
  {
    bytes.append(static_cast<const char*>(data), size);
    return true;
  }
  std::size_t Read(void*, std::size_t) override { return 0; }
  std::string bytes;
};

} // namespace nimq_frame_test
