/*
 * Checks the window layer against real windows: which object answers for a handle, how messages
 * pass between an object and the procedure it replaced, and when objects and windows end. Most
 * checks on handles start from a window of a plain Win32 class whose procedure logs application
 * messages, so a test can tell whether the object or the old procedure answered. The later tests
 * create windows through the framework and compare styles, geometry, scrolling, control creation
 * and owner drawing. The log is shared by the whole process, so a test that reads it clears it
 * first.
 */
#include "platform/mfc/Afx.h"
#include "platform/mfc/WndAs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>
#include <vector>

namespace {

// A window class of "another library": its procedure records what reaches it.
std::vector<UINT>& ForeignLog()
{
  // Built on first use and kept for the whole run, so entries of an earlier test stay until
  // someone calls clear.
  static std::vector<UINT> log;
  return log;
}

LRESULT CALLBACK ForeignProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  // Messages below WM_APP are left out, so creation, painting and destruction do not fill the log
  // and a test can compare it exactly.
  if (message >= WM_APP)
    ForeignLog().push_back(message);
  // Answers 222 for this one message, a result DefWindowProcW would not give; other application
  // messages are logged and then answered with 0.
  if (message == WM_APP + 2)
    return 222;
  return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

HWND MakeForeignWindow()
{
  // A class name can be registered once per process, so the static initialiser runs the
  // registration on the first call and later calls reuse its result.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ForeignProc;
    wc.lpszClassName = L"VelmoraMfcTestForeign";
    return ::RegisterClassW(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return ::CreateWindowExW(0, L"VelmoraMfcTestForeign", L"foreign", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                           nullptr, nullptr);
}

// Handles WM_APP + 1 with 111 and leaves WM_APP + 2 unmapped, which gives the tests one message
// that stops at the object and one that passes through. PostNcDestroy merely counts, so objects
// may live on the stack.
class CAppMessages : public CWnd {
public:
  int handled = 0;
  int preSubclassed = 0;
  int postNcDestroyed = 0;
  LRESULT OnOne(WPARAM, LPARAM)
  {
    ++handled;
    return 111;
  }
  void PreSubclassWindow() override { ++preSubclassed; }
  void PostNcDestroy() override { ++postNcDestroyed; }

protected:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAppMessages, CWnd)
ON_MESSAGE(WM_APP + 1, &CAppMessages::OnOne)
END_MESSAGE_MAP()

TEST(CWndHandleMap, ForeignWindowsGetTemporaryObjects)
{
  HWND h = MakeForeignWindow();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  // The handle has no permanent object, so this lookup makes a temporary one. The map owns it:
  // callers must not delete it or keep it beyond DeleteTempMap.
  CWnd* temp = CWnd::FromHandle(h);
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->m_hWnd, h);
  EXPECT_EQ(CWnd::FromHandle(h), temp) << "one temporary object per handle";
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
  CWnd::DeleteTempMap();
  EXPECT_TRUE(::IsWindow(h)) << "releasing a temporary object leaves the window alone";
  ::DestroyWindow(h);
}

TEST(CWndHandleMap, ControlWrappersAreObjectsOfTheirClass)
{
  HWND h = MakeForeignWindow();
  ASSERT_NE(h, nullptr);
  CWnd* plain = CWnd::FromHandle(h);
  CEdit* edit = platform::mfc::WndAs<CEdit>(h);
  ASSERT_NE(edit, nullptr);
  // The typeid check looks at the dynamic type, since an unchecked cast of the plain wrapper would
  // also give a non-null CEdit pointer with the right handle.
  EXPECT_EQ(typeid(*edit), typeid(CEdit)) << "not the plain wrapper taken for an edit";
  EXPECT_NE(static_cast<CWnd*>(edit), plain);
  EXPECT_EQ(edit->m_hWnd, h);
  EXPECT_EQ(platform::mfc::WndAs<CEdit>(h), edit) << "one object per handle and class";
  EXPECT_EQ(CWnd::FromHandle(h), plain) << "the first wrapper still answers for a plain window";
  EXPECT_EQ(platform::mfc::WndAs<CEdit>(nullptr), nullptr);
  CWnd::DeleteTempMap();
  EXPECT_TRUE(::IsWindow(h));

  {
    CWnd owner; // a permanent object of another class: the edit is a temporary beside it
    ASSERT_TRUE(owner.Attach(h));
    CEdit* beside = platform::mfc::WndAs<CEdit>(h);
    EXPECT_EQ(typeid(*beside), typeid(CEdit));
    EXPECT_EQ(beside->m_hWnd, h);
    CEdit ownedEdit;
    // The order matters: owner must let go first, as a second permanent object is refused, and the
    // temporary CEdit is dropped so that it cannot answer the lookup below in place of ownedEdit.
    owner.Detach();
    CWnd::DeleteTempMap();
    ASSERT_TRUE(ownedEdit.Attach(h));
    EXPECT_EQ(platform::mfc::WndAs<CEdit>(h), &ownedEdit) << "an owner of the class answers itself";
  }
  // ownedEdit destroyed the window when the block ended, while owner, detached before, had nothing
  // left to destroy.
  EXPECT_FALSE(::IsWindow(h));
}

TEST(CWndHandleMap, AttachAndDetach)
{
  HWND h = MakeForeignWindow();
  {
    CWnd first;
    ASSERT_TRUE(first.Attach(h));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), &first);
    EXPECT_EQ(CWnd::FromHandle(h), &first);
    // The refused Attach leaves first as the permanent object, which the Detach below confirms by
    // returning the handle.
    CWnd second;
    EXPECT_FALSE(second.Attach(h)) << "a window has one permanent object";
    EXPECT_EQ(first.Detach(), h);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  }
  EXPECT_TRUE(::IsWindow(h)) << "a detached object does not destroy the window";
  {
    CWnd owner;
    owner.Attach(h);
  }
  EXPECT_FALSE(::IsWindow(h)) << "an attached object destroys its window with itself";
}

