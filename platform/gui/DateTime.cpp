// The "SysDateTimePick32" class: a date or a time shown in fields (year, month, day, hour,
// minute, second) that the keys, typed digits and the spin buttons change; every change is
// reported with DTN_DATETIMECHANGE.
#include "platform/gui/CommCtrl.h"
#include "platform/gui/ControlsInternal.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace platform::gui::ctl {
namespace {

// Shows a date or time as a row of tokens cut from a format string and lets the user change one
// field at a time. Parse() makes the tokens, Editable() lists the indexes of those that can be
// changed, and m_field is a position in that list, not a token index. Arrow keys and spin clicks
// go through Change(), while WM_CHAR builds its own candidate time; both test it with InRange()
// before they keep it and call Notify(). Nothing parsed is cached: Paint() and the mouse code
// parse Format() again, so they have to lay the tokens out alike.
enum class Field { Literal, Year, Month, Day, DayName, Hour, Hour12, Minute, Second, AmPm };

struct Token {
  Field field;
  int width;         // digits, or 3 / 4 for abbreviated / full names
  std::wstring text; // literal text
};

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool Leap(int y)
{
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int DaysIn(int y, int m)
{
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Adding 12 before the remainder keeps the index inside the table for month 0 as well, which
  // reads December's entry.
  return m == 2 && Leap(y) ? 29 : days[(m - 1 + 12) % 12];
}
// Returns 0 for Sunday to 6 for Saturday, the order of kDays. January and February count as part
// of the year before, so that a leap day falls at the end of the counted year. For 1 March 2024:
// 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, Friday.
int DayOfWeek(int y, int m, int d)
{
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3)
    y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

const wchar_t* const kMonths[] = {L"January",   L"February", L"March",    L"April",
                                  L"May",       L"June",     L"July",     L"August",
                                  L"September", L"October",  L"November", L"December"};
const wchar_t* const kDays[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                L"Thursday", L"Friday", L"Saturday"};

// Splits a format into runs of the same character; the letter picks the field and the run length
// its width. "yyyy-MM-dd" gives Year 4, literal "-", Month 2, literal "-", Day 2. Letters are case
// sensitive: M is the month and m the minute. Characters with no meaning of their own become
// literals.
std::vector<Token> Parse(const std::wstring& f)
{
  std::vector<Token> out;
  for (size_t i = 0; i < f.size();) {
    wchar_t c = f[i];
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == c)
      ++n;
    Token t{Field::Literal, static_cast<int>(n), L""};
    switch (c) {
    case L'y':
      t.field = Field::Year;
      // A year has just two forms: one or two letters give two digits, three or more give four.
      t.width = n >= 3 ? 4 : 2;
      break;
    case L'M':
      t.field = Field::Month;
      break;
    case L'd':
      // One or two letters are the day number, three or more the name of the weekday.
      t.field = n >= 3 ? Field::DayName : Field::Day;
      break;
    case L'H':
      t.field = Field::Hour;
      break;
    case L'h':
      t.field = Field::Hour12;
      break;
    case L'm':
      t.field = Field::Minute;
      break;
    case L's':
      t.field = Field::Second;
      break;
    case L't':
      t.field = Field::AmPm;
      break;
    case L'\'': {
      // Quoted text is taken literally, so letters such as d or y can appear in it. Without a
      // closing quote it runs to the end of the format.
      size_t end = f.find(L'\'', i + 1);
      t.text = f.substr(i + 1, (end == std::wstring::npos ? f.size() : end) - i - 1);
      out.push_back(t);
      i = end == std::wstring::npos ? f.size() : end + 1;
      // The index already stands behind the closing quote, so the step by n below must be skipped.
      continue;
    }
    default:
      t.text = f.substr(i, n);
      break;
    }
    out.push_back(t);
    i += n;
  }
  return out;
}

class DateTimePicker : public Control {
public:
  // Starting from the local time gives the month and weekday valid values before the first paint
  // uses them as table indexes.
  explicit DateTimePicker(HWND hwnd) : Control(hwnd) { GetLocalTime(&m_time); }

  LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void Paint(HDC dc) override;

private:
  // DTS_TIMEFORMAT has more than one bit and shares one with DTS_UPDOWN, so all its bits are
  // compared; a plain non-zero test would take a date picker with spin buttons for a time picker.
  bool IsTime() const { return (Style() & DTS_TIMEFORMAT) == DTS_TIMEFORMAT; }
  bool HasSpin() const { return (Style() & DTS_UPDOWN) != 0; }
  // A format set by DTM_SETFORMATW wins over the style, and an empty one means the style decides.
  // The style is read on each call.
  std::wstring Format() const
  {
    if (!m_format.empty())
      return m_format;
    if (IsTime())
      return L"HH:mm:ss";
    if (Style() & DTS_LONGDATEFORMAT)
      return L"dddd, d MMMM yyyy";
    return L"yyyy-MM-dd";
  }
  std::wstring TextOf(const Token& t) const;
  std::vector<int> Editable() const;
  RECT ButtonRect() const;
  RECT CheckRect() const;
  // With a check box the text starts at 20, three pixels right of the box, which ends at 17.
  int TextLeft() const { return (Style() & DTS_SHOWNONE) ? 20 : 3; }
  void Change(int amount);
  void Normalise();
  void Notify();
  bool InRange(const SYSTEMTIME& t) const;

  // Keeps its value while m_none is set, so checking the box again brings the same date back.
  SYSTEMTIME m_time{};
  bool m_none = false;
  std::wstring m_format;
  int m_field = 0; // index among the editable tokens
  std::wstring m_typed;
  // The third value of a SYSTEMTIME is the weekday and the fourth the day, so this is 1 January
  // 1601. The two limits count only while m_hasMin or m_hasMax is set.
  SYSTEMTIME m_min{1601, 1, 0, 1, 0, 0, 0, 0};
  SYSTEMTIME m_max{9999, 12, 0, 31, 23, 59, 59, 999};
  bool m_hasMin = false;
  bool m_hasMax = false;
};

// The names are looked up with wMonth - 1 and wDayOfWeek, so m_time must hold a month from 1 to 12
// and a weekday from 0 to 6. Numbers are padded with zeros to the token's width but never cut.
std::wstring DateTimePicker::TextOf(const Token& t) const
{
  auto pad = [](int v, int w) {
    std::wstring s = std::to_wstring(v);
    while (static_cast<int>(s.size()) < w)
      s.insert(0, L"0");
    return s;
  };
  switch (t.field) {
  case Field::Year:
    return t.width == 2 ? pad(m_time.wYear % 100, 2) : pad(m_time.wYear, 4);
  case Field::Month:
    if (t.width >= 4)
      return kMonths[m_time.wMonth - 1];
    if (t.width == 3)
      return std::wstring(kMonths[m_time.wMonth - 1]).substr(0, 3);
    return pad(m_time.wMonth, t.width);
  case Field::Day:
    return pad(m_time.wDay, t.width);
  case Field::DayName:
    return t.width >= 4 ? std::wstring(kDays[m_time.wDayOfWeek])
                        : std::wstring(kDays[m_time.wDayOfWeek]).substr(0, 3);
  case Field::Hour:
    return pad(m_time.wHour, t.width);
  case Field::Hour12:
    // Hours 0 and 12 both read 12, and 15 reads 3.
    return pad(m_time.wHour % 12 == 0 ? 12 : m_time.wHour % 12, t.width);
  case Field::Minute:
    return pad(m_time.wMinute, t.width);
  case Field::Second:
    return pad(m_time.wSecond, t.width);
  case Field::AmPm:
    return m_time.wHour < 12 ? L"AM" : L"PM";
  default:
    return t.text;
  }
}

// The weekday name is left out because it follows from the date; Normalise() works it out.
std::vector<int> DateTimePicker::Editable() const
{
  std::vector<Token> tokens = Parse(Format());
  std::vector<int> out;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].field != Field::Literal && tokens[i].field != Field::DayName)
      out.push_back(static_cast<int>(i));
  return out;
}

// Two pixels stay free for the sunken edge. In a client area 100 wide with a 17 pixel scroll bar
// the button runs from 81 to 98.
RECT DateTimePicker::ButtonRect() const
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int w = GetSystemMetrics(SM_CXVSCROLL);
  return RECT{rc.right - w - 2, 2, rc.right - 2, rc.bottom - 2};
}

// The size matches the 13 x 13 square of DrawCheckMark, so the click area is the drawn box.
RECT DateTimePicker::CheckRect() const
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  int y = (rc.bottom - 13) / 2;
  return RECT{4, y, 17, y + 13};
}

