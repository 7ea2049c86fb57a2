// Property sheets: wizard navigation with real input, the wizard buttons, pages refusing to
// go or to come, jumps by template id, the tabbed form with Apply/OK/Cancel, and the modal
// loop.
#include "ControlTestSupport.h"

#include "data/resource.h"
#include "platform/gui/PropSheet.h"

#include <map>

using namespace ctltest;
using platform::gui::DialogItemTemplate;
using platform::gui::DialogTemplate;

namespace {

// What one page answers and what it was told.
struct PageScript {
  std::map<UINT, LRESULT> answers; // notification code -> result
  DWORD wizButtons = 0;            // set on PSN_SETACTIVE when nonzero
  // Notifications in order of arrival, each with its lParam, so seen.back() is the latest one and
  // an empty list means the page was never notified.
  std::vector<std::pair<UINT, LPARAM>> seen;
};

std::vector<std::pair<int, UINT>>* g_order = nullptr; // (page id, code) across pages

// Dialog procedure shared by the scripted pages. It finds the page's own PageScript through
// DWLP_USER, records each WM_NOTIFY there and then replies with the scripted answer. Tests change
// a page's behaviour by editing its script, even while the sheet is open.
INT_PTR CALLBACK ScriptedPage(HWND page, UINT msg, WPARAM, LPARAM lParam)
{
  if (msg == WM_INITDIALOG) {
    // At WM_INITDIALOG lParam points to the PROPSHEETPAGEW the page was made from, and that
    // structure's own lParam carries the PageScript address. It has to be stored here, because
    // later messages bring no pointer to it.
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return TRUE;
  }
  // Messages that come before WM_INITDIALOG find a null script and fall through to the default
  // handling.
  auto* script = reinterpret_cast<PageScript*>(GetWindowLongPtrW(page, DWLP_USER));
  if (msg != WM_NOTIFY || !script)
    return FALSE;
  const auto* n = reinterpret_cast<const PSHNOTIFY*>(lParam);
  script->seen.emplace_back(n->hdr.code, n->lParam);
  if (g_order)
    g_order->emplace_back(GetDlgCtrlID(GetWindow(page, GW_CHILD)), n->hdr.code);
  // The page's parent is the sheet, so this sets the buttons anew on every activation. A script
  // left at 0 keeps whatever buttons the sheet already shows.
  if (n->hdr.code == PSN_SETACTIVE && script->wizButtons)
    PropSheet_SetWizButtons(GetParent(page), script->wizButtons);
  auto it = script->answers.find(n->hdr.code);
  // A dialog procedure's return value says only that the message was handled; the sheet reads the
  // answer from DWLP_MSGRESULT. Writing 0 when nothing is scripted keeps an earlier answer, such
  // as a veto, from being read again.
  SetWindowLongPtrW(page, DWLP_MSGRESULT, it == script->answers.end() ? 0 : it->second);
  return TRUE;
}

// A page template of the given size (pixels) holding one edit whose id tells the page.
DialogTemplate PageTemplate(int id, int cx, int cy, const wchar_t* caption)
{
  DialogTemplate t;
  t.style = WS_CHILD | DS_CONTROL;
  t.caption = caption;
  t.rect = RECT{0, 0, cx, cy};
  DialogItemTemplate label;
  label.className = L"Static";
  label.text = std::wstring(L"Step ") + caption + L": enter the value below.";
  // The offset keeps the label's id apart from the edit's: page 101 gets edit 101 and label 1101.
  label.id = static_cast<DWORD>(id + 1000);
  label.style = WS_CHILD | WS_VISIBLE;
  label.rect = RECT{10, 10, cx - 10, 28};
  DialogItemTemplate edit;
  edit.className = L"Edit";
  edit.id = static_cast<DWORD>(id);
  edit.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER;
  edit.rect = RECT{10, 34, cx - 10, 56};
  // The edit must stay first. Current and ScriptedPage identify a page by the id of its first
  // child, and with the label in front page 101 would report 1101.
  t.items = {edit, label};
  return t;
}

// One page to build. The id serves both as the edit's control id and as the page's template id,
// which is why the same number can be used for a jump and compared with Current.
struct SheetPage {
  int id;
  const wchar_t* caption;
  int cx = 300, cy = 160;
};

// Holds one open sheet and the scripts its pages point to. A test opens the sheet, edits the
// scripts, drives it with injected input or messages, and checks both the window state and what
// the pages were told.
class PropSheetTest : public ControlFixture {
protected:
  void TearDown() override
  {
    // The screenshot comes first, while the sheet is still on the screen. The sheet is then
    // destroyed before the base fixture cleans up, and the scripts are still alive for any
    // notification sent during destruction.
    Screenshot(::testing::UnitTest::GetInstance()->current_test_info()->name());
    if (sheet && IsWindow(sheet))
      DestroyWindow(sheet);
    sheet = nullptr;
    g_order = nullptr;
    ControlFixture::TearDown();
  }

