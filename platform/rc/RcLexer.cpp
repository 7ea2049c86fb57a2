/*
 * Turns a resource script into a flat list of macro-expanded tokens. Run calls ProcessFile, which
 * loads a file, converts it to UTF-8, blanks its comments and goes through it line by line: lines
 * starting with # go to Directive, active ones otherwise through Tokenize and Expand into tokens_.
 * An #include re-enters ProcessFile, so all files share macros_, files_, onceFiles_ and depth_,
 * while each keeps its own stack of conditionals. #if conditions use the same tokenizer and
 * macros, then the precedence-climbing Evaluator, which EvaluateExpression also offers to callers
 * outside. Errors leave as RcError with a position.
 */
#include "platform/rc/RcLexer.h"
#include "platform/base/Path.h"
#include "platform/base/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora_rc {

namespace fs = std::filesystem;
using platform::AppendUtf8;

RcError::RcError(const Location& where_, const std::string& message)
    : std::runtime_error(where_.file + ":" + std::to_string(where_.line) + ": " + message), where(where_)
{
}

namespace {

// The system headers that scripts customarily include for constants that are built in here.
const char* const kSystemHeaders[] = {"windows.h",  "winres.h",  "winresrc.h", "afxres.h",  "commctrl.h",
                                      "richedit.h", "winuser.h", "winver.h",   "dlgs.h",    "ntverp.h",
                                      "verrsrc.h",  "winnt.h",   "prsht.h",    "afxres.rc", "targetver.h"};

// Compares the last path component in lower case, so "sdk/WinUser.h" matches "winuser.h". Include
// asks this only after its search has failed, so a file of that name that is found gets read.
bool IsSystemHeader(const std::string& name)
{
  std::string lower = fs::path(name).filename().string();
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::any_of(std::begin(kSystemHeaders), std::end(kSystemHeaders),
                     [&](const char* h) { return lower == h; });
}

bool IsIdentStart(char c)
{
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentChar(char c)
{
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}


// A file saved as UTF-16 (little-endian, with its byte-order mark) read as UTF-8.
std::string Utf16LeToUtf8(const std::string& bytes, const Location& where)
{
  // An even size guarantees that bytes[i + 1] exists in every pass of the loop below.
  if (bytes.size() % 2)
    throw RcError(where, "UTF-16 file with an odd number of bytes");
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 2) {
    char32_t c = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    // The bound i + 3 makes sure a complete second unit follows. Example: D83D DE00 gives 0x10000
    // + (0x3D << 10) + 0x200 = 0x1F600, and the extra i += 2 skips the second unit.
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low =
          static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // A joined pair is at least 0x10000 by now, so a value still in this range is a surrogate
    // without its partner.
    if (c >= 0xD800 && c <= 0xDFFF)
      throw RcError(where, "UTF-16 file with an unpaired surrogate");
    AppendUtf8(out, c);
  }
  return out;
}

// Replaces // and /* */ comments by blanks, keeping line breaks and string literals.
std::string StripComments(const std::string& text, const Location& where)
{
  // Works on the whole text before it is split into lines, because a block comment may span
  // several. The line breaks it keeps are what let ProcessFile count lines correctly afterwards.
  std::string out;
  out.reserve(text.size());
  int line = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n')
      ++line;
    if (c == '"') {
      out += c;
      // Strings are copied unchanged so that the slashes in "a//b" do not start a comment. A line
      // break also ends the string, which confines an unbalanced quote to its own line.
      for (++i; i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
        out += text[i];
        // An escape is copied as a pair, so \" does not end the string. A backslash before a line
        // break is left alone, so the loop still sees the break.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n')
          out += text[++i];
      }
      if (i < text.size())
        out += text[i];
      // The outer loop steps past this character without looking at it, so the line has to be
      // counted here.
      if (i < text.size() && text[i] == '\n')
        ++line;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      // Stops one character before the line break; the outer loop then reaches the break itself,
      // copies it and counts it.
      while (i + 1 < text.size() && text[i + 1] != '\n')
        ++i;
    } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const int start = line;
      i += 2;
      while (i < text.size() && !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/')) {
        if (text[i] == '\n') {
          out += '\n';
          ++line;
        }
        ++i;
      }
      // Reports the line where the comment opened, since the current line is by now the last one
      // of the file.
      if (i >= text.size())
        throw RcError({where.file, start}, "unterminated comment");
      ++i;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

std::string Trim(const std::string& s)
{
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
    ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
    --e;
  return s.substr(b, e - b);
}

// Reads one string literal starting at text[i] == '"'; i ends after the closing quote.
std::string ReadString(const std::string& text, size_t& i, const Location& where)
{
  // Collects the decoded contents as UTF-8. Since a doubled quote stands for one quote, "a""b" is
  // the single string a"b and not two adjacent ones.
  std::string raw;
  for (++i;; ++i) {
    if (i >= text.size())
      throw RcError(where, "unterminated string");
    if (text[i] == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') { // "" is a quote inside the string
        raw += '"';
        ++i;
        continue;
      }
      ++i;
      break;
    }
    if (text[i] != '\\') {
      raw += text[i];
      continue;
    }
    if (++i >= text.size())
      throw RcError(where, "unterminated string");
    const char e = text[i];
    switch (e) {
    case 'n':
      raw += '\n';
      break;
    case 't':
      raw += '\t';
      break;
    case 'r':
      raw += '\r';
      break;
    case 'a':
      raw += '\b';
      break; // the menu convention: \a right-aligns the rest
    case '\\':
      raw += '\\';
      break;
    case '"':
      raw += '"';
      break;
    case '\'':
      raw += '\'';
      break;
    case 'x':
    case 'X': {
      char32_t value = 0;
      int digits = 0;
      // Takes as many hexadecimal digits as follow, up to four: \x41 is 'A', but \x41bc is the one
      // code point 0x41BC.
      while (digits < 4 && i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
        value = value * 16 + static_cast<char32_t>(std::stoi(std::string(1, text[++i]), nullptr, 16));
        ++digits;
      }
      if (digits == 0)
        throw RcError(where, "\\x without hexadecimal digits");
      AppendUtf8(raw, value);
      break;
    }
    default:
      // Up to three octal digits form one code point: \101 is 1 * 64 + 0 * 8 + 1 = 65, the letter
      // A.
      if (e >= '0' && e <= '7') {
        char32_t value = static_cast<char32_t>(e - '0');
        for (int d = 1; d < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7'; ++d)
          value = value * 8 + static_cast<char32_t>(text[++i] - '0');
        AppendUtf8(raw, value);
      } else {
        // An unknown escape keeps its backslash, so "\d" stays two characters.
        raw += '\\';
        raw += e;
      }
    }
  }
  return raw;
}

std::int64_t ReadNumber(const std::string& text, size_t& i, const Location& where)
{
  // Takes the whole run of letters, digits and underscores first, so that 12abc is rejected as
  // malformed instead of being split into a number and a name. i moves only on success, which
  // leaves it usable for the error texts.
  size_t end = i;
  while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
    ++end;
  std::string digits = text.substr(i, end - i);
  while (!digits.empty() && std::strchr("uUlL", digits.back()))
    digits.pop_back();
  int base = 10;
  size_t start = 0;
  // A lone "0" is too short for either prefix and stays decimal. "0x" without digits falls to the
  // octal case, where the x is refused.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    start = 2;
  } else if (digits.size() > 1 && digits[0] == '0') {
    base = 8;
    start = 1;
  }
  std::int64_t value = 0;
  for (size_t k = start; k < digits.size(); ++k) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(digits[k])));
    // 99 is larger than any base, so other letters and underscores fail the test below, as does an
    // 8 in an octal number.
    const int d =
        std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99);
    if (d >= base)
      throw RcError(where, "malformed number '" + text.substr(i, end - i) + "'");
    value = value * base + d;
    // Checking after every digit keeps value small enough that the next multiplication cannot
    // overflow 64 bits.
    if (value > 0xFFFFFFFFll)
      throw RcError(where, "number '" + text.substr(i, end - i) + "' does not fit in 32 bits");
  }
  if (digits.empty())
    throw RcError(where, "malformed number '" + text.substr(i, end - i) + "'");
  i = end;
  return value;
}

