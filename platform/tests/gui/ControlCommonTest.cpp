// Tab control, progress bar, spin button and slider driven by clicks and keys.
#include "ControlTestSupport.h"

using namespace ctltest;

namespace {

// Tests build a three-tab control through MakeTabs, act on it with messages, clicks or keys, then
// compare the current tab with the notes recorded for the parent. Where a test has to look into or
// answer a notification while it is being sent, it puts a lambda in State().hook and clears it
// again before finishing.
class ControlTab : public ControlFixture {
protected:
  HWND MakeTabs(DWORD style = 0, int id = 70)
  {
    HWND t = Make(WC_TABCONTROLW, L"", style | WS_TABSTOP, RECT{10, 10, 410, 210}, id);
    for (const wchar_t* s : {L"General", L"Units", L"Display"}) {
      TCITEMW item{};
      item.mask = TCIF_TEXT | TCIF_PARAM;
      item.pszText = const_cast<LPWSTR>(s);
      // The count is read before the insertion, so the tabs get 500, 501 and 502. Later tests look
      // for 501 and 502 to prove that the data belongs to its tab.
      item.lParam = 500 + static_cast<int>(SendMessageW(t, TCM_GETITEMCOUNT, 0, 0));
      SendMessageW(t, TCM_INSERTITEMW, SendMessageW(t, TCM_GETITEMCOUNT, 0, 0),
                   reinterpret_cast<LPARAM>(&item));
    }
    Pump();
    // Notes left by creating and filling the control are dropped, so the codes a test compares
    // come from its own actions.
    ClearNotes();
    return t;
  }
  static POINT TabCentre(HWND t, int i)
  {
    // The rectangle is in the tab control's client coordinates, which is what Click takes along
    // with the window.
    RECT r{};
    SendMessageW(t, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST_F(ControlTab, ClickAsksThenChanges)
{
  HWND t = MakeTabs();
  // The first tab inserted becomes current by itself, so no selection message is needed before the
  // click.
  EXPECT_EQ(SendMessageW(t, TCM_GETCURSEL, 0, 0), 0);
  int selAtChanging = -1;
  State().hook = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TCN_SELCHANGING)
      selAtChanging = static_cast<int>(SendMessageW(t, TCM_GETCURSEL, 0, 0));
    // An empty optional gives no answer to the notification, so the change goes ahead; returning
    // TRUE would refuse it.
    return std::nullopt;
  };
  POINT p = TabCentre(t, 2);
  Click(t, p.x, p.y);
  EXPECT_EQ(SendMessageW(t, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(selAtChanging, 0) << "TCN_SELCHANGING comes while the old tab is still current";
  // The whole list is compared, so a missing, extra or reordered code fails. NM_CLICK follows the
  // two selection codes.
  EXPECT_EQ(Codes(70, WM_NOTIFY),
            (std::vector<int>{static_cast<int>(TCN_SELCHANGING), static_cast<int>(TCN_SELCHANGE),
                              static_cast<int>(NM_CLICK)}));
  // The lambda refers to locals of this test, so it must not stay installed after they are gone.
  State().hook = nullptr;
}

TEST_F(ControlTab, VetoedChangeStays)
{
  HWND t = MakeTabs();
  State().hook = [](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == TCN_SELCHANGING)
      return TRUE;
    return std::nullopt;
  };
  POINT p = TabCentre(t, 1);
  Click(t, p.x, p.y);
  EXPECT_EQ(SendMessageW(t, TCM_GETCURSEL, 0, 0), 0);
  // Programs swap their page on TCN_SELCHANGE, so sending it after a refusal would show a page
  // that doesn't match the tab.
  EXPECT_TRUE(Notes(70, static_cast<int>(TCN_SELCHANGE)).empty());
  // The arrow key takes a different path to the same change, and the veto has to hold there too.
  SetFocus(t);
  Key(VK_RIGHT);
  EXPECT_EQ(SendMessageW(t, TCM_GETCURSEL, 0, 0), 0);
  State().hook = nullptr;
  // With the veto gone the same key moves from 0 to 1, which shows that the earlier key did reach
  // the control.
  Key(VK_RIGHT);
  EXPECT_EQ(SendMessageW(t, TCM_GETCURSEL, 0, 0), 1);
}

TEST_F(ControlTab, ProgramSelectionIsQuietAndItemsKeepTheirData)
{
  HWND t = MakeTabs();
  // TCM_SETCURSEL returns the tab that was current before, here 0, not the new one.
  EXPECT_EQ(SendMessageW(t, TCM_SETCURSEL, 2, 0), 0);
  // There are three tabs, so index 7 is refused with -1. Tab 2 must stay current, because the
  // deletion check below starts from it.
  EXPECT_EQ(SendMessageW(t, TCM_SETCURSEL, 7, 0), -1);
  EXPECT_TRUE(Codes(70, WM_NOTIFY).empty());
  wchar_t buffer[32] = {};
  TCITEMW item{};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = buffer;
  // The size is in characters and includes the terminator, not in bytes.
  item.cchTextMax = 32;
  ASSERT_TRUE(SendMessageW(t, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::wstring(buffer), L"Units");
  EXPECT_EQ(item.lParam, 501);
  SendMessageW(t, TCM_DELETEITEM, 0, 0);
  // Display was current at index 2. With General removed it sits at index 1, so the same tab is
  // current under a smaller number.
  EXPECT_EQ(SendMessageW(t, TCM_GETCURSEL, 0, 0), 1)
      << "the current tab keeps its place after a deletion before it";
}

TEST_F(ControlTab, AdjustRectRoundTrips)
{
  HWND t = MakeTabs();
  RECT client;
  GetClientRect(t, &client);
  RECT display = client;
  // FALSE turns a window rectangle into the display area inside it; TRUE, used further down, does
  // the reverse.
  SendMessageW(t, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  RECT tab{};
  SendMessageW(t, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
  EXPECT_GE(display.top, tab.bottom) << "the display area is below the tabs";
  EXPECT_GT(display.left, client.left);
  EXPECT_LT(display.bottom, client.bottom);
  // Starting from the shrunk rectangle, the four edges must come back exactly, so both directions
  // have to use the same margins.
  RECT back = display;
  SendMessageW(t, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&back));
  EXPECT_EQ(back.left, client.left);
  EXPECT_EQ(back.top, client.top);
  EXPECT_EQ(back.right, client.right);
  EXPECT_EQ(back.bottom, client.bottom);
}

TEST_F(ControlTab, OwnerDrawnTabsAreDrawnByTheParent)
{
  HWND t = MakeTabs(TCS_OWNERDRAWFIXED);
  // Filling the control may already have painted it. Those entries are dropped so that the three
  // counted below come from one full repaint.
  State().drawn.clear();
  InvalidateRect(t, nullptr, TRUE);
  // UpdateWindow has the window painted at once, so the entries are there without a Pump.
  UpdateWindow(t);
  ASSERT_EQ(State().drawn.size(), 3u);
  EXPECT_EQ(State().drawn[0].CtlType, static_cast<UINT>(ODT_TAB));
  EXPECT_NE(State().drawn[0].itemState & ODS_SELECTED, 0u);
  // The parent gets the tab's lParam as itemData: 500 + 2 for the third tab.
  EXPECT_EQ(State().drawn[2].itemData, 502u);
}

// ---------------------------------------------------------------------------------------------

class ControlProgress : public ControlFixture {};

TEST_F(ControlProgress, RangePositionAndSteps)
{
  HWND p = Make(PROGRESS_CLASSW, L"", 0, RECT{10, 10, 310, 30}, 80);
  // The return value is the previous range, low limit in the low word, so this also checks the
  // default of 0 to 100.
  EXPECT_EQ(SendMessageW(p, PBM_SETRANGE32, 0, 50), MAKELONG(0, 100));
  // PBM_SETPOS returns the old position, so the clamping of 70 to 50 shows only in the PBM_GETPOS
  // that follows.
  EXPECT_EQ(SendMessageW(p, PBM_SETPOS, 70, 0), 0);
  EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), 50) << "clamped to the range";
  PBRANGE range{};
  // TRUE asks for the low limit as the return value; the structure receives both limits.
  EXPECT_EQ(SendMessageW(p, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range)), 0);
  EXPECT_EQ(range.iHigh, 50);
  SendMessageW(p, PBM_SETPOS, 40, 0);
  EXPECT_EQ(SendMessageW(p, PBM_SETSTEP, 15, 0), 10);
  EXPECT_EQ(SendMessageW(p, PBM_STEPIT, 0, 0), 40);
  // The overshoot is carried over: 40 + 15 = 55, which is 5 past the limit of 50, so the bar ends
  // at 5 rather than at 0.
  EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), 5) << "past the end the bar starts over";
  SendMessageW(p, PBM_SETBARCOLOR, 0, RGB(0, 160, 0));
  // The bar is 300 by 20 pixels, so the pixel read at (150, 10) is in its middle: covered at
  // position 50, bare at 0.
  SendMessageW(p, PBM_SETPOS, 50, 0);
  UpdateWindow(p);
  HDC dc = GetDC(p);
  EXPECT_EQ(GetPixel(dc, 150, 10), RGB(0, 160, 0));
  SendMessageW(p, PBM_SETPOS, 0, 0);
  UpdateWindow(p);
  EXPECT_NE(GetPixel(dc, 150, 10), RGB(0, 160, 0));
  ReleaseDC(p, dc);
}