  // A modeless sheet over `pages`; page i answers by scripts[i].
  HWND Open(DWORD flags, const std::vector<SheetPage>& pages, UINT start = 0)
  {
    // Sized before the loop takes element addresses, since a vector that grew afterwards would
    // leave the pages with dangling pointers. This also wipes the answers of an earlier sheet, so
    // tests script their pages after Open.
    scripts.assign(pages.size(), PageScript{});
    std::vector<HPROPSHEETPAGE> handles;
    for (size_t i = 0; i < pages.size(); ++i) {
      PROPSHEETPAGEW psp{};
      // The template itself is passed separately below; this number is the page's id for jumps, as
      // in an answer of 204 to PSN_WIZNEXT.
      psp.pszTemplate = MAKEINTRESOURCE(pages[i].id);
      psp.pfnDlgProc = &ScriptedPage;
      psp.lParam = reinterpret_cast<LPARAM>(&scripts[i]);
      handles.push_back(platform::gui::CreatePropertySheetPageFromTemplate(
          &psp, PageTemplate(pages[i].id, pages[i].cx, pages[i].cy, pages[i].caption)));
    }
    return OpenHandles(flags, handles, start);
  }

  HWND OpenHandles(DWORD flags, std::vector<HPROPSHEETPAGE>& handles, UINT start = 0)
  {
    PROPSHEETHEADERW h{};
    // PSH_MODELESS makes PropertySheetW return at once with the sheet's window handle, hence the
    // cast below. Without it the call would block until the sheet closes and return a result code.
    h.dwFlags = flags | PSH_MODELESS;
    h.hwndParent = parent;
    h.pszCaption = L"Machine setup";
    h.nPages = static_cast<UINT>(handles.size());
    h.nStartPage = start;
    h.phpage = handles.data();
    sheet = reinterpret_cast<HWND>(PropertySheetW(&h));
    PumpSheet();
    return sheet;
  }

  // The message loop of a modeless sheet: the sheet's keys first.
  void PumpSheet()
  {
    MSG m;
    // A round ends when the queue is empty; the later rounds pick up messages that arrive after
    // that.
    for (int round = 0; round < 3; ++round) {
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        // The sheet may be destroyed by a message handled in this loop, so it is checked each
        // time. A message the sheet has taken as a dialog key must not be dispatched a second
        // time.
        if (sheet && IsWindow(sheet) && PropSheet_IsDialogMessage(sheet, &m))
          continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
  }

  // Clicks the centre of a sheet button with real input in screen coordinates, so a hidden or
  // covered button does not get the click. The ASSERT leaves only this helper on failure; the test
  // itself goes on.
  void ClickItem(int id)
  {
    HWND button = GetDlgItem(sheet, id);
    ASSERT_TRUE(button);
    RECT r;
    GetWindowRect(button, &r);
    platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PumpSheet();
  }

  void Press(int vk)
  {
    platform::gui::InjectKeyPress(vk);
    PumpSheet();
  }

  void SheetChord(int modifier, int vk)
  {
    // The modifier has to be down before the key and released after it, and the messages are
    // pumped only once the whole chord has been injected.
    platform::gui::InjectKey(modifier, true);
    platform::gui::InjectKeyPress(vk);
    platform::gui::InjectKey(modifier, false);
    PumpSheet();
  }

  // The id of the edit on the current page (the page's identity), 0 when none.
  int Current()
  {
    // A modeless sheet that has finished or been cancelled still has a window but reports no
    // current page, which gives 0 here.
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    return page ? GetDlgCtrlID(GetWindow(page, GW_CHILD)) : 0;
  }

  bool Usable(int id)
  {
    // A missing control, a hidden one and a greyed one all count as not usable. Tests that must
    // tell these apart query the window directly.
    HWND w = GetDlgItem(sheet, id);
    return w && IsWindowVisible(w) && IsWindowEnabled(w);
  }

  static bool Saw(const PageScript& s, UINT code)
  {
    for (const auto& [c, l] : s.seen)
      if (c == code)
        return true;
    return false;
  }

  // The pages hold the addresses of these elements, so the vector must not be resized while a
  // sheet is open.
  std::vector<PageScript> scripts;
  HWND sheet = nullptr;
};

int g_ticks = 0;
// Drives the modal wizard from a timer, because the test's own code is blocked inside
// PropertySheetW. The first tick moves to page two, the second finishes, and the timer is then
// removed.
void CALLBACK PressEnterTwice(HWND, UINT, UINT_PTR id, DWORD)
{
  platform::gui::InjectKeyPress(VK_RETURN); // Next, then Finish
  // The test resets the counter before it starts the timer. In a repeated run without that reset,
  // counting would go on from 2 to 3 and the timer would never be stopped.
  if (++g_ticks == 2)
    KillTimer(nullptr, id);
}

const std::vector<SheetPage> kThreeSteps = {{101, L"Machine"}, {102, L"Sensors"}, {103, L"Summary"}};

TEST_F(PropSheetTest, WizardStepsBackAndForthWithClicksAndEnter)
{
  scripts.reserve(3);
  ASSERT_TRUE(Open(PSH_WIZARD, kThreeSteps));
  // Scripts are set after creation; the first page took the sheet's default buttons.
  scripts[0].wizButtons = PSWIZB_NEXT;
  scripts[1].wizButtons = PSWIZB_BACK | PSWIZB_NEXT;
  scripts[2].wizButtons = PSWIZB_BACK | PSWIZB_FINISH;
  EXPECT_EQ(Current(), 101);
  EXPECT_FALSE(PropSheet_GetTabControl(sheet));
  EXPECT_TRUE(GetDlgItem(sheet, IDC_PROPSHEET_LINE));

  ClickItem(ID_WIZNEXT);
  EXPECT_EQ(Current(), 102);
  EXPECT_TRUE(Usable(ID_WIZBACK));
  EXPECT_TRUE(Saw(scripts[0], PSN_WIZNEXT));
  EXPECT_TRUE(Saw(scripts[0], PSN_KILLACTIVE));

  Press(VK_RETURN); // Enter is Next
  EXPECT_EQ(Current(), 103);
  EXPECT_TRUE(Usable(ID_WIZFINISH));
  // Finish takes the place of Next: the last page set Back and Finish when it became active, which
  // hid Next. Going back to page 102 reverses this.
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, ID_WIZNEXT)));

  ClickItem(ID_WIZBACK);
  EXPECT_EQ(Current(), 102);
  EXPECT_TRUE(Saw(scripts[2], PSN_WIZBACK));
  EXPECT_TRUE(Usable(ID_WIZNEXT));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, ID_WIZFINISH)));

  // Enter on the focused Back button is Back; typing in the page makes Enter Next again.
  Click(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), 102), 5, 5);
  PumpSheet();
  Press(VK_RETURN);
  ASSERT_EQ(Current(), 103);
  Press(VK_RETURN); // Enter is Finish on the last page
  EXPECT_TRUE(Saw(scripts[2], PSN_WIZFINISH));
  // Finishing a modeless sheet does not destroy it. A null current page is the sign to its owner
  // that it is done, and TearDown then destroys the window.
  EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), nullptr);
  EXPECT_EQ(PropSheet_GetResult(sheet), 1);
}

