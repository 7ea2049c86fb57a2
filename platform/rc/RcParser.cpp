#include "platform/rc/RcParser.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace velmora_rc {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsTabStop = 0x00010000,
                        kWsGroup = 0x00020000, kWsBorder = 0x00800000, kWsPopup = 0x80000000,
                        kWsSysMenu = 0x00080000, kWsCaption = 0x00C00000, kDsSetFont = 0x40,
                        kDsModalFrame = 0x80, kDsCenter = 0x800;

std::string Upper(std::string s)
{
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Controls written with a text first: class and default style.
struct TextControl {
  const char* keyword;
  const char* className;
  std::uint32_t style;
};
const TextControl kTextControls[] = {
    {"LTEXT", "Static", 0x0 | kWsGroup},
    {"RTEXT", "Static", 0x2 | kWsGroup},
    {"CTEXT", "Static", 0x1 | kWsGroup},
    {"PUSHBUTTON", "Button", 0x0 | kWsTabStop},
    {"DEFPUSHBUTTON", "Button", 0x1 | kWsTabStop},
    {"CHECKBOX", "Button", 0x2 | kWsTabStop},
    {"AUTOCHECKBOX", "Button", 0x3 | kWsTabStop},
    {"RADIOBUTTON", "Button", 0x4},
    {"AUTORADIOBUTTON", "Button", 0x9},
    {"STATE3", "Button", 0x5 | kWsTabStop},
    {"AUTO3STATE", "Button", 0x6 | kWsTabStop},
    {"GROUPBOX", "Button", 0x7},
    {"PUSHBOX", "Button", 0xA | kWsTabStop},
};
// The kind field of a combo box's style, and its default kind.
constexpr std::uint32_t kComboKindMask = 0x3;
constexpr std::uint32_t kComboSimple = 0x1;
// Controls written with an id first.
const TextControl kIdControls[] = {
    {"EDITTEXT", "Edit", 0x0 | kWsBorder | kWsTabStop},
    {"COMBOBOX", "ComboBox", 0x1 | kWsTabStop},
    {"LISTBOX", "ListBox", 0x1 | kWsBorder},
    {"SCROLLBAR", "ScrollBar", 0x0},
};

// Class names written as keywords in CONTROL statements, and the usual spelling of classes.
const char* const kKnownClasses[] = {
    "Button",          "Edit",           "Static",          "ListBox",           "ScrollBar",
    "ComboBox",        "SysListView32",  "SysTabControl32", "msctls_progress32", "msctls_trackbar32",
    "msctls_updown32", "SysTreeView32",  "RichEdit20W",     "RichEdit20A",       "SysDateTimePick32",
    "SysMonthCal32",   "SysIPAddress32", "SysLink",         "msctls_hotkey32",   "SysAnimate32",
    "SysHeader32",     "ComboBoxEx32"};

std::string CanonicalClass(const std::string& name)
{
  for (const char* known : kKnownClasses)
    if (Upper(known) == Upper(name))
      return known;
  return name;
}

const char* const kMemoryFlags[] = {"DISCARDABLE", "MOVEABLE",   "FIXED",  "PURE",     "IMPURE",
                                    "PRELOAD",     "LOADONCALL", "SHARED", "NONSHARED"};

const char* const kTypeKeywords[] = {"DIALOG",  "DIALOGEX", "MENU",   "MENUEX",       "ACCELERATORS",
                                     "BITMAP",  "ICON",     "CURSOR", "RCDATA",       "VERSIONINFO",
                                     "TOOLBAR", "HTML",     "FONT",   "MESSAGETABLE", "DLGINIT"};

bool StartsWith(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> prefix)
{
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool IsPng(const std::vector<std::uint8_t>& b)
{
  return StartsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
}

} // namespace

Parser::Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

const Token& Parser::Peek(size_t ahead) const
{
  static Token end;
  if (pos_ + ahead < tokens_.size())
    return tokens_[pos_ + ahead];
  end.where = tokens_.empty() ? Location{} : tokens_.back().where;
  return end;
}

const Token& Parser::Next()
{
  const Token& t = Peek();
  if (pos_ < tokens_.size())
    ++pos_;
  return t;
}

bool Parser::Accept(const char* text)
{
  if (!Peek().Is(text))
    return false;
  ++pos_;
  return true;
}

void Parser::Expect(const char* text)
{
  if (!Accept(text))
    Fail(std::string("'") + text + "' expected");
}

bool Parser::AtBegin() const
{
  return Peek().Is("BEGIN") || Peek().Is("{");
}

void Parser::ExpectBegin()
{
  if (!Accept("BEGIN") && !Accept("{"))
    Fail("BEGIN expected");
}

bool Parser::AcceptEnd()
{
  if (Peek().kind == TokenKind::End)
    Fail("END expected before the end of the script");
  return Accept("END") || Accept("}");
}

void Parser::Fail(const std::string& message) const
{
  const Token& t = Peek();
  std::string found = t.kind == TokenKind::End      ? " (found the end of the script)"
                      : t.kind == TokenKind::String ? " (found a string)"
                                                    : " (found '" + t.text + "')";
  throw RcError(t.where, message + found);
}

std::int64_t Parser::Number()
{
  return EvaluateExpression(tokens_, pos_, false);
}

std::uint16_t Parser::Word(const char* what)
{
  const Location where = Peek().where;
  const std::int64_t v = Number();
  if (v < -32768 || v > 0xFFFF)
    throw RcError(where, std::string(what) + " " + std::to_string(v) + " does not fit in 16 bits");
  return static_cast<std::uint16_t>(v);
}

// A style: terms joined by `|`; `NOT term` removes the term's bits from what is there so
// far, including the defaults of the statement.
std::uint32_t Parser::Style(std::uint32_t base)
{
  std::uint32_t value = base;
  do {
    const bool remove = Accept("NOT");
    const std::uint32_t term =
        static_cast<std::uint32_t>(EvaluateExpression(tokens_, pos_, false, kBitOrPrecedence + 1));
    value = remove ? (value & ~term) : (value | term);
  } while (Accept("|"));
  return value;
}

std::string Parser::String()
{
  if (Peek().kind != TokenKind::String)
    Fail("string expected");
  const Location where = Peek().where;
  std::string text = Next().text;
  while (Peek().kind == TokenKind::String) // adjacent literals join
    text += Next().text;
  DecodeUtf8(text, where); // every text of the script is UTF-8
  return text;
}

ResId Parser::Name()
{
  const Token& t = Peek();
  ResId id;
  if (t.kind == TokenKind::String) {
    id.isNumber = false;
    id.text = Upper(String());
  } else if (t.kind == TokenKind::Identifier && !t.Is("NOT")) {
    id.isNumber = false;
    id.text = Upper(Next().text);
  } else {
    id.number = Word("resource id");
  }
  if (!id.isNumber && id.text.empty())
    Fail("empty resource name");
  return id;
}

void Parser::SkipMemoryFlags()
{
  while (Peek().kind == TokenKind::Identifier && std::any_of(std::begin(kMemoryFlags), std::end(kMemoryFlags),
                                                             [&](const char* f) { return Peek().Is(f); }))
    ++pos_;
}

// Memory flags and the optional statements of a resource, up to its BEGIN.
void Parser::ResourceOptions()
{
  SkipMemoryFlags();
  while (!AtBegin()) {
    if (Accept("LANGUAGE"))
      Language();
    else if (Accept("CHARACTERISTICS") || Accept("VERSION"))
      Number();
    else
      Fail("BEGIN expected");
  }
}

void Parser::Language()
{
  const Location where = Peek().where;
  const std::uint16_t primary = Word("language");
  Expect(",");
  const std::uint16_t sub = Word("sub-language");
  const std::uint16_t lang = static_cast<std::uint16_t>((sub << 10) | primary);
  if (script_.language && *script_.language != lang)
    throw RcError(where, "a script holds one language; this LANGUAGE differs from the first");
  script_.language = lang;
}

std::vector<std::uint8_t> Parser::ReadFile(const Token& at)
{
  const fs::path path = ScriptFilePath(at.text, fs::path(at.where.file).parent_path().string());
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw RcError(at.where, "cannot open '" + path.string() + "'");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  script_.referencedFiles.push_back(fs::absolute(path).lexically_normal().string());
  return bytes;
}

void Parser::CheckUnique(const ResId& type, const ResId& name, const Location& where)
{
  auto [it, inserted] = seen_.emplace(std::make_pair(type, name), where);
  if (!inserted)
    throw RcError(where, "resource " + name.Describe() + " of type " + type.Describe() +
                             " is already defined at " + it->second.file + ":" +
                             std::to_string(it->second.line));
}

Script Parser::Parse()
{
  while (Peek().kind != TokenKind::End) {
    if (Accept("LANGUAGE")) {
      Language();
      continue;
    }
    if (Accept("STRINGTABLE")) {
      StringTable();
      continue;
    }
    const Location where = Peek().where;
    const ResId name = Name();
    const Token& typeToken = Peek();
    if (typeToken.kind == TokenKind::End)
      throw RcError(where, "resource type expected after " + name.Describe());
    const std::string type = typeToken.kind == TokenKind::Identifier ? typeToken.text : "";
    if (type == "DIALOG" || type == "DIALOGEX") {
      ++pos_;
      CheckUnique(ResId{true, kRtDialog, {}}, name, where);
      DialogResource(name, type == "DIALOGEX");
    } else if (type == "MENU" || type == "MENUEX") {
      ++pos_;
      CheckUnique(ResId{true, kRtMenu, {}}, name, where);
      MenuResource(name, type == "MENUEX");
    } else if (type == "ACCELERATORS") {
      ++pos_;
      CheckUnique(ResId{true, kRtAccelerator, {}}, name, where);
      AcceleratorResource(name);
    } else if (type == "BITMAP") {
      ++pos_;
      FileResource(name, ResId{true, kRtBitmap, {}}, "BITMAP");
    } else if (type == "ICON") {
      ++pos_;
      FileResource(name, ResId{true, kRtGroupIcon, {}}, "ICON");
    } else if (type == "CURSOR") {
      ++pos_;
      FileResource(name, ResId{true, kRtGroupCursor, {}}, "CURSOR");
    } else if (type == "RCDATA") {
      ++pos_;
      DataResource(name, ResId{true, kRtRcData, {}});
    } else if (type == "HTML") {
      ++pos_;
      DataResource(name, ResId{true, 23, {}});
    } else if (type == "VERSIONINFO") {
      ++pos_;
      VersionResource();
    } else if (type == "TOOLBAR") {
      ++pos_;
      CheckUnique(ResId{true, 241, {}}, name, where);
      ToolbarResource(name);
    } else if (type == "FONT" || type == "MESSAGETABLE" || type == "DLGINIT") {
      Fail("resource type " + type + " is not supported");
    } else {
      // A type of the script's own ("WAVE", a number ...) holding a file or data.
      if (typeToken.kind == TokenKind::String || typeToken.kind == TokenKind::Punct)
        Fail("resource type expected after " + name.Describe());
      ResId custom = Name();
      if (custom.isNumber && custom.number == 0)
        throw RcError(typeToken.where, "resource type 0 is not valid");
      DataResource(name, custom);
    }
  }
  return std::move(script_);
}

// ---- string tables ----

void Parser::StringTable()
{
  ResourceOptions();
  ExpectBegin();
  while (!AcceptEnd()) {
    const Location where = Peek().where;
    const std::uint16_t id = Word("string id");
    OptionalComma();
    std::string text = String();
    DecodeUtf8(text, where);
    if (!script_.strings.emplace(id, std::move(text)).second)
      throw RcError(where, "string " + std::to_string(id) + " is already defined");
  }
}

// ---- dialogs ----

void Parser::DialogResource(const ResId& name, bool extended)
{
  Dialog d;
  d.extended = extended;
  SkipMemoryFlags();
  if (Accept("AUTO")) {
    d.autoLayout = true;
    if (Peek().kind == TokenKind::Number || Peek().Is("("))
      d.autoWidth = Word("dialog width");
  } else {
    d.x = static_cast<std::int16_t>(Word("x"));
    Expect(",");
    d.y = static_cast<std::int16_t>(Word("y"));
    Expect(",");
    d.cx = static_cast<std::int16_t>(Word("width"));
    Expect(",");
    d.cy = static_cast<std::int16_t>(Word("height"));
    if (extended && Accept(","))
      d.helpId = static_cast<std::uint32_t>(Number());
  }
  DialogOptions(d);
  DialogControls(d);
  script_.dialogs.emplace_back(name, std::move(d));
}

void Parser::DialogOptions(Dialog& d)
{
  bool styleGiven = false, captionGiven = false;
  std::uint32_t style = 0;
  while (!AtBegin()) {
    if (Accept("STYLE")) {
      style = Style(0);
      styleGiven = true;
    } else if (Accept("EXSTYLE")) {
      d.exStyle = Style(0);
    } else if (Accept("CAPTION")) {
      d.caption = String();
      DecodeUtf8(d.caption, tokens_[pos_ - 1].where);
      captionGiven = true;
    } else if (Accept("FONT")) {
      d.hasFont = true;
      d.pointSize = Word("point size");
      Expect(",");
      d.face = String();
      if (Accept(",")) {
        d.weight = Word("weight");
        if (Accept(",")) {
          d.italic = Number() != 0;
          if (Accept(","))
            d.charset = Word("character set");
        }
      }
    } else if (Accept("MENU")) {
      d.menu = Name();
    } else if (Accept("CLASS")) {
      d.windowClass = Name();
    } else if (Accept("LANGUAGE")) {
      Language();
    } else if (Accept("CHARACTERISTICS") || Accept("VERSION")) {
      Number();
    } else {
      Fail("dialog statement or BEGIN expected");
    }
  }
  // An automatic dialog is a centred modal dialog unless its STYLE says otherwise.
  const std::uint32_t defaults = d.autoLayout
                                     ? (kWsPopup | kWsCaption | kWsSysMenu | kDsModalFrame | kDsCenter)
                                     : (kWsPopup | kWsBorder | kWsSysMenu);
  d.style = styleGiven ? style : defaults;
  if (captionGiven)
    d.style |= kWsCaption;
  if (d.hasFont)
    d.style |= kDsSetFont;
}

void Parser::DialogControls(Dialog& d)
{
  ExpectBegin();
  bool bottomRow = false;
  bool bottomRowDeclared = false;
  while (!AcceptEnd()) {
    if (d.autoLayout && Accept("BUTTONS")) {
      if (bottomRowDeclared)
        throw RcError(tokens_[pos_ - 1].where, "BUTTONS appears twice in one dialog");
      bottomRow = bottomRowDeclared = true;
      continue;
    }
    d.controls.push_back(ControlStatement(d, bottomRow));
  }
  if (d.autoLayout && !bottomRowDeclared) {
    // No bottom row written: OK and Cancel.
    Control ok;
    ok.className = "Button";
    ok.text = "OK";
    ok.id = 1;
    ok.style = kWsChild | kWsVisible | kWsTabStop | 0x1;
    ok.placement.bottomRow = true;
    Control cancel = ok;
    cancel.text = "Cancel";
    cancel.id = 2;
    cancel.style = kWsChild | kWsVisible | kWsTabStop;
    d.controls.push_back(ok);
    d.controls.push_back(cancel);
  }
}

// The text of a control: a string, or a resource named by a word or a number (icons, bitmaps).
void Parser::ControlText(Control& c)
{
  if (Peek().kind == TokenKind::String)
    c.text = String();
  else if (Peek().kind == TokenKind::Identifier && !Peek().Is("NOT"))
    c.text = Next().text;
  else
    c.textOrdinal = Word("control text ordinal");
}

void Parser::ControlId(const Dialog& d, Control& c)
{
  const std::int64_t v = Number();
  if (v < -1 || v > 0xFFFFFFFFll)
    throw RcError(c.where, "control id " + std::to_string(v) + " is out of range");
  c.id = static_cast<std::uint32_t>(v);
  if (!d.extended && v == -1)
    c.id = 0xFFFF;
  else if (!d.extended && v > 0xFFFF)
    throw RcError(c.where, "control id " + std::to_string(v) + " does not fit in 16 bits (use DIALOGEX)");
}

// ", x, y, cx, cy" (the size may be left out when `sizeOptional`); nothing in an automatic dialog.
void Parser::ControlRect(const Dialog& d, Control& c, bool sizeOptional)
{
  if (d.autoLayout)
    return;
  Expect(",");
  c.x = static_cast<std::int16_t>(Word("x"));
  Expect(",");
  c.y = static_cast<std::int16_t>(Word("y"));
  if (sizeOptional && !Peek().Is(","))
    return;
  Expect(",");
  c.cx = static_cast<std::int16_t>(Word("width"));
  Expect(",");
  c.cy = static_cast<std::int16_t>(Word("height"));
}

// "[, style] [, exstyle [, helpId]]" after the position; CONTROL gives its style earlier.
void Parser::ControlTail(const Dialog& d, Control& c, bool withStyle)
{
  if (withStyle) {
    if (!Accept(","))
      return;
    c.style = Style(c.style);
  }
  if (Accept(",")) {
    c.exStyle = Style(0);
    if (d.extended && Accept(","))
      c.helpId = static_cast<std::uint32_t>(Number());
  }
}

Control Parser::ControlStatement(const Dialog& d, bool bottomRow)
{
  Control c;
  c.where = Peek().where;
  c.placement.bottomRow = bottomRow;
  if (Peek().kind != TokenKind::Identifier)
    Fail("control statement expected");
  const std::string kw = Next().text;
  const auto form = [&](const auto& table) -> const TextControl* {
    for (const TextControl& t : table)
      if (kw == t.keyword)
        return &t;
    return nullptr;
  };
  if (const TextControl* textForm = form(kTextControls)) {
    c.className = textForm->className;
    c.style = kWsChild | kWsVisible | textForm->style;
    if (Peek().kind != TokenKind::String)
      Fail(kw + " expects its text first");
    ControlText(c);
    Expect(",");
    ControlId(d, c);
    ControlRect(d, c, false);
    ControlTail(d, c, true);
  } else if (const TextControl* idForm = form(kIdControls)) {
    c.className = idForm->className;
    c.style = kWsChild | kWsVisible | idForm->style;
    // A combo box's kind is a field, not a flag: a kind the statement gives replaces the default
    // one (ORed in, a drop-down would become a drop-down list without its edit field).
    const bool combo = kw == "COMBOBOX";
    if (combo)
      c.style &= ~kComboKindMask;
    ControlId(d, c);
    ControlRect(d, c, false);
    ControlTail(d, c, true);
    if (combo && (c.style & kComboKindMask) == 0)
      c.style |= kComboSimple;
  } else if (kw == "ICON") {
    c.className = "Static";
    c.style = kWsChild | kWsVisible | 0x3;
    ControlText(c);
    Expect(",");
    ControlId(d, c);
    ControlRect(d, c, true);
    ControlTail(d, c, true);
  } else if (kw == "CONTROL") {
    ControlText(c);
    Expect(",");
    ControlId(d, c);
    Expect(",");
    if (Peek().kind == TokenKind::String)
      c.className = CanonicalClass(String());
    else if (Peek().kind == TokenKind::Identifier)
      c.className = CanonicalClass(Next().text);
    else
      Fail("control class expected");
    Expect(",");
    c.style = Style(kWsChild | kWsVisible);
    ControlRect(d, c, false);
    ControlTail(d, c, false);
  } else {
    throw RcError(c.where, "unknown control statement '" + kw + "'");
  }
  if (d.autoLayout)
    Placement(c);
  if (AtBegin())
    Fail("control data blocks are not supported");
  return c;
}

// Layout words of a control in an automatic dialog.
void Parser::Placement(Control& c)
{
  for (;;) {
    if (Accept("LABEL")) {
      c.placement.label = String();
      DecodeUtf8(c.placement.label, c.where);
      c.placement.labelAbove = Accept("ABOVE");
    } else if (Accept("WIDTH")) {
      c.placement.width = Word("width");
    } else if (Accept("HEIGHT")) {
      c.placement.height = Word("height");
    } else if (Accept("SAMEROW")) {
      c.placement.sameRow = true;
    } else {
      break;
    }
  }
  if (!c.placement.label.empty() && (c.placement.sameRow || c.placement.bottomRow))
    throw RcError(c.where, "LABEL is for a control that starts a row");
}

// ---- menus ----

void Parser::MenuResource(const ResId& name, bool extended)
{
  Menu m;
  m.extended = extended;
  ResourceOptions();
  const Location where = Peek().where;
  m.items = MenuItems(extended);
  if (m.items.empty())
    throw RcError(where, "menu " + name.Describe() + " has no items");
  script_.menus.emplace_back(name, std::move(m));
}

std::vector<MenuItem> Parser::MenuItems(bool extended)
{
  static const std::pair<const char*, std::uint32_t> kOptions[] = {
      {"GRAYED", 0x1},     {"INACTIVE", 0x2}, {"CHECKED", 0x8},    {"MENUBARBREAK", 0x20},
      {"MENUBREAK", 0x40}, {"HELP", 0x4000},  {"OWNERDRAW", 0x100}};
  ExpectBegin();
  std::vector<MenuItem> items;
  while (!AcceptEnd()) {
    MenuItem item;
    const Location where = Peek().where;
    if (Accept("POPUP")) {
      item.popup = true;
    } else if (!Accept("MENUITEM")) {
      Fail("MENUITEM or POPUP expected");
    }
    if (!item.popup && Accept("SEPARATOR")) {
      item.separator = true;
      if (extended)
        item.flags = 0x800;
      items.push_back(item);
      continue;
    }
    item.text = String();
    DecodeUtf8(item.text, where);
    if (extended) {
      // MENUITEM text [, id [, type [, state]]]; POPUP adds [, helpId]; fields may be empty.
      std::uint32_t* fields[] = {&item.id, &item.flags, &item.state, &item.helpId};
      const int count = item.popup ? 4 : 3;
      for (int f = 0; f < count && Accept(","); ++f)
        if (!Peek().Is(",") && !AtBegin() && !Peek().Is("MENUITEM") && !Peek().Is("POPUP") &&
            !Peek().Is("END") && !Peek().Is("}"))
          *fields[f] = static_cast<std::uint32_t>(f == 1 || f == 2 ? Style(0) : Number());
      item.separator = (item.flags & 0x800) != 0;
    } else {
      if (!item.popup) {
        Expect(",");
        const std::int64_t v = Number();
        if (v < -32768 || v > 0xFFFF)
          throw RcError(where, "menu id " + std::to_string(v) + " does not fit in 16 bits (use MENUEX)");
        item.id = static_cast<std::uint16_t>(v);
      }
      for (;;) {
        OptionalComma();
        const auto* option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                          [&](const auto& o) { return Peek().Is(o.first); });
        if (option == std::end(kOptions))
          break;
        ++pos_;
        item.flags |= option->second;
      }
    }
    if (item.popup) {
      item.children = MenuItems(extended);
      if (item.children.empty())
        throw RcError(where, "POPUP \"" + item.text + "\" has no items");
    }
    items.push_back(std::move(item));
  }
  return items;
}