// Brings the day back into the month and then derives the weekday, in this order because the
// weekday depends on the final day. 31 January stepped to February becomes the 28th, or the 29th
// in a leap year.
void DateTimePicker::Normalise()
{
  m_time.wDay = static_cast<WORD>(std::min<int>(m_time.wDay, DaysIn(m_time.wYear, m_time.wMonth)));
  m_time.wDayOfWeek = static_cast<WORD>(DayOfWeek(m_time.wYear, m_time.wMonth, m_time.wDay));
}

bool DateTimePicker::InRange(const SYSTEMTIME& t) const
{
  // Tuples compare from the year down to the second, and both limits are inclusive. Weekday and
  // milliseconds take no part.
  auto key = [](const SYSTEMTIME& s) {
    return std::tuple(s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond);
  };
  if (m_hasMin && key(t) < key(m_min))
    return false;
  if (m_hasMax && key(t) > key(m_max))
    return false;
  return true;
}

// Steps the current field by `amount`, wrapping within the field's own range.
void DateTimePicker::Change(int amount)
{
  std::vector<int> fields = Editable();
  if (fields.empty() || m_none)
    return;
  std::vector<Token> tokens = Parse(Format());
  Field f = tokens[static_cast<size_t>(fields[static_cast<size_t>(m_field)])].field;
  // Kept so that a step that leaves the allowed range can be undone as a whole, including a day
  // that Normalise() shortened.
  SYSTEMTIME before = m_time;
  auto wrap = [](int v, int lo, int hi) {
    // The second remainder is needed because % gives a negative result for a negative left side.
    // For months, 0 gives 1 + (-1 + 12) % 12 = 12, and 13 gives 1.
    return lo + ((v - lo) % (hi - lo + 1) + (hi - lo + 1)) % (hi - lo + 1);
  };
  switch (f) {
  case Field::Year:
    // The year stops at its ends instead of wrapping.
    m_time.wYear = static_cast<WORD>(std::clamp(m_time.wYear + amount, 1601, 9999));
    break;
  case Field::Month:
    m_time.wMonth = static_cast<WORD>(wrap(m_time.wMonth + amount, 1, 12));
    break;
  case Field::Day:
    m_time.wDay = static_cast<WORD>(wrap(m_time.wDay + amount, 1, DaysIn(m_time.wYear, m_time.wMonth)));
    break;
  case Field::Hour:
  case Field::Hour12:
    m_time.wHour = static_cast<WORD>(wrap(m_time.wHour + amount, 0, 23));
    break;
  case Field::Minute:
    m_time.wMinute = static_cast<WORD>(wrap(m_time.wMinute + amount, 0, 59));
    break;
  case Field::Second:
    m_time.wSecond = static_cast<WORD>(wrap(m_time.wSecond + amount, 0, 59));
    break;
  case Field::AmPm:
    // Half a day either way is the same step, so the sign of the amount does not matter: 3 becomes
    // 15 and 15 becomes 3.
    m_time.wHour = static_cast<WORD>((m_time.wHour + 12) % 24);
    break;
  default:
    break;
  }
  Normalise();
  // Tested after Normalise(), so the check sees the date that would really be kept. A refused step
  // neither redraws nor notifies.
  if (!InRange(m_time)) {
    m_time = before;
    return;
  }
  Redraw();
  Notify();
}

void DateTimePicker::Notify()
{
  NMDATETIMECHANGE nm{};
  nm.dwFlags = m_none ? GDT_NONE : GDT_VALID;
  nm.st = m_time;
  // The qualified name is needed because this method hides the base class's Notify. The parent may
  // destroy the window during this call; ControlProc keeps the object alive until the outermost
  // Proc() returns, so callers may still use members afterwards.
  Control::Notify(nm.nmhdr, DTN_DATETIMECHANGE);
}

