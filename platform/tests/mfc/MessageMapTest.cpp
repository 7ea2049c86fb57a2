/*
 * Sends real messages to small windows and checks which message map entry answers, with which
 * arguments and which result. The probe classes store what their handlers receive, and the tests
 * compare those fields or the returned value. Covered are window messages, registered messages,
 * commands, notifications, reflection to the sending control, and maps chained through derived
 * classes and templates. A lookup starts in the most derived map and goes on to the base map when
 * nothing matches.
 */
#include "platform/mfc/Afx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT ID_FILE_SAVE_TEST = 0xE100;
// Both ends belong to the range: 0x8100 to 0x8105 is six commands, and 0x8106 is used below as the
// first one outside.
constexpr UINT ID_TOOL_FIRST = 0x8100;
constexpr UINT ID_TOOL_LAST = 0x8105;
constexpr UINT ID_EX_COMMAND = 0x8200;
constexpr UINT ID_DERIVED_ONLY = 0x8300;
constexpr UINT IDC_LIST_TEST = 1001;
constexpr UINT IDC_GRID_FIRST = 1100;
constexpr UINT IDC_GRID_LAST = 1110;
// Notification codes are negative but NMHDR holds them unsigned, so -2 is compared as 0xFFFFFFFE.
constexpr UINT kNmClick = static_cast<UINT>(-2);
constexpr UINT kNmDblClk = static_cast<UINT>(-3);
constexpr UINT WM_TEST_PING = WM_APP + 7;
// Zero until the test registers the message. The map entry refers to this variable, not to a value
// copied at start-up, so it matches once the variable is set.
UINT g_registeredTestMessage = 0;

// Handlers only record their arguments or return a value computed from them, so a test can tell
// both that an entry was found and that the message was unpacked correctly.
class CProbeWnd : public CWnd {
public:
  std::vector<std::string> log;
  std::wstring createdName;
  // Starts at a value that no SIZE_ constant has, so a WM_SIZE that never arrived would show.
  UINT sizeType = 99;
  int cx = 0, cy = 0;
  CPoint click;
  UINT clickFlags = 0;
  UINT_PTR timerId = 0;
  UINT keyChar = 0, keyRepeat = 0, keyFlags = 0;
  UINT lastRangeId = 0;
  // The answer OnExCommand gives: TRUE ends the routing, FALSE reports the command as not handled
  // although the handler ran.
  BOOL exAccepts = TRUE;

  LRESULT OnPing(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w) + l; }
  LRESULT OnRegistered(WPARAM w, LPARAM) { return 1000 + static_cast<LRESULT>(w); }
  void OnSave() { log.push_back("base save"); }
  void OnTool(UINT id) { lastRangeId = id; }
  BOOL OnExCommand(UINT id)
  {
    log.push_back("ex " + std::to_string(id));
    return exAccepts;
  }
  void OnListClick(NMHDR* hdr, LRESULT* result)
  {
    log.push_back("list click from " + std::to_string(hdr->idFrom));
    *result = 42;
  }
  void OnGridDblClk(UINT id, NMHDR*, LRESULT* result)
  {
    lastRangeId = id;
    *result = 7;
  }

protected:
  // Runs inside CreateEx, before that call returns. The base result must be passed on, because -1
  // would cancel the creation. A window without a name is recorded as an empty string.
  afx_msg int OnCreate(LPCREATESTRUCT cs)
  {
    createdName = cs->lpszName ? cs->lpszName : L"";
    log.push_back("create");
    return CWnd::OnCreate(cs);
  }
  afx_msg void OnSize(UINT type, int w, int h)
  {
    sizeType = type;
    cx = w;
    cy = h;
  }
  afx_msg void OnLButtonDown(UINT flags, CPoint point)
  {
    clickFlags = flags;
    click = point;
  }
  afx_msg void OnTimer(UINT_PTR id) { timerId = id; }
  afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags)
  {
    keyChar = ch;
    keyRepeat = repeat;
    keyFlags = flags;
  }
  afx_msg LRESULT OnNcHitTest(CPoint) { return HTCAPTION; }
  // The message carries a raw HDC; the logged text shows whether it arrived as a CDC with a
  // handle. TRUE says the background is done.
  afx_msg BOOL OnEraseBkgnd(CDC* dc)
  {
    log.push_back(dc && dc->m_hDC ? "erase with dc" : "erase without dc");
    return TRUE;
  }

  DECLARE_MESSAGE_MAP()
};

