// The "RichEdit20W" class as the system uses it: a display of formatted text (colour, bold,
// italic, underline, size, face per character) that the program appends to, with selection,
// copying, scrolling, and text or a subset of RTF streamed in.
#include "platform/gui/CommCtrl.h"
#include "platform/gui/ControlsInternal.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace platform::gui::ctl {
namespace {

// The look of one character. Equality joins characters into runs when painting, and the ordering
// makes it the key of the font cache, so a new field has to go into Key() as well or two different
// looks would count as one.
struct CharFormat {
  COLORREF color = 0;
  bool autoColor = true;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  LONG height = 0; // twips; 0: the control's font
  std::wstring face;

  auto Key() const { return std::tie(color, autoColor, bold, italic, underline, strike, height, face); }
  bool operator==(const CharFormat& o) const { return Key() == o.Key(); }
  bool operator<(const CharFormat& o) const { return Key() < o.Key(); }
};

// Reads the RTF subset: groups, \b \i \ul \strike \cfN \fsN \plain \par \line \tab \'hh \uN,
// the colour table; other destinations are skipped.
class RtfReader {
public:
  RtfReader(const std::string& rtf, CharFormat base) : m_rtf(rtf), m_base(base) {}

  // Walks the bytes once with a current format and a skip flag. '{' saves both and '}' restores
  // them, so a change made inside a group ends with it. Put adds one format for each character.
  void Read(std::wstring& text, std::vector<CharFormat>& formats)
  {
    std::vector<std::pair<CharFormat, bool>> stack; // format, skipping
    CharFormat cur = m_base;
    bool skip = false;
    for (size_t i = 0; i < m_rtf.size();) {
      char c = m_rtf[i];
      if (c == '{') {
        stack.emplace_back(cur, skip);
        ++i;
        continue;
      }
      if (c == '}') {
        // The colour table ends with its group; from here on a ';' is text again.
        if (m_inColorTable && !stack.empty())
          m_inColorTable = false;
        if (!stack.empty()) {
          std::tie(cur, skip) = stack.back();
          stack.pop_back();
        }
        ++i;
        continue;
      }
      if (c == '\r' || c == '\n') {
        ++i;
        continue;
      }
      if (c != '\\') {
        // A ';' closes a colour entry. In {\colortbl;\red255\green0\blue0;} the first one stores
        // black as entry 0 and the second RGB(255, 0, 0) as entry 1, which \cf1 picks.
        if (m_inColorTable && c == ';') {
          m_colors.push_back(RGB(m_r, m_g, m_b));
          m_r = m_g = m_b = 0;
        } else if (!skip) {
          Put(text, formats,
              static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c)
                                                   : static_cast<wchar_t>(static_cast<unsigned char>(c)),
              cur);
        }
        ++i;
        continue;
      }
      // A control word or symbol.
      ++i;
      if (i >= m_rtf.size())
        break;
      char s = m_rtf[i];
      if (s == '\\' || s == '{' || s == '}') {
        if (!skip)
          Put(text, formats, static_cast<wchar_t>(s), cur);
        ++i;
        continue;
      }
      if (s == '\'') {
        // Up to two hex digits; an escape without any (a file cut short) puts nothing.
        ++i;
        int v = 0;
        size_t digits = 0;
        for (; digits < 2 && i < m_rtf.size() && std::isxdigit(static_cast<unsigned char>(m_rtf[i]));
             ++digits, ++i)
          v = v * 16 + (std::isdigit(static_cast<unsigned char>(m_rtf[i]))
                            ? m_rtf[i] - '0'
                            : std::tolower(m_rtf[i]) - 'a' + 10);
        if (digits > 0 && !skip)
          Put(text, formats, static_cast<wchar_t>(v), cur);
        continue;
      }
      if (s == '*') {
        // \* marks a destination that a reader may not know; what follows is dropped until the
        // group's '}' restores the flag.
        skip = true;
        ++i;
        continue;
      }
      size_t start = i;
      while (i < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[i])))
        ++i;
      std::string word = m_rtf.substr(start, i - start);
      bool hasNum = false;
      int num = 0;
      size_t numStart = i;
      if (i < m_rtf.size() && (m_rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(m_rtf[i])))) {
        ++i;
        while (i < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf[i])))
          ++i;
        // A number too long for an int is taken as the nearest one; a sign alone is none.
        long long value = 0;
        const auto [end, error] = std::from_chars(m_rtf.data() + numStart, m_rtf.data() + i, value);
        if (error == std::errc::result_out_of_range)
          value = m_rtf[numStart] == '-' ? INT_MIN : INT_MAX;
        hasNum = error != std::errc::invalid_argument;
        num = static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
      }
      // One space after a control word only ends the word and is not text: "\b x" puts "x".
      if (i < m_rtf.size() && m_rtf[i] == ' ')
        ++i;
      Apply(word, hasNum, num, cur, skip, text, formats);
    }
  }

