// Tabbed dialogs on a headless host: pages sized to the largest, real clicks on tabs with the
// host's notifications, disabled tabs hopping, hidden tabs, captions and the recorded errors.
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "pemrin/tests/DialogTestSupport.h"

#include <memory>

namespace {

using dlgtest::Pump;

std::wstring TextOf(HWND hwnd)
{
  wchar_t buffer[64] = {};
  ::GetWindowTextW(hwnd, buffer, 64);
  return buffer;
}

class CTestPage : public VU21TabDialog {
public:
  CTestPage(unsigned templateId, VU21GenericDlg* owner, std::wstring name = {})
      : VU21TabDialog(templateId, owner), m_name(std::move(name))
  {
  }
  std::wstring TabName() override { return m_name; }
  int OnSetActive() override
  {
    ++setActive;
    return 1;
  }
  int OnSetActive(int index) override
  {
    activeIndex = index;
    return 1;
  }
  int OnKillActive() override
  {
    ++killActive;
    return 1;
  }

  using VU21TabDialog::SetCount;
  using VU21TabDialog::SetHex;
  BYTE& Current(int i) { return m_currentBytes[i]; }
  BYTE Shown(int i) const { return m_shownBytes[i]; }

  CDescriptionEdit hex;
  CIntegerEdit count;
  int setActive = 0;
  int killActive = 0;
  int activeIndex = -1;

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21TabDialog::DoDataExchange(pDX);
    if (GetTemplateId() == IDD_TABPAGE_WIDE) {
      DDX_DescriptionControl(pDX, IDC_PAGE_HEX, hex);
      DDX_IntegerControl(pDX, IDC_PAGE_COUNT, count);
    }
  }
  void OnOK() override {}
  void OnCancel() override {}

private:
  std::wstring m_name;
};

class CTestTabs : public VU21TabbedDialogs {
public:
  using VU21TabbedDialogs::DestroyTabbedDialogs;
  using VU21TabbedDialogs::NextEnabledTab;
  using VU21TabbedDialogs::PrevEnabledTab;
};

// The host: a tab control over which the test adds pages before Initialize.
class CTabHost : public VU21GenericDlg {
public:
  CTabHost() : VU21GenericDlg(IDD_TABHOST) {}
  CTestTabs tabs;
  std::vector<std::unique_ptr<CTestPage>> pages;
  std::function<void(CTabHost&)> fill;
  std::vector<UINT> tabNotes;
  LRESULT vetoChanging = 0;

  CTestPage& AddPage(unsigned templateId, const wchar_t* caption, std::wstring name = {})
  {
    pages.push_back(std::make_unique<CTestPage>(templateId, this, std::move(name)));
    tabs.AddDialogToTab(pages.back().get(), caption);
    return *pages.back();
  }

protected:
  void DoDataExchange(CDataExchange* pDX) override
  {
    VU21GenericDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TABS, tabs);
  }
  BOOL OnInitDialog() override
  {
    VU21GenericDlg::OnInitDialog();
    if (fill)
      fill(*this);
    tabs.Initialize(2, 0, 2, 2);
    return TRUE;
  }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
  {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    const BOOL handled = VU21GenericDlg::OnNotify(wParam, lParam, pResult);
    if (hdr->idFrom == IDC_TABS && (hdr->code == TCN_SELCHANGING || hdr->code == TCN_SELCHANGE)) {
      tabNotes.push_back(hdr->code);
      if (hdr->code == TCN_SELCHANGING && vetoChanging) {
        *pResult = vetoChanging;
        return TRUE;
      }
    }
    return handled;
  }
  void OnOK() override {}
  void OnCancel() override {}
};

