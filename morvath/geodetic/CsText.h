// Text helpers of the geodetic library layer: wide text to the engine's UTF-8 and back, file paths
// with either separator, and the field splitting of the catalogue files.
#pragma once

#include <string>
#include <vector>

namespace qelv::csx {

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);
// A path as the file system takes it, through the platform's mapping (separators, drive letters,
// names that differ only in case).
std::string ToFilePath(const std::wstring& path);
std::wstring Trim(const std::wstring& text);
// Splits at every separator; fields are trimmed.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator);
// Case-insensitive comparison of ASCII letters: the catalogue's name order.
int CompareNames(const std::wstring& a, const std::wstring& b);

} // namespace qelv::csx