// Each macro fixes the signature its handler must have. ON_COMMAND_RANGE and ON_NOTIFY_RANGE pass
// the id along because one handler serves several.
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_TIMER()
ON_WM_KEYDOWN()
ON_WM_NCHITTEST()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_TEST_PING, &CProbeWnd::OnPing)
ON_REGISTERED_MESSAGE(g_registeredTestMessage, &CProbeWnd::OnRegistered)
ON_COMMAND(ID_FILE_SAVE_TEST, &CProbeWnd::OnSave)
ON_COMMAND_RANGE(ID_TOOL_FIRST, ID_TOOL_LAST, &CProbeWnd::OnTool)
ON_COMMAND_EX(ID_EX_COMMAND, &CProbeWnd::OnExCommand)
ON_NOTIFY(kNmClick, IDC_LIST_TEST, &CProbeWnd::OnListClick)
ON_NOTIFY_RANGE(kNmDblClk, IDC_GRID_FIRST, IDC_GRID_LAST, &CProbeWnd::OnGridDblClk)
END_MESSAGE_MAP()

// A derived class adds entries and overrides one; the rest comes from the base map.
class CDerivedProbe : public CProbeWnd {
public:
  void OnDerivedSave() { log.push_back("derived save"); }
  void OnDerivedOnly() { log.push_back("derived only"); }
  BOOL OnExCommandFallback(UINT) { return FALSE; }

protected:
  DECLARE_MESSAGE_MAP()
};

// Only two entries are needed here. ID_FILE_SAVE_TEST is found in this map first and hides the
// base entry, while a tool command such as 0x8100 falls through to CProbeWnd.
BEGIN_MESSAGE_MAP(CDerivedProbe, CProbeWnd)
ON_COMMAND(ID_FILE_SAVE_TEST, &CDerivedProbe::OnDerivedSave)
ON_COMMAND(ID_DERIVED_ONLY, &CDerivedProbe::OnDerivedOnly)
END_MESSAGE_MAP()

template <class T> void CreateProbe(T& wnd, const wchar_t* name = L"Probe")
{
  // The window has no WS_VISIBLE and no parent, so the tests reach it by messages alone. A failed
  // assertion leaves just this helper, not the test that called it.
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, name, WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
}

TEST(MessageMap, WindowMessagesReachTypedHandlers)
{
  CProbeWnd wnd;
  CreateProbe(wnd, L"Typed");
  EXPECT_EQ(wnd.createdName, L"Typed") << "WM_CREATE reaches the object during CreateEx";
  // The permanent map ties the handle to this very object, which is how messages find its
  // handlers.
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);

  // Width travels in the low word and height in the high word.
  wnd.SendMessage(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(300, 200));
  EXPECT_EQ(wnd.sizeType, static_cast<UINT>(SIZE_MAXIMIZED));
  EXPECT_EQ(wnd.cx, 300);
  EXPECT_EQ(wnd.cy, 200);

  // As a WORD, -3 is 0xFFFD. Read back without its sign it would be 65533, so the handler's point
  // shows whether the sign was extended.
  wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(static_cast<WORD>(-3), 7));
  EXPECT_EQ(wnd.click, CPoint(-3, 7)) << "coordinates are signed";
  EXPECT_EQ(wnd.clickFlags, static_cast<UINT>(MK_LBUTTON | MK_SHIFT));

  wnd.SendMessage(WM_TIMER, 17);
  EXPECT_EQ(wnd.timerId, 17u);

  // The low word 3 is the repeat count, and the high word 0x4001 reaches the handler unchanged as
  // its flags.
  wnd.SendMessage(WM_KEYDOWN, VK_F2, MAKELPARAM(3, 0x4001));
  EXPECT_EQ(wnd.keyChar, static_cast<UINT>(VK_F2));
  EXPECT_EQ(wnd.keyRepeat, 3u);
  EXPECT_EQ(wnd.keyFlags, 0x4001u);

  EXPECT_EQ(wnd.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(5, 5)), HTCAPTION);
  EXPECT_EQ(wnd.SendMessage(WM_TEST_PING, 40, 2), 42);

  CClientDC dc(&wnd);
  EXPECT_EQ(wnd.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC)), TRUE);
  // Only the last entry is compared, as creating the window has already logged "create".
  EXPECT_EQ(wnd.log.back(), "erase with dc");
  wnd.DestroyWindow();
  // Destroying the window detaches the object, which may then outlive its handle.
  EXPECT_EQ(wnd.m_hWnd, nullptr);
}