TEST_F(PropSheetTest, WizardButtonsFollowTheFlags)
{
  struct Case {
    DWORD flags;
    bool back, next, finishShown, finishEnabled;
    // The button Enter is expected to trigger: Next or Finish when that button is enabled,
    // otherwise Cancel.
    int defId;
  };
  // Finish replaces Next whether or not it is enabled. With PSWIZB_BACK and PSWIZB_DISABLEDFINISH
  // it is shown but greyed, so the default falls back to Cancel.
  const Case cases[] = {
      {0, false, false, false, false, IDCANCEL},
      {PSWIZB_NEXT, false, true, false, false, ID_WIZNEXT},
      {PSWIZB_BACK, true, false, false, false, IDCANCEL},
      {PSWIZB_BACK | PSWIZB_NEXT, true, true, false, false, ID_WIZNEXT},
      {PSWIZB_BACK | PSWIZB_FINISH, true, false, true, true, ID_WIZFINISH},
      {PSWIZB_BACK | PSWIZB_DISABLEDFINISH, true, false, true, false, IDCANCEL},
  };
  ASSERT_TRUE(Open(PSH_WIZARD, kThreeSteps));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    PropSheet_SetWizButtons(sheet, c.flags);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(sheet, ID_WIZBACK)) != FALSE, c.back);
    EXPECT_EQ(Usable(ID_WIZNEXT), c.next);
    // Shown and enabled are checked separately for Finish, since a disabled Finish is still
    // visible and Usable would hide the difference.
    EXPECT_EQ(IsWindowVisible(GetDlgItem(sheet, ID_WIZFINISH)) != FALSE, c.finishShown);
    EXPECT_EQ(IsWindowEnabled(GetDlgItem(sheet, ID_WIZFINISH)) != FALSE, c.finishEnabled);
    // DM_GETDEFID puts the button id in the low word and a flag in the high word, so the whole
    // result cannot be compared.
    EXPECT_EQ(LOWORD(SendMessageW(sheet, DM_GETDEFID, 0, 0)), c.defId);
  }
  // A disabled Next ignores a press.
  PropSheet_SetWizButtons(sheet, 0);
  PropSheet_PressButton(sheet, PSBTN_NEXT);
  EXPECT_EQ(Current(), 101);
  // A finish text leaves only Finish (and Cancel), under the new text.
  PropSheet_SetFinishText(sheet, L"Done");
  EXPECT_EQ(WindowText(GetDlgItem(sheet, ID_WIZFINISH)), L"Done");
  EXPECT_TRUE(Usable(ID_WIZFINISH));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, ID_WIZNEXT)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(sheet, ID_WIZBACK)));
  EXPECT_EQ(LOWORD(SendMessageW(sheet, DM_GETDEFID, 0, 0)), ID_WIZFINISH);
}

