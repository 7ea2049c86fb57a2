// Reading values out of the control box's JSON replies without the JSON library's conversion
// errors: a value of a type that does not convert is a failed read, the target left as it was.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

namespace mc::json_read {

// A number with a fraction is no integer either: its conversion would cut it silently.
inline bool Int(const Json::Value& value, std::int32_t& out)
{
  if (!value.isConvertibleTo(Json::intValue) || (value.type() == Json::realValue && !value.isInt()))
    return false;
  out = value.asInt();
  return true;
}

inline bool Bool(const Json::Value& value, bool& out)
{
  if (!value.isConvertibleTo(Json::booleanValue))
    return false;
  out = value.asBool();
  return true;
}

inline bool Text(const Json::Value& value, std::string& out)
{
  if (!value.isConvertibleTo(Json::stringValue))
    return false;
  out = value.asString();
  return true;
}

} // namespace mc::json_read