private:
  void Put(std::wstring& text, std::vector<CharFormat>& formats, wchar_t c, const CharFormat& f)
  {
    text += c;
    formats.push_back(f);
  }

  // Carries out one control word; unknown ones do nothing. The order of the tests matters: \red,
  // \green and \blue stand inside the colour table, which is itself skipped, so they come before
  // the skip test. The words after that test act only outside skipped groups.
  void Apply(const std::string& w, bool hasNum, int n, CharFormat& cur, bool& skip, std::wstring& text,
             std::vector<CharFormat>& formats)
  {
    if (w == "fonttbl" || w == "stylesheet" || w == "info" || w == "pict" || w == "header" || w == "footer") {
      skip = true;
    } else if (w == "colortbl") {
      m_inColorTable = true;
      skip = true;
    } else if (w == "red") {
      m_r = n;
    } else if (w == "green") {
      m_g = n;
    } else if (w == "blue") {
      m_b = n;
    } else if (skip) {
      return;
    } else if (w == "par" || w == "line") {
      Put(text, formats, L'\r', cur);
    } else if (w == "tab") {
      Put(text, formats, L'\t', cur);
    } else if (w == "b") {
      cur.bold = !hasNum || n != 0;
    } else if (w == "i") {
      cur.italic = !hasNum || n != 0;
    } else if (w == "ul") {
      cur.underline = !hasNum || n != 0;
    } else if (w == "ulnone") {
      cur.underline = false;
    } else if (w == "strike") {
      cur.strike = !hasNum || n != 0;
    } else if (w == "cf") {
      if (n > 0 && static_cast<size_t>(n) < m_colors.size()) {
        // Entry 0 of the colour table is the automatic colour.
        cur.color = m_colors[static_cast<size_t>(n)];
        cur.autoColor = false;
      } else {
        cur.autoColor = true;
      }
    } else if (w == "fs") {
      // \fs counts half points, and a half point is 10 twips: \fs24 gives 240 twips, which is 12
      // points.
      cur.height = static_cast<LONG>(std::clamp<long long>(n * 10LL, INT_MIN, INT_MAX));
    } else if (w == "plain") {
      cur = m_base;
    } else if (w == "u") {
      // RTF writes the value as a signed 16-bit number: -10179 becomes 55357, 0xD83D.
      Put(text, formats, static_cast<wchar_t>(n < 0 ? n + 65536 : n), cur);
    }
  }

  std::string m_rtf;
  CharFormat m_base;
  std::vector<COLORREF> m_colors; // after the automatic first entry
  bool m_inColorTable = false;
  int m_r = 0, m_g = 0, m_b = 0;
};

// Text changes end in Replace, which keeps m_text and m_formats at one format per character and
// calls Layout to rebuild m_lines and m_lineHeights. Paint and IndexAt both walk those lines from
// m_first with the same margins (x 2, y 1), so a change to one needs the same change to the other.
class RichEdit : public Control {
public:
  explicit RichEdit(HWND hwnd) : Control(hwnd) {}
  ~RichEdit() override
  {
    for (auto& [f, font] : m_fonts)
      DeleteObject(font);
  }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

private:
  // A range of m_text. The '\r' that ends a paragraph belongs to its line, so the lines follow
  // each other without gaps.
  struct Line {
    int start;
    int length;
  };

  HFONT FontFor(const CharFormat& f);
  int CharWidth(int i);
  void Layout();
  int LineHeight(const Line& l);
  int LineOf(int index) const;
  void Replace(const std::wstring& text, const std::vector<CharFormat>* formats);
  void SetFormat(const CHARFORMATW& cf, bool all);
  void FillFormat(const CharFormat& f, CHARFORMATW& cf, UINT size) const;
  void UpdateScroll();
  void ScrollToEnd();
  // The largest first visible line: the one from which the last line still ends in view.
  int LastFirstLine();
  int IndexAt(POINT p);
  void Copy();
  LRESULT StreamIn(UINT flags, EDITSTREAM* es);
  LRESULT StreamOut(UINT flags, EDITSTREAM* es);

  std::wstring m_text; // paragraphs end with '\r'
  std::vector<CharFormat> m_formats;
  // Starts with one empty line of height 0, so that code asking for a line finds one before the
  // first Layout.
  std::vector<Line> m_lines{Line{0, 0}};
  std::vector<int> m_lineHeights{0};
  CharFormat m_default;
  CharFormat m_insert;
  // The end of the selection that stays put while the mouse drags the other one, m_caret; it may
  // be the higher of the two.
  int m_anchor = 0;
  int m_caret = 0;
  // Index into m_lines of the top line shown; scrolling moves by whole lines.
  int m_first = 0;
  int m_limit = 32767;
  DWORD m_eventMask = 0;
  COLORREF m_bk = CLR_DEFAULT;
  bool m_dragging = false;
  bool m_hideSel = false;
  // Fonts made by FontFor and owned here; they are deleted in the destructor and on WM_SETFONT.
  std::map<CharFormat, HFONT> m_fonts;
};