class TabbedDialogs : public dlgtest::DialogFixture {
protected:
  void TearDown() override
  {
    Screenshot(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "Host");
    if (host && host->m_hWnd) {
      for (auto& page : host->pages)
        if (page->m_hWnd)
          page->DestroyWindow();
      host->DestroyWindow();
    }
    host.reset();
    dlgtest::DialogFixture::TearDown();
  }
  CTabHost& Open(std::function<void(CTabHost&)> fill)
  {
    host = std::make_unique<CTabHost>();
    host->fill = std::move(fill);
    EXPECT_TRUE(host->Create());
    host->ShowWindow(SW_SHOW);
    Pump();
    return *host;
  }
  // Four pages "P0" to "P3" of alternating sizes.
  CTabHost& OpenFour()
  {
    return Open([](CTabHost& h) {
      for (int i = 0; i < 4; ++i)
        h.AddPage(i % 2 ? IDD_TABPAGE_TALL : IDD_TABPAGE_WIDE, CString(L"P") + CString(std::to_wstring(i).c_str()));
    });
  }
  void ClickTab(int tab)
  {
    CRect r;
    ASSERT_TRUE(host->tabs.GetItemRect(tab, &r));
    dlgtest::Click(host->tabs.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
  }
  // The index of the one page shown, or -1 (several or none).
  int ShownPage() const
  {
    int shown = -1;
    for (size_t i = 0; i < host->pages.size(); ++i)
      if (host->pages[i]->IsWindowVisible()) {
        if (shown >= 0)
          return -1;
        shown = static_cast<int>(i);
      }
    return shown;
  }
  static CRect ClientRectIn(CWnd& w, CWnd& parent)
  {
    CRect r;
    w.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
  }

  std::unique_ptr<CTabHost> host;
};

TEST_F(TabbedDialogs, PagesShareTheDisplayAreaOfTheLargest)
{
  CTabHost& h = Open([](CTabHost& h) {
    h.AddPage(IDD_TABPAGE_WIDE, L"Wide");
    h.AddPage(IDD_TABPAGE_TALL, L"Tall");
  });
  ASSERT_EQ(h.tabs.GetItemCount(), 2);
  CRect wide = ClientRectIn(*h.pages[0], h);
  CRect tall = ClientRectIn(*h.pages[1], h);
  EXPECT_EQ(wide, tall) << "both pages get one rectangle";
  CRect display = ClientRectIn(h.tabs, h);
  h.tabs.AdjustRect(FALSE, &display);
  // The display area holds the largest width and height; the pages are moved 2 pixels left,
  // made 2 pixels wider and 2 shorter.
  EXPECT_EQ(wide, CRect(display.left - 2, display.top, display.right, display.bottom - 2));
  CRect created;
  CTestPage probeWide(IDD_TABPAGE_WIDE, nullptr);
  CTestPage probeTall(IDD_TABPAGE_TALL, nullptr);
  ASSERT_TRUE(probeWide.Create(IDD_TABPAGE_WIDE, &h));
  ASSERT_TRUE(probeTall.Create(IDD_TABPAGE_TALL, &h));
  CRect w, t;
  probeWide.GetWindowRect(&w);
  probeTall.GetWindowRect(&t);
  EXPECT_EQ(display.Width(), std::max(w.Width(), t.Width()));
  EXPECT_EQ(display.Height(), std::max(w.Height(), t.Height()));
  EXPECT_GT(w.Width(), t.Width());
  EXPECT_LT(w.Height(), t.Height());
  probeWide.DestroyWindow();
  probeTall.DestroyWindow();

  EXPECT_EQ(ShownPage(), 0);
  EXPECT_EQ(h.tabs.GetActiveTab(), 0);
  EXPECT_TRUE(h.tabs.GetLastError().empty());
  EXPECT_EQ(h.pages[0]->GetStyle() & (WS_CHILD | WS_POPUP), static_cast<DWORD>(WS_CHILD));
}

TEST_F(TabbedDialogs, ASinglePageWithoutCaptionHasNoTab)
{
  CTabHost& h = Open([](CTabHost& h) { h.AddPage(IDD_TABPAGE_WIDE, L""); });
  EXPECT_EQ(h.tabs.GetItemCount(), 0);
  EXPECT_TRUE(h.pages[0]->IsWindowVisible());
  CRect display = ClientRectIn(h.tabs, h);
  h.tabs.AdjustRect(FALSE, &display);
  EXPECT_EQ(ClientRectIn(*h.pages[0], h), CRect(display.left - 2, display.top, display.right, display.bottom - 2));
  // An empty caption takes the page's own name when it has one.
  CTabHost second;
  CTestPage named(IDD_TABPAGE_WIDE, &second, L"Named");
  second.tabs.AddDialogToTab(&named, L"");
  EXPECT_EQ(second.tabs.getTabDialogs().front().caption, L"Named");
}

TEST_F(TabbedDialogs, AClickOnATabShowsItsPageAndTheHostHearsIt)
{
  CTabHost& h = OpenFour();
  h.tabNotes.clear();
  const int killedBefore = h.pages[0]->killActive;
  ClickTab(2);
  EXPECT_EQ(h.tabs.GetActiveTab(), 2);
  EXPECT_EQ(ShownPage(), 2);
  EXPECT_EQ(h.pages[2]->activeIndex, 2);
  EXPECT_EQ(h.pages[0]->killActive, killedBefore + 1) << "the page left is told once";
  EXPECT_FALSE(h.pages[0]->IsWindowEnabled());
  EXPECT_EQ(h.tabNotes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));