TEST(CWndHandleMap, SubclassingChainsToThePreviousProcedure)
{
  HWND h = MakeForeignWindow();
  ForeignLog().clear();
  CAppMessages wnd;
  // Replaces the window's procedure with the framework's and remembers the old one, which is
  // needed both for passing messages on and for UnsubclassWindow.
  ASSERT_TRUE(wnd.SubclassWindow(h));
  EXPECT_EQ(wnd.preSubclassed, 1);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(h, GWLP_WNDPROC)), AfxGetAfxWndProc());

  EXPECT_EQ(::SendMessageW(h, WM_APP + 1, 0, 0), 111);
  EXPECT_EQ(wnd.handled, 1);
  EXPECT_TRUE(ForeignLog().empty()) << "handled messages stop at the object";
  EXPECT_EQ(::SendMessageW(h, WM_APP + 2, 0, 0), 222) << "the rest reaches the previous procedure";
  // A single entry: WM_APP + 1 was answered by the object and never got this far.
  EXPECT_EQ(ForeignLog(), std::vector<UINT>{WM_APP + 2});

  EXPECT_EQ(wnd.UnsubclassWindow(), h);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(h, GWLP_WNDPROC)), &ForeignProc);
  // The same message now goes to ForeignProc and on to DefWindowProcW, so the answer is 0 instead
  // of 111 and the handler's count stays at 1.
  EXPECT_EQ(::SendMessageW(h, WM_APP + 1, 0, 0), 0);
  EXPECT_EQ(wnd.handled, 1);

  // Subclassed once more so that the destruction passes through the object; after UnsubclassWindow
  // it would hear nothing of it.
  ASSERT_TRUE(wnd.SubclassWindow(h));
  ::DestroyWindow(h);
  EXPECT_EQ(wnd.postNcDestroyed, 1);
  EXPECT_EQ(wnd.m_hWnd, nullptr) << "the object lets go of a destroyed window";
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST(CWndHandleMap, AttachingAControlSiteLeavesTheWindowAlone)
{
  HWND h = MakeForeignWindow();
  ForeignLog().clear();
  CAppMessages wnd;
  ASSERT_TRUE(wnd.SubclassWindow(h));
  CWnd container;
  ASSERT_TRUE(
      container.CreateEx(0, AfxDefaultWndClass(), L"container", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // First with a container, then with none but an id. Neither call may replace the permanent
  // object, the procedure or the parent, which the checks below look at one by one.
  wnd.AttachControlSite(&container);
  wnd.AttachControlSite(nullptr, 5);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), &wnd);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(h, GWLP_WNDPROC)), AfxGetAfxWndProc());
  EXPECT_EQ(::SendMessageW(h, WM_APP + 1, 0, 0), 111) << "the object still gets its messages";
  EXPECT_EQ(::SendMessageW(h, WM_APP + 2, 0, 0), 222) << "and the previous procedure the rest";
  EXPECT_EQ(::GetParent(h), nullptr);
  container.DestroyWindow();
  ::DestroyWindow(h);
}