// ---- accelerators ----

// The key of an accelerator written as text: one character, or "^" and a letter for the
// control character.
std::uint16_t Parser::AcceleratorKey(const std::u32string& text, bool virtKey, const Location& where)
{
  if (text.size() == 2 && text[0] == U'^') {
    if (virtKey)
      throw RcError(where, "a \"^X\" control-character key cannot be VIRTKEY");
    const char32_t letter = text[1] >= U'a' && text[1] <= U'z' ? text[1] - U'a' + U'A' : text[1];
    if (letter < U'@' || letter > U'_')
      throw RcError(where, "\"^\" must be followed by a letter");
    return static_cast<std::uint16_t>(letter - U'@');
  }
  if (text.size() != 1 || text[0] > 0xFFFF)
    throw RcError(where, "an accelerator key is one character or \"^\" and a letter");
  // Virtual-key codes of letters are those of the capitals.
  if (virtKey && text[0] >= U'a' && text[0] <= U'z')
    return static_cast<std::uint16_t>(text[0] - U'a' + U'A');
  return static_cast<std::uint16_t>(text[0]);
}

Accelerator Parser::AcceleratorEntry()
{
  static const std::pair<const char*, std::uint8_t> kOptions[] = {
      {"VIRTKEY", 0x01}, {"NOINVERT", 0x02}, {"SHIFT", 0x04}, {"CONTROL", 0x08}, {"ALT", 0x10}, {"ASCII", 0}};
  const Location where = Peek().where;
  Accelerator a;
  std::optional<std::u32string> keyText;
  if (Peek().kind == TokenKind::String) {
    keyText = DecodeUtf8(String(), where);
  } else {
    const std::int64_t v = Number();
    if (v < 0 || v > 0xFFFF)
      throw RcError(where, "accelerator key " + std::to_string(v) + " is out of range");
    a.key = static_cast<std::uint16_t>(v);
  }
  Expect(",");
  const std::int64_t command = Number();
  if (command < -32768 || command > 0xFFFF)
    throw RcError(where, "accelerator command " + std::to_string(command) + " does not fit in 16 bits");
  a.command = static_cast<std::uint16_t>(command);
  bool ascii = false;
  while (Accept(",")) {
    const auto* option = std::find_if(std::begin(kOptions), std::end(kOptions),
                                      [&](const auto& o) { return Peek().Is(o.first); });
    if (option == std::end(kOptions))
      Fail("accelerator option expected (VIRTKEY, ASCII, NOINVERT, SHIFT, CONTROL, ALT)");
    ++pos_;
    a.flags |= option->second;
    ascii = ascii || option->second == 0;
  }
  const bool virtKey = (a.flags & 0x01) != 0;
  if (virtKey && ascii)
    throw RcError(where, "an accelerator is VIRTKEY or ASCII, not both");
  if (keyText)
    a.key = AcceleratorKey(*keyText, virtKey, where);
  if (!virtKey && (a.flags & 0x0C))
    throw RcError(where, "SHIFT and CONTROL apply to VIRTKEY accelerators only");
  return a;
}