  // The host may refuse a change.
  h.vetoChanging = TRUE;
  ClickTab(1);
  EXPECT_EQ(h.tabs.GetActiveTab(), 2);
  h.vetoChanging = -1;
  EXPECT_EQ(h.tabs.SetActiveTab(1), 0);
  EXPECT_EQ(ShownPage(), 2);
  h.vetoChanging = 0;
  EXPECT_EQ(h.tabs.SetActiveTab(1), 1);
  EXPECT_EQ(ShownPage(), 1);
}

// The pages lie over the tab control as its siblings: the tab control's own repaints (its move to
// the pages' size, a change of tab) must leave the shown page's controls on the screen.
TEST_F(TabbedDialogs, TheShownPagesControlsStayOnTheScreenOverTheTabControl)
{
  CTabHost& h = Open([](CTabHost& h) {
    h.AddPage(IDD_TABPAGE_WIDE, L"Wide");
    h.AddPage(IDD_TABPAGE_TALL, L"Tall");
  });
  // The pixels of the page's button that are not the face colour: its frame and its text.
  auto drawn = [&](CTestPage& page) {
    CWnd* button = page.GetDlgItem(IDC_PAGE_EXTRA);
    if (!button)
      return 0;
    CRect r;
    button->GetClientRect(&r);
    int differ = 0;
    for (int y = 0; y < r.Height(); ++y)
      for (int x = 0; x < r.Width(); ++x)
        differ += dlgtest::ClientPixel(button->m_hWnd, x, y) != ::GetSysColor(COLOR_BTNFACE);
    return differ;
  };
  EXPECT_GT(drawn(*h.pages[0]), 20) << "the first page's button is not on the screen";
  ClickTab(1);
  Pump();
  EXPECT_GT(drawn(*h.pages[1]), 20) << "the second page's button is not on the screen";
}

TEST_F(TabbedDialogs, DisabledTabsHopAwayFromTheSideClickedFrom)
{
  CTabHost& h = OpenFour();
  h.tabs.EnableTabDialog(h.pages[2].get(), false, false);
  EXPECT_EQ(h.tabs.IsTabEnabled(2), 0);
  EXPECT_EQ(h.tabs.GetActiveTab(), 1) << "disabling activates the enabled tab before it";
  EXPECT_EQ(h.tabs.SetActiveTab(2), 0) << "a disabled tab is not activated";
  ClickTab(0);
  ASSERT_EQ(ShownPage(), 0);

  // Clicked to the right of the active tab: the nearest enabled tab left of the clicked one.
  ClickTab(2);
  EXPECT_EQ(h.tabs.GetActiveTab(), 1);
  EXPECT_EQ(ShownPage(), 1);
  // Clicked to the left of the active tab: the nearest enabled tab right of the clicked one.
  ClickTab(3);
  ASSERT_EQ(ShownPage(), 3);
  h.tabs.EnableTabDialog(h.pages[1].get(), false, false);
  EXPECT_EQ(h.tabs.GetActiveTab(), 0) << "disabling moves to the enabled tab before it";
  ASSERT_EQ(h.tabs.SetActiveTab(3), 1);
  ClickTab(1);
  EXPECT_EQ(h.tabs.GetActiveTab(), 3);
  EXPECT_EQ(ShownPage(), 3);

  // Enabling with activation shows the page.
  h.tabs.EnableTabDialog(h.pages[2].get(), true, true);
  EXPECT_EQ(h.tabs.GetActiveTab(), 2);
  EXPECT_EQ(ShownPage(), 2);
}