TEST(MessageMap, RegisteredMessagesMatchAtDispatchTime)
{
  g_registeredTestMessage = ::RegisterWindowMessageW(L"VelmoraMfcTestRegistered");
  // RegisterWindowMessage hands out numbers from 0xC000 up and returns 0 on failure, so this also
  // catches a failed registration.
  ASSERT_GE(g_registeredTestMessage, 0xC000u);
  CProbeWnd wnd;
  CreateProbe(wnd);
  // OnRegistered adds 1000 to wParam: 1000 + 5.
  EXPECT_EQ(wnd.SendMessage(g_registeredTestMessage, 5), 1005);
  // Another registered message is not handled by that entry (the default answers 0).
  const UINT other = ::RegisterWindowMessageW(L"VelmoraMfcTestOther");
  EXPECT_EQ(wnd.SendMessage(other, 5), 0);
}

TEST(MessageMap, CommandsFindRangesAndDerivedOverrides)
{
  CDerivedProbe wnd;
  CreateProbe(wnd);
  // A single handler should run for each command: either it logs a text or it stores the id in
  // lastRangeId. The last row lies past the range and must leave both untouched.
  const struct {
    UINT id;
    const char* logged; // null: nothing logged
    UINT rangeId;
  } cases[] = {
      {ID_FILE_SAVE_TEST, "derived save", 0},  {ID_DERIVED_ONLY, "derived only", 0},
      {ID_TOOL_FIRST, nullptr, ID_TOOL_FIRST}, {ID_TOOL_LAST, nullptr, ID_TOOL_LAST},
      {ID_TOOL_LAST + 1, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The log already holds "create" or the previous row's text, and the size check below counts
    // from an empty one.
    wnd.log.clear();
    wnd.lastRangeId = 0;
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c.id), 0), 0);
    if (c.logged) {
      // Exactly one entry means the overriding handler ran and the base handler did not run as
      // well.
      ASSERT_EQ(wnd.log.size(), 1u);
      EXPECT_EQ(wnd.log[0], c.logged);
    } else {
      EXPECT_TRUE(wnd.log.empty());
    }
    EXPECT_EQ(wnd.lastRangeId, c.rangeId);
  }
  // An _EX handler's answer decides whether the command counts as handled.
  EXPECT_TRUE(wnd.OnCmdMsg(ID_EX_COMMAND, CN_COMMAND, nullptr, nullptr));
  wnd.exAccepts = FALSE;
  EXPECT_FALSE(wnd.OnCmdMsg(ID_EX_COMMAND, CN_COMMAND, nullptr, nullptr));
  // The handler was called even though the command counts as not handled.
  EXPECT_EQ(wnd.log.back(), "ex " + std::to_string(ID_EX_COMMAND));
  // Asking for a handler does not run it.
  wnd.log.clear();
  // With an info structure, OnCmdMsg fills in the target and leaves the handler alone. Command
  // routing uses this to learn whether a command has a handler.
  AFX_CMDHANDLERINFO info;
  EXPECT_TRUE(wnd.OnCmdMsg(ID_DERIVED_ONLY, CN_COMMAND, nullptr, &info));
  EXPECT_EQ(info.pTarget, &wnd);
  EXPECT_TRUE(wnd.log.empty());
}

