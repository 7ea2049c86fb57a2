// Text helpers of the LandXML readers: splitting value lists at blanks and decoding the
// predefined entities and character references in the texts the importer keeps.
#pragma once

#include "platform/brastel/QelvString.h"

#include <string_view>
#include <vector>

namespace landxml {

using Text = qelv_text::CQelvStringT<wchar_t>;

// The pieces of the text between blanks (tabs and line ends count as blanks); no empty pieces.
std::vector<Text> SplitBlanks(const Text& text);
// "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#NNN;" and "&#xHH;" become their characters; a
// reference that is malformed or names no character is kept as it stands.
Text DecodeEntities(Text text);
// The numbers among the blank-separated pieces of the text, each read as IEUtils::StringToDouble
// reads a piece (0 for one that is no number or out of range), without making a text per piece.
// Gives the number of pieces; only the first `most` values are stored.
std::size_t ReadNumbers(const Text& text, double* values, std::size_t most);
// The same over the first `length` characters of `text`.
// `numbers`, when given, is cleared when one of the first `most` pieces is no number or lies
// beyond the number range (read as 0).
std::size_t ReadNumbers(const wchar_t* text, int length, double* values, std::size_t most,
                        bool* numbers = nullptr);
// The same over a line's bytes as the token reader hands them out (bytes 1 to 127, which read
// as the same characters widened): the same values as over the widened text.
std::size_t ReadNumbers(std::string_view bytes, double* values, std::size_t most, bool* numbers = nullptr);
// All of them.
std::vector<double> ReadNumbers(const Text& text);
// The text without every occurrence of `what`.
Text Without(const Text& text, const wchar_t* what);

} // namespace landxml