LRESULT DateTimePicker::Proc(UINT msg, WPARAM wParam, LPARAM lParam)
{
  switch (msg) {
  case DTM_GETSYSTEMTIME:
    // The stored time is written even when no date is chosen; the return value tells the two cases
    // apart.
    if (lParam)
      *reinterpret_cast<SYSTEMTIME*>(lParam) = m_time;
    return m_none ? GDT_NONE : GDT_VALID;
  case DTM_SETSYSTEMTIME: {
    if (wParam == GDT_NONE) {
      // Without a check box the control cannot be set to hold no date.
      if (!(Style() & DTS_SHOWNONE))
        return FALSE;
      m_none = true;
      Redraw();
      return TRUE;
    }
    auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
    // Everything is checked before anything is stored, since the month later indexes the name
    // table and DaysIn. The day test relies on the month tests before it.
    if (!st || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
        st->wDay > DaysIn(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59)
      return FALSE;
    // The caller's weekday is replaced by Normalise(), so it need not be right. Setting the time
    // by message sends no DTN_DATETIMECHANGE.
    m_time = *st;
    m_none = false;
    Normalise();
    Redraw();
    return TRUE;
  }
  case DTM_SETRANGE: {
    auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
    // The parameter points to two times, minimum first. A limit whose flag is absent is switched
    // off, and the time now shown is not tested against the new range.
    m_hasMin = (wParam & GDTR_MIN) && st;
    m_hasMax = (wParam & GDTR_MAX) && st;
    if (m_hasMin)
      m_min = st[0];
    if (m_hasMax)
      m_max = st[1];
    return TRUE;
  }
  case DTM_GETRANGE: {
    auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
    if (st) {
      // Both entries are filled even when a limit is off, so the caller has to look at the
      // returned flags.
      st[0] = m_min;
      st[1] = m_max;
    }
    return (m_hasMin ? GDTR_MIN : 0) | (m_hasMax ? GDTR_MAX : 0);
  }
  case DTM_SETFORMATW:
    // The text is copied, so the caller's buffer need not outlive the call. Null returns to the
    // format given by the style.
    m_format = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
    // The old position might lie past the end of the new format's list of fields.
    m_field = 0;
    Redraw();
    return TRUE;
  case WM_GETDLGCODE:
    // Keeps a dialog from using the arrow keys to move between controls.
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
  case WM_KEYDOWN: {
    int count = static_cast<int>(Editable().size());
    m_typed.clear();
    switch (wParam) {
    case VK_LEFT:
      // Adding count before taking 1 away wraps from the first field to the last. The max avoids a
      // division by zero when the format has no editable field.
      m_field = (m_field + count - 1) % std::max(count, 1);
      Redraw();
      break;
    case VK_RIGHT:
      m_field = (m_field + 1) % std::max(count, 1);
      Redraw();
      break;
    case VK_UP:
      Change(1);
      break;
    case VK_DOWN:
      Change(-1);
      break;
    case VK_HOME:
      m_field = 0;
      Redraw();
      break;
    case VK_END:
      m_field = std::max(0, count - 1);
      Redraw();
      break;
    default:
      break;
    }
    return 0;
  }
  case WM_CHAR: {
    if (wParam < L'0' || wParam > L'9' || m_none)
      return 0;
    std::vector<int> fields = Editable();
    if (fields.empty())
      return 0;
    std::vector<Token> tokens = Parse(Format());
    const Token& t = tokens[static_cast<size_t>(fields[static_cast<size_t>(m_field)])];
    int digits = t.field == Field::Year ? (t.width == 2 ? 2 : 4) : 2;
    m_typed += static_cast<wchar_t>(wParam);
    int value = std::stoi(m_typed);
    SYSTEMTIME next = m_time;
    switch (t.field) {
    case Field::Year:
      next.wYear = static_cast<WORD>(t.width == 2 ? 2000 + value : std::max(value, 1601));
      break;
    case Field::Month:
      // A typed 0 becomes 1, which keeps the month valid as a table index.
      next.wMonth = static_cast<WORD>(std::clamp(value, 1, 12));
      break;
    case Field::Day:
      next.wDay = static_cast<WORD>(std::clamp(value, 1, DaysIn(next.wYear, next.wMonth)));
      break;
    case Field::Hour:
      next.wHour = static_cast<WORD>(std::min(value, 23));
      break;
    case Field::Minute:
      next.wMinute = static_cast<WORD>(std::min(value, 59));
      break;
    case Field::Second:
      next.wSecond = static_cast<WORD>(std::min(value, 59));
      break;
    default:
      break;
    }
    if (t.field == Field::Year && static_cast<int>(m_typed.size()) < digits) {
      Redraw();
      return 0;
    }
    if (InRange(next)) {
      m_time = next;
      Normalise();
      Notify();
    }
    if (static_cast<int>(m_typed.size()) >= digits) {
      m_typed.clear();
      m_field = std::min(m_field + 1, static_cast<int>(fields.size()) - 1);
    }
    Redraw();
    return 0;
  }
  case WM_LBUTTONDOWN: {
    // Focus comes first because the highlight of the current field is painted only while the
    // control has it.
    SetFocus(Hwnd());
    POINT p = PointOf(lParam);
    if ((Style() & DTS_SHOWNONE) && Contains(CheckRect(), p)) {
      m_none = !m_none;
      Redraw();
      Notify();
      return 0;
    }
    if (HasSpin() && Contains(ButtonRect(), p)) {
      RECT b = ButtonRect();
      // The upper half steps up and the lower half down, split at the same middle line that
      // Paint() uses for the two arrows.
      Change(p.y < (b.top + b.bottom) / 2 ? 1 : -1);
      return 0;
    }
    // A click on a field makes it the current one.
    std::vector<Token> tokens = Parse(Format());
    std::vector<int> fields = Editable();
    // Walks the tokens with the start and widths that Paint() uses; a change to the layout there
    // has to be made here too. Literals and weekday names take up width but cannot be selected.
    int x = TextLeft();
    for (size_t i = 0; i < tokens.size(); ++i) {
      int w = TextWidth(Font(), TextOf(tokens[i]));
      auto it = std::find(fields.begin(), fields.end(), static_cast<int>(i));
      if (p.x >= x && p.x < x + w && it != fields.end()) {
        m_field = static_cast<int>(it - fields.begin());
        m_typed.clear();
        Redraw();
        break;
      }
      x += w;
    }
    return 0;
  }
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    m_typed.clear();
    Redraw();
    return 0;
  default:
    break;
  }
  return Control::Proc(msg, wParam, lParam);
}

void DateTimePicker::Paint(HDC dc)
{
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  HBRUSH bg = ControlColor(dc, WM_CTLCOLOREDIT);
  FillRect(dc, &rc, Enabled() ? bg : GetSysColorBrush(COLOR_BTNFACE));
  RECT e = rc;
  DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
  if (Style() & DTS_SHOWNONE) {
    RECT c = CheckRect();
    DrawCheckMark(dc, c.left, c.top, m_none ? BST_UNCHECKED : BST_CHECKED, false, !Enabled(), false);
  }
  RECT b = ButtonRect();
  if (HasSpin()) {
    RECT up{b.left, b.top, b.right, (b.top + b.bottom) / 2};
    RECT down{b.left, (b.top + b.bottom) / 2, b.right, b.bottom};
    DrawArrowButton(dc, up, 0, false, !Enabled());
    DrawArrowButton(dc, down, 1, false, !Enabled());
  } else {
    DrawArrowButton(dc, b, 1, false, !Enabled());
  }
  std::vector<Token> tokens = Parse(Format());
  std::vector<int> fields = Editable();
  // A token index, or -1, which matches no token, when nothing can be edited.
  int current =
      fields.empty()
          ? -1
          : fields[static_cast<size_t>(std::min<int>(m_field, static_cast<int>(fields.size()) - 1))];
  int x = TextLeft();
  int h = FontLineHeight(Font());
  int y = (rc.bottom - h) / 2;
  bool grey = m_none || !Enabled();
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::wstring s = TextOf(tokens[i]);
    int w = TextWidth(Font(), s);
    RECT r{x, y, x + w, y + h};
    COLORREF color = grey ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_WINDOWTEXT);
    // With no date chosen there is no highlight, in line with Change() and WM_CHAR, which then
    // ignore input.
    if (static_cast<int>(i) == current && Focused() && !m_none) {
      FillSolid(dc, r, GetSysColor(COLOR_HIGHLIGHT));
      color = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    DrawLabel(dc, Font(), s, r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP, false, color);
    x += w;
  }
}

} // namespace

void RegisterDateTimeClass()
{
  // The redraw styles repaint the whole control on a resize; the button hangs on the right edge
  // and the text is centred, so both move with the size.
  RegisterControlClass(DATETIMEPICK_CLASSW, &ControlProc<DateTimePicker>,
                       CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

} // namespace platform::gui::ctl
