// Reading a resource script: comments, preprocessor directives and tokens.
//
// The preprocessor keeps the part of the C preprocessor that resource scripts use:
// #include, object-like #define and #undef, #if/#ifdef/#ifndef/#elif/#else/#endif with
// `defined`, #pragma (ignored) and #error. Files named by #include whose extension is .h,
// .hpp or .c contribute their directives only, as resource compilers treat them; other
// files (.rc2 ...) contribute everything. The system headers a script customarily includes
// (windows.h, winres.h, afxres.h, commctrl.h ...) are skipped: their constants are built in
// (see RcBuiltins.cpp); so is any <file> that is not found. Identifiers that name a macro are
// replaced by its tokens; in #if, a name followed by parentheses that is no object-like
// macro (a function-like macro, __has_include ...) counts 0. #pragma once is honoured.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora_rc {

struct Location {
  std::string file;
  int line = 0;
};

// An error in the script, reported as "file:line: message".
class RcError : public std::runtime_error {
public:
  RcError(const Location& where, const std::string& message);
  Location where;
};

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;        // identifier, punctuation, or the decoded UTF-8 contents of a string
  std::int64_t number = 0; // value of a number
  bool wide = false;       // L"..." string; a number with an L suffix
  Location where;
  bool Is(const char* s) const
  {
    return (kind == TokenKind::Identifier || kind == TokenKind::Punct) && text == s;
  }
};

// The built-in constants of the window system (styles, ids, virtual keys ...).
const std::map<std::string, std::int64_t>& BuiltinConstants();

class Preprocessor {
public:
  explicit Preprocessor(std::vector<std::string> includeDirs);

  // Defines NAME as the text `value` (as -D on the command line does).
  void Define(const std::string& name, const std::string& value);
  // Tokens of the script with directives applied and macros expanded.
  std::vector<Token> Run(const std::string& path);
  // Every file read (the script and its includes), for the build's dependencies.
  const std::vector<std::string>& Files() const { return files_; }

private:
  struct Macro {
    std::vector<Token> body; // tokenised when first used
    std::string text;
    Location where;
    bool tokenized = false;
    bool functionLike = false;
  };
  struct Conditional {
    bool active; // lines of the current branch are taken
    bool taken;  // a branch of this group was already taken
    bool parentActive;
  };

  void ProcessFile(const std::string& path, const Location& from, bool directivesOnly);
  void Directive(const std::string& line, const Location& where, const std::string& dir,
                 std::vector<Conditional>& stack, bool directivesOnly);
  void Include(const std::string& rest, const Location& where, const std::string& dir);
  bool EvaluateCondition(const std::string& text, const Location& where);
  void Expand(const Token& token, std::vector<Token>& out, std::set<std::string>& active);

  std::vector<std::string> includeDirs_;
  std::map<std::string, Macro> macros_;
  std::vector<Token> tokens_;
  std::vector<std::string> files_;
  std::set<std::string> onceFiles_; // files with #pragma once
  int depth_ = 0;
};

// Tokenises one line (used for the script's lines and for macro bodies).
std::vector<Token> Tokenize(const std::string& text, const Location& where);

// Decodes UTF-8 into code points; throws RcError on malformed text.
std::u32string DecodeUtf8(const std::string& text, const Location& where);

// The file a script names (`\` or `/` separators, drive letters, names in any letter case), as
// the file calls map it; a relative name is taken from `folder`.
std::string ScriptFilePath(const std::string& name, const std::string& folder);

} // namespace velmora_rc

namespace velmora_rc {

// Precedence of `|` for EvaluateExpression's `minPrecedence`: passing kBitOrPrecedence + 1
// stops before a top-level `|` (style expressions handle `|` and NOT themselves).
constexpr int kBitOrPrecedence = 5;

// Evaluates a C constant expression starting at tokens[pos]; pos ends on the first token
// that does not continue it. With `unknownIsZero` an unknown identifier counts 0 (as in #if);
// otherwise it is an error.
std::int64_t EvaluateExpression(const std::vector<Token>& tokens, size_t& pos, bool unknownIsZero,
                                int minPrecedence = 0);

} // namespace velmora_rc
