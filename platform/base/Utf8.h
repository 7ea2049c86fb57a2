// The layer's one UTF-8 encoder (defined in CodePage.cpp), in a header small enough for any
// source that turns wide text into UTF-8 for a library, a file name or the screen.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Appends one code point as UTF-8; a surrogate or a value beyond U+10FFFF is written as U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);
// Wide text as UTF-8: a surrogate pair (text that came from UTF-16) is joined, an unpaired
// surrogate or a value beyond U+10FFFF becomes U+FFFD.
std::string ToUtf8(const wchar_t* text, std::size_t length);

} // namespace platform