TEST_F(PropSheetTest, WizardPagesSteerNavigation)
{
  struct Case {
    const char* what;
    std::function<void(std::vector<PageScript>&)> script;
    int pressed; // ID_WIZNEXT from the first page, ID_WIZBACK from the last
    int expected;
  };
  const std::vector<SheetPage> pages = {{201, L"A"}, {202, L"B"}, {203, L"C"}, {204, L"D"}};
  // A refusing page is passed over in the direction of travel. From 201 Next tries 202, gets -1
  // from PSN_SETACTIVE and lands on 203; from 204 Back tries 203, is refused and lands on 202. An
  // id that belongs to no page, such as 999, leaves the wizard where it was.
  const Case cases[] = {
      {"next moves on", [](auto&) {}, ID_WIZNEXT, 202},
      {"next -1 stays", [](auto& s) { s[0].answers[PSN_WIZNEXT] = -1; }, ID_WIZNEXT, 201},
      {"next jumps by id", [](auto& s) { s[0].answers[PSN_WIZNEXT] = 204; }, ID_WIZNEXT, 204},
      {"next to an unknown id stays", [](auto& s) { s[0].answers[PSN_WIZNEXT] = 999; }, ID_WIZNEXT, 201},
      {"kill-active veto stays", [](auto& s) { s[0].answers[PSN_KILLACTIVE] = TRUE; }, ID_WIZNEXT, 201},
      {"refusing page is skipped", [](auto& s) { s[1].answers[PSN_SETACTIVE] = -1; }, ID_WIZNEXT, 203},
      {"set-active redirects by id", [](auto& s) { s[1].answers[PSN_SETACTIVE] = 204; }, ID_WIZNEXT, 204},
      {"back moves back", [](auto&) {}, ID_WIZBACK, 203},
      {"back jumps by id", [](auto& s) { s[3].answers[PSN_WIZBACK] = 201; }, ID_WIZBACK, 201},
      {"back skips a refusing page", [](auto& s) { s[2].answers[PSN_SETACTIVE] = -1; }, ID_WIZBACK, 202},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Open(PSH_WIZARD, pages, c.pressed == ID_WIZBACK ? 3 : 0));
    // The pages' scripts set no buttons, so both are enabled here for whichever start page the
    // case uses; otherwise the click could land on a disabled button.
    PropSheet_SetWizButtons(sheet, PSWIZB_BACK | PSWIZB_NEXT);
    // Scripts are applied after Open because Open clears them. The start page has therefore
    // already been activated with neutral answers.
    c.script(scripts);
    ClickItem(c.pressed);
    EXPECT_EQ(Current(), c.expected);
    // The old sheet must be gone before the next Open, which replaces the scripts its pages still
    // point to.
    DestroyWindow(sheet);
    sheet = nullptr;
  }
}