void Parser::AcceleratorResource(const ResId& name)
{
  const Location where = Peek().where;
  ResourceOptions();
  ExpectBegin();
  std::vector<Accelerator> table;
  while (!AcceptEnd())
    table.push_back(AcceleratorEntry());
  if (table.empty())
    throw RcError(where, "accelerator table " + name.Describe() + " has no entries");
  script_.accelerators.emplace_back(name, std::move(table));
}

// ---- files and data ----

void Parser::FileResource(const ResId& name, const ResId& type, const char* kind)
{
  const Location where = Peek().where;
  CheckUnique(type, name, where);
  SkipMemoryFlags();
  if (Peek().kind != TokenKind::String)
    Fail(std::string(kind) + " expects a file name");
  const Token file = Next();
  std::vector<std::uint8_t> bytes = ReadFile(file);
  const std::string k = kind;
  const bool ok = k == "BITMAP"   ? StartsWith(bytes, {'B', 'M'}) && bytes.size() >= 26
                  : k == "ICON"   ? StartsWith(bytes, {0, 0, 1, 0}) || IsPng(bytes)
                  : k == "CURSOR" ? StartsWith(bytes, {0, 0, 2, 0}) || IsPng(bytes)
                                  : true;
  if (!ok)
    throw RcError(file.where, "'" + file.text + "' is not a " +
                                  (k == "BITMAP" ? std::string("BMP")
                                   : k == "ICON" ? "icon"
                                                 : "cursor") +
                                  " file");
  script_.binaries.push_back({type, name, std::move(bytes), where});
}

