/*
 * Builds a UTF-8 XML document in one string as elements are started, filled and ended in nesting
 * order. A start tag stays open until text, a child or the end arrives, which leaves room for
 * attributes and lets an empty element close as "/>". The stack of open elements supplies the
 * end-tag names, the indentation depth and the choice of whether an end tag gets its own line.
 */
#include "platform/xml/XmlStreamWriter.h"

#include <cstdint>

namespace platform::xml {

void AppendEscaped(std::string* out, std::string_view text, bool attribute)
{
  // Going byte by byte is enough: the bytes of a multi-byte UTF-8 character are 0x80 or above and
  // cannot match the ASCII cases.
  for (char c : text) {
    switch (c) {
    case '&':
      out->append("&amp;");
      break;
    case '<':
      out->append("&lt;");
      break;
    case '>':
      // XML forbids "]]>" in text, so '>' is escaped there.
      out->append(attribute ? ">" : "&gt;");
      break;
    case '"':
      out->append(attribute ? "&quot;" : "\"");
      break;
    case '\r':
      out->append("&#xD;");
      break;
    case '\n':
      // A parser reads a literal line feed or tab in an attribute value as a space; a character
      // reference survives.
      out->append(attribute ? "&#xA;" : "\n");
      break;
    case '\t':
      out->append(attribute ? "&#x9;" : "\t");
      break;
    default:
      out->push_back(c);
    }
  }
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool XmlChar(std::uint32_t cp)
{
  if (cp < 0x20)
    return cp == 0x9 || cp == 0xA || cp == 0xD;
  if (cp >= 0xD800 && cp <= 0xDFFF)
    return false;
  return cp != 0xFFFE && cp != 0xFFFF && cp <= 0x10FFFF;
}

} // namespace

std::string ReplaceNonXmlCharacters(std::string_view s)
{
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (XmlChar(b))
        out.push_back(static_cast<char>(b));
      else
        out.append(kReplacement);
      ++i;
      continue;
    }
    std::size_t len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
    // The chain above gives 3 for F5 to FF too, though these bytes start no character.
    if (b > 0xF4)
      len = 0;
    std::uint32_t cp = len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
    bool ok = len != 0 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80)
        ok = false;
      // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      cp = cp << 6 | (c & 0x3F);
    }
    // Overlong forms are no UTF-8.
    if (ok && ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)))
      ok = false;
    if (ok && XmlChar(cp)) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out.append(kReplacement);
      // A well-formed but forbidden character is skipped whole and leaves one mark. A broken
      // sequence advances one byte, so a valid character right after a bad lead byte is kept.
      i += ok ? len : 1;
    }
  }
  return out;
}

XmlStreamWriter::XmlStreamWriter() : XmlStreamWriter(Format{}) {}

XmlStreamWriter::XmlStreamWriter(Format format) : format_(std::move(format))
{
  if (format_.declaration) {
    out_.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    started_ = true;
  }
}

void XmlStreamWriter::NewLine(std::size_t depth)
{
  if (!format_.indent)
    return;
  // Without a declaration, the first element starts the document with no empty line before it.
  if (started_)
    out_.append(format_.newline);
  for (std::size_t k = 0; k < depth; ++k)
    out_.append(format_.indentUnit);
}

void XmlStreamWriter::CloseStartTag()
{
  if (startTagOpen_) {
    out_.push_back('>');
    startTagOpen_ = false;
  }
}

void XmlStreamWriter::StartElement(std::string_view name)
{
  CloseStartTag();
  if (!open_.empty())
    open_.back().hasElements = true;
  // Measured before the push, so the root gets depth 0 and its children one indent unit.
  NewLine(open_.size());
  started_ = true;
  out_.push_back('<');
  out_.append(ReplaceNonXmlCharacters(name));
  open_.push_back(Open{std::string(name), false, false});
  startTagOpen_ = true;
}

void XmlStreamWriter::Attribute(std::string_view name, std::string_view value)
{
  out_.push_back(' ');
  out_.append(ReplaceNonXmlCharacters(name));
  out_.append("=\"");
  AppendEscaped(&out_, ReplaceNonXmlCharacters(value), true);
  out_.push_back('"');
}

void XmlStreamWriter::Text(std::string_view text)
{
  if (text.empty() || open_.empty())
    return;
  CloseStartTag();
  open_.back().hasText = true;
  AppendEscaped(&out_, ReplaceNonXmlCharacters(text), false);
}

void XmlStreamWriter::EndElement()
{
  if (open_.empty())
    return;
  Open top = std::move(open_.back());
  open_.pop_back();
  if (startTagOpen_) {
    out_.append("/>");
    startTagOpen_ = false;
  } else {
    // An element that also holds text gets no line break here, since that would add to its text.
    if (top.hasElements && !top.hasText)
      NewLine(open_.size());
    out_.append("</").append(ReplaceNonXmlCharacters(top.name)).append(">");
  }
  if (open_.empty() && format_.indent)
    out_.append(format_.newline);
}

} // namespace platform::xml