// Tokenize takes the first entry that matches, so the two-character operators must come before
// their one-character beginnings; otherwise "<<" would be read as two "<".
const char* const kPuncts[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>", ",", "|", "&", "+", "-", "*",
                               "/",  "%",  "~",  "!",  "(",  ")",  "{",  "}",  "<", ">", "^", "?", ":", "="};

} // namespace

// No End token is appended; code that reads the list has to treat a position past its end as the
// end, as Evaluator::Peek does. Every token gets the same location, that of the line passed in.
std::vector<Token> Tokenize(const std::string& text, const Location& where)
{
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    Token t;
    t.where = where;
    // Must be tested before identifiers, or the L would become a name of its own. It counts as a
    // prefix only when the quote follows directly, and i is moved onto the quote because
    // ReadString starts there.
    if ((c == 'L' || c == 'l') && i + 1 < text.size() && text[i + 1] == '"') {
      ++i;
      t.kind = TokenKind::String;
      t.wide = true;
      t.text = ReadString(text, i, where);
    } else if (c == '"') {
      t.kind = TokenKind::String;
      t.text = ReadString(text, i, where);
    } else if (c == '\'') {
      // A character constant counts its code, as in C.
      size_t end = i + 1;
      std::string body;
      while (end < text.size() && text[end] != '\'') {
        // Copies the backslash together with the character after it, so the quote in '\'' does not
        // end the constant.
        if (text[end] == '\\' && end + 1 < text.size())
          body += text[end++];
        body += text[end++];
      }
      if (end >= text.size() || body.empty())
        throw RcError(where, "malformed character constant");
      // The body is wrapped in double quotes so that ReadString can decode its escapes: '\n'
      // becomes the number 10. Decoding the result to code points lets a character of several
      // UTF-8 bytes count as one.
      std::string quoted = "\"" + body + "\"";
      size_t q = 0;
      const std::u32string value = DecodeUtf8(ReadString(quoted, q, where), where);
      if (value.size() != 1)
        throw RcError(where, "malformed character constant");
      t.kind = TokenKind::Number;
      t.number = value[0];
      t.text = text.substr(i, end + 1 - i);
      i = end + 1;
    } else if (IsIdentStart(c)) {
      const size_t start = i;
      while (i < text.size() && IsIdentChar(text[i]))
        ++i;
      t.kind = TokenKind::Identifier;
      t.text = text.substr(start, i - start);
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      t.kind = TokenKind::Number;
      const size_t start = i;
      t.number = ReadNumber(text, i, where);
      t.text = text.substr(start, i - start);
      // Looks at the original spelling, as ReadNumber has dropped the suffix. L is not a
      // hexadecimal digit, so finding one means a suffix.
      t.wide = t.text.find_first_of("lL") != std::string::npos;
    } else {
      const char* found = nullptr;
      for (const char* p : kPuncts)
        if (text.compare(i, std::strlen(p), p) == 0) {
          found = p;
          break;
        }
      if (!found)
        throw RcError(where, std::string("unexpected character '") + c + "'");
      t.kind = TokenKind::Punct;
      t.text = found;
      i += std::strlen(found);
    }
    tokens.push_back(std::move(t));
  }
  return tokens;
}

