// DrawText: line breaking, alignment, prefixes, ellipses and the measuring mode.
#include "platform/gui/Font.h"

#include "platform/gui/Dc.h"
#include "platform/gui/GdiObjects.h"
#include "platform/gui/Region.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// One output line. The prefix index counts from the start of this line's text, not of the whole
// string.
struct Line {
  std::wstring text;
  int prefix = -1; // index of the character to underline, -1 for none
};

// Measures with the font selected in the DC. The metrics are read once, in the constructor, so the
// font must stay selected for as long as the object is used.
class TextMeasure {
public:
  explicit TextMeasure(HDC dc) : dc_(dc) { GetTextMetricsW(dc, &tm_); }
  int Width(const std::wstring& s) const
  {
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc_, s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx;
  }
  const TEXTMETRICW& Metrics() const { return tm_; }

private:
  HDC dc_;
  TEXTMETRICW tm_{};
};

// Removes '&' prefixes ("&&" is a literal ampersand); returns the index of the prefixed
// character in the result, or -1.
int StripPrefixes(std::wstring& text)
{
  // "&File" gives "File" and 0, "A&&B" gives "A&B" and -1. With several prefixes the last one
  // wins, and a lone '&' at the very end is dropped.
  std::wstring out;
  int prefix = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != L'&')
        prefix = static_cast<int>(out.size());
    } else if (text[i] == L'&') {
      continue;
    }
    out += text[i];
  }
  text = out;
  return prefix;
}

// Columns are counted in characters, not measured widths. With tabChars 8, a tab after "ab" adds
// six spaces, and one at column 8 adds eight. tabChars must not be 0, since it is a divisor.
std::wstring ExpandTabs(const std::wstring& text, int tabChars)
{
  std::wstring out;
  for (wchar_t c : text) {
    if (c != L'\t') {
      out += c;
      continue;
    }
    // A tab moves to the next multiple of tabChars average characters.
    std::size_t next = (out.size() / tabChars + 1) * tabChars;
    out.append(next - out.size(), L' ');
  }
  return out;
}

// Breaks one paragraph into lines that fit `width`, at spaces; a word wider than the line
// stays whole on a line of its own.
void WrapParagraph(const TextMeasure& m, const std::wstring& text, int offset, int prefix, int width,
                   std::vector<Line>& lines)
{
  std::size_t start = 0;
  // Each pass emits one line, extending it word by word. An empty paragraph still yields one empty
  // line, which keeps blank lines in the height.
  while (true) {
    std::size_t end = start;
    std::size_t lastFit = std::wstring::npos;
    while (end <= text.size()) {
      std::size_t next = text.find(L' ', end);
      std::size_t wordEnd = next == std::wstring::npos ? text.size() : next;
      // While lastFit is unset the first word is accepted whatever its width; otherwise a too-wide
      // word would never be placed and the loop would not advance.
      if (m.Width(text.substr(start, wordEnd - start)) > width && lastFit != std::wstring::npos)
        break;
      lastFit = wordEnd;
      if (next == std::wstring::npos)
        break;
      end = next + 1;
    }
    Line line;
    line.text = text.substr(start, lastFit - start);
    // The prefix index refers to the whole text, so the paragraph's offset and the line's start
    // are taken off. With prefix 12, offset 5 and start 4, character 3 of this line is underlined.
    int at = prefix - offset - static_cast<int>(start);
    if (prefix >= 0 && at >= 0 && at < static_cast<int>(line.text.size()))
      line.prefix = at;
    lines.push_back(line);
    if (lastFit >= text.size())
      return;
    // The spaces at the break belong to neither line, so the next one starts at a word.
    start = lastFit;
    while (start < text.size() && text[start] == L' ')
      ++start;
    if (start >= text.size())
      return;
  }
}

// The dots are kept even when they alone exceed the width, so a very narrow rectangle still gets
// "...".
std::wstring EndEllipsis(const TextMeasure& m, std::wstring s, int width)
{
  if (m.Width(s) <= width)
    return s;
  while (!s.empty() && m.Width(s + L"...") > width)
    s.pop_back();
  return s + L"...";
}

// Keeps the last path component and shortens what comes before it.
std::wstring PathEllipsis(const TextMeasure& m, const std::wstring& s, int width)
{
  if (m.Width(s) <= width)
    return s;
  std::size_t sep = s.find_last_of(L"\\/");
  if (sep == std::wstring::npos)
    return EndEllipsis(m, s, width);
  // The tail keeps its separator and is never shortened, so the result can still be wider than
  // asked once the head is used up.
  std::wstring head = s.substr(0, sep), tail = s.substr(sep);
  while (!head.empty() && m.Width(head + L"..." + tail) > width)
    head.pop_back();
  return head + L"..." + tail;
}

std::vector<Line> BuildLines(const TextMeasure& m, std::wstring text, UINT format, int width)
{
  // Tabs go first because expanding them moves characters; a prefix index taken earlier would
  // point at the wrong one. The tab size comes from bits 8 to 15 of the format, raised to at least
  // 1 for the division in ExpandTabs.
  if (format & DT_EXPANDTABS) {
    int tabChars = (format & DT_TABSTOP) ? std::max<int>(1, (format >> 8) & 0xFF) : 8;
    text = ExpandTabs(text, tabChars);
  }
  int prefix = (format & DT_NOPREFIX) ? -1 : StripPrefixes(text);
  std::vector<Line> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back(Line{text, prefix});
  } else {
    std::size_t start = 0;
    while (true) {
      std::size_t brk = text.find_first_of(L"\r\n", start);
      std::wstring paragraph =
          text.substr(start, brk == std::wstring::npos ? std::wstring::npos : brk - start);
      if (format & DT_WORDBREAK)
        WrapParagraph(m, paragraph, static_cast<int>(start), prefix, width, lines);
      else {
        int at = prefix - static_cast<int>(start);
        lines.push_back(Line{paragraph, at >= 0 && at < static_cast<int>(paragraph.size()) ? at : -1});
      }
      if (brk == std::wstring::npos)
        break;
      // CR LF counts as one break: in "a\r\nb" the break is at 1 and the next paragraph starts at
      // 3. A break at the end of the text leaves a last, empty line.
      start = brk + ((text[brk] == L'\r' && brk + 1 < text.size() && text[brk + 1] == L'\n') ? 2 : 1);
    }
  }
  for (Line& line : lines) {
    std::wstring before = line.text;
    if (format & DT_PATH_ELLIPSIS)
      line.text = PathEllipsis(m, line.text, width);
    else if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
      line.text = EndEllipsis(m, line.text, width);
    if (line.text != before && line.prefix >= static_cast<int>(line.text.size()) - 3)
      line.prefix = -1;
  }
  return lines;
}

