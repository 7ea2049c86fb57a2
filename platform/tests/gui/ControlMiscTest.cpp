// Rich edit, date-time picker, tracking tooltips and scroll bars.
#include "ControlTestSupport.h"
#include "testsupport/FuzzSeeds.h"

#include <cstring>
#include <string>

using namespace ctltest;

namespace {

// Appended entries set a format at the end and then insert text there; checks select a character
// and ask for its format. Both helpers move the selection of the control.
class ControlRichEdit : public ControlFixture {
protected:
  static void Append(HWND re, const wchar_t* text, COLORREF color, DWORD effects)
  {
    // The selection has to be put back at the end before each entry, because FormatAt leaves it on
    // some earlier character and EM_REPLACESEL would overwrite that one. The control being
    // ES_READONLY does not stop text sent by the program.
    SendMessageW(re, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof(cf);
    // The mask names the attributes to be set, so an effects value of 0 switches italic and
    // underline off. Without these bits a message would go on in the style of the heading before
    // it.
    cf.dwMask = CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
    cf.dwEffects = effects;
    cf.crTextColor = color;
    // This must come before the insertion: with nothing selected the format belongs to the
    // insertion point, and the text that follows takes it on.
    SendMessageW(re, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessageW(re, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  }
  static CHARFORMAT2W FormatAt(HWND re, int pos)
  {
    // Exactly one character is selected, from pos to pos + 1, so the answer describes that
    // character and not a mixture of several runs.
    SendMessageW(re, EM_SETSEL, static_cast<WPARAM>(pos), pos + 1);
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof(cf);
    SendMessageW(re, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    return cf;
  }
};

TEST_F(ControlRichEdit, AppendedEntriesKeepTheirFormats)
{
  HWND re = Make(RICHEDIT_CLASSW, L"", WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL,
                 RECT{10, 10, 410, 210}, 50);
  Append(re, L"me (10:00) : ", RGB(0, 143, 0), CFE_ITALIC | CFE_UNDERLINE);
  Append(re, L"hello\r\n", RGB(0, 143, 0), 0);
  Append(re, L"peer (10:01) : ", RGB(255, 0, 0), CFE_ITALIC | CFE_UNDERLINE);
  Append(re, L"hi", RGB(255, 0, 0), 0);
  EXPECT_EQ(TextOf(re), L"me (10:00) : hello\r\npeer (10:01) : hi");
  // Two entries share a line and only "hello" ends with a line break, so four appended pieces give
  // two lines.
  EXPECT_EQ(SendMessageW(re, EM_GETLINECOUNT, 0, 0), 2);
  CHARFORMAT2W first = FormatAt(re, 0);
  EXPECT_EQ(first.crTextColor, RGB(0, 143, 0));
  EXPECT_TRUE(first.dwEffects & CFE_ITALIC);
  // The heading "me (10:00) : " fills positions 0 to 12 and "hello" begins at 13, so 14 is its
  // "e". The italic of the heading must not reach it.
  CHARFORMAT2W message = FormatAt(re, 14);
  EXPECT_FALSE(message.dwEffects & CFE_ITALIC);
  // Position 33 lies in the heading of the second entry whether the line break counts as one
  // position or two. That entry is red throughout, so the check holds either way.
  CHARFORMAT2W last = FormatAt(re, 33);
  EXPECT_EQ(last.crTextColor, RGB(255, 0, 0));
  // Pending painting is done now, since the pixels are read straight from the window's device
  // context.
  UpdateWindow(re);
  HDC dc = GetDC(re);
  bool red = false;
  // Looks for one clearly red pixel in a strip below the first line. The thresholds allow for
  // smoothed glyph edges, yet leave out a white background (green too high) and the green text
  // (red is 0).
  for (int x = 2; x < 200 && !red; ++x)
    for (int y = 16; y < 40 && !red; ++y)
      red = GetRValue(GetPixel(dc, x, y)) > 200 && GetGValue(GetPixel(dc, x, y)) < 90 &&
            GetBValue(GetPixel(dc, x, y)) < 90;
  ReleaseDC(re, dc);
  EXPECT_TRUE(red) << "the second line is drawn in red";
}

// Scrolling by lines stops where the last line sits at the bottom: a text that fits stays at its
// first line (a chat view scrolls one line after each entry it appends), a longer one scrolls no
// further than its end.
TEST_F(ControlRichEdit, LineScrollStopsWhereTheLastLineIsInView)
{
  HWND re = Make(RICHEDIT_CLASSW, L"", WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL,
                 RECT{10, 10, 410, 110}, 51);
  // The line break at the end makes a second, empty line, and both still fit into the 100 pixel
  // high control.
  Append(re, L"me (10:00) : hello\r\n", RGB(0, 143, 0), 0);
  SendMessageW(re, EM_LINESCROLL, 0, 1);
  EXPECT_EQ(SendMessageW(re, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the text fits: nothing scrolls";
  for (int i = 0; i < 30; ++i)
    Append(re, L"line\r\n", RGB(0, 0, 0), 0);
  // One line from the first entry, 30 from the loop and the empty one after the last break make 32
  // lines.
  const int lines = static_cast<int>(SendMessageW(re, EM_GETLINECOUNT, 0, 0));
  // 1000 is far more than there are lines, so the position reached is the limit itself. The single
  // line scroll further down then shows that this limit holds.
  SendMessageW(re, EM_LINESCROLL, 0, 1000);
  const int first = static_cast<int>(SendMessageW(re, EM_GETFIRSTVISIBLELINE, 0, 0));
  EXPECT_GT(first, 0);
  EXPECT_LT(first, lines - 1) << "the view ends with the last line, not with it alone at the top";
  SendMessageW(re, EM_LINESCROLL, 0, 1);
  EXPECT_EQ(SendMessageW(re, EM_GETFIRSTVISIBLELINE, 0, 0), first);
  SendMessageW(re, EM_LINESCROLL, 0, -1000);
  EXPECT_EQ(SendMessageW(re, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// Source for EM_STREAMIN that hands its text out in pieces of at most five bytes, so control
// words, escapes and line breaks get split between calls. The RTF below, for instance, arrives as
// "{\rtf", then "1\ans". An object serves one stream, because its read position is not rewound.
struct Chunks {
  std::string data;
  size_t at = 0;
  // Called by the control until a call delivers no bytes. "Line one\r\nLine two" has 18 bytes and
  // is read as 5, 5, 5, 3 and then 0.
  static DWORD Read(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done)
  {
    auto* self = reinterpret_cast<Chunks*>(cookie);
    // The smallest of the requested count, five, and what is left. The position never passes the
    // end of the data, so the subtraction cannot wrap around.
    size_t n =
        std::min<size_t>(static_cast<size_t>(count), std::min<size_t>(5, self->data.size() - self->at));
    std::memcpy(buffer, self->data.data() + self->at, n);
    self->at += n;
    *done = static_cast<LONG>(n);
    // Zero means no error; the end of the text is told by the count of 0 in done.
    return 0;
  }
};

TEST_F(ControlRichEdit, StreamsInPlainTextAndRtf)
{
  HWND re = Make(RICHEDIT_CLASSW, L"", WS_BORDER | ES_MULTILINE | ES_READONLY, RECT{10, 10, 410, 210}, 51);
  Chunks plain{"Line one\r\nLine two"};
  // The cookie is the address of the local object. That is enough because SendMessageW returns
  // after the whole stream has been read.
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&plain), 0, &Chunks::Read};
  SendMessageW(re, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&es));
  EXPECT_EQ(TextOf(re), L"Line one\r\nLine two");
  // A space right after a control word ends it and is not text, so of the two spaces after \b0 one
  // remains. The colour table starts with an empty entry for the automatic colour, which makes
  // \cf1 the red one. The byte e9 becomes an accented e, and the escaped braces become plain ones.
  Chunks rtf{"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
             "\\pard Plain \\b bold\\b0  \\cf1 red\\cf0\\par Caf\\'e9 \\{x\\}}"};
  testsupport::LeaveFuzzSeed("richedit", "formatted.rtf", rtf.data);
  EDITSTREAM es2{reinterpret_cast<DWORD_PTR>(&rtf), 0, &Chunks::Read};
  // Without SFF_SELECTION the stream replaces the whole content, so nothing of the plain text is
  // left.
  SendMessageW(re, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es2));
  EXPECT_EQ(TextOf(re), L"Plain bold red\r\nCaf\u00e9 {x}");
  // In "Plain bold red" the word "bold" starts at 6 and "red" at 11.
  EXPECT_TRUE(FormatAt(re, 6).dwEffects & CFE_BOLD);
  EXPECT_FALSE(FormatAt(re, 0).dwEffects & CFE_BOLD);
  CHARFORMAT2W red = FormatAt(re, 11);
  EXPECT_EQ(red.crTextColor, RGB(255, 0, 0));
  // With CFE_AUTOCOLOR set the colour value would not count, so the flag has to be clear for the
  // red to mean anything.
  EXPECT_FALSE(red.dwEffects & CFE_AUTOCOLOR);
}

// Streamed text comes from a file: a hex escape without its digits or a number of a control word
// that is no number or too long for one is taken as far as it goes, and the text around it stays.
TEST_F(ControlRichEdit, StreamsInMalformedRtfWithoutFailing)
{
  HWND re = Make(RICHEDIT_CLASSW, L"", WS_BORDER | ES_MULTILINE | ES_READONLY, RECT{10, 10, 410, 210}, 52);
  // Each input is paired with the text that must remain. \fs counts half points of ten twips each,
  // so 2147483647 still fits an int while its size in twips does not.
  const struct {
    const char* rtf;
    const wchar_t* text;
  } cases[] = {
      {"{\\rtf1 ab\\'", L"ab"},                   // the file ends in the escape
      {"{\\rtf1 ab\\'zzcd}", L"abzzcd"},          // no hex digits
      {"{\\rtf1 ab\\'4}cd", L"ab\u0004cd"},       // one digit, then the group ends
      {"{\\rtf1 ab\\fs99999999999 cd}", L"abcd"}, // a number past the int range
      {"{\\rtf1 ab\\fs2147483647 cd}", L"abcd"},  // a size in twips past the int range
      {"{\\rtf1 ab\\fs-\\b cd}", L"abcd"},        // a sign without digits
      {"{\\rtf1 ab\\li-99999999999999999999 cd}", L"abcd"},
  };
  int seed = 0;
  // All cases run in the same control. Each stream replaces the text of the one before, which also
  // shows that a malformed input leaves the control usable.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf);
    testsupport::LeaveFuzzSeed("richedit", "malformed" + std::to_string(seed++) + ".rtf", c.rtf);
    Chunks in{c.rtf};
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&in), 0, &Chunks::Read};
    SendMessageW(re, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
    EXPECT_EQ(TextOf(re), c.text);
    // Drawn, so each run's font is made from its size (a size as large as an int holds too).
    RedrawWindow(re, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

// ---------------------------------------------------------------------------------------------

class ControlDateTime : public ControlFixture {};

TEST_F(ControlDateTime, KeysChangeFieldsAndNotify)
{
  HWND dt = Make(DATETIMEPICK_CLASSW, L"", WS_TABSTOP, RECT{10, 10, 210, 34}, 60);
  // The members are year, month, day of week, day and then the time. The day of week is passed as
  // 0 and the control works out its own, as the check below shows.
  SYSTEMTIME st{2024, 1, 0, 31, 10, 30, 0, 0};
  ASSERT_TRUE(SendMessageW(dt, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st)));
  EXPECT_TRUE(Codes(60, WM_NOTIFY).empty()) << "program changes are quiet";
  SetFocus(dt);
  Key(VK_RIGHT); // month
  Key(VK_UP);
  SYSTEMTIME got{};
  EXPECT_EQ(SendMessageW(dt, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)), GDT_VALID);
  // January 31 moved up by a month would be February 31, so the day is cut to 29, the length of
  // February in 2024. That day is a Thursday, which is 4 counted from Sunday as 0.
  EXPECT_EQ(got.wMonth, 2);
  EXPECT_EQ(got.wDay, 29) << "the day is kept within the month (a leap year)";
  EXPECT_EQ(got.wDayOfWeek, 4);
  Key(VK_RIGHT); // day
  Type(L"05");
  SendMessageW(dt, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.wDay, 5);
  // At least one notification for the arrow key and one for the typed digits. The cast to int
  // matches how RecordNotify stores the code.
  EXPECT_GE(Notes(60, static_cast<int>(DTN_DATETIMECHANGE)).size(), 2u);
  // February 29 does not exist in 2023, so the message must refuse the date.
  SYSTEMTIME bad{2023, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_FALSE(SendMessageW(dt, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
}

TEST_F(ControlDateTime, TimeFormatAndNone)
{
  HWND dt = Make(DATETIMEPICK_CLASSW, L"", DTS_TIMEFORMAT | DTS_SHOWNONE, RECT{10, 10, 210, 34}, 61);
  SYSTEMTIME st{2024, 5, 0, 10, 23, 59, 58, 0};
  SendMessageW(dt, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
  SetFocus(dt);
  // 23 goes to 0 without carrying into the date, so the day stays 10.
  Key(VK_UP); // hours wrap within the day
  SYSTEMTIME got{};
  SendMessageW(dt, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(got.wHour, 0);
  EXPECT_EQ(got.wDay, 10);
  // GDT_NONE is accepted because the control was made with DTS_SHOWNONE.
  EXPECT_TRUE(SendMessageW(dt, DTM_SETSYSTEMTIME, GDT_NONE, 0));
  EXPECT_EQ(SendMessageW(dt, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)), GDT_NONE);
}

// ---------------------------------------------------------------------------------------------

class ControlTooltip : public ControlFixture {};

TEST_F(ControlTooltip, TrackingTipShowsMovesAndHides)
{
  // Created directly, since Make would add WS_CHILD and WS_VISIBLE. For a popup the parent
  // argument names the owner, and the size of 0 is replaced when the tip is laid out for its text.
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                             0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
  ASSERT_TRUE(tip);
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  // TTF_TRACK leaves showing and placing to the program's messages, and TTF_ABSOLUTE puts the tip
  // exactly at the given screen point, which the rectangle checks rely on.
  ti.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(parent);
  ti.lpszText = const_cast<LPWSTR>(L"E 512300.25");
  EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_FALSE(IsWindowVisible(tip));
  // The position is set before the activation, so the tip appears at its place at once.
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(200, 150));
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(GetActiveWindow(), parent) << "the tip does not take the activation";
  RECT r;
  GetWindowRect(tip, &r);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 150);
  int narrow = r.right - r.left;
  ti.lpszText = const_cast<LPWSTR>(L"E 512300.25  N 6230011.50");
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 160));
  GetWindowRect(tip, &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_GT(r.right - r.left, narrow) << "the tip grows with its text";
  wchar_t buffer[80] = {};
  // The same member that supplied the text now points to the buffer the control writes to.
  ti.lpszText = buffer;
  SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(std::wstring(buffer), L"E 512300.25  N 6230011.50");
  SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(IsWindowVisible(tip));
  DestroyWindow(tip);
}

// The text is copied within the buffer size the caller gives, cut to fit with its terminator;
// without a size the buffer holds 80 characters, as the older message had it.
TEST_F(ControlTooltip, GetTextStaysWithinTheBuffer)
{
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                             parent, nullptr, nullptr, nullptr);
  ASSERT_TRUE(tip);
  const std::wstring longText(200, L'x');
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(parent);
  ti.lpszText = const_cast<LPWSTR>(longText.c_str());
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
  for (const size_t size : {size_t{16}, size_t{1}, size_t{0}}) {
    SCOPED_TRACE(size);
    // For the sizes 16, 1 and 0 the room is 16, 1 and 80 characters, so 15, 0 and 79 of the 200
    // are expected, each followed by the terminator.
    const size_t room = size ? size : 80;
    // The eight extra characters behind the room act as a guard: a copy that runs too far would
    // change them.
    std::vector<wchar_t> buffer(room + 8, L'#');
    ti.lpszText = buffer.data();
    SendMessageW(tip, TTM_GETTEXTW, size, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(std::wstring(buffer.data()), std::wstring(room - 1, L'x'));
    EXPECT_EQ(std::wstring(buffer.begin() + static_cast<std::ptrdiff_t>(room), buffer.end()), L"########");
  }
  DestroyWindow(tip);
}

TEST_F(ControlTooltip, ATipWhoseTextIsEmptyStaysHidden)
{
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                             parent, nullptr, nullptr, nullptr);
  ASSERT_TRUE(tip);
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  ti.uFlags = TTF_IDISHWND | TTF_TRACK | TTF_ABSOLUTE;
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(parent);
  ti.lpszText = const_cast<LPWSTR>(L"");
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(200, 150));
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  EXPECT_FALSE(IsWindowVisible(tip));
  // Given a text it shows; emptied again it hides.
  ti.lpszText = const_cast<LPWSTR>(L"N 6230011.50");
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageW(tip, TTM_UPDATE, 0, 0);
  // The tip is activated again once it has a text. Hiding it later needs no deactivation, just the
  // changed text and TTM_UPDATE.
  SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  EXPECT_TRUE(IsWindowVisible(tip));
  ti.lpszText = const_cast<LPWSTR>(L"");
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageW(tip, TTM_UPDATE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(tip));
  DestroyWindow(tip);
}

// ---------------------------------------------------------------------------------------------

class ControlScrollBar : public ControlFixture {};

TEST_F(ControlScrollBar, InfoIsClampedAndTheBarShowsWhenNeeded)
{
  HWND w = Make(WC_STATICW, L"", SS_NOTIFY, RECT{10, 10, 210, 110}, 65);
  SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 500, 0};
  // The largest position is nMax - nPage + 1, here 99 - 10 + 1 = 90, so the requested 500 ends
  // there. The call returns the position actually set.
  EXPECT_EQ(SetScrollInfo(w, SB_VERT, &si, TRUE), 90) << "the position stops one page before the end";
  EXPECT_TRUE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL);
  SCROLLINFO out{sizeof(out), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(w, SB_VERT, &out));
  EXPECT_EQ(out.nMax, 99);
  EXPECT_EQ(out.nPage, 10u);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 90);
  // Returns the previous position, 90, while -5 is raised to the minimum of 0.
  EXPECT_EQ(SetScrollPos(w, SB_VERT, -5, TRUE), 90);
  EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
  // The range 0 to 5 has six units and the page takes ten, so everything is in view. SIF_POS is
  // not in the mask, so the position given here is ignored.
  SCROLLINFO fits{sizeof(fits), SIF_RANGE | SIF_PAGE, 0, 5, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &fits, TRUE);
  EXPECT_FALSE(GetWindowLongW(w, GWL_STYLE) & WS_VSCROLL) << "nothing to scroll hides the bar";
}

TEST_F(ControlScrollBar, ArrowClicksOnAWindowBarSendScrollCodes)
{
  HWND lb = Make(WC_LISTBOXW, L"", WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, RECT{10, 10, 210, 110}, 66);
  for (int i = 0; i < 40; ++i)
    SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(i).c_str()));
  ASSERT_TRUE(GetWindowLongW(lb, GWL_STYLE) & WS_VSCROLL);
  RECT wr;
  GetWindowRect(lb, &wr);
  RECT client;
  GetClientRect(lb, &client);
  // The window rectangle is used because the bar lies outside the client area. Four pixels in from
  // the right and six up from the bottom is on the down arrow.
  POINT downArrow{wr.right - 4, wr.bottom - 6};
  platform::gui::InjectClick(downArrow.x, downArrow.y);
  Pump();
  EXPECT_EQ(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 1);
  EXPECT_EQ(GetScrollPos(lb, SB_VERT), 1);
  // Thirty pixels above the bottom is past the arrow and below the thumb, which is still near the
  // top after one line.
  POINT track{wr.right - 4, wr.bottom - 30};
  platform::gui::InjectClick(track.x, track.y);
  Pump();
  EXPECT_GT(SendMessageW(lb, LB_GETTOPINDEX, 0, 0), 1) << "a click on the track pages down";
}