// A window that owns itself: it deletes itself when its window is gone.
class CSelfDeleting : public CWnd {
public:
  // The flag belongs to the caller and must outlive the object, because the destructor writes
  // through this pointer.
  explicit CSelfDeleting(bool* deleted) : m_deleted(deleted) {}
  ~CSelfDeleting() override { *m_deleted = true; }
  // Requires an object made with new, and nothing may touch its members after this call returns.
  void PostNcDestroy() override { delete this; }

private:
  bool* m_deleted;
};

TEST(CWndLifetime, PostNcDestroyMayDeleteTheObject)
{
  bool deleted = false;
  auto* wnd = new CSelfDeleting(&deleted);
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, L"self", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // Copied out beforehand, because wnd points to a deleted object as soon as DestroyWindow
  // returns.
  HWND h = wnd->m_hWnd;
  ::DestroyWindow(h);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

class CFailingCreate : public CWnd {
public:
  int postNcDestroyed = 0;
  void PostNcDestroy() override { ++postNcDestroyed; }

protected:
  // Needs no return value, since the call throws. The exception must be caught inside the
  // framework, as it would otherwise have to cross the system's window creation.
  afx_msg int OnCreate(LPCREATESTRUCT) { AfxThrowResourceException(); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFailingCreate, CWnd)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(CWndLifetime, AnExceptionInCreateFailsTheCreation)
{
  std::vector<CString> told;
  // Takes the place of the real message box, which would wait for a user. The lambda holds told by
  // reference, so the hook is removed before told goes out of scope.
  platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT) {
    told.emplace_back(text);
    return IDOK;
  });
  CFailingCreate wnd;
  EXPECT_FALSE(wnd.CreateEx(0, nullptr, L"fails", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  platform::mfc::SetMessageBoxHook({});
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  // The window existed when WM_CREATE failed, so its destruction still reaches PostNcDestroy,
  // exactly once.
  EXPECT_EQ(wnd.postNcDestroyed, 1);
  ASSERT_EQ(told.size(), 1u) << "the user is told about the failure";
  EXPECT_EQ(told[0], CString(L"A required resource was unavailable."));
}

TEST(CWndWrappers, TextStylesAndGeometry)
{
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"Caption", WS_POPUP, 10, 20, 200, 100, nullptr, nullptr));
  CString text;
  wnd.GetWindowText(text);
  EXPECT_EQ(text, CString(L"Caption"));
  wnd.SetWindowText(L"Ünïcode title");
  wnd.GetWindowText(text);
  EXPECT_EQ(text, CString(L"Ünïcode title"));
  EXPECT_EQ(wnd.GetWindowTextLength(), text.GetLength());

  EXPECT_TRUE(wnd.ModifyStyle(0, WS_DISABLED));
  EXPECT_TRUE(wnd.GetStyle() & WS_DISABLED);
  // WS_DISABLED is already set from the call above, so the style stays the same.
  EXPECT_FALSE(wnd.ModifyStyle(0, WS_DISABLED)) << "no change answers FALSE";
  EXPECT_TRUE(wnd.ModifyStyleEx(0, WS_EX_TOOLWINDOW));
  EXPECT_TRUE(wnd.GetExStyle() & WS_EX_TOOLWINDOW);

  CRect r;
  wnd.GetWindowRect(&r);
  // Position and size become edges: 10 + 200 = 210 and 20 + 100 = 120.
  EXPECT_EQ(r, CRect(10, 20, 210, 120));
  wnd.MoveWindow(CRect(0, 0, 50, 40));
  wnd.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(50, 40));

  CWnd child;
  ASSERT_TRUE(child.Create(nullptr, L"child", WS_VISIBLE, CRect(5, 6, 25, 26), &wnd, 77));
  EXPECT_EQ(wnd.GetDlgItem(77), &child);
  EXPECT_EQ(child.GetDlgCtrlID(), 77);
  EXPECT_EQ(child.GetParent(), &wnd);
  EXPECT_TRUE(wnd.IsChild(&child));
  CPoint p(0, 0);
  // The child's client origin goes to screen coordinates and back into the parent's, which leaves
  // its offset in the parent: the left 5 and top 6 of its creation rectangle.
  child.ClientToScreen(&p);
  CPoint q = p;
  wnd.ScreenToClient(&q);
  child.MapWindowPoints(&wnd, &p, 1);
  EXPECT_EQ(q, CPoint(5, 6)) << "client origin of a borderless child";
  // As a UINT, -12 is 4294967284; it is written and read as a signed number, so the cast back
  // gives -12 again.
  wnd.SetDlgItemInt(77, static_cast<UINT>(-12));
  BOOL ok = FALSE;
  EXPECT_EQ(static_cast<int>(wnd.GetDlgItemInt(77, &ok)), -12);
  EXPECT_TRUE(ok);
  // The leading blank is accepted but the x is not, so the whole text fails to convert. The value
  // 0 could also be a real number, and ok tells the two apart.
  wnd.SetDlgItemText(77, L" 12x");
  EXPECT_EQ(wnd.GetDlgItemInt(77, &ok), 0u);
  EXPECT_FALSE(ok);
}

} // namespace