// Returns a cached font that the caller must not delete. A new one starts from the control's own
// font; size and face change only where the format gives them, weight and the other effects are
// set either way. 200 twips give (200 * 96 + 720) / 1440 = 13 pixels, the 720 rounding to the
// nearest; the minus sign asks for character height rather than cell height.
HFONT RichEdit::FontFor(const CharFormat& f)
{
  auto it = m_fonts.find(f);
  if (it != m_fonts.end())
    return it->second;
  LOGFONTW lf{};
  GetObjectW(Font(), sizeof(lf), &lf);
  // Twips to pixels at 96 per inch, in 64 bits: a streamed size may be as large as an int holds.
  if (f.height > 0)
    lf.lfHeight = -static_cast<LONG>((static_cast<long long>(f.height) * 96 + 720) / 1440);
  if (!f.face.empty())
    wcsncpy(lf.lfFaceName, f.face.c_str(), LF_FACESIZE - 1);
  lf.lfWeight = f.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = f.italic;
  lf.lfUnderline = f.underline;
  lf.lfStrikeOut = f.strike;
  HFONT font = CreateFontIndirectW(&lf);
  m_fonts[f] = font;
  return font;
}

// A '\r' takes no room, and a tab takes a fixed 32 pixels rather than moving to a tab stop; Paint
// steps over both with these same values.
int RichEdit::CharWidth(int i)
{
  wchar_t c = m_text[static_cast<size_t>(i)];
  if (c == L'\r')
    return 0;
  if (c == L'\t')
    return 32;
  return TextWidth(FontFor(m_formats[static_cast<size_t>(i)]), std::wstring(1, c));
}

// Breaks the text into lines as wide as the client area less 2 pixels on each side, then measures
// the lines and sets the scroll bar. It must run after a change of text, formats, font or window
// size, since the line tables hold indices into m_text.
void RichEdit::Layout()
{
  m_lines.clear();
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int width = std::max(1, static_cast<int>(rc.right - 4));
  int n = static_cast<int>(m_text.size());
  int start = 0;
  while (start <= n) {
    int x = 0;
    int i = start;
    int lastSpace = -1;
    while (i < n && m_text[static_cast<size_t>(i)] != L'\r') {
      int w = CharWidth(i);
      // A line takes at least one character however narrow the window is; otherwise the loop would
      // not move on.
      if (x + w > width && i > start)
        break;
      if (m_text[static_cast<size_t>(i)] == L' ')
        lastSpace = i;
      x += w;
      ++i;
    }
    // Wraps after the last space, which stays on the upper line: "aa bb" with room for four
    // characters gives the lines {0, 3} and {3, 2}.
    if (i < n && m_text[static_cast<size_t>(i)] != L'\r' && lastSpace >= start) {
      m_lines.push_back(Line{start, lastSpace + 1 - start});
      start = lastSpace + 1;
      continue;
    }
    if (i < n && m_text[static_cast<size_t>(i)] == L'\r') {
      m_lines.push_back(Line{start, i - start + 1});
      start = i + 1;
      // A text ending in '\r' gets an empty last line, where appended text will go: "ab\r" gives
      // {0, 3} and {3, 0}.
      if (start == n)
        m_lines.push_back(Line{start, 0});
      if (start >= n)
        break;
      continue;
    }
    m_lines.push_back(Line{start, i - start});
    if (i >= n)
      break;
    start = i;
  }
  if (m_lines.empty())
    m_lines.push_back(Line{0, 0});
  m_lineHeights.clear();
  for (const Line& l : m_lines)
    m_lineHeights.push_back(LineHeight(l));
  UpdateScroll();
}

// The tallest font on the line. The insertion format sets the minimum, which gives an empty line
// its height.
int RichEdit::LineHeight(const Line& l)
{
  int h = FontLineHeight(FontFor(m_insert));
  for (int i = l.start; i < l.start + l.length; ++i)
    h = std::max(h, FontLineHeight(FontFor(m_formats[static_cast<size_t>(i)])));
  return h;
}

// Takes the first line that ends after `index`; an index at the end of the text falls to the last
// line. With the lines {0, 3} and {3, 2}, index 3 is on the second.
int RichEdit::LineOf(int index) const
{
  for (size_t i = 0; i < m_lines.size(); ++i)
    if (index < m_lines[i].start + m_lines[i].length || i + 1 == m_lines.size())
      return static_cast<int>(i);
  return 0;
}