TEST_F(PropSheetTest, TabsSwitchPagesAndAVetoKeepsThePage)
{
  ASSERT_TRUE(Open(0, kThreeSteps));
  HWND tab = PropSheet_GetTabControl(sheet);
  ASSERT_TRUE(tab);
  EXPECT_EQ(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(Current(), 101);
  EXPECT_FALSE(GetDlgItem(sheet, ID_WIZNEXT));

  RECT item{};
  SendMessageW(tab, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
  // TCM_GETITEMRECT gives client coordinates of the tab control, so the click is made relative to
  // that window.
  Click(tab, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  PumpSheet();
  EXPECT_EQ(Current(), 103);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(Saw(scripts[0], PSN_KILLACTIVE));

  scripts[2].answers[PSN_KILLACTIVE] = TRUE; // the page's data is not valid
  SendMessageW(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
  Click(tab, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
  PumpSheet();
  EXPECT_EQ(Current(), 103);
  // The selected tab has to stay in step with the page. If the veto held only the page, tab 0
  // would look selected above page 103.
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(IsWindowVisible(PropSheet_GetCurrentPageHwnd(sheet)));

  // The veto is lifted first, or it would block the keyboard switches below as well.
  scripts[2].answers.clear();
  SetFocus(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), 103));
  SheetChord(VK_CONTROL, VK_TAB);
  // Ctrl+Tab from the last page, index 2, goes to index 0; Ctrl+Page Down then goes on to index 1.
  EXPECT_EQ(Current(), 101); // wraps round
  SheetChord(VK_CONTROL, VK_NEXT);
  EXPECT_EQ(Current(), 102);
  EXPECT_EQ(SendMessageW(tab, TCM_GETCURSEL, 0, 0), 1);
}

// The page lies behind the tab control: a click on a page's control reaches the control (the
// tab control takes the pointer over its tabs only), and a click on a tab still switches pages.
TEST_F(PropSheetTest, ClicksOnAPageReachItsControlsThroughTheTabControl)
{
  ASSERT_TRUE(Open(0, kThreeSteps));
  HWND tab = PropSheet_GetTabControl(sheet);
  HWND edit = GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), 101);
  ASSERT_TRUE(tab && edit);
  // Focus starts on the tab control, so finding it on the edit later proves that the click moved
  // it.
  SetFocus(tab);
  RECT r{};
  GetWindowRect(edit, &r);
  const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  EXPECT_EQ(WindowFromPoint(middle), edit);
  platform::gui::InjectClick(middle.x, middle.y);
  PumpSheet();
  EXPECT_EQ(GetFocus(), edit) << "the click went to the tab control";
  RECT item{};
  SendMessageW(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  POINT onTab{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  // The tab's rectangle is in client coordinates, while WindowFromPoint and InjectClick work on
  // screen coordinates.
  ClientToScreen(tab, &onTab);
  EXPECT_EQ(WindowFromPoint(onTab), tab);
  platform::gui::InjectClick(onTab.x, onTab.y);
  PumpSheet();
  EXPECT_EQ(Current(), 102);
}

TEST_F(PropSheetTest, ApplyOkAndCancelReachEveryMadePage)
{
  ASSERT_TRUE(Open(0, kThreeSteps));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)));
  // Pages are made when first shown. From here pages 101 and 102 exist and 103 does not, which
  // decides who is notified below.
  PropSheet_SetCurSel(sheet, nullptr, 1);
  ASSERT_EQ(Current(), 102);
  PropSheet_Changed(sheet, PropSheet_GetCurrentPageHwnd(sheet));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)));

  ClickItem(ID_APPLY_NOW);
  // The lParam of PSN_APPLY tells the buttons apart: FALSE for Apply, which keeps the sheet open,
  // and TRUE for OK, which closes it.
  EXPECT_EQ(scripts[0].seen.back(), std::make_pair(PSN_APPLY, LPARAM{FALSE}));
  EXPECT_EQ(scripts[1].seen.back(), std::make_pair(PSN_APPLY, LPARAM{FALSE}));
  EXPECT_TRUE(scripts[2].seen.empty()); // never shown, never made
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)));
  EXPECT_TRUE(PropSheet_GetCurrentPageHwnd(sheet));

  // An invalid page keeps the sheet open and comes to the front.
  scripts[0].answers[PSN_APPLY] = PSNRET_INVALID;
  ClickItem(IDOK);
  EXPECT_EQ(Current(), 101);
  // The result is -1 while the sheet is undecided, 1 once OK has gone through and 0 after Cancel.
  EXPECT_EQ(PropSheet_GetResult(sheet), -1);

  scripts[0].answers.clear();
  ClickItem(IDOK);
  EXPECT_EQ(scripts[1].seen.back(), std::make_pair(PSN_APPLY, LPARAM{TRUE}));
  EXPECT_EQ(PropSheet_GetCurrentPageHwnd(sheet), nullptr);
  EXPECT_EQ(PropSheet_GetResult(sheet), 1);
}

TEST_F(PropSheetTest, CancelAsksTheCurrentPageThenResetsAll)
{
  ASSERT_TRUE(Open(0, kThreeSteps));
  // Jumps straight from the first page to the third, so the second is not made and must get no
  // PSN_RESET.
  PropSheet_SetCurSel(sheet, nullptr, 2);
  // TRUE as the answer to PSN_QUERYCANCEL refuses the cancel, so Escape must neither close the
  // sheet nor reset any page.
  scripts[2].answers[PSN_QUERYCANCEL] = TRUE;
  Press(VK_ESCAPE);
  EXPECT_TRUE(PropSheet_GetCurrentPageHwnd(sheet));
  EXPECT_FALSE(Saw(scripts[0], PSN_RESET));

  scripts[2].answers.clear();
  ClickItem(IDCANCEL);
  EXPECT_TRUE(Saw(scripts[0], PSN_RESET));
  EXPECT_TRUE(Saw(scripts[2], PSN_RESET));
  EXPECT_FALSE(Saw(scripts[1], PSN_RESET));
  EXPECT_EQ(PropSheet_GetResult(sheet), 0);
}