TEST(MessageMap, NotificationsByCodeAndIdRange)
{
  CProbeWnd wnd;
  CreateProbe(wnd);
  // The id of a notification is the sending control's own id.
  auto child = [&](UINT id) {
    // For a child window the menu argument of CreateWindowEx carries the control id.
    return ::CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 5, 5, wnd.m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  };
  HWND list = child(IDC_LIST_TEST);
  HWND grid = child(IDC_GRID_FIRST + 4);
  HWND outside = child(IDC_GRID_LAST + 1);

  NMHDR click{list, IDC_LIST_TEST, kNmClick};
  // The 42 is what OnListClick wrote through its result pointer, so this proves the value travels
  // back to the sender.
  EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, IDC_LIST_TEST, reinterpret_cast<LPARAM>(&click)), 42);
  EXPECT_EQ(wnd.log.back(), "list click from " + std::to_string(IDC_LIST_TEST));

  // Id 1104 lies inside 1100 to 1110, so the range entry answers.
  NMHDR dbl{grid, IDC_GRID_FIRST + 4, kNmDblClk};
  EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, dbl.idFrom, reinterpret_cast<LPARAM>(&dbl)), 7);
  EXPECT_EQ(wnd.lastRangeId, IDC_GRID_FIRST + 4);

  // The same code from a control outside the range, and another code, are not handled.
  wnd.lastRangeId = 0;
  // Id 1111 is one past the inclusive end of the range.
  NMHDR far{outside, IDC_GRID_LAST + 1, kNmDblClk};
  EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, far.idFrom, reinterpret_cast<LPARAM>(&far)), 0);
  // The list's own entry wants kNmClick, and its id 1001 is outside the grid range, so neither
  // entry fits.
  NMHDR wrongCode{list, IDC_LIST_TEST, kNmDblClk};
  EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, IDC_LIST_TEST, reinterpret_cast<LPARAM>(&wrongCode)), 0);
  EXPECT_EQ(wnd.lastRangeId, 0u);
}

// A tool tip asks its owner for text with the tool in idFrom; the pop-up itself has id 0.
class CTipOwner : public CWnd {
public:
  UINT_PTR askedFor = 0;
  // The two ids differ here: `id` is the one the map matched, hdr->idFrom names the tool.
  // Returning TRUE marks the request as handled.
  BOOL OnNeedText(UINT id, NMHDR* hdr, LRESULT* result)
  {
    askedFor = hdr->idFrom;
    *result = static_cast<LRESULT>(id) + 5;
    return TRUE;
  }

protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTipOwner, CWnd)
ON_NOTIFY_EX(TTN_NEEDTEXTW, 0, &CTipOwner::OnNeedText)
END_MESSAGE_MAP()

TEST(MessageMap, ToolTipTextRequestsMatchControlIdZero)
{
  CTipOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"owner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  CWnd tip;
  // Created without a menu argument, so its control id is 0, the id the map entry asks for.
  ASSERT_TRUE(tip.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 10, 10, owner.m_hWnd, nullptr));
  // idFrom holds the owner's window handle. A lookup that matched on idFrom would miss the entry
  // for id 0.
  NMHDR hdr{tip.m_hWnd, reinterpret_cast<UINT_PTR>(owner.m_hWnd), static_cast<UINT>(TTN_NEEDTEXTW)};
  // The result is the matched id plus 5, so 5 shows that the handler was given 0.
  EXPECT_EQ(owner.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr)), 5);
  EXPECT_EQ(owner.askedFor, reinterpret_cast<UINT_PTR>(owner.m_hWnd));
}

// ----- Reflection ------------------------------------------------------------------------------------

constexpr UINT IDC_CHILD = 2001;

// A control that answers its own notifications. The parent receives the message and offers it to
// the control first; its own map is tried only if the control declines.
class CReflectingChild : public CWnd {
public:
  int reflectedClicks = 0;
  int reflectedNotifies = 0;
  BOOL letParentHandle = FALSE;
  HBRUSH brush = nullptr;

protected:
  afx_msg BOOL OnReflectedClick()
  {
    ++reflectedClicks;
    // TRUE keeps the click here, FALSE passes it on to the parent. The counter rises either way.
    return !letParentHandle;
  }
  afx_msg void OnReflectedNotify(NMHDR*, LRESULT* result)
  {
    ++reflectedNotifies;
    *result = 99;
  }
  // Supplies the background brush for the control itself. The handle belongs to whoever set the
  // field.
  afx_msg HBRUSH CtlColor(CDC*, UINT) { return brush; }
  DECLARE_MESSAGE_MAP()
};

