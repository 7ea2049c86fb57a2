// Typed getters of members of a jsoncpp value, for the as-built configuration readers. A member of
// the wrong type throws a standard exception naming the key.
#pragma once

#include <cstdint>
#include <string>

namespace Json {
class Value;
}

namespace asbuilt_core {

const Json::Value& JsonGetObject(const Json::Value& value, const std::string& key);
std::string JsonGetString(const Json::Value& value, const std::string& key);
// The default for a missing or null member; looking it up adds a missing member as null.
std::string JsonGetStringOr(Json::Value& value, const std::string& key, const std::string& fallback);
double JsonGetReal(const Json::Value& value, const std::string& key);
// The boolean member "clamp".
bool JsonGetClamp(const Json::Value& value);
// The member "functionFourCC", four characters packed with the first in the most significant byte.
std::uint32_t JsonGetFunctionFourCC(const Json::Value& value);

} // namespace asbuilt_core