// Replaces the selection; without `formats` the new text takes the insertion format.
void RichEdit::Replace(const std::wstring& in, const std::vector<CharFormat>* formats)
{
  // Line ends are brought to a single '\r' first: "\r\n" loses its '\n' and a lone '\n' becomes
  // '\r'. Each character kept takes its format along, so both vectors stay equally long.
  std::wstring text;
  std::vector<CharFormat> f;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == L'\n' && i > 0 && in[i - 1] == L'\r')
      continue;
    text += in[i] == L'\n' ? L'\r' : in[i];
    // `formats` must not point to an empty vector, as size() - 1 would wrap; StreamIn passes null
    // in that case.
    f.push_back(formats ? (*formats)[std::min(i, formats->size() - 1)] : m_insert);
  }
  int lo = std::min(m_anchor, m_caret);
  int hi = std::max(m_anchor, m_caret);
  // The characters being replaced free their room: with a limit of 10, 8 characters and 3 of them
  // selected, 10 - (8 - 3) = 5 may come in. The rest is cut off.
  int room = m_limit - (static_cast<int>(m_text.size()) - (hi - lo));
  if (static_cast<int>(text.size()) > room) {
    text.resize(static_cast<size_t>(std::max(room, 0)));
    f.resize(text.size());
  }
  m_text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), text);
  m_formats.erase(m_formats.begin() + lo, m_formats.begin() + hi);
  m_formats.insert(m_formats.begin() + lo, f.begin(), f.end());
  m_anchor = m_caret = lo + static_cast<int>(text.size());
  Layout();
  Redraw();
  if (m_eventMask & ENM_CHANGE)
    NotifyCommand(EN_CHANGE);
}

// Changes just the properties named in dwMask, so a caller can set bold and leave the colour
// alone. With `all` the default and insertion formats change along with the text; otherwise the
// selection does, or the insertion format when nothing is selected. Sizes and faces alter widths,
// hence the new layout.
void RichEdit::SetFormat(const CHARFORMATW& cf, bool all)
{
  auto apply = [&cf](CharFormat& f) {
    if (cf.dwMask & CFM_COLOR) {
      f.autoColor = (cf.dwEffects & CFE_AUTOCOLOR) != 0;
      f.color = cf.crTextColor;
    }
    if (cf.dwMask & CFM_BOLD)
      f.bold = (cf.dwEffects & CFE_BOLD) != 0;
    if (cf.dwMask & CFM_ITALIC)
      f.italic = (cf.dwEffects & CFE_ITALIC) != 0;
    if (cf.dwMask & CFM_UNDERLINE)
      f.underline = (cf.dwEffects & CFE_UNDERLINE) != 0;
    if (cf.dwMask & CFM_STRIKEOUT)
      f.strike = (cf.dwEffects & 0x8u) != 0;
    if (cf.dwMask & CFM_SIZE)
      f.height = cf.yHeight;
    if (cf.dwMask & CFM_FACE)
      f.face = cf.szFaceName;
  };
  int lo = std::min(m_anchor, m_caret);
  int hi = std::max(m_anchor, m_caret);
  if (all) {
    for (CharFormat& f : m_formats)
      apply(f);
    apply(m_default);
    apply(m_insert);
  } else if (lo == hi) {
    apply(m_insert);
  } else {
    for (int i = lo; i < hi; ++i)
      apply(m_formats[static_cast<size_t>(i)]);
  }
  Layout();
  Redraw();
}

void RichEdit::FillFormat(const CharFormat& f, CHARFORMATW& cf, UINT size) const
{
  cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_SIZE | CFM_FACE;
  cf.dwEffects = (f.bold ? CFE_BOLD : 0) | (f.italic ? CFE_ITALIC : 0) | (f.underline ? CFE_UNDERLINE : 0) |
                 (f.strike ? 0x8u : 0) | (f.autoColor ? CFE_AUTOCOLOR : 0);
  cf.crTextColor = f.autoColor ? GetSysColor(COLOR_WINDOWTEXT) : f.color;
  cf.yHeight = f.height;
  // The face is written only if the caller's cbSize covers the whole structure.
  if (size >= sizeof(CHARFORMATW)) {
    std::memset(cf.szFaceName, 0, sizeof(cf.szFaceName));
    wcsncpy(cf.szFaceName, f.face.c_str(), LF_FACESIZE - 1);
  }
}