TEST_F(TabbedDialogs, SearchesForEnabledTabs)
{
  CTabHost& h = OpenFour();
  struct Case {
    const char* what;
    int from;
    int wrap;
    int next;
    int prev;
  };
  h.tabs.EnableTabDialog(h.pages[1].get(), false, false);
  for (const Case& c : {Case{"from 0", 0, 1, 2, 3}, Case{"from 3 without wrap", 3, 0, -1, 2},
                        Case{"from 2 with wrap", 2, 1, 3, 0}, Case{"from 0 without wrap", 0, 0, 2, -1}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(h.tabs.NextEnabledTab(c.from, c.wrap), c.next);
    EXPECT_EQ(h.tabs.PrevEnabledTab(c.from, c.wrap), c.prev);
  }
  for (int i = 0; i < 4; ++i)
    h.tabs.EnableTabDialog(h.pages[static_cast<size_t>(i)].get(), false, false);
  EXPECT_EQ(h.tabs.PrevEnabledTab(3, 1), -1) << "all disabled";
  EXPECT_EQ(h.tabs.NextEnabledTab(0, 1), -1);
}

TEST_F(TabbedDialogs, HiddenTabsNeverReachAnotherEntry)
{
  CTabHost& h = OpenFour();
  h.tabs.SetTabDialogVisible(h.pages[1].get(), false);
  ASSERT_EQ(h.tabs.GetItemCount(), 3);
  EXPECT_EQ(h.tabs.IsTabVisible(1), 0);
  EXPECT_EQ(h.tabs.GetTabIndex(h.pages[1].get()), -1);
  EXPECT_EQ(h.tabs.GetTabIndex(h.pages[3].get()), 2);
  // The last tab now sits at position 2 and shows the page of entry 3.
  ClickTab(2);
  EXPECT_EQ(h.tabs.GetTabDialogCaption(2), L"P3");
  EXPECT_EQ(ShownPage(), 3);
  EXPECT_EQ(h.tabs.SetActiveTab(1), 1);
  EXPECT_EQ(ShownPage(), 2);
  EXPECT_EQ(h.tabs.SetActiveTab(3), 0) << "no tab at position 3 any more";
  EXPECT_EQ(ShownPage(), 2);

  // Hiding the first two leaves one tab; disabling among hidden tabs stays in range.
  h.tabs.SetTabDialogVisible(h.pages[0].get(), false);
  h.tabs.SetTabDialogVisible(h.pages[2].get(), false);
  ASSERT_EQ(h.tabs.GetItemCount(), 1);
  h.tabs.EnableTabDialog(h.pages[3].get(), false, false);
  EXPECT_EQ(h.tabs.GetTabDialogCaption(h.pages[3].get()), L"P3");

  // Shown again, a tab returns to its place among the shown tabs.
  h.tabs.SetTabDialogVisible(h.pages[2].get(), true);
  h.tabs.SetTabDialogVisible(h.pages[0].get(), true);
  h.tabs.SetTabDialogVisible(h.pages[1].get(), true);
  ASSERT_EQ(h.tabs.GetItemCount(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(h.tabs.GetTabDialogCaption(i), L"P" + std::to_wstring(i));
}

TEST_F(TabbedDialogs, CaptionsAndRecordedErrors)
{
  CTabHost& h = Open([](CTabHost& h) {
    h.AddPage(IDD_TABPAGE_WIDE, L"Front");
    h.AddPage(IDD_TABPAGE_TALL, L"Back");
    h.tabs.DuplicateTab(h.pages[0].get(), L"Front again");
  });
  ASSERT_EQ(h.tabs.GetItemCount(), 3);
  EXPECT_EQ(h.tabs.getTabDialogs()[2].dialog, h.pages[0].get()) << "a duplicate shows the same page";
  ClickTab(2);
  EXPECT_EQ(ShownPage(), 0);

  EXPECT_EQ(h.tabs.SetTabDialogCaption(h.pages[1].get(), L"Front"), 0);
  EXPECT_EQ(h.tabs.GetLastError(), L"caption already set");
  EXPECT_EQ(h.tabs.SetTabDialogCaption(h.pages[1].get(), L"Rear"), 1);
  EXPECT_EQ(h.tabs.GetTabDialogCaption(1), L"Rear");
  EXPECT_EQ(h.tabs.GetDlgIndex(CString(L"Rear")), 1);
  CTestPage stranger(IDD_TABPAGE_WIDE, &h);
  EXPECT_EQ(h.tabs.SetTabDialogCaption(&stranger, L"Other"), 0);
  EXPECT_EQ(h.tabs.GetTabIndex(&stranger), -1);
  EXPECT_EQ(h.tabs.GetTabDialogCaption(7), L"");

  // Initialize without pages, and with a page whose template does not exist.
  h.tabs.DestroyTabbedDialogs();
  h.tabs.Initialize(0, 0, 0, 0);
  EXPECT_EQ(h.tabs.GetLastError(), L"Dialogs not found!!!");
  CTestPage missing(4999, &h);
  h.tabs.AddDialogToTab(&missing, L"Missing");
  // A duplicate of a page that has no entry copies nothing.
  h.tabs.DuplicateTab(&stranger, L"Nobody's copy");
  const int tabsBefore = h.tabs.GetItemCount();
  h.tabs.Initialize(0, 0, 0, 0);
  EXPECT_EQ(h.tabs.GetLastError(), L"Unable to create dialog");
  EXPECT_EQ(h.tabs.getTabDialogs().size(), 1u);
  EXPECT_EQ(h.tabs.GetItemCount(), tabsBefore + 1) << "the missing page's tab stays, no copy's";
}

TEST_F(TabbedDialogs, HiddenControlsAndTheSelectedLabel)
{
  CTabHost& h = OpenFour();
  h.tabs.HideControls(h.pages[1].get(), {IDC_PAGE_EXTRA});
  ClickTab(1);
  ASSERT_EQ(ShownPage(), 1);
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(h.pages[1]->m_hWnd, IDC_PAGE_EXTRA)));
  // The selected tab is filled with the button face; a disabled tab's label is engraved in grey.
  h.tabs.EnableTabDialog(h.pages[3].get(), false, false);
  Pump();
  CRect selected, disabled;
  h.tabs.GetItemRect(h.tabs.GetActiveTab(), &selected);
  h.tabs.GetItemRect(3, &disabled);
  EXPECT_EQ(dlgtest::ClientPixel(h.tabs.m_hWnd, selected.left + 3, selected.top + 3), ::GetSysColor(COLOR_BTNFACE));
  // The darkest pixel of a label: black text on an enabled tab, no darker than grey on a
  // disabled one.
  auto darkest = [&](const CRect& r) {
    int least = 3 * 255;
    for (int x = r.left; x < r.right; ++x)
      for (int y = r.top; y < r.bottom; ++y) {
        const COLORREF c = dlgtest::ClientPixel(h.tabs.m_hWnd, x, y);
        least = std::min(least, GetRValue(c) + GetGValue(c) + GetBValue(c));
      }
    return least;
  };
  CRect enabled;
  h.tabs.GetItemRect(0, &enabled);
  enabled.DeflateRect(3, 3);
  disabled.DeflateRect(3, 3);
  EXPECT_LT(darkest(enabled), 3 * 40);
  const COLORREF grey = ::GetSysColor(COLOR_GRAYTEXT);
  EXPECT_GE(darkest(disabled), GetRValue(grey) + GetGValue(grey) + GetBValue(grey) - 3 * 16);
}

TEST_F(TabbedDialogs, HexBytesAndCountsShowOnlyChanges)
{
  CTabHost& h = OpenFour();
  CTestPage& page = *h.pages[0];
  // After construction the first call shows a byte unless the page set it to 0xFF.
  page.SetHex(page.hex, 5, true);
  EXPECT_EQ(TextOf(page.hex.m_hWnd), L"00");
  page.Current(6) = 0xFF;
  page.hex.SetWindowText(L"--");
  page.SetHex(page.hex, 6, true);
  EXPECT_EQ(TextOf(page.hex.m_hWnd), L"--");
  page.Current(5) = 0xAB;
  page.SetHex(page.hex, 5, false);
  EXPECT_EQ(TextOf(page.hex.m_hWnd), L"--") << "not shown";
  EXPECT_EQ(page.Shown(5), 0xAB);
  page.SetHex(page.hex, 5, true);
  EXPECT_EQ(TextOf(page.hex.m_hWnd), L"--") << "unchanged since";
  page.Current(5) = 0x0C;
  page.SetHex(page.hex, 5, true);
  EXPECT_EQ(TextOf(page.hex.m_hWnd), L"0c");

  page.SetCount(page.count, 42);
  EXPECT_EQ(page.count.Value(), 42);
  EXPECT_EQ(TextOf(page.count.m_hWnd), L"42");
}

} // namespace