std::u32string DecodeUtf8(const std::string& text, const Location& where)
{
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot start a
    // character.
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0)
      throw RcError(where, "text is not valid UTF-8");
    // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes. Example: E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
    char32_t value = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        throw RcError(where, "text is not valid UTF-8");
      value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    // The smallest value allowed for each length; it refuses overlong forms such as C0 80, which
    // would decode to 0.
    const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (value < minimum[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
      throw RcError(where, "text is not valid UTF-8");
    out += value;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// ---- expressions ----

namespace {

// Parses and computes in one pass, without building a tree. pos refers to the caller's variable,
// so the caller sees how far the expression reached.
struct Evaluator {
  const std::vector<Token>& t;
  size_t& pos;
  bool unknownIsZero;

  const Token& Peek() const
  {
    // A default token has kind End, so the parser can look past the last token without checking
    // bounds.
    static const Token end;
    return pos < t.size() ? t[pos] : end;
  }
  Location Where() const { return pos < t.size() ? t[pos].where : (t.empty() ? Location{} : t.back().where); }

  static int Precedence(const Token& tok)
  {
    if (tok.kind != TokenKind::Punct)
      return -1;
    // Higher numbers bind tighter. Punctuation that is not listed, such as ")" or ",", yields -1
    // and so ends the expression.
    static const std::map<std::string, int> table = {{"||", 1},  {"&&", 2}, {"|", kBitOrPrecedence},
                                                     {"^", 6},   {"&", 7},  {"==", 8},
                                                     {"!=", 8},  {"<", 9},  {">", 9},
                                                     {"<=", 9},  {">=", 9}, {"<<", 10},
                                                     {">>", 10}, {"+", 11}, {"-", 11},
                                                     {"*", 12},  {"/", 12}, {"%", 12}};
    auto it = table.find(tok.text);
    return it == table.end() ? -1 : it->second;
  }

  std::int64_t Primary()
  {
    const Token& tok = Peek();
    if (tok.kind == TokenKind::Number) {
      ++pos;
      return tok.number;
    }
    if (tok.Is("(")) {
      ++pos;
      // Starting again at 0 admits every operator inside parentheses, even when the caller's
      // minimum excludes "|" outside them.
      const std::int64_t v = Binary(0);
      if (!Peek().Is(")"))
        throw RcError(Where(), "')' expected");
      ++pos;
      return v;
    }
    if (tok.Is("-") || tok.Is("+") || tok.Is("~") || tok.Is("!") || tok.Is("NOT")) {
      const std::string op = tok.text;
      ++pos;
      // The operand is a Primary, so a unary operator binds tighter than any binary one: -2 + 3 is
      // 1.
      const std::int64_t v = Primary();
      if (op == "-")
        return -v;
      if (op == "+")
        return v;
      if (op == "!")
        return !v;
      // Reached for both ~ and NOT. The mask keeps the result an unsigned 32-bit word, so ~0 is
      // 0xFFFFFFFF and not -1.
      return ~v & 0xFFFFFFFFll;
    }
    if (tok.kind == TokenKind::Identifier) {
      if (unknownIsZero) {
        ++pos;
        return 0;
      }
      throw RcError(tok.where, "undefined symbol '" + tok.text + "'");
    }
    if (tok.kind == TokenKind::End)
      throw RcError(Where(), "expression expected at end of script");
    throw RcError(tok.where, "expression expected before '" + tok.text + "'");
  }

  std::int64_t Apply(const std::string& op, std::int64_t a, std::int64_t b, const Location& where)
  {
    if ((op == "/" || op == "%") && b == 0)
      throw RcError(where, "division by zero");
    if (op == "||")
      return a || b;
    if (op == "&&")
      return a && b;
    if (op == "|")
      return a | b;
    if (op == "^")
      return a ^ b;
    if (op == "&")
      return a & b;
    if (op == "==")
      return a == b;
    if (op == "!=")
      return a != b;
    if (op == "<")
      return a < b;
    if (op == ">")
      return a > b;
    if (op == "<=")
      return a <= b;
    if (op == ">=")
      return a >= b;
    // Counts outside 0 to 62 give 0, because C++ leaves shifts by a negative count or by the full
    // width undefined.
    if (op == "<<")
      return (b < 0 || b > 62) ? 0 : a << b;
    if (op == ">>")
      return (b < 0 || b > 62) ? 0 : a >> b;
    if (op == "+")
      return a + b;
    if (op == "-")
      return a - b;
    if (op == "*")
      return a * b;
    if (op == "/")
      return a / b;
    return a % b;
  }

  // Reads an operand, then folds in operators as long as they bind at least as tightly as minPrec.
  // With a minimum of 6, "1 | 2" returns 1 and leaves pos on the "|".
  std::int64_t Binary(int minPrec)
  {
    std::int64_t left = Primary();
    for (;;) {
      const int prec = Precedence(Peek());
      if (prec < 0 || prec < minPrec)
        return left;
      const Token op = Peek();
      ++pos;
      // The right side accepts only tighter operators, which makes equal ones group to the left:
      // 10 - 4 - 3 is (10 - 4) - 3 = 3.
      const std::int64_t right = Binary(prec + 1);
      left = Apply(op.text, left, right, op.where);
      // Values are 32-bit words, as resource scripts compute them.
      if (left > 0xFFFFFFFFll || left < -0x80000000ll)
        left &= 0xFFFFFFFFll;
    }
  }
};

} // namespace

// Tokens that do not continue the expression are left unread without an error, so a caller that
// expects nothing more must compare pos with the size, as EvaluateCondition does.
std::int64_t EvaluateExpression(const std::vector<Token>& tokens, size_t& pos, bool unknownIsZero,
                                int minPrecedence)
{
  Evaluator e{tokens, pos, unknownIsZero};
  return e.Binary(minPrecedence);
}

// ---- the preprocessor ----

Preprocessor::Preprocessor(std::vector<std::string> includeDirs) : includeDirs_(std::move(includeDirs))
{
  // Built-in constants become ordinary macros, so a script can test them with #ifdef, redefine
  // them or remove them with #undef.
  for (const auto& [name, value] : BuiltinConstants()) {
    Token t;
    t.kind = TokenKind::Number;
    t.number = value;
    t.text = std::to_string(value);
    if (value < 0) { // a negative constant is a unary minus and a number
      Token minus;
      minus.kind = TokenKind::Punct;
      minus.text = "-";
      // Tokenize never yields a negative number, so the constant is stored as a script would spell
      // it: -1 becomes "-" and 1.
      t.number = -value;
      macros_[name].body = {minus, t};
    } else {
      macros_[name].body = {t};
    }
    macros_[name].tokenized = true;
  }
  Define("RC_INVOKED", "1");
  Define("VELMORA_RC", "1");
}

// Replaces an earlier macro of that name. The value is tokenized only on first use, so a malformed
// one is reported then, at this placeholder location.
void Preprocessor::Define(const std::string& name, const std::string& value)
{
  Macro m;
  m.text = value;
  m.where = {"<command line>", 0};
  macros_[name] = std::move(m);
}

std::vector<Token> Preprocessor::Run(const std::string& path)
{
  // Only the tokens are reset. Macros set by Define beforehand must survive into the run.
  tokens_.clear();
  ProcessFile(path, {"<command line>", 0}, false);
  return tokens_;
}

void Preprocessor::ProcessFile(const std::string& path, const Location& from, bool directivesOnly)
{
  // The script itself counts as the first level, so the limit also stops a file that keeps
  // including itself.
  if (++depth_ > 32)
    throw RcError(from, "#include nested too deeply");
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw RcError(from, "cannot open '" + path + "'");
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
    text.erase(0, 3);
  else if (text.size() >= 2 && text.compare(0, 2, "\xFF\xFE") == 0)
    text = Utf16LeToUtf8(text.substr(2), {path, 1});
  // Recorded once the file has opened, and again each time it is read, so a header included twice
  // is listed twice.
  files_.push_back(fs::absolute(path).lexically_normal().string());
  const Location fileStart{path, 1};
  text = StripComments(text, fileStart);
  const std::string dir = fs::path(path).parent_path().string();

  // Local to this call, so a conditional must be closed in the file that opened it.
  std::vector<Conditional> stack;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const Location where{path, number};
    std::string trimmed = Trim(line);
    // Directives are handled even in skipped regions, because a nested #if and its #endif must
    // still be matched there.
    if (!trimmed.empty() && trimmed[0] == '#') {
      // Joins continued lines for directives only. number advances with each line consumed, while
      // where keeps the first line for error messages.
      while (!trimmed.empty() && trimmed.back() == '\\' && std::getline(lines, line)) {
        ++number;
        trimmed.pop_back();
        trimmed += " " + Trim(line);
      }
      Directive(trimmed.substr(1), where, dir, stack, directivesOnly);
      continue;
    }
    const bool active = stack.empty() || stack.back().active;
    // Skipped before tokenizing, so text in an inactive branch or in a header need not consist of
    // valid tokens.
    if (!active || directivesOnly)
      continue;
    std::set<std::string> activeMacros;
    for (const Token& t : Tokenize(line, where))
      Expand(t, tokens_, activeMacros);
  }
  if (!stack.empty())
    throw RcError({path, number}, "#if without #endif");
  --depth_;
}

void Preprocessor::Directive(const std::string& text, const Location& where, const std::string& dir,
                             std::vector<Conditional>& stack, bool)
{
  std::string body = Trim(text);
  size_t n = 0;
  while (n < body.size() && IsIdentChar(body[n]))
    ++n;
  const std::string name = body.substr(0, n);
  const std::string rest = Trim(body.substr(n));
  const bool active = stack.empty() || stack.back().active;

  if (name == "if" || name == "ifdef" || name == "ifndef") {
    bool value = false;
    // Inside a skipped region the condition is not evaluated, so it cannot raise an error there.
    // The pushed entry has parentActive false, which keeps its later branches off too.
    if (active) {
      if (name == "if")
        value = EvaluateCondition(rest, where);
      else
        value = (macros_.count(Trim(rest)) != 0) == (name == "ifdef");
    }
    stack.push_back({active && value, value, active});
    return;
  }
  if (name == "elif" || name == "else") {
    if (stack.empty())
      throw RcError(where, "#" + name + " without #if");
    Conditional& c = stack.back();
    // For "#if 0, #elif 1, #else" the entry starts untaken, #elif takes its branch, and #else then
    // finds taken set and stays off. The order of the tests avoids evaluating a condition once a
    // branch was taken.
    const bool take = c.parentActive && !c.taken && (name == "else" || EvaluateCondition(rest, where));
    c.active = take;
    c.taken = c.taken || take;
    return;
  }
  if (name == "endif") {
    if (stack.empty())
      throw RcError(where, "#endif without #if");
    stack.pop_back();
    return;
  }
  if (!active)
    return;
  if (name == "define") {
    size_t k = 0;
    while (k < rest.size() && IsIdentChar(rest[k]))
      ++k;
    const std::string macro = rest.substr(0, k);
    if (macro.empty() || !IsIdentStart(macro[0]))
      throw RcError(where, "#define without a name");
    Macro m;
    // Only a parenthesis touching the name makes a macro function-like; "#define A (1)" is an
    // object with the text " (1)". Function-like ones are stored as well, so #ifdef sees them, and
    // Expand rejects their use.
    m.functionLike = k < rest.size() && rest[k] == '(';
    m.text = rest.substr(k);
    m.where = where;
    macros_[macro] = std::move(m);
  } else if (name == "undef") {
    macros_.erase(Trim(rest));
  } else if (name == "include") {
    Include(rest, where, dir);
  } else if (name == "error") {
    throw RcError(where, "#error " + rest);
  } else if (name == "pragma" && Trim(rest) == "once") {
    // Must build the path exactly as Include does for its lookup, or the two would not match.
    onceFiles_.insert(fs::absolute(where.file).lexically_normal().string());
  } else if (name == "pragma" || name == "line" || name.empty()) {
    // code_page and the like: the script is read as UTF-8 in any case.
  } else {
    throw RcError(where, "unknown directive #" + name);
  }
}

void Preprocessor::Include(const std::string& rest, const Location& where, const std::string& dir)
{
  if (rest.size() < 2 ||
      !((rest.front() == '"' && rest.back() == '"') || (rest.front() == '<' && rest.back() == '>')))
    throw RcError(where, "#include expects \"file\" or <file>");
  const std::string name = rest.substr(1, rest.size() - 2);
  // The folder of the including file comes first, then the include directories in their given
  // order; the first regular file wins. An absolute name has just this one candidate.
  std::vector<std::string> candidates{ScriptFilePath(name, dir)};
  if (PathIsRelativeW(platform::PathFromUtf8(name).c_str()))
    for (const std::string& d : includeDirs_)
      candidates.push_back(ScriptFilePath(name, d));
  for (const std::string& c : candidates)
    if (fs::is_regular_file(c)) {
      if (onceFiles_.count(fs::absolute(c).lexically_normal().string()))
        return;
      std::string ext = fs::path(c).extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
      // The mode follows the extension of the included file alone, not the mode of the file that
      // includes it.
      ProcessFile(c, where, ext == ".h" || ext == ".hpp" || ext == ".hh" || ext == ".c");
      return;
    }
  if (IsSystemHeader(name) || rest.front() == '<')
    return;
  throw RcError(where, "cannot find include file '" + name + "'");
}

std::string ScriptFilePath(const std::string& name, const std::string& folder)
{
  const std::wstring wide = platform::PathFromUtf8(name);
  if (!PathIsRelativeW(wide.c_str()))
    return platform::MapPathA(name.c_str());
  // With an empty folder the name is used alone, since a leading "/" would turn it into a path
  // from the root.
  return platform::MapPathA((folder.empty() ? name : folder + "/" + name).c_str());
}

bool Preprocessor::EvaluateCondition(const std::string& text, const Location& where)
{
  std::vector<Token> raw = Tokenize(text, where);
  std::vector<Token> expanded;
  for (size_t i = 0; i < raw.size(); ++i) {
    // Handled before expansion, because Expand would replace the name being asked about by its
    // value.
    if (raw[i].Is("defined")) {
      const bool paren = i + 1 < raw.size() && raw[i + 1].Is("(");
      const size_t nameAt = i + (paren ? 2 : 1);
      if (nameAt >= raw.size() || raw[nameAt].kind != TokenKind::Identifier)
        throw RcError(where, "'defined' expects a name");
      Token value;
      value.kind = TokenKind::Number;
      value.where = where;
      value.number = macros_.count(raw[nameAt].text) ? 1 : 0;
      expanded.push_back(value);
      // Puts i on the last token used; in "defined(X)" at 0 the name is at 2 and i becomes 3, the
      // closing parenthesis, which the loop then steps past.
      i = nameAt + (paren ? 1 : 0);
      if (paren && (i >= raw.size() || !raw[i].Is(")")))
        throw RcError(where, "')' expected after defined(");
      continue;
    }
    const auto macro = macros_.find(raw[i].text);
    const bool objectMacro = macro != macros_.end() && !macro->second.functionLike;
    if (raw[i].kind == TokenKind::Identifier && !objectMacro && i + 1 < raw.size() && raw[i + 1].Is("(")) {
      // A call of a function-like macro or a compiler query: 0, arguments skipped.
      int depth = 0;
      // The first step lands on the opening parenthesis, making depth 1; the loop leaves at its
      // partner, so nested parentheses are skipped too.
      for (++i; i < raw.size(); ++i) {
        depth += raw[i].Is("(") ? 1 : raw[i].Is(")") ? -1 : 0;
        if (depth == 0)
          break;
      }
      Token zero;
      zero.kind = TokenKind::Number;
      zero.where = where;
      expanded.push_back(zero);
      continue;
    }
    std::set<std::string> active;
    Expand(raw[i], expanded, active);
  }
  size_t pos = 0;
  // Names still left after expansion are no macros, so passing true makes them count as 0.
  const std::int64_t value = EvaluateExpression(expanded, pos, true);
  if (pos != expanded.size())
    throw RcError(where, "unexpected '" + expanded[pos].text + "' in #if");
  return value != 0;
}

void Preprocessor::Expand(const Token& token, std::vector<Token>& out, std::set<std::string>& active)
{
  // A name already being expanded is passed through unchanged. With A defined as B and B as A, A
  // expands to B and then to a plain A, which ends the recursion.
  if (token.kind != TokenKind::Identifier || active.count(token.text)) {
    out.push_back(token);
    return;
  }
  auto it = macros_.find(token.text);
  if (it == macros_.end()) {
    out.push_back(token);
    return;
  }
  Macro& macro = it->second;
  if (macro.functionLike)
    throw RcError(token.where, "function-like macro '" + token.text + "' cannot be used in a script");
  // Tokenizing on first use means that a header may define macros whose text is not valid here, as
  // long as no one uses them.
  if (!macro.tokenized) {
    macro.body = Tokenize(macro.text, macro.where);
    macro.tokenized = true;
  }
  active.insert(token.text);
  // Copies each token, because its location is changed to the place of use, where errors should
  // point. Names in the body are looked up now, so they take their current definitions.
  for (Token t : macro.body) {
    t.where = token.where;
    Expand(t, out, active);
  }
  // Removing the name lets a later use of the same macro, on this line or in an enclosing body,
  // expand again.
  active.erase(token.text);
}

} // namespace velmora_rc