void Parser::DataResource(const ResId& name, const ResId& type)
{
  const Location where = Peek().where;
  CheckUnique(type, name, where);
  SkipMemoryFlags();
  BinaryResource r{type, name, {}, where};
  if (Peek().kind == TokenKind::String && !AtBegin()) {
    const Token file = Next();
    r.bytes = ReadFile(file);
    if (!type.isNumber && type.text == "WAVE" &&
        !(r.bytes.size() >= 12 && StartsWith(r.bytes, {'R', 'I', 'F', 'F'}) && r.bytes[8] == 'W' &&
          r.bytes[9] == 'A' && r.bytes[10] == 'V' && r.bytes[11] == 'E'))
      throw RcError(file.where, "'" + file.text + "' is not a WAVE file");
  } else {
    ExpectBegin();
    while (!AcceptEnd()) {
      if (Peek().kind == TokenKind::String) {
        const Token& s = Peek();
        const bool wide = s.wide;
        const Location at = s.where;
        const std::string text = String();
        if (wide) {
          for (char32_t ch : DecodeUtf8(text, at)) {
            auto put = [&](std::uint16_t u) {
              r.bytes.push_back(static_cast<std::uint8_t>(u));
              r.bytes.push_back(static_cast<std::uint8_t>(u >> 8));
            };
            if (ch >= 0x10000) {
              put(static_cast<std::uint16_t>(0xD800 + ((ch - 0x10000) >> 10)));
              put(static_cast<std::uint16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF)));
            } else {
              put(static_cast<std::uint16_t>(ch));
            }
          }
        } else {
          r.bytes.insert(r.bytes.end(), text.begin(), text.end());
        }
      } else {
        const bool dword = Peek().kind == TokenKind::Number && Peek().wide;
        const std::uint32_t v = static_cast<std::uint32_t>(Number());
        for (int b = 0; b < (dword ? 4 : 2); ++b)
          r.bytes.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
      }
      OptionalComma();
    }
  }
  script_.binaries.push_back(std::move(r));
}

