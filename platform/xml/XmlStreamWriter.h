// A forward-only XML writer for documents built from data rather than from a DOM tree.
//
// It shares the DOM save's escaping (`AppendEscaped`), so a text or value reads back unchanged,
// and adds what the DOM save does not give: an indented layout (one indent unit per nesting
// level, each element on its own line, an element holding only text kept on one line) and a
// chosen line end. Text and names go in as UTF-8; every character that XML 1.0 cannot carry
// (control characters other than tab, line feed and carriage return, surrogates, U+FFFE,
// U+FFFF, and bytes that are not UTF-8) is written as U+FFFD, so the document stays readable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::xml {

// Appends `text` escaped for element content (`attribute` false) or for a double-quoted
// attribute value: '&', '<', '>' and carriage returns in content; '&', '<', '"', carriage
// returns, line feeds and tabs in values.
void AppendEscaped(std::string* out, std::string_view text, bool attribute);

// `text` with every character XML 1.0 cannot carry replaced by U+FFFD (see above).
std::string ReplaceNonXmlCharacters(std::string_view text);

class XmlStreamWriter {
public:
  struct Format {
    bool declaration = true;       // <?xml version="1.0" encoding="UTF-8"?>
    bool indent = true;            // one element a line, nested elements indented
    std::string newline = "\r\n";  // line end
    std::string indentUnit = "\t"; // one nesting level
  };

  XmlStreamWriter();
  explicit XmlStreamWriter(Format format);

  void StartElement(std::string_view name);
  // An attribute of the element just started (before any content).
  void Attribute(std::string_view name, std::string_view value);
  // Text content of the open element.
  void Text(std::string_view text);
  void EndElement();

  // Nesting depth: the number of open elements.
  std::size_t Depth() const { return open_.size(); }
  // The document written so far; complete once the root element is ended.
  const std::string& Bytes() const { return out_; }
  std::string Take() { return std::move(out_); }

private:
  struct Open {
    std::string name;
    bool hasElements = false;
    bool hasText = false;
  };
  void CloseStartTag();
  void NewLine(std::size_t depth);

  Format format_;
  std::string out_;
  std::vector<Open> open_;
  bool startTagOpen_ = false;
  bool started_ = false;
};

} // namespace platform::xml
