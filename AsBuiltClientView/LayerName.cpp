/*
 * Joins the parts of a layer name into one UTF-8 string and splits it again, giving back the same
 * parts as long as none of them holds a TAB, since nothing is escaped.
 */
#include "AsBuiltClientView/LayerName.h"

#include <Poco/UnicodeConverter.h>

#include <boost/algorithm/string/finder.hpp>
#include <boost/algorithm/string/iter_find.hpp>

#include <stdexcept>
#include <vector>

namespace asbuilt_client_view {

namespace {

std::string FourCCText(std::uint32_t value)
{
  std::string text(4, '\0');
  for (int i = 0; i < 4; ++i)
    text[i] = static_cast<char>(value >> (8 * i));
  return text;
}

std::uint32_t FourCCValue(const std::string& text)
{
  std::uint32_t value = 0;
  // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the bytes
  // above it. The text must hold four characters, which ParseLayerName checks before it calls.
  for (int i = 0; i < 4; ++i)
    value |= std::uint32_t(static_cast<unsigned char>(text[i])) << (8 * i);
  return value;
}

std::string Utf8(const std::wstring& text)
{
  std::string utf8;
  Poco::UnicodeConverter::convert(text, utf8);
  return utf8;
}

std::wstring Wide(const std::string& utf8)
{
  std::wstring text;
  Poco::UnicodeConverter::convert(utf8, text);
  return text;
}

} // namespace

std::string BuildLayerName(std::uint32_t surfaceType, const std::wstring& projectName,
                           const std::wstring& surfaceName, std::uint32_t function)
{
  return FourCCText(surfaceType) + kLayerNameSeparator + Utf8(projectName) + kLayerNameSeparator +
         Utf8(surfaceName) + kLayerNameSeparator + FourCCText(function);
}

void ParseLayerName(const std::string& name, std::uint32_t& surfaceType, std::wstring& projectName,
                    std::wstring& surfaceName, std::uint32_t& function)
{
  std::vector<std::string> parts;
  // Two separators in a row give an empty part, so a name with an empty project still has its
  // surface at index 2.
  boost::algorithm::iter_split(parts, name, boost::algorithm::first_finder(kLayerNameSeparator));
  if (parts.empty())
    return;
  if (parts[0].size() != 4)
    throw std::runtime_error("Expected surface type component of layer name as fourcc in string form");
  // Outputs are set as the parts are read, so a bad fourth part throws after the earlier outputs
  // have changed.
  surfaceType = FourCCValue(parts[0]);
  if (parts.size() >= 2)
    projectName = Wide(parts[1]);
  if (parts.size() >= 3)
    surfaceName = Wide(parts[2]);
  if (parts.size() >= 4) {
    if (parts[3].size() != 4)
      throw std::runtime_error("Expected function component of layer name as fourcc in string form");
    function = FourCCValue(parts[3]);
  }
}

} // namespace asbuilt_client_view
