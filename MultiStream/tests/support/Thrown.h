// The text of the runtime error a call throws, or "(nothing thrown)".
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace multi_stream_test {

inline std::string ThrownText(const std::function<void()>& f)
{
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(nothing thrown)";
}

} // namespace multi_stream_test
