// JSON values written as text in tests.
#pragma once

#include "runtime_client/Json.h"

#include <json/value.h>

#include <stdexcept>
#include <string>

namespace rctest {

// The value of a JSON text; a text that does not parse is a fault of the test.
inline Json::Value JsonOf(const std::string& text)
{
  Json::Value value;
  if (!McLib::ParseJson(text, value))
    throw std::invalid_argument("test JSON does not parse: " + text);
  return value;
}

} // namespace rctest