void Parser::ToolbarResource(const ResId& name)
{
  const Location where = Peek().where;
  SkipMemoryFlags();
  const std::uint16_t width = Word("button width");
  Expect(",");
  const std::uint16_t height = Word("button height");
  ExpectBegin();
  std::vector<std::uint16_t> ids;
  while (!AcceptEnd()) {
    if (Accept("SEPARATOR")) {
      ids.push_back(0);
    } else {
      Expect("BUTTON");
      ids.push_back(Word("button id"));
    }
  }
  BinaryResource r{ResId{true, 241, {}}, name, {}, where};
  auto put = [&](std::uint16_t v) {
    r.bytes.push_back(static_cast<std::uint8_t>(v));
    r.bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  put(1);
  put(width);
  put(height);
  put(static_cast<std::uint16_t>(ids.size()));
  for (std::uint16_t v : ids)
    put(v);
  script_.binaries.push_back(std::move(r));
}

// ---- version information ----

void Parser::VersionResource()
{
  const Location where = Peek().where;
  if (script_.version)
    throw RcError(where, "a script holds one VERSIONINFO");
  VersionInfo v;
  const auto version = [&]() {
    std::uint64_t parts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
      parts[i] = Word("version part");
      if (!Accept(","))
        break;
    }
    return (parts[0] << 48) | (parts[1] << 32) | (parts[2] << 16) | parts[3];
  };
  while (!AtBegin()) {
    if (Accept("FILEVERSION"))
      v.fileVersion = version();
    else if (Accept("PRODUCTVERSION"))
      v.productVersion = version();
    else if (Accept("FILEFLAGS"))
      v.fileFlags = Style(0);
    else if (Accept("FILEFLAGSMASK") || Accept("FILEOS") || Accept("FILETYPE") || Accept("FILESUBTYPE"))
      Number();
    else
      Fail("version statement or BEGIN expected");
  }
  ExpectBegin();
  bool languageSeen = false;
  while (!AcceptEnd()) {
    Expect("BLOCK");
    const std::string block = String();
    ExpectBegin();
    if (block == "StringFileInfo") {
      while (!AcceptEnd()) {
        Expect("BLOCK");
        const Location at = Peek().where;
        const std::string lang = String();
        if (languageSeen)
          throw RcError(at, "a script holds one language; VERSIONINFO has a second string block");
        languageSeen = true;
        if (lang.size() != 8 || lang.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
          throw RcError(at, "string block name must be 8 hexadecimal digits (language and code page)");
        v.language = static_cast<std::uint16_t>(std::stoul(lang.substr(0, 4), nullptr, 16));
        v.codePage = static_cast<std::uint16_t>(std::stoul(lang.substr(4), nullptr, 16));
        ExpectBegin();
        while (!AcceptEnd()) {
          Expect("VALUE");
          const Location valueAt = Peek().where;
          std::string key = String();
          std::string value;
          if (Accept(","))
            value = String();
          if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos)
            throw RcError(valueAt, "version strings cannot hold a NUL character");
          DecodeUtf8(key, valueAt);
          DecodeUtf8(value, valueAt);
          v.strings.emplace_back(std::move(key), std::move(value));
        }
      }
    } else if (block == "VarFileInfo") {
      while (!AcceptEnd()) {
        Expect("VALUE");
        String();
        while (Accept(","))
          Number();
      }
    } else {
      Fail("StringFileInfo or VarFileInfo block expected");
    }
  }
  script_.version = std::move(v);
}

} // namespace velmora_rc