TEST_F(ControlScrollBar, ScrollBarControlReportsToItsParent)
{
  HWND sb = Make(WC_SCROLLBARW, L"", SBS_HORZ, RECT{10, 10, 210, 27}, 67);
  SCROLLINFO si{sizeof(si), SIF_ALL, 0, 100, 10, 50, 0};
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 50);
  // The control is 200 pixels wide, so x = 195 is on the right arrow.
  Click(sb, 195, 8);
  std::vector<int> codes;
  // Codes() cannot find these: ParentProc records scroll messages with the id 0, so the sender's
  // handle picks them out.
  for (const Note& n : State().notes)
    if (n.msg == WM_HSCROLL && n.from == sb)
      codes.push_back(n.code);
  EXPECT_EQ(codes, (std::vector<int>{SB_LINERIGHT, SB_ENDSCROLL}));
}

} // namespace

namespace {

TEST_F(ControlTooltip, HoverTipShowsAfterTheDelayAndAsksForItsText)
{
  HWND button = Make(WC_BUTTONW, L"Tip me", BS_PUSHBUTTON, RECT{50, 50, 150, 80}, 68);
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                             parent, nullptr, nullptr, nullptr);
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof(ti);
  // With TTF_SUBCLASS the tip watches the button's mouse messages by itself, so the test relays
  // none.
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = parent;
  ti.uId = reinterpret_cast<UINT_PTR>(button);
  // No text is stored; the tip asks ti.hwnd, the parent, with TTN_GETDISPINFOW when it needs one.
  ti.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 20);
  int asked = 0;
  // Answers the request for the text and returns nullopt otherwise, so ParentProc handles the rest
  // as usual. The lParam is a header only for WM_NOTIFY, hence the message is tested before the
  // code is read.
  State().hook = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    auto* h = reinterpret_cast<NMHDR*>(l);
    if (msg == WM_NOTIFY && h->code == TTN_GETDISPINFOW) {
      ++asked;
      // Matches the first members of the notification's structure, as far as the text buffer that
      // is filled here.
      struct Info {
        NMHDR hdr;
        LPWSTR lpszText;
        WCHAR szText[80];
      };
      wcscpy(reinterpret_cast<Info*>(l)->szText, L"Presses the button");
      return TRUE;
    }
    return std::nullopt;
  };
  POINT p = Screen(button, 20, 10);
  platform::gui::InjectMouse(p.x, p.y, platform::gui::MouseEvent::Move);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip)) << "not before the delay";
  // The first Pump delivers the mouse move that starts the delay of 20 ms. Sleeping 40 ms lets it
  // run out, and the second Pump handles what has become due.
  Sleep(40);
  Pump();
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_GT(asked, 0);
  platform::gui::InjectClick(p.x, p.y);
  Pump();
  EXPECT_FALSE(IsWindowVisible(tip)) << "a click hides the tip";
  // The hook refers to the local counter, so it must be gone before the test returns: TearDown
  // still sends messages to the parent.
  State().hook = nullptr;
  DestroyWindow(tip);
}

} // namespace
