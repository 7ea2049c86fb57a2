// Base64 with the standard alphabet and "=" padding.
#pragma once

#include <string>
#include <vector>

// The bytes of a Base64 text. Throws std::runtime_error, with one of these texts, on a text that
// is no complete Base64 stream: "unexpected end base64 block sequence" (a group of one
// character), "unexpected end of base64 stream" (padding missing at the end), "expecting '=' for
// base64 stream" (something else where padding belongs), "unexpected input in base64 string"
// (any other character, blanks and line breaks included, or text after the padding).
std::vector<unsigned char> Base64Decode(const std::string& text);
// The Base64 text of the bytes, padded to a multiple of four characters.
std::string Base64Encode(const std::vector<unsigned char>& bytes);