TEST_F(PropSheetTest, SheetIsSizedToTheLargestPage)
{
  ASSERT_TRUE(Open(0, {{301, L"Small", 200, 100}, {302, L"Wide", 360, 120}, {303, L"Tall", 220, 240}}));
  // Showing each page once creates its window, so that PropSheet_IndexToHwnd has something to
  // measure for all three.
  for (int i = 0; i < 3; ++i)
    PropSheet_SetCurSel(sheet, nullptr, i);
  RECT client, tab;
  GetClientRect(sheet, &client);
  GetWindowRect(PropSheet_GetTabControl(sheet), &tab);
  for (int i = 0; i < 3; ++i) {
    RECT r;
    GetWindowRect(PropSheet_IndexToHwnd(sheet, i), &r);
    // Width and height are taken separately: 360 comes from the second page and 240 from the
    // third, and the small page is stretched to the same 360 by 240.
    EXPECT_EQ(r.right - r.left, 360);
    EXPECT_EQ(r.bottom - r.top, 240);
    EXPECT_TRUE(r.left >= tab.left && r.right <= tab.right && r.top > tab.top && r.bottom <= tab.bottom);
  }
  EXPECT_GT(client.right, 360);
  EXPECT_GT(client.bottom, 240);
}

TEST_F(PropSheetTest, PagesAreAddedRemovedAndFoundByIndex)
{
  ASSERT_TRUE(Open(0, {{401, L"One"}, {402, L"Two"}}));
  HPROPSHEETPAGE second = PropSheet_IndexToPage(sheet, 1);
  EXPECT_EQ(PropSheet_PageToIndex(sheet, second), 1);
  // Static because the page keeps its address until TearDown destroys the sheet, after this
  // function's locals are gone.
  static PageScript extra;
  PROPSHEETPAGEW psp{};
  psp.pszTemplate = MAKEINTRESOURCE(403);
  psp.pfnDlgProc = &ScriptedPage;
  psp.lParam = reinterpret_cast<LPARAM>(&extra);
  HPROPSHEETPAGE third =
      platform::gui::CreatePropertySheetPageFromTemplate(&psp, PageTemplate(403, 300, 160, L"Three"));
  EXPECT_TRUE(PropSheet_AddPage(sheet, third));
  EXPECT_EQ(SendMessageW(PropSheet_GetTabControl(sheet), TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_TRUE(PropSheet_SetCurSelByID(sheet, 403));
  EXPECT_EQ(Current(), 403);
  // Index 2 is the last page, so there is none after it and the page before, 402, becomes current.
  PropSheet_RemovePage(sheet, 2, nullptr); // the current one: its neighbour takes over
  EXPECT_EQ(Current(), 402);
  EXPECT_EQ(SendMessageW(PropSheet_GetTabControl(sheet), TCM_GETITEMCOUNT, 0, 0), 2);
  // Removing a page in front of the current one must not switch pages. Page 402 stays and only its
  // index moves from 1 to 0.
  PropSheet_RemovePage(sheet, 0, nullptr);
  EXPECT_EQ(Current(), 402);
  EXPECT_EQ(PropSheet_HwndToIndex(sheet, PropSheet_GetCurrentPageHwnd(sheet)), 0);
}

TEST_F(PropSheetTest, ModalWizardReturnsAfterFinishAndFreesTheOwner)
{
  static PageScript one, two;
  // Statics keep their contents between repeated runs, so both scripts are reset.
  one = PageScript{};
  two = PageScript{};
  // Set before the sheet exists, unlike in the modeless tests, so the first page's opening
  // activation already applies it.
  one.wizButtons = PSWIZB_NEXT;
  two.wizButtons = PSWIZB_BACK | PSWIZB_FINISH;
  PROPSHEETPAGEW psp[2]{};
  for (int i = 0; i < 2; ++i) {
    psp[i].pszTemplate = MAKEINTRESOURCE(501 + i);
    psp[i].pfnDlgProc = &ScriptedPage;
    psp[i].dwFlags = PSP_USETITLE;
    psp[i].pszTitle = i ? L"Two" : L"One";
  }
  psp[0].lParam = reinterpret_cast<LPARAM>(&one);
  psp[1].lParam = reinterpret_cast<LPARAM>(&two);
  std::vector<HPROPSHEETPAGE> handles = {
      platform::gui::CreatePropertySheetPageFromTemplate(&psp[0], PageTemplate(501, 300, 160, L"One")),
      platform::gui::CreatePropertySheetPageFromTemplate(&psp[1], PageTemplate(502, 300, 160, L"Two"))};
  g_ticks = 0;
  // The timer has to be running before PropertySheetW is called, since that call returns only when
  // the wizard is over.
  SetTimer(nullptr, 0, 15, &PressEnterTwice);
  PROPSHEETHEADERW h{};
  h.dwFlags = PSH_WIZARD;
  h.hwndParent = parent;
  h.pszCaption = L"Setup";
  h.nPages = 2;
  h.phpage = handles.data();
  EXPECT_EQ(PropertySheetW(&h), 1);
  EXPECT_TRUE(Saw(two, PSN_WIZFINISH));
  // The owner is disabled while a modal sheet runs; left disabled, it could no longer take input.
  EXPECT_TRUE(IsWindowEnabled(parent));
}

TEST_F(PropSheetTest, WizardLooksFinished)
{
  ASSERT_TRUE(Open(PSH_WIZARD, kThreeSteps));
  PropSheet_SetWizButtons(sheet, PSWIZB_BACK | PSWIZB_NEXT);
  SetWindowTextW(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), 101), L"Excavator 12");
  PumpSheet();
  RECT r;
  GetWindowRect(sheet, &r);
  EXPECT_GT(r.right - r.left, 300);
  EXPECT_TRUE(IsWindowVisible(sheet));
  const char* dir = std::getenv("VELMORA_SAVE_SCREENSHOTS");
  // The picture is saved only when the variable names a directory; the checks above run either
  // way.
  if (dir && *dir) {
    std::filesystem::create_directories(dir);
    platform::gui::SaveScreenPng((std::filesystem::path(dir) / "PropSheetWizard.png").string().c_str());
  }
}

