// Parsing a preprocessed script into its resources (the statements are described in
// platform/rc/README.md).
#pragma once

#include "platform/rc/RcModel.h"

namespace velmora_rc {

// The private methods share one token list and one position in it, so the order in which they are
// called is the order in which the script is read. The tokens are handed over once, at
// construction, so an object serves a single script.
class Parser {
public:
  explicit Parser(std::vector<Token> tokens);
  Script Parse();

private:
  const Token& Peek(size_t ahead = 0) const;
  const Token& Next();
  bool Accept(const char* text);
  void Expect(const char* text);
  bool AtBegin() const;
  void ExpectBegin();
  bool AcceptEnd();
  // Marked noreturn, so callers need no return after it; a definition that came back to its caller
  // would be undefined behaviour.
  [[noreturn]] void Fail(const std::string& message) const;

  std::int64_t Number();
  std::uint16_t Word(const char* what);
  std::uint32_t Style(std::uint32_t base);
  std::string String();
  ResId Name();
  // The result of Accept is dropped, which is what makes a missing comma acceptable.
  void OptionalComma() { Accept(","); }
  void SkipMemoryFlags();
  void ResourceOptions();
  void Language();
  std::vector<std::uint8_t> ReadFile(const Token& at);

  void StringTable();
  void DialogResource(const ResId& name, bool extended);
  void DialogOptions(Dialog& d);
  void DialogControls(Dialog& d);
  Control ControlStatement(const Dialog& d, bool bottomRow);
  void ControlText(Control& c);
  void ControlId(const Dialog& d, Control& c);
  void ControlRect(const Dialog& d, Control& c, bool sizeOptional);
  void ControlTail(const Dialog& d, Control& c, bool withStyle);
  void Placement(Control& c);
  void MenuResource(const ResId& name, bool extended);
  std::vector<MenuItem> MenuItems(bool extended);
  void AcceleratorResource(const ResId& name);
  Accelerator AcceleratorEntry();
  // Being static, it cannot look at the current token, so the place to report must be passed in.
  static std::uint16_t AcceleratorKey(const std::u32string& text, bool virtKey, const Location& where);
  void FileResource(const ResId& name, const ResId& type, const char* kind);
  void DataResource(const ResId& name, const ResId& type);
  void VersionResource();
  void ToolbarResource(const ResId& name);
  void CheckUnique(const ResId& type, const ResId& name, const Location& where);

  std::vector<Token> tokens_;
  size_t pos_ = 0;
  Script script_;
  // An ordered map, so ResId needs a strict ordering for its pairs to serve as keys.
  std::map<std::pair<ResId, ResId>, Location> seen_;
};

} // namespace velmora_rc