// ---------------------------------------------------------------------------------------------

class ControlSpin : public ControlFixture {};

TEST_F(ControlSpin, ArrowsStepTheBuddyAndReportToTheParent)
{
  // UDS_AUTOBUDDY takes the window just before the spin button in z-order, so the edit has to be
  // created first.
  HWND edit = Make(WC_EDITW, L"", WS_BORDER | ES_NUMBER, RECT{10, 10, 110, 34}, 90);
  HWND spin = Make(UPDOWN_CLASSW, L"", UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS,
                   RECT{0, 0, 16, 24}, 91);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), edit);
  SendMessageW(spin, UDM_SETRANGE32, 0, 1500);
  SendMessageW(spin, UDM_SETPOS32, 0, 999);
  EXPECT_EQ(TextOf(edit), L"999");
  ClearNotes();
  RECT r;
  GetClientRect(spin, &r);
  // The arrows are stacked vertically: a point near the top edge hits the up arrow, one near the
  // bottom edge the down arrow.
  Click(spin, r.right / 2, 2);
  // UDS_NOTHOUSANDS is not set, so 1000 is written into the buddy with a separator.
  EXPECT_EQ(TextOf(edit), L"1,000");
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 1000);
  std::vector<Note> delta = Notes(91, static_cast<int>(UDN_DELTAPOS));
  ASSERT_EQ(delta.size(), 1u);
  // UDN_DELTAPOS comes before the step: item holds the old position, 999, and value the proposed
  // change, 1. The WM_VSCROLL checked next carries the new position, 1000.
  EXPECT_EQ(delta[0].item, 999);
  EXPECT_EQ(delta[0].value, 1);
  std::vector<Note> scroll = Notes(0, SB_THUMBPOSITION);
  ASSERT_FALSE(scroll.empty());
  EXPECT_EQ(scroll[0].msg, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(scroll[0].value, 1000);
  Click(spin, r.right / 2, r.bottom - 2);
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 999);
  SetFocus(edit);
  Key(VK_UP);
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 1000) << "arrow keys in the buddy step too";
}