TEST_F(PropSheetTest, TabbedSheetLooksFinished)
{
  // PSH_HASHELP gives the sheet a Help button, but no page declares help of its own, so the button
  // must be present and greyed.
  ASSERT_TRUE(Open(PSH_HASHELP, kThreeSteps, 1));
  PropSheet_Changed(sheet, PropSheet_GetCurrentPageHwnd(sheet));
  PumpSheet();
  RECT tab, page;
  GetWindowRect(PropSheet_GetTabControl(sheet), &tab);
  GetWindowRect(PropSheet_GetCurrentPageHwnd(sheet), &page);
  EXPECT_GT(page.top, tab.top); // below the tab row
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)));
  EXPECT_TRUE(GetDlgItem(sheet, IDHELP));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDHELP))) << "the page has no help";
  const char* dir = std::getenv("VELMORA_SAVE_SCREENSHOTS");
  if (dir && *dir) {
    std::filesystem::create_directories(dir);
    platform::gui::SaveScreenPng((std::filesystem::path(dir) / "PropSheetTabs.png").string().c_str());
  }
}

// A compiled in-memory template (classic form) with a caption and one edit `editId`.
std::vector<WORD> MemoryTemplate(const std::wstring& caption, WORD editId)
{
  std::vector<WORD> w;
  auto dword = [&](DWORD v) {
    w.push_back(static_cast<WORD>(v & 0xFFFF));
    w.push_back(static_cast<WORD>(v >> 16));
  };
  auto text = [&](const std::wstring& s) {
    for (wchar_t c : s)
      w.push_back(static_cast<WORD>(c));
    w.push_back(0);
  };
  dword(WS_CHILD | DS_CONTROL);
  dword(0);
  w.insert(w.end(), {1, 0, 0, 160, 80}); // one item; x, y, cx, cy
  w.insert(w.end(), {0, 0});             // no menu, the dialog class
  text(caption);
  // Header, menu and class take 11 WORDs. "Depth" with its terminator adds 6, giving 17, so one
  // padding WORD is needed; "Grade template" adds 15, giving 26, and needs none.
  if (w.size() % 2)
    w.push_back(0); // items start on a DWORD
  dword(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER);
  dword(0);
  w.insert(w.end(), {8, 8, 100, 14, editId, 0xFFFF, 0x0081, 0, 0}); // "Edit", no text, no data
  return w;
}

TEST_F(PropSheetTest, PagesFromMemoryTemplatesTakeTheirTitles)
{
  const std::vector<WORD> grade = MemoryTemplate(L"Grade template", 77);
  const std::vector<WORD> depth = MemoryTemplate(L"Depth", 78);
  PROPSHEETPAGEW psp[2]{};
  // PSP_USETITLE makes pszTitle win over the template's caption, so this tab reads "Grade" and not
  // "Grade template". The second page has no such flag and takes its caption, "Depth".
  psp[0].dwFlags = PSP_DLGINDIRECT | PSP_USETITLE;
  psp[0].pResource = reinterpret_cast<LPCDLGTEMPLATE>(grade.data());
  psp[0].pszTitle = L"Grade";
  psp[1].dwFlags = PSP_DLGINDIRECT;
  psp[1].pResource = reinterpret_cast<LPCDLGTEMPLATE>(depth.data());
  PROPSHEETHEADERW h{};
  // PSH_PROPSHEETPAGE passes the pages as an array in ppsp instead of as handles, and
  // PSH_NOAPPLYNOW leaves the Apply button out altogether.
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_NOAPPLYNOW;
  h.hwndParent = parent;
  h.pszCaption = L"Design";
  h.nPages = 2;
  h.ppsp = psp;
  sheet = reinterpret_cast<HWND>(PropertySheetW(&h));
  ASSERT_TRUE(sheet);
  PumpSheet();
  HWND tab = PropSheet_GetTabControl(sheet);
  for (int i = 0; i < 2; ++i) {
    wchar_t buffer[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 64;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(std::wstring(buffer), i == 0 ? L"Grade" : L"Depth");
  }
  EXPECT_FALSE(GetDlgItem(sheet, ID_APPLY_NOW));
  EXPECT_TRUE(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), 77));
  PropSheet_SetCurSel(sheet, nullptr, 1);
  EXPECT_TRUE(GetDlgItem(PropSheet_GetCurrentPageHwnd(sheet), 78));
  EXPECT_EQ(WindowText(sheet), L"Design");
  // PSH_PROPTITLE puts "Properties for" in front of the given text; without the flag the title
  // would be the text alone.
  PropSheet_SetTitle(sheet, PSH_PROPTITLE, L"Road");
  EXPECT_EQ(WindowText(sheet), L"Properties for Road");
}