// The bar counts lines, not pixels. The page is estimated from the height of the first line: a
// client height of 100 and a line of 16 give 6. It has to be called after a change of m_first or
// m_lines.
void RichEdit::UpdateScroll()
{
  if (!(Style() & WS_VSCROLL))
    return;
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int h = std::max(1, m_lineHeights.empty() ? 1 : m_lineHeights.front());
  SCROLLINFO si{sizeof(si),
                SIF_ALL | SIF_DISABLENOSCROLL,
                0,
                static_cast<int>(m_lines.size()) - 1,
                static_cast<UINT>(std::max(1, static_cast<int>(rc.bottom / h))),
                m_first,
                0};
  SetScrollInfo(Hwnd(), SB_VERT, &si, TRUE);
}

int RichEdit::LastFirstLine()
{
  // The scroll range ends where the last line sits at the bottom: a text that fits shows from
  // its first line, and scrolling never leaves empty space below the text.
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int first = static_cast<int>(m_lines.size()) - 1;
  int used = first >= 0 ? m_lineHeights[static_cast<size_t>(first)] : 0;
  while (first > 0 && used + m_lineHeights[static_cast<size_t>(first - 1)] <= rc.bottom) {
    --first;
    used += m_lineHeights[static_cast<size_t>(first)];
  }
  return std::max(0, first);
}

// Brings the caret's line into view, wherever in the text it is, and leaves m_first alone if the
// line already shows. The loop climbs from that line while the lines fit, so first + 1 is the
// lowest m_first that still shows it at the bottom. A line above the view becomes the top line
// instead.
void RichEdit::ScrollToEnd()
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int line = LineOf(m_caret);
  int used = 0;
  int first = line;
  while (first >= 0 && used + m_lineHeights[static_cast<size_t>(first)] <= rc.bottom) {
    used += m_lineHeights[static_cast<size_t>(first)];
    --first;
  }
  if (line < m_first)
    m_first = line;
  else if (first + 1 > m_first)
    m_first = first + 1;
  UpdateScroll();
  Redraw();
}

// Finds the caret position for a point in client coordinates; points below the text go to the last
// line. The middle of a character decides the side: one 10 wide starting at x 2 gives its own
// index up to x 6 and the next from 7. A '\r' gives its own index, so a click right of a paragraph
// stays before its end.
int RichEdit::IndexAt(POINT p)
{
  int y = 1;
  for (size_t li = static_cast<size_t>(m_first); li < m_lines.size(); ++li) {
    int h = m_lineHeights[li];
    if (p.y < y + h || li + 1 == m_lines.size()) {
      const Line& l = m_lines[li];
      int x = 2;
      for (int i = l.start; i < l.start + l.length; ++i) {
        int w = CharWidth(i);
        if (p.x < x + w / 2 || m_text[static_cast<size_t>(i)] == L'\r')
          return i;
        x += w;
      }
      return l.start + l.length;
    }
    y += h;
  }
  return static_cast<int>(m_text.size());
}

// Puts the selection on the clipboard as Unicode text, with "\r\n" for '\r'; without a selection
// the clipboard is left alone.
void RichEdit::Copy()
{
  int lo = std::min(m_anchor, m_caret);
  int hi = std::max(m_anchor, m_caret);
  if (lo == hi || !OpenClipboard(Hwnd()))
    return;
  std::wstring s;
  for (int i = lo; i < hi; ++i)
    s += m_text[static_cast<size_t>(i)] == L'\r' ? std::wstring(L"\r\n")
                                                 : std::wstring(1, m_text[static_cast<size_t>(i)]);
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(wchar_t));
  if (block) {
    auto* p = static_cast<wchar_t*>(GlobalLock(block));
    std::copy(s.begin(), s.end(), p);
    p[s.size()] = 0;
    GlobalUnlock(block);
    // Once this succeeds the system owns the block, so it is not freed here.
    SetClipboardData(CF_UNICODETEXT, block);
  }
  CloseClipboard();
}

// Reads the source to its end before changing anything, then replaces the whole text, or just the
// selection with SFF_SELECTION. SF_RTF data that does not begin with "{\rtf" is taken as UTF-16 or
// 8-bit text, depending on SF_UNICODE.
LRESULT RichEdit::StreamIn(UINT flags, EDITSTREAM* es)
{
  if (!es || !es->pfnCallback)
    return 0;
  std::string bytes;
  BYTE buffer[4096];
  for (;;) {
    LONG got = 0;
    es->dwError = es->pfnCallback(es->dwCookie, buffer, sizeof(buffer), &got);
    if (es->dwError || got <= 0)
      break;
    bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(got));
  }
  if (!(flags & SFF_SELECTION)) {
    m_text.clear();
    m_formats.clear();
    m_anchor = m_caret = 0;
  }
  std::wstring text;
  std::vector<CharFormat> formats;
  if ((flags & SF_RTF) && bytes.rfind("{\\rtf", 0) == 0) {
    RtfReader(bytes, m_insert).Read(text, formats);
  } else if (flags & SF_UNICODE) {
    text.assign(reinterpret_cast<const char16_t*>(bytes.data()),
                reinterpret_cast<const char16_t*>(bytes.data()) + bytes.size() / 2);
  } else {
    for (unsigned char c : bytes)
      text += static_cast<wchar_t>(c);
  }
  if (formats.empty())
    Replace(text, nullptr);
  else
    Replace(text, &formats);
  return static_cast<LRESULT>(text.size());
}

