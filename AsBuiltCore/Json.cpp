/*
 * Fetches one member of a JSON object and returns it converted, or throws std::runtime_error
 * naming the expected type and the key. The const lookups see an absent member as null, so absent
 * and null fail alike, except in JsonGetStringOr.
 */
#include "AsBuiltCore/Json.h"

#include <json/value.h>

#include <stdexcept>

namespace asbuilt_core {

namespace {

[[noreturn]] void Fail(const char* type, const std::string& key)
{
  throw std::runtime_error(std::string("Json parse error: Expected value as type ") + type +
                           " for key: " + key);
}

std::string StringMember(const Json::Value& member, const std::string& key)
{
  if (!member.isString())
    Fail("string", key);
  return member.asString();
}

} // namespace

const Json::Value& JsonGetObject(const Json::Value& value, const std::string& key)
{
  // The result refers into value, which must outlive it.
  const Json::Value& member = value[key];
  if (!member.isObject() || member.isNull())
    Fail("object", key);
  return member;
}

std::string JsonGetString(const Json::Value& value, const std::string& key)
{
  return StringMember(value[key], key);
}

std::string JsonGetStringOr(Json::Value& value, const std::string& key, const std::string& fallback)
{
  Json::Value& member = value[key];
  if (member.isNull())
    return fallback;
  // A member that is present with another type still throws; the fallback does not hide it.
  return StringMember(member, key);
}

double JsonGetReal(const Json::Value& value, const std::string& key)
{
  const Json::Value& member = value[key];
  // Integers pass, so 5 reads as 5.0. Booleans are refused here because asDouble would turn them
  // into 0 or 1.
  if (member.isNull() ||
      !(member.isInt() || member.isUInt() || member.isInt64() || member.isUInt64() || member.isDouble()))
    Fail("real", key);
  return member.asDouble();
}

bool JsonGetClamp(const Json::Value& value)
{
  const Json::Value& member = value["clamp"];
  if (!member.isBool())
    Fail("boolean", "clamp");
  return member.asBool();
}

std::uint32_t JsonGetFunctionFourCC(const Json::Value& value)
{
  const std::string key = "functionFourCC";
  std::string text = StringMember(value[key], key);
  // Counts bytes, so a character outside ASCII takes up more than one of the four.
  if (text.size() != 4)
    throw std::runtime_error("Json parse error: Expected string with four characters for key: " + key);
  std::uint32_t code = 0;
  // The unsigned type keeps a byte above 127 from sign-extending over the earlier ones. "hght"
  // gives 0x68676874.
  for (unsigned char c : text)
    code = (code << 8) | c;
  return code;
}

} // namespace asbuilt_core