TEST_F(PropSheetTest, MissingTemplateMakesNoPage)
{
  PROPSHEETPAGEW psp{};
  // The flag says the template is in pResource, which the zero initialisation left null.
  psp.dwFlags = PSP_DLGINDIRECT; // and no template
  EXPECT_EQ(CreatePropertySheetPageW(&psp), nullptr);
  psp.dwFlags = 0;
  psp.pszTemplate = MAKEINTRESOURCE(31999); // no such resource
  EXPECT_EQ(CreatePropertySheetPageW(&psp), nullptr);
  EXPECT_EQ(CreatePropertySheetPageW(nullptr), nullptr);
  EXPECT_EQ(PropertySheetW(nullptr), -1);
}

TEST_F(PropSheetTest, PagesFromResourceTemplatesAreChildrenFoundById)
{
  PROPSHEETPAGEW psp[2]{};
  psp[0].pszTemplate = MAKEINTRESOURCE(IDD_CLASSIC);
  psp[1].pszTemplate = MAKEINTRESOURCE(IDD_AUTO);
  PROPSHEETHEADERW h{};
  h.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
  h.hwndParent = parent;
  h.pszCaption = L"Resources";
  h.nPages = 2;
  h.ppsp = psp;
  sheet = reinterpret_cast<HWND>(PropertySheetW(&h));
  ASSERT_TRUE(sheet);
  PumpSheet();
  HWND classic = PropSheet_GetCurrentPageHwnd(sheet);
  ASSERT_TRUE(classic);
  EXPECT_TRUE(GetDlgItem(classic, IDC_FAST));
  const LONG style = GetWindowLongW(classic, GWL_STYLE);
  EXPECT_TRUE(style & WS_CHILD);
  // A resource template may describe a popup with a caption. As a page it must lose those styles
  // and become a child of the sheet, or it would float as a window of its own.
  EXPECT_FALSE(style & (WS_POPUP | WS_CAPTION));
  EXPECT_EQ(GetParent(classic), sheet);
  EXPECT_TRUE(PropSheet_SetCurSelByID(sheet, IDD_AUTO));
  EXPECT_EQ(PropSheet_HwndToIndex(sheet, PropSheet_GetCurrentPageHwnd(sheet)), 1);
  // The id is passed in lParam here, while PSM_INDEXTOID below takes the index in wParam.
  EXPECT_EQ(SendMessageW(sheet, PSM_IDTOINDEX, 0, IDD_CLASSIC), 0);
  EXPECT_EQ(SendMessageW(sheet, PSM_INDEXTOID, 1, 0), IDD_AUTO);
  EXPECT_FALSE(IsWindowVisible(classic));
}

void CALLBACK DestroyActive(HWND, UINT, UINT_PTR id, DWORD)
{
  // The timer is stopped before anything is destroyed, so a second tick cannot destroy whichever
  // window becomes active next. During the modal loop the active window is the sheet.
  KillTimer(nullptr, id);
  DestroyWindow(GetActiveWindow());
}

TEST_F(PropSheetTest, ModalSheetDestroyedFromOutsideReturnsCancel)
{
  PROPSHEETPAGEW psp{};
  psp.pszTemplate = MAKEINTRESOURCE(IDD_CLASSIC);
  PROPSHEETHEADERW h{};
  h.dwFlags = PSH_PROPSHEETPAGE;
  h.hwndParent = parent;
  h.nPages = 1;
  h.ppsp = &psp;
  SetTimer(nullptr, 0, 15, &DestroyActive);
  // No button was pressed, yet the modal loop has to notice that its window is gone, return 0 as
  // for Cancel and enable the owner again.
  EXPECT_EQ(PropertySheetW(&h), 0);
  EXPECT_TRUE(IsWindowEnabled(parent));
}

} // namespace