TEST_F(ControlSpin, ParentCanRefuseAStepAndTheRangeStartsInverted)
{
  HWND spin = Make(UPDOWN_CLASSW, L"", 0, RECT{10, 10, 26, 34}, 92);
  // The low word is the upper limit and the high word the lower one, so the default runs from 100
  // down to 0. The next line sets 0 to 10 so that the up arrow counts upwards.
  EXPECT_EQ(SendMessageW(spin, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
  SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(10, 0));
  State().hook = [](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == UDN_DELTAPOS)
      return TRUE;
    return std::nullopt;
  };
  Click(spin, 8, 2);
  // UDM_GETPOS uses the high word as an error flag, so the position is compared through the low
  // word.
  EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 0);
  State().hook = nullptr;
  Click(spin, 8, 2);
  EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 1);
}

TEST_F(ControlSpin, AStepPastTheIntRangeStopsAtTheRangeEnd)
{
  HWND spin = Make(UPDOWN_CLASSW, L"", 0, RECT{10, 10, 26, 34}, 93);
  SendMessageW(spin, UDM_SETRANGE32, 0, 0x7FFFFFFF);
  SendMessageW(spin, UDM_SETPOS32, 0, 0x7FFFFFF0);
  // One acceleration entry that applies from the first second and makes a single click step by
  // 0x7FFFFFFF.
  UDACCEL accel{0, 0x7FFFFFFF};
  SendMessageW(spin, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
  // 0x7FFFFFF0 + 0x7FFFFFFF does not fit in a 32-bit int. The result must be the range end, not a
  // wrapped negative number.
  Click(spin, 8, 2);
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), 0x7FFFFFFF);
  // The lowest int is written as -0x7FFFFFFF - 1 because the literal 0x80000000 would be unsigned.
  // The range now ends at 0, and the down arrow is tested the same way towards the bottom.
  SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(-0x7FFFFFFF - 1), 0);
  SendMessageW(spin, UDM_SETPOS32, 0, -0x7FFFFFF0);
  Click(spin, 8, 22);
  EXPECT_EQ(SendMessageW(spin, UDM_GETPOS32, 0, 0), -0x7FFFFFFF - 1);
}