LRESULT RichEdit::StreamOut(UINT flags, EDITSTREAM* es)
{
  if (!es || !es->pfnCallback)
    return 0;
  (void)flags;
  std::string out;
  for (wchar_t c : m_text) {
    if (c == L'\r')
      out += "\r\n";
    else
      out += c < 0x100 ? static_cast<char>(c) : '?';
  }
  LONG done = 0;
  es->dwError = es->pfnCallback(es->dwCookie, reinterpret_cast<LPBYTE>(out.data()),
                                static_cast<LONG>(out.size()), &done);
  return done;
}

LRESULT RichEdit::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case WM_CREATE: {
    auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // lpszName may hold an ordinal instead of a string pointer and must not be read then.
    if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && *cs->lpszName)
      Replace(cs->lpszName, nullptr);
    Layout();
    return 0;
  }
  case WM_SETFONT:
    m_font = reinterpret_cast<HFONT>(wParam);
    // The cached fonts were derived from the old control font; dropping them makes Layout build
    // new ones.
    for (auto& [f, font] : m_fonts)
      DeleteObject(font);
    m_fonts.clear();
    Layout();
    Redraw();
    return 0;
  case WM_SIZE:
    Layout();
    Redraw();
    return 0;
  case WM_SETTEXT:
    // Selects everything so that Replace swaps the whole text, then goes back to the top. The
    // scroll bar is set again because Replace did so with the old m_first.
    m_anchor = 0;
    m_caret = static_cast<int>(m_text.size());
    Replace(lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"", nullptr);
    m_anchor = m_caret = 0;
    m_first = 0;
    UpdateScroll();
    return TRUE;
  case WM_GETTEXT:
  case WM_GETTEXTLENGTH: {
    // Both messages count a '\r' as "\r\n", while EM_GETTEXTLENGTHEX and the selection indices
    // count it once: "a\rb" is 4 here and 3 there.
    std::wstring s;
    for (wchar_t c : m_text)
      s += c == L'\r' ? std::wstring(L"\r\n") : std::wstring(1, c);
    if (msg == WM_GETTEXTLENGTH)
      return static_cast<LRESULT>(s.size());
    auto* out = reinterpret_cast<LPWSTR>(lParam);
    // wParam includes the terminating null: 5 lets 4 characters through, and 0 gives -1, which
    // copies nothing.
    int n = std::min(static_cast<int>(wParam) - 1, static_cast<int>(s.size()));
    if (!out || n < 0)
      return 0;
    std::copy(s.begin(), s.begin() + n, out);
    out[n] = 0;
    return n;
  }
  case EM_GETTEXTLENGTHEX:
    return static_cast<LRESULT>(m_text.size());
  case EM_SETSEL:
  case EM_EXSETSEL: {
    int a = static_cast<int>(wParam);
    int b = static_cast<int>(lParam);
    if (msg == EM_EXSETSEL) {
      auto* cr = reinterpret_cast<const CHARRANGE*>(lParam);
      if (!cr)
        return 0;
      a = cr->cpMin;
      b = cr->cpMax;
    }
    int n = static_cast<int>(m_text.size());
    if (a == -1) {
      m_anchor = m_caret = n; // -1 puts the caret at the end with nothing selected
    } else {
      if (b == -1 || b > n)
        b = n;
      m_anchor = std::clamp(a, 0, n);
      m_caret = std::clamp(b, 0, n);
    }
    // The insertion format follows the character before the caret.
    if (m_caret > 0 && m_caret <= n && m_anchor == m_caret)
      m_insert = m_formats[static_cast<size_t>(m_caret) - 1];
    Redraw();
    return std::min(m_anchor, m_caret);
  }
  case EM_GETSEL:
  case EM_EXGETSEL: {
    int lo = std::min(m_anchor, m_caret);
    int hi = std::max(m_anchor, m_caret);
    if (msg == EM_EXGETSEL) {
      if (auto* cr = reinterpret_cast<CHARRANGE*>(lParam)) {
        cr->cpMin = lo;
        cr->cpMax = hi;
      }
      return 0;
    }
    if (wParam)
      *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(lo);
    if (lParam)
      *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(hi);
    // The packed result has 16 bits for each end and stops at 0xFFFF; the pointers receive the
    // full values.
    return MAKELONG(static_cast<WORD>(std::min(lo, 0xFFFF)), static_cast<WORD>(std::min(hi, 0xFFFF)));
  }
  case EM_REPLACESEL:
    Replace(lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"", nullptr);
    return 0;
  case EM_SETCHARFORMAT: {
    auto* cf = reinterpret_cast<const CHARFORMATW*>(lParam);
    if (!cf)
      return FALSE;
    SetFormat(*cf, (wParam & SCF_ALL) != 0);
    if (wParam == SCF_DEFAULT) {
      // SetFormat changes just m_insert when nothing is selected, so the default format is lent to
      // m_insert for this call and the insertion format is put back afterwards.
      CharFormat saved = m_insert;
      m_insert = m_default;
      m_anchor = m_caret;
      SetFormat(*cf, false);
      m_default = m_insert;
      m_insert = saved;
    }
    return TRUE;
  }
  case EM_GETCHARFORMAT: {
    auto* cf = reinterpret_cast<CHARFORMATW*>(lParam);
    if (!cf)
      return 0;
    int lo = std::min(m_anchor, m_caret);
    // A selection answers with the format of its first character.
    const CharFormat& f = wParam == SCF_DEFAULT ? m_default
                          : (lo < static_cast<int>(m_formats.size()) && m_anchor != m_caret)
                              ? m_formats[static_cast<size_t>(lo)]
                              : m_insert;
    FillFormat(f, *cf, cf->cbSize);
    return cf->dwMask;
  }
  case EM_SETBKGNDCOLOR: {
    COLORREF old = m_bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_bk;
    m_bk = wParam ? CLR_DEFAULT : static_cast<COLORREF>(lParam);
    Redraw();
    return old;
  }
  case EM_SETREADONLY: {
    LONG style = GetWindowLongW(Hwnd(), GWL_STYLE);
    SetWindowLongW(Hwnd(), GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
    return TRUE;
  }
  case EM_LIMITTEXT:
    // 0 stands for 65536. A lower limit does not shorten text already there; it counts the next
    // time Replace runs.
    m_limit = wParam ? static_cast<int>(wParam) : 65536;
    return 0;
  case EM_EXLIMITTEXT:
    m_limit = lParam ? static_cast<int>(lParam) : 65536;
    return 0;
  case EM_GETLIMITTEXT:
    return m_limit;
  case EM_SETEVENTMASK: {
    DWORD old = m_eventMask;
    m_eventMask = static_cast<DWORD>(lParam);
    return old;
  }
  case EM_GETEVENTMASK:
    return m_eventMask;
  case EM_HIDESELECTION:
    m_hideSel = wParam != 0;
    Redraw();
    return 0;
  case EM_SETOPTIONS:
    return 0;
  case EM_GETLINECOUNT:
    return static_cast<LRESULT>(m_lines.size());
  case EM_LINEINDEX: {
    int li = static_cast<int>(wParam) == -1 ? LineOf(m_caret) : static_cast<int>(wParam);
    return li >= 0 && li < static_cast<int>(m_lines.size()) ? m_lines[static_cast<size_t>(li)].start : -1;
  }
  case EM_LINEFROMCHAR:
    return LineOf(static_cast<int>(wParam) == -1 ? m_caret : static_cast<int>(wParam));
  case EM_GETFIRSTVISIBLELINE:
    return m_first;
  case EM_LINESCROLL:
    m_first = std::clamp(m_first + static_cast<int>(lParam), 0, LastFirstLine());
    UpdateScroll();
    Redraw();
    return TRUE;
  case EM_SCROLLCARET:
    ScrollToEnd();
    return 0;
  case EM_STREAMIN:
    return StreamIn(static_cast<UINT>(wParam), reinterpret_cast<EDITSTREAM*>(lParam));
  case EM_STREAMOUT:
    return StreamOut(static_cast<UINT>(wParam), reinterpret_cast<EDITSTREAM*>(lParam));
  case EM_CANUNDO:
    return FALSE;
  case WM_COPY:
    Copy();
    return 0;
  case WM_GETDLGCODE: {
    LRESULT code = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    const MSG* m = reinterpret_cast<const MSG*>(lParam);
    // Enter is claimed only with both ES_MULTILINE and ES_WANTRETURN; otherwise it is left to the
    // dialog's default button.
    if ((Style() & ES_MULTILINE) && m && m->message == WM_KEYDOWN && (Style() & ES_WANTRETURN) &&
        m->wParam == VK_RETURN)
      code |= DLGC_WANTALLKEYS;
    return code;
  }
  case WM_CHAR:
    // Ctrl+C copies and Ctrl+A selects everything. Other characters are dropped, so typing does
    // not change the text.
    if (wParam == 0x03)
      Copy();
    else if (wParam == 0x01)
      SendMessageW(Hwnd(), EM_SETSEL, 0, -1);
    return 0;
  case WM_LBUTTONDOWN:
    SetFocus(Hwnd());
    m_anchor = m_caret = IndexAt(PointOf(lParam));
    m_dragging = true;
    // Capture keeps the mouse moves coming when the drag leaves the window.
    SetCapture(Hwnd());
    Redraw();
    return 0;
  case WM_MOUSEMOVE:
    if (m_dragging) {
      m_caret = IndexAt(PointOf(lParam));
      Redraw();
    }
    return 0;
  case WM_LBUTTONUP:
    if (m_dragging) {
      m_dragging = false;
      ReleaseCapture();
    }
    return 0;
  case WM_VSCROLL: {
    int first = m_first;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
      --first;
      break;
    case SB_LINEDOWN:
      ++first;
      break;
    case SB_PAGEUP:
      first -= 5;
      break;
    case SB_PAGEDOWN:
      first += 5;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      // The thumb position is a line index, as UpdateScroll sets the range in lines.
      first = HIWORD(wParam);
      break;
    case SB_TOP:
      first = 0;
      break;
    case SB_BOTTOM:
      // One past the last line; the clamp below brings it back into range.
      first = static_cast<int>(m_lines.size());
      break;
    default:
      return 0;
    }
    m_first = std::clamp(first, 0, std::max(0, static_cast<int>(m_lines.size()) - 1));
    UpdateScroll();
    Redraw();
    return 0;
  }
  case WM_MOUSEWHEEL:
    // Moves one line per message whatever the size of the delta, within the same limits as the
    // scroll bar.
    SendMessageW(Hwnd(), WM_VSCROLL, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    return 0;
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    Redraw();
    return 0;
  case WM_SETCURSOR:
    if (LOWORD(lParam) == HTCLIENT) {
      SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
      return TRUE;
    }
    break;
  default:
    break;
  }
  return Control::Proc(msg, wParam, lParam);
}