// The reflect entries name no control id, since the control is the sender. The plain form always
// counts as handled; the EX form lets the handler decide.
BEGIN_MESSAGE_MAP(CReflectingChild, CWnd)
ON_CONTROL_REFLECT_EX(BN_CLICKED, &CReflectingChild::OnReflectedClick)
ON_NOTIFY_REFLECT(kNmClick, &CReflectingChild::OnReflectedNotify)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CParentWnd : public CWnd {
public:
  int parentClicks = 0;
  void OnChildClicked() { ++parentClicks; }

protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
ON_BN_CLICKED(IDC_CHILD, &CParentWnd::OnChildClicked)
END_MESSAGE_MAP()

TEST(MessageMap, NotificationsReflectToTheControlFirst)
{
  CParentWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Parent", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
  CReflectingChild child;
  ASSERT_TRUE(child.Create(nullptr, L"", WS_VISIBLE, CRect(0, 0, 50, 20), &parent, IDC_CHILD));
  // The control's handle in lParam is what leads the parent back to the child object. With 0 the
  // message would look like a menu command.
  const LPARAM from = reinterpret_cast<LPARAM>(child.m_hWnd);

  parent.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHILD, BN_CLICKED), from);
  EXPECT_EQ(child.reflectedClicks, 1);
  EXPECT_EQ(parent.parentClicks, 0) << "the control handled its own notification";

  child.letParentHandle = TRUE;
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHILD, BN_CLICKED), from);
  // Two clicks against one at the parent: the control was asked first both times.
  EXPECT_EQ(child.reflectedClicks, 2);
  EXPECT_EQ(parent.parentClicks, 1) << "an _EX reflection handler that declines lets the parent in";

  NMHDR hdr{child.m_hWnd, IDC_CHILD, kNmClick};
  // The 99 was written by the child's handler and comes back through the parent's SendMessage.
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, IDC_CHILD, reinterpret_cast<LPARAM>(&hdr)), 99);
  EXPECT_EQ(child.reflectedNotifies, 1);

  CBrush brush(RGB(1, 2, 3));
  // Stores only the handle. The local CBrush stays the owner and has to live until the colour
  // message has been answered.
  child.brush = brush;
  CClientDC dc(&child);
  EXPECT_EQ(parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC), from),
            reinterpret_cast<LRESULT>(static_cast<HBRUSH>(brush)));
}

} // namespace

namespace {

constexpr UINT WM_TEST_MIXIN = WM_APP + 41;

// A mixin over any window base, with its own entries chained to the base's map.
template <class TBase> class CCountingMixin : public TBase {
public:
  // Kept apart from the log of the base class, so a call into the mixin cannot be confused with
  // one into CProbeWnd.
  int mixinCalls = 0;
  LRESULT OnMixin(WPARAM w, LPARAM)
  {
    ++mixinCalls;
    return static_cast<LRESULT>(w) * 2;
  }

protected:
  DECLARE_MESSAGE_MAP()
};

// The template form takes the class, its template parameter and the base to chain to. The last two
// are the same here, because the mixin derives from its own parameter.
BEGIN_TEMPLATE_MESSAGE_MAP(CCountingMixin, TBase, TBase)
ON_MESSAGE(WM_TEST_MIXIN, &CCountingMixin::OnMixin)
END_MESSAGE_MAP()

TEST(MessageMap, TemplateMixinsChainToTheirBase)
{
  CCountingMixin<CProbeWnd> wnd;
  CreateProbe(wnd);
  // OnMixin doubles wParam: 21 * 2.
  EXPECT_EQ(wnd.SendMessage(WM_TEST_MIXIN, 21), 42);
  EXPECT_EQ(wnd.mixinCalls, 1);
  // The mixin's map has no such entry, so the search goes on to CProbeWnd, where OnPing adds 1 +
  // 2.
  EXPECT_EQ(wnd.SendMessage(WM_TEST_PING, 1, 2), 3) << "the base's entries still answer";
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(ID_FILE_SAVE_TEST), 0), 0);
  // Nothing overrides the save command in this chain, so the handler of CProbeWnd runs, unlike in
  // CDerivedProbe.
  EXPECT_EQ(wnd.log.back(), "base save");
}

} // namespace