// ---------------------------------------------------------------------------------------------

class ControlSlider : public ControlFixture {};

TEST_F(ControlSlider, KeysAndClicksSendScrollCodes)
{
  HWND s = Make(TRACKBAR_CLASSW, L"", TBS_AUTOTICKS | WS_TABSTOP, RECT{10, 10, 310, 50}, 95);
  SendMessageW(s, TBM_SETRANGE, TRUE, MAKELPARAM(0, 50));
  SendMessageW(s, TBM_SETPAGESIZE, 0, 10);
  SendMessageW(s, TBM_SETPOS, TRUE, 20);
  ClearNotes();
  SetFocus(s);
  Key(VK_RIGHT);
  EXPECT_EQ(SendMessageW(s, TBM_GETPOS, 0, 0), 21);
  Key(VK_NEXT);
  EXPECT_EQ(SendMessageW(s, TBM_GETPOS, 0, 0), 31);
  Key(VK_HOME);
  EXPECT_EQ(SendMessageW(s, TBM_GETPOS, 0, 0), 0);
  std::vector<int> codes;
  // The notes are walked in order of arrival and reduced to their scroll codes, so the comparison
  // covers the sequence as well as the codes.
  for (const Note& n : State().notes)
    if (n.msg == WM_HSCROLL)
      codes.push_back(n.code);
  // A key gives its movement code when pressed and TB_ENDTRACK when released, hence three pairs
  // for three keys.
  EXPECT_EQ(codes,
            (std::vector<int>{TB_LINEDOWN, TB_ENDTRACK, TB_PAGEDOWN, TB_ENDTRACK, TB_TOP, TB_ENDTRACK}));
  RECT channel{};
  SendMessageW(s, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  // Home left the thumb at the left end, so a point near the channel's right end is beside it. The
  // slider moves one page, 0 to 10, and does not jump to the click.
  Click(s, channel.right - 3, (channel.top + channel.bottom) / 2);
  EXPECT_EQ(SendMessageW(s, TBM_GETPOS, 0, 0), 10) << "a click beside the thumb moves a page";
}

TEST_F(ControlSlider, DraggingTheThumbTracks)
{
  HWND s = Make(TRACKBAR_CLASSW, L"", 0, RECT{10, 10, 310, 50}, 96);
  SendMessageW(s, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  ClearNotes();
  RECT thumb{};
  RECT channel{};
  SendMessageW(s, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageW(s, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  POINT from = Screen(s, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
  int mid = (channel.left + channel.right) / 2;
  // The thumb's centre is moved by half the channel's width, measured from where it stands, which
  // should bring a range of 0 to 100 to about 50.
  POINT to = Screen(s, mid + (thumb.left + thumb.right) / 2 - channel.left, (thumb.top + thumb.bottom) / 2);
  platform::gui::InjectMouse(from.x, from.y, platform::gui::MouseEvent::Move);
  platform::gui::InjectMouse(from.x, from.y, platform::gui::MouseEvent::LeftDown);
  platform::gui::InjectMouse(to.x, to.y, platform::gui::MouseEvent::Move);
  platform::gui::InjectMouse(to.x, to.y, platform::gui::MouseEvent::LeftUp);
  Pump();
  int pos = static_cast<int>(SendMessageW(s, TBM_GETPOS, 0, 0));
  EXPECT_NEAR(pos, 50, 2);
  std::vector<int> codes;
  for (const Note& n : State().notes)
    if (n.msg == WM_HSCROLL)
      codes.push_back(n.code);
  // The move before the press sends nothing. The one with the button held gives a single
  // TB_THUMBTRACK, and the release gives the last two codes.
  EXPECT_EQ(codes, (std::vector<int>{TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}));
}

} // namespace