void RichEdit::Paint(HDC dc)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  FillSolid(dc, rc, m_bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_bk);
  SetBkMode(dc, TRANSPARENT);
  int lo = std::min(m_anchor, m_caret);
  int hi = std::max(m_anchor, m_caret);
  bool showSel = lo != hi && !m_hideSel && Focused();
  int y = 1;
  for (size_t li = static_cast<size_t>(m_first); li < m_lines.size() && y < rc.bottom; ++li) {
    const Line& l = m_lines[li];
    int h = m_lineHeights[li];
    int x = 2;
    for (int i = l.start; i < l.start + l.length;) {
      // A run of characters with one format (and one selection state).
      bool sel = showSel && i >= lo && i < hi;
      int j = i;
      while (j < l.start + l.length &&
             m_formats[static_cast<size_t>(j)] == m_formats[static_cast<size_t>(i)] &&
             (showSel && j >= lo && j < hi) == sel && m_text[static_cast<size_t>(j)] != L'\r' &&
             m_text[static_cast<size_t>(j)] != L'\t')
        ++j;
      // Only a '\r' or '\t' gives an empty run, since the first character matches itself in format
      // and selection. It is stepped over without drawing; otherwise i would not advance.
      if (j == i) {
        x += CharWidth(i);
        ++i;
        continue;
      }
      const CharFormat& f = m_formats[static_cast<size_t>(i)];
      std::wstring run = m_text.substr(static_cast<size_t>(i), static_cast<size_t>(j - i));
      HFONT font = FontFor(f);
      int w = TextWidth(font, run);
      int fh = FontLineHeight(font);
      COLORREF color = f.autoColor ? GetSysColor(COLOR_WINDOWTEXT) : f.color;
      if (sel) {
        RECT s{x, y, x + w, y + h};
        FillSolid(dc, s, GetSysColor(COLOR_HIGHLIGHT));
        color = GetSysColor(COLOR_HIGHLIGHTTEXT);
      }
      HGDIOBJ old = SelectObject(dc, font);
      SetTextColor(dc, color);
      // Fonts of different sizes share the line's bottom edge: a font 14 high in a line of 20 is
      // drawn 6 pixels lower.
      TextOutW(dc, x, y + h - fh, run.c_str(), static_cast<int>(run.size()));
      SelectObject(dc, old);
      x += w;
      i = j;
    }
    y += h;
  }
}

} // namespace

void RegisterRichEditClass()
{
  // Both class names get the same control, so a program may create either.
  RegisterControlClass(RICHEDIT_CLASSW, &ControlProc<RichEdit>, CS_DBLCLKS, IDC_IBEAM);
  RegisterControlClass(MSFTEDIT_CLASS, &ControlProc<RichEdit>, CS_DBLCLKS, IDC_IBEAM);
}

} // namespace platform::gui::ctl
