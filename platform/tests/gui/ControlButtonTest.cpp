// Buttons driven by real clicks and keys: notifications, check states, radio groups, owner
// drawing.
#include "ControlTestSupport.h"

using namespace ctltest;

namespace {

class ControlButton : public ControlFixture {};

// The list is compared whole, so an extra code fails too. Without BS_NOTIFY the button takes the
// focus silently, and BN_CLICKED stands alone.
TEST_F(ControlButton, ClickOnPushButtonSendsOneClicked)
{
  HWND b = Make(WC_BUTTONW, L"Press", BS_PUSHBUTTON, RECT{10, 10, 110, 40}, 101);
  Click(b, 50, 15);
  EXPECT_EQ(Codes(101), std::vector<int>{BN_CLICKED});
  EXPECT_EQ(GetFocus(), b);
  EXPECT_EQ(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

TEST_F(ControlButton, ReleaseOutsideTheButtonDoesNotClick)
{
  HWND b = Make(WC_BUTTONW, L"Press", BS_PUSHBUTTON, RECT{10, 10, 110, 40}, 101);
  POINT in = Screen(b, 50, 15);
  platform::gui::InjectMouse(in.x, in.y, platform::gui::MouseEvent::LeftDown);
  Pump();
  // Proves the press landed before the pointer leaves. Otherwise the empty list at the end could
  // just mean the button was never pressed.
  EXPECT_NE(SendMessageW(b, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
  // The press was at (50, 15) in a 100 by 30 button, so the release falls at (250, 115), beyond
  // its right and bottom edges.
  platform::gui::InjectMouse(in.x + 200, in.y + 100, platform::gui::MouseEvent::Move);
  platform::gui::InjectMouse(in.x + 200, in.y + 100, platform::gui::MouseEvent::LeftUp);
  Pump();
  EXPECT_TRUE(Codes(101).empty());
}

TEST_F(ControlButton, DoubleClickGivesTwoClicksUnlessTheButtonNotifies)
{
  struct Case {
    DWORD style;
    std::vector<int> codes;
  };
  // A quick second press arrives as a double click. A plain push button reports it as another
  // BN_CLICKED, while BS_NOTIFY or a radio style turns it into BN_DOUBLECLICKED. BS_NOTIFY also
  // reports the focus gained by the first press, hence BN_SETFOCUS at the front.
  const Case cases[] = {
      {BS_PUSHBUTTON, {BN_CLICKED, BN_CLICKED}},
      {BS_PUSHBUTTON | BS_NOTIFY, {BN_SETFOCUS, BN_CLICKED, BN_DOUBLECLICKED}},
      {BS_AUTORADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
  };
  int id = 200;
  for (const Case& c : cases) {
    // The buttons stay alive through the loop, so each gets its own row: id 200 spans 10 to 40, id
    // 201 spans 50 to 80.
    HWND b =
        Make(WC_BUTTONW, L"Twice", c.style, RECT{10, 10 + (id - 200) * 40, 110, 40 + (id - 200) * 40}, id);
    ClearNotes();
    Click(b, 30, 10);
    Click(b, 30, 10);
    EXPECT_EQ(Codes(id), c.codes) << "style " << c.style;
    // Moves the focus away only after the comparison, because the BS_NOTIFY button reports losing
    // it with a further code.
    SetFocus(parent);
    Pump();
    ++id;
  }
}

TEST_F(ControlButton, SpaceKeyClicksTheFocusedButton)
{
  HWND b = Make(WC_BUTTONW, L"Press", BS_PUSHBUTTON, RECT{10, 10, 110, 40}, 101);
  SetFocus(b);
  Pump();
  Key(VK_SPACE);
  EXPECT_EQ(Codes(101), std::vector<int>{BN_CLICKED});
}

TEST_F(ControlButton, CheckBoxKindsCycleTheirStates)
{
  struct Case {
    DWORD style;
    std::vector<LRESULT> states; // after each click
  };
  // The AUTO styles change their own state on a click. BS_CHECKBOX leaves that to its owner, and
  // nothing here sets it, so it stays unchecked.
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
  };
  int id = 300;
  for (const Case& c : cases) {
    HWND b =
        Make(WC_BUTTONW, L"Option", c.style, RECT{10, 10 + (id - 300) * 30, 200, 30 + (id - 300) * 30}, id);
    for (size_t i = 0; i < c.states.size(); ++i) {
      Click(b, 5, 8);
      EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), c.states[i]) << "style " << c.style << " click " << i;
    }
    // One notification per click, even for BS_CHECKBOX, whose state never moves.
    EXPECT_EQ(Codes(id).size(), c.states.size());
    ++id;
  }
}

TEST_F(ControlButton, AutoRadioClickUnchecksItsGroupOnly)
{
  // WS_GROUP starts a group that runs to the next control having it, in creation order. A and B
  // therefore form one group and C begins another.
  HWND a = Make(WC_BUTTONW, L"A", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, RECT{10, 10, 150, 30}, 1);
  HWND b = Make(WC_BUTTONW, L"B", BS_AUTORADIOBUTTON, RECT{10, 40, 150, 60}, 2);
  HWND c = Make(WC_BUTTONW, L"C", BS_AUTORADIOBUTTON | WS_GROUP, RECT{10, 70, 150, 90}, 3);
  // BM_SETCHECK does not uncheck siblings; only the click on B can clear A.
  SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0);
  Click(b, 5, 10);
  EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_CHECKED);
  // The checked radio button is the one Tab reaches.
  EXPECT_FALSE(GetWindowLongW(a, GWL_STYLE) & WS_TABSTOP);
  // B was created without WS_TABSTOP, so the style must have been moved to it from A.
  EXPECT_TRUE(GetWindowLongW(b, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(ControlButton, ClickMessageAndDisabledButtons)
{
  HWND b = Make(WC_BUTTONW, L"Go", BS_PUSHBUTTON, RECT{10, 10, 110, 40}, 7);
  SendMessageW(b, BM_CLICK, 0, 0);
  EXPECT_EQ(Codes(7), std::vector<int>{BN_CLICKED});
  EnableWindow(b, FALSE);
  // Drops the BN_CLICKED from the first BM_CLICK, which would otherwise make the empty check below
  // fail.
  ClearNotes();
  SendMessageW(b, BM_CLICK, 0, 0);
  Click(b, 20, 10);
  EXPECT_TRUE(Codes(7).empty());
}

TEST_F(ControlButton, OwnerDrawnButtonIsAskedToDrawWithItsState)
{
  HWND b = Make(WC_BUTTONW, L"", BS_OWNERDRAW, RECT{10, 10, 110, 40}, 9);
  UpdateWindow(b);
  // Fatal on purpose: back() on an empty list is undefined.
  ASSERT_FALSE(State().drawn.empty());
  EXPECT_EQ(State().drawn.back().CtlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(State().drawn.back().itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(State().drawn.back().itemState & ODS_SELECTED, 0u);
  POINT p = Screen(b, 20, 10);
  platform::gui::InjectMouse(p.x, p.y, platform::gui::MouseEvent::LeftDown);
  Pump();
  // Paints while the mouse button is still down, so the latest draw request carries the pressed
  // and focused state.
  UpdateWindow(b);
  EXPECT_NE(State().drawn.back().itemState & ODS_SELECTED, 0u);
  EXPECT_NE(State().drawn.back().itemState & ODS_FOCUS, 0u);
  platform::gui::InjectMouse(p.x, p.y, platform::gui::MouseEvent::LeftUp);
  EnableWindow(b, FALSE);
  Pump();
  UpdateWindow(b);
  EXPECT_NE(State().drawn.back().itemState & ODS_DISABLED, 0u);
}

TEST_F(ControlButton, CheckBoxAsksItsParentForColours)
{
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  int asked = 0;
  // Check boxes ask for colours with WM_CTLCOLORSTATIC, not WM_CTLCOLORBTN. The lambda holds
  // references to the locals red and asked.
  State().hook = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_CTLCOLORSTATIC) {
      ++asked;
      return reinterpret_cast<LRESULT>(red);
    }
    return std::nullopt;
  };
  HWND b = Make(WC_BUTTONW, L"", BS_AUTOCHECKBOX, RECT{10, 10, 110, 40}, 9);
  InvalidateRect(b, nullptr, TRUE);
  UpdateWindow(b);
  EXPECT_GT(asked, 0);
  HDC dc = GetDC(b);
  // The caption is empty and the check mark sits at the left, so x = 90 of 100 shows bare
  // background.
  EXPECT_EQ(GetPixel(dc, 90, 15), RGB(255, 0, 0));
  ReleaseDC(b, dc);
  // Clear the hook before deleting the brush and leaving the scope, since it refers to both
  // locals.
  State().hook = nullptr;
  DeleteObject(red);
}

TEST_F(ControlButton, GroupBoxLetsThePointerThroughToTheControlsItFrames)
{
  // The dialog templates declare a group box before or after the controls inside it; either way
  // the controls take their clicks and the box's empty inside belongs to the parent.
  for (const bool boxFirst : {true, false}) {
    SCOPED_TRACE(boxFirst ? "group box first" : "group box last");
    const RECT boxRect{10, 10, 310, 210};
    HWND box = boxFirst ? Make(WC_BUTTONW, L"Datum", BS_GROUPBOX, boxRect, 200) : nullptr;
    HWND push = Make(WC_BUTTONW, L"Press", BS_PUSHBUTTON, RECT{40, 50, 140, 80}, 201);
    HWND check = Make(WC_BUTTONW, L"Use", BS_AUTOCHECKBOX, RECT{40, 100, 140, 130}, 202);
    if (!boxFirst)
      box = Make(WC_BUTTONW, L"Datum", BS_GROUPBOX, boxRect, 200);
    ASSERT_TRUE(box && push && check);
    State().notes.clear();

    Click(push, 50, 15);
    EXPECT_EQ(Codes(201), std::vector<int>{BN_CLICKED});
    EXPECT_EQ(GetFocus(), push);
    Click(check, 10, 15);
    EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(Codes(200).empty());

    const POINT inPush = Screen(push, 50, 15);
    // WM_NCHITTEST takes screen coordinates packed as two 16-bit words.
    const LPARAM at = MAKELPARAM(static_cast<WORD>(inPush.x), static_cast<WORD>(inPush.y));
    // The point lies inside the box's frame as well as over the push button. HTTRANSPARENT makes
    // the system pass the hit on to the window beneath.
    EXPECT_EQ(SendMessageW(box, WM_NCHITTEST, 0, at), HTTRANSPARENT);
    EXPECT_EQ(SendMessageW(push, WM_NCHITTEST, 0, at), HTCLIENT) << "other buttons still take the pointer";
    EXPECT_EQ(WindowFromPoint(Screen(push, 50, 15)), push);
    // Box point (250, 150) is (260, 160) in the parent, clear of both controls, which end at x =
    // 140.
    EXPECT_EQ(WindowFromPoint(Screen(box, 250, 150)), parent);

    // The next pass reuses the same ids and rectangles, so these windows must be gone first.
    DestroyWindow(box);
    DestroyWindow(push);
    DestroyWindow(check);
    Pump();
  }
}

} // namespace