namespace {

TEST(CWndWrappers, ScrollLimitLeavesRoomForThePage)
{
  CWnd wnd;
  ASSERT_TRUE(
      wnd.CreateEx(0, nullptr, L"scrolling", WS_POPUP | WS_VSCROLL, 0, 0, 100, 100, nullptr, nullptr));
  SCROLLINFO info{};
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  info.nMax = 100;
  info.nPage = 10;
  wnd.SetScrollInfo(SB_VERT, &info);
  // With a page of 10 the last position that still shows a full page is 100 - (10 - 1) = 91.
  EXPECT_EQ(wnd.GetScrollLimit(SB_VERT), 91);
  wnd.SetScrollPos(SB_VERT, 40);
  EXPECT_EQ(wnd.GetScrollPos(SB_VERT), 40);
  // Both start at -1 so that the expected 0 cannot be a value left from before the call.
  int lo = -1, hi = -1;
  wnd.GetScrollRange(SB_VERT, &lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 100);
}

} // namespace

namespace {

// A control class of the window layer, created through the framework: the object sees the
// control's creation and the control still behaves as itself.
class CCountingButton : public CButton {
public:
  int created = 0;
  int preSubclassed = 0;
  void PreSubclassWindow() override { ++preSubclassed; }

protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs)
  {
    ++created;
    // Passes the creation on to the base class, so the button's own procedure gets to set itself
    // up.
    return CButton::OnCreate(cs);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingButton, CButton)
ON_WM_CREATE()
END_MESSAGE_MAP()

TEST(CWndCreation, ControlsOfOtherClassesAreHookedBeforeTheirFirstMessage)
{
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CCountingButton button;
  ASSERT_TRUE(button.Create(L"Check", WS_VISIBLE | BS_AUTOCHECKBOX, CRect(0, 0, 60, 20), &parent, 300));
  // WM_CREATE is sent while the window is still being created, so an object attached after Create
  // returned would count 0 here.
  EXPECT_EQ(button.created, 1) << "WM_CREATE of a \"Button\" reached the object";
  EXPECT_EQ(button.preSubclassed, 1);
  WCHAR cls[32] = {};
  ::GetClassNameW(button.m_hWnd, cls, 32);
  EXPECT_STREQ(cls, L"Button") << "the control keeps its class";
  button.SetCheck(BST_CHECKED);
  EXPECT_EQ(button.GetCheck(), BST_CHECKED) << "the class procedure still does the work";
  CString text;
  button.GetWindowText(text);
  EXPECT_EQ(text, CString(L"Check"));
}

} // namespace

