/*
 * Turns JSON text into values and back, with one reader configuration shared by every parse. Both
 * parse overloads end in the pointer version, which makes a fresh reader for the call. The two
 * accessors below them look at a value's kind first, so that data of an unexpected shape yields
 * null or an empty text.
 */
#include "runtime_client/Json.h"

#include <json/reader.h>
#include <json/writer.h>

#include <memory>

namespace McLib {

namespace {

const Json::CharReaderBuilder& ReaderBuilder()
{
  // Initialised on the first call, once even when several threads arrive together, and constant
  // from then on.
  static const Json::CharReaderBuilder builder = [] {
    Json::CharReaderBuilder b;
    b["allowComments"] = true;
    b["collectComments"] = true;
    b["allowTrailingCommas"] = false;
    return b;
  }();
  return builder;
}

} // namespace

bool ParseJson(const char* begin, const char* end, Json::Value& value)
{
  const std::unique_ptr<Json::CharReader> reader(ReaderBuilder().newCharReader());
  std::string errors;
  try {
    return reader->parse(begin, end, &value, &errors);
  } catch (const Json::Exception&) {
    // Nesting deeper than the reader's stack limit is reported by an exception: a text that does
    // not parse like any other.
    return false;
  }
}

bool ParseJson(const std::string& text, Json::Value& value)
{
  return ParseJson(text.data(), text.data() + text.size(), value);
}

std::string StyledJson(const Json::Value& value)
{
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "   ";
  return Json::writeString(builder, value);
}

std::string CompactJson(const Json::Value& value)
{
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

const Json::Value& JsonMember(const Json::Value& value, const char* key)
{
  // The const lookup also gives the null singleton for a missing key, so the result refers either
  // into value or to a static object.
  return value.isObject() ? value[key] : Json::Value::nullSingleton();
}

std::string JsonText(const Json::Value& value)
{
  return value.isString() ? value.asString() : std::string();
}

} // namespace McLib