// +1 when logical y grows downwards on the device (MM_TEXT), -1 when it grows upwards
// (the metric and English modes): lines then go towards smaller y.
int DownSign(HDC dc)
{
  // Only the direction matters; the long span keeps the two points apart on the device even when
  // the mapping scales down.
  POINT p[2] = {{0, 0}, {0, 1000}};
  LPtoDP(dc, p, 2);
  return p[1].y < p[0].y ? -1 : 1;
}

void DrawLines(HDC dc, const TextMeasure& m, const std::vector<Line>& lines, const RECT& rect, UINT format,
               int top, int lineHeight, int down)
{
  // The positions below are top-left corners, so the caller's alignment is replaced while drawing
  // and put back at the end.
  UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  int y = top;
  for (const Line& line : lines) {
    int w = m.Width(line.text);
    // A line of width 40 in a rectangle from 0 to 100 starts at 30 when centred and at 60 when
    // right-aligned.
    int x = (format & DT_CENTER)  ? rect.left + (rect.right - rect.left - w) / 2
            : (format & DT_RIGHT) ? rect.right - w
                                  : rect.left;
    // DT_PREFIXONLY leaves out the text but still draws the underline; DT_HIDEPREFIX does the
    // reverse.
    if (!(format & DT_PREFIXONLY)) {
      UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
      ExtTextOutW(dc, x, y, options, &rect, line.text.c_str(), static_cast<UINT>(line.text.size()), nullptr);
    }
    if (line.prefix >= 0 && !(format & DT_HIDEPREFIX)) {
      int ux = x + m.Width(line.text.substr(0, line.prefix));
      int uw = m.Width(line.text.substr(line.prefix, 1));
      // One unit past the baseline, which lies tmAscent from the line's top. The factor down keeps
      // it below the text when logical y grows upwards.
      int uy = y + down * (m.Metrics().tmAscent + 1);
      RECT underline{ux, uy, ux + uw, uy + down};
      HBRUSH brush = CreateSolidBrush(GetTextColor(dc));
      FillRect(dc, &underline, brush);
      DeleteObject(brush);
    }
    y += down * lineHeight;
  }
  SetTextAlign(dc, oldAlign);
}

} // namespace

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT original, UINT format)
{
  LPRECT rect = original;
  DWORD type = GetObjectType(dc);
  if ((type != OBJ_DC && type != OBJ_MEMDC) || !rect || (!text && count != 0))
    return 0;
  std::wstring s =
      text ? std::wstring(text, count < 0 ? std::wcslen(text) : static_cast<std::size_t>(count)) : L"";
  // Arithmetic on the rectangle stays inside the integer range.
  constexpr LONG kLimit = 1 << 29;
  // Kept unclamped, because DT_CALCRECT changes only right and bottom and hands left and top back
  // as they came.
  RECT caller = *rect;
  // Sides held to 2^29 either way are at most 2^30 apart, so the width and height subtractions
  // cannot overflow.
  RECT clamped{std::clamp(caller.left, -kLimit, kLimit), std::clamp(caller.top, -kLimit, kLimit),
               std::clamp(caller.right, -kLimit, kLimit), std::clamp(caller.bottom, -kLimit, kLimit)};
  rect = &clamped;
  TextMeasure m(dc);
  int lineHeight = m.Metrics().tmHeight + ((format & DT_EXTERNALLEADING) ? m.Metrics().tmExternalLeading : 0);
  int width = rect->right - rect->left;
  std::vector<Line> lines = BuildLines(m, s, format, width);
  // BuildLines returns at least one line, so even empty text has the height of one.
  int height = lineHeight * static_cast<int>(lines.size());
  int down = DownSign(dc);
  // The width passed in has already governed wrapping and ellipses; only then is the right edge
  // set to the widest line. Three lines of 16 from top 10 put the bottom at 58, or at -38 when y
  // grows upwards.
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& line : lines)
      widest = std::max(widest, m.Width(line.text));
    caller.right = rect->left + widest;
    caller.bottom = rect->top + down * height;
    *original = caller;
    return height;
  }
  int top = rect->top;
  int space = std::abs(rect->bottom - rect->top);
  // Vertical alignment applies to single-line text only. With 40 units of space and a line of 16,
  // DT_VCENTER starts 12 units down and DT_BOTTOM 24.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER)
      top = rect->top + down * ((space - lineHeight) / 2);
    else if (format & DT_BOTTOM)
      top = rect->bottom - down * lineHeight;
  }
  DrawLines(dc, m, lines, *rect, format, top, lineHeight, down);
  // Here the result runs from the rectangle's top to the text's lower edge: in that example 12 +
  // 16 = 28 when centred and 24 + 16 = 40 at the bottom.
  if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)))
    return std::abs(top - rect->top) + height;
  return height;
}