namespace {

// An owner-drawn list box measures and draws its own items: the parent's WM_MEASUREITEM and
// WM_DRAWITEM come back to the list object.
class CRecordingListBox : public CListBox {
public:
  // Item numbers in the order they were drawn, appended by DrawItem and cleared by the test before
  // the pass it checks.
  std::vector<UINT> drawn;
  int measured = 0;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override
  {
    ++measured;
    // An unusual height, which GetItemHeight must give back to prove that the list took it from
    // here.
    mis->itemHeight = 23;
  }
  void DrawItem(LPDRAWITEMSTRUCT dis) override
  {
    EXPECT_EQ(dis->CtlType, static_cast<UINT>(ODT_LISTBOX));
    drawn.push_back(dis->itemID);
  }
};

TEST(CWndOwnerDraw, ListBoxItemsComeBackToTheList)
{
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  CRecordingListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, CRect(0, 0, 150, 150), &parent, 301));
  // A list with fixed item height asks for it during its creation, so the request must find its
  // way through the parent to an object whose Create has not yet returned.
  EXPECT_GE(list.measured, 1);
  EXPECT_EQ(list.GetItemHeight(0), 23);
  list.AddString(L"one");
  list.AddString(L"two");
  // Adding items may already have painted some, so the record is emptied; Invalidate and
  // UpdateWindow then force one full paint before the comparison.
  list.drawn.clear();
  list.Invalidate();
  list.UpdateWindow();
  EXPECT_EQ(list.drawn, (std::vector<UINT>{0, 1}));
  CListBox plain;
  ASSERT_TRUE(plain.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, CRect(0, 0, 50, 50), &parent, 302));
  plain.AddString(L"drawn by nobody");
  plain.UpdateWindow(); // the default draws nothing and does not fail
}

// An owner-drawn tab control draws its own items, as the list box does.
class CRecordingTabCtrl : public CTabCtrl {
public:
  std::vector<UINT> drawn;
  void DrawItem(LPDRAWITEMSTRUCT dis) override
  {
    EXPECT_EQ(dis->CtlType, static_cast<UINT>(ODT_TAB));
    // Shows that the parent handed the request to the object of the very tab control that sent it.
    EXPECT_EQ(dis->hwndItem, m_hWnd);
    drawn.push_back(dis->itemID);
  }
};

TEST(CWndOwnerDraw, TabItemsComeBackToTheTabControl)
{
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  CRecordingTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED, CRect(0, 0, 280, 150), &parent, 303));
  tabs.InsertItem(0, L"Left");
  tabs.InsertItem(1, L"Right");
  tabs.drawn.clear();
  tabs.Invalidate();
  tabs.UpdateWindow();
  // Sorted because the order in which a tab control paints its tabs is not what is checked, only
  // that both were drawn once.
  std::sort(tabs.drawn.begin(), tabs.drawn.end());
  EXPECT_EQ(tabs.drawn, (std::vector<UINT>{0, 1}));
}

} // namespace
