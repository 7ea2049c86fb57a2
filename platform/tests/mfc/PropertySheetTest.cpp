// CPropertySheet and CPropertyPage: wizards and tabbed sheets driven with real input inside
// DoModal, the page operations the sheet calls, and data exchange across page changes.
#include "platform/mfc/Afx.h"

#include "platform/gui/Input.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace {

constexpr int IDC_PAGE_VALUE = 210;

// A page with an edit, or (`textOnly`) with a static text and no tab stop.
platform::gui::DialogTemplate PageTemplate(const wchar_t* caption, bool textOnly = false, int cx = 280, int cy = 140)
{
  platform::gui::DialogTemplate t;
  t.style = WS_CHILD | DS_CONTROL;
  t.caption = caption;
  t.rect = {0, 0, cx, cy};
  platform::gui::DialogItemTemplate item;
  item.className = textOnly ? L"Static" : L"Edit";
  // The text-only page gets an id other than IDC_PAGE_VALUE, so looking up the edit there finds
  // nothing and DoDataExchange skips the exchange.
  item.id = textOnly ? 0xFFFF : IDC_PAGE_VALUE;
  item.style = textOnly ? WS_CHILD | WS_VISIBLE : WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
  item.rect = {10, 10, 150, 32};
  t.items.push_back(item);
  return t;
}

// Everything the pages were asked, in order, as "<page>:<operation>".
std::vector<CString>* g_calls = nullptr;

// Page that logs an operation before answering it, so refused calls are in the log too. The public
// members choose the answers and are read at call time, so a step may change them while the sheet
// runs.
class CTestPage : public CPropertyPage {
public:
  CTestPage(UINT id, const wchar_t* caption, bool textOnly = false) : CPropertyPage(id)
  {
    ConstructFromTemplate(PageTemplate(caption, textOnly));
    m_psp.pszTemplate = MAKEINTRESOURCE(id); // the id the wizard jumps by
    m_name = caption;
  }
  int m_value = 0;
  DWORD m_buttons = 0; // set on activation when nonzero
  bool m_postButtons = false; // set by a posted message, after the activation
  // Counts down with each refusal: 1 blocks the first attempt to leave and lets the second
  // through.
  int m_vetoKill = 0;  // refuse to go this many times
  // Answer of OnWizardNext: 0 goes to the following page, a page's template id goes to that page
  // instead.
  LRESULT m_next = 0;
  BOOL m_applyOk = TRUE;

  void DoDataExchange(CDataExchange* pDX) override
  {
    if (GetDlgItem(IDC_PAGE_VALUE))
      DDX_Text(pDX, IDC_PAGE_VALUE, m_value);
  }
  BOOL OnSetActive() override
  {
    Log(L"SetActive");
    // A direct SetWizardButtons takes effect while the page is still being activated. The posted
    // message waits in the queue until the modal loop fetches it, so the buttons change once the
    // activation is over.
    if (m_buttons && m_postButtons)
      ::PostMessageW(GetParent()->m_hWnd, PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(m_buttons));
    else if (m_buttons)
      GetParent()->SetWizardButtons(m_buttons);
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override
  {
    Log(L"KillActive");
    // A refusal returns before the base call, which is what copies the controls into the members,
    // so a vetoed change saves nothing.
    if (m_vetoKill > 0) {
      --m_vetoKill;
      return FALSE;
    }
    return CPropertyPage::OnKillActive();
  }
  BOOL OnApply() override
  {
    Log(L"Apply");
    return m_applyOk && CPropertyPage::OnApply();
  }
  LRESULT OnWizardNext() override
  {
    Log(L"Next");
    return m_next;
  }
  LRESULT OnWizardBack() override
  {
    Log(L"Back");
    return CPropertyPage::OnWizardBack();
  }
  BOOL OnWizardFinish() override
  {
    Log(L"Finish");
    return CPropertyPage::OnWizardFinish();
  }

protected:
  void OnOK() override { Log(L"OK"); }
  void OnCancel() override { Log(L"Cancel"); }

private:
  void Log(const wchar_t* what)
  {
    if (g_calls)
      g_calls->push_back(m_name + L":" + what);
  }
  CString m_name;
};

// Steps run one per timer tick inside the sheet's modal loop, as a user would act.
std::deque<std::function<void()>> g_steps;
CPropertySheet* g_sheet = nullptr;
int g_idleTicks = 0;

void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD)
{
  if (!g_steps.empty()) {
    // The step leaves the queue before it runs. If it pumps messages and another timer tick comes
    // in, that tick takes the next step and not the same one again.
    auto step = std::move(g_steps.front());
    g_steps.pop_front();
    step();
  } else if (++g_idleTicks > 20 && g_sheet && g_sheet->m_hWnd) {
    // The 21st tick with no step left, after roughly 200 ms, ends the modal loop. DoModal then
    // returns -2, a result no test expects, so a stuck sheet does not hang the run.
    g_sheet->EndDialog(-2); // the script is over and the sheet is still open
  }
}

void ClickButton(int id)
{
  HWND button = ::GetDlgItem(g_sheet->m_hWnd, id);
  RECT r{};
  ::GetWindowRect(button, &r);
  // The click goes to the middle of the button in screen coordinates and passes through hit
  // testing, so a hidden or disabled button cannot be pressed this way. Edges 100 and 180 give x =
  // 140.
  platform::gui::InjectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void ClickTab(int index)
{
  CTabCtrl* tab = g_sheet->GetTabControl();
  RECT r{};
  ::SendMessageW(tab->m_hWnd, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
  // TCM_GETITEMRECT answers in the tab control's client coordinates while InjectClick takes screen
  // ones, so the point has to be converted before the click.
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(tab->m_hWnd, &p);
  platform::gui::InjectClick(p.x, p.y);
}

void TypeInPage(const wchar_t* text)
{
  // The edit gets the focus because typed characters go to the focused window, and its text is
  // selected whole so that typing replaces it: 42 typed over 5 gives 42, not 542.
  HWND edit = ::GetDlgItem(g_sheet->GetActivePage()->m_hWnd, IDC_PAGE_VALUE);
  ::SetFocus(edit);
  ::SendMessageW(edit, EM_SETSEL, 0, -1);
  for (const wchar_t* c = text; *c; ++c)
    platform::gui::InjectChar(*c);
}

class PropertySheetTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    platform::gui::ResetInputState();
    g_calls = &calls;
    g_steps.clear();
    g_idleTicks = 0;
  }
  void TearDown() override
  {
    // calls goes away with the fixture, and g_sheet may still point to a sheet that was local to
    // the finished test body, so both globals are cleared here.
    g_calls = nullptr;
    g_sheet = nullptr;
    g_steps.clear();
  }

  // Runs the sheet modally while the timer plays the steps. The steps may capture the caller's
  // locals by reference, since Run returns only after the loop has ended.
  INT_PTR Run(CPropertySheet& sheet, std::vector<std::function<void()>> steps)
  {
    g_sheet = &sheet;
    g_steps.assign(steps.begin(), steps.end());
    // With no window, the timer calls RunStep from whichever loop dispatches messages, here the
    // one inside DoModal. KillTimer needs the id returned here, not the 0 passed in.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &RunStep);
    const INT_PTR result = sheet.DoModal();
    ::KillTimer(nullptr, timer);
    return result;
  }

  int Active() const { return g_sheet->GetActiveIndex(); }
  static bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(g_sheet->m_hWnd, id)) != FALSE; }
  static bool Visible(int id) { return ::IsWindowVisible(::GetDlgItem(g_sheet->m_hWnd, id)) != FALSE; }

  std::vector<CString> calls;
};

TEST_F(PropertySheetTest, WizardStepsWithClicksAndEnterAndFinishes)
{
  CTestPage one(301, L"Machine"), two(302, L"Sensors"), three(303, L"Summary");
  one.m_buttons = PSWIZB_NEXT;
  two.m_buttons = PSWIZB_BACK | PSWIZB_NEXT;
  three.m_buttons = PSWIZB_BACK | PSWIZB_FINISH;
  CPropertySheet sheet(L"Machine setup");
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  sheet.AddPage(&three);
  sheet.SetWizardMode();
  std::vector<int> seen;
  std::vector<std::vector<bool>> buttons; // back, next, finish usable
  // Back only has to be enabled, but Next and Finish also have to be visible, since the sheet
  // shows one in the place of the other.
  auto note = [&] {
    seen.push_back(Active());
    buttons.push_back({Enabled(ID_WIZBACK), Enabled(ID_WIZNEXT) && Visible(ID_WIZNEXT),
                       Enabled(ID_WIZFINISH) && Visible(ID_WIZFINISH)});
  };
  // Clicking Next reaches page 1, Enter there presses the default Next and reaches 2, and Back
  // returns to 1. The last two clicks go forward and finish without a note.
  const INT_PTR result =
      Run(sheet, {note, [] { ClickButton(ID_WIZNEXT); }, note, [] { TypeInPage(L"9"); },
                  [] { platform::gui::InjectKeyPress(VK_RETURN); }, note, [] { ClickButton(ID_WIZBACK); },
                  note, [] { ClickButton(ID_WIZNEXT); }, [] { ClickButton(ID_WIZFINISH); }});
  EXPECT_EQ(result, ID_WIZFINISH);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 1}));
  const std::vector<std::vector<bool>> expected = {
      {false, true, false}, {true, true, false}, {true, false, true}, {true, true, false}};
  EXPECT_EQ(buttons, expected);
  EXPECT_EQ(two.m_value, 9) << "leaving a page saves its data";
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], CString(L"Summary:Finish"));
  EXPECT_EQ(calls.back(), CString(L"Summary:KillActive")) << "finishing saves the last page's data";
  EXPECT_EQ(sheet.m_hWnd, nullptr);
  EXPECT_EQ(one.m_hWnd, nullptr);
}

TEST_F(PropertySheetTest, WizardPageVetoesLeavingAndJumpsById)
{
  CTestPage one(311, L"A"), two(312, L"B"), three(313, L"C");
  // Page A refuses the first Next, so the first note sees index 0; the second Next passes and the
  // returned id 313 leads to index 2.
  one.m_vetoKill = 1;
  one.m_next = 313; // skip B
  CPropertySheet sheet(L"Jump");
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  sheet.AddPage(&three);
  sheet.SetWizardMode();
  std::vector<int> seen;
  auto note = [&] { seen.push_back(Active()); };
  const INT_PTR result = Run(sheet, {[] { g_sheet->SetWizardButtons(PSWIZB_NEXT); },
                                     [] { ClickButton(ID_WIZNEXT); }, note, // vetoed
                                     [] { ClickButton(ID_WIZNEXT); }, note, // jumps to C
                                     [] { ClickButton(IDCANCEL); }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(seen, (std::vector<int>{0, 2}));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), CString(L"B:SetActive")), 0);
  EXPECT_NE(std::find(calls.begin(), calls.end(), CString(L"C:Cancel")), calls.end());
}

TEST_F(PropertySheetTest, TabsApplyOkAndVetoedTabChange)
{
  CTestPage one(321, L"General"), two(322, L"Units");
  CPropertySheet sheet(L"Options");
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  std::vector<int> seen;
  bool applyEnabledAfterChange = false, applyEnabledAfterApply = true;
  auto note = [&] { seen.push_back(Active()); };
  const INT_PTR result =
      Run(sheet, {[] { ClickTab(1); }, note,
                  [&] {
                    two.m_vetoKill = 1;
                    ClickTab(0);
                  },
                  note, // stays on Units
                  [&] {
                    two.SetModified();
                    applyEnabledAfterChange = Enabled(ID_APPLY_NOW);
                    ClickButton(ID_APPLY_NOW);
                  },
                  [&] { applyEnabledAfterApply = Enabled(ID_APPLY_NOW); }, [] { ClickButton(IDOK); }});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(seen, (std::vector<int>{1, 1}));
  EXPECT_TRUE(applyEnabledAfterChange);
  EXPECT_FALSE(applyEnabledAfterApply);
  // Apply and then OK reach both pages; each OnApply calls OnOK.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), CString(L"General:Apply")), 2);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), CString(L"Units:OK")), 2);
}

TEST_F(PropertySheetTest, InvalidApplyKeepsTheSheetAndCancelResets)
{
  CTestPage one(331, L"General"), two(332, L"Units");
  one.m_applyOk = FALSE;
  // The sheet opens on Units, index 1, and the first step goes to General, so both pages have been
  // shown before OK. General then refuses in OnApply, which has to leave the sheet open.
  CPropertySheet sheet(L"Options", nullptr, 1);
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  bool openAfterOk = false;
  const INT_PTR result =
      Run(sheet, {[] { ClickTab(0); }, [] { ClickButton(IDOK); },
                  [&] { openAfterOk = g_sheet->m_hWnd && ::IsWindowVisible(g_sheet->m_hWnd); },
                  [] { platform::gui::InjectKeyPress(VK_ESCAPE); }});
  EXPECT_TRUE(openAfterOk);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_NE(std::find(calls.begin(), calls.end(), CString(L"General:Cancel")), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), CString(L"Units:Cancel")), calls.end());
}

TEST_F(PropertySheetTest, DataExchangeRoundTripsAcrossPageChanges)
{
  CTestPage one(341, L"General"), two(342, L"Units");
  one.m_value = 5;
  CPropertySheet sheet(L"Options");
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  CString shownFirst, shownBack;
  auto text = [](CTestPage& page, CString& out) {
    wchar_t buffer[32] = {};
    ::GetDlgItemTextW(page.m_hWnd, IDC_PAGE_VALUE, buffer, 32);
    out = buffer;
  };
  // Typing 42 over 5 and leaving stores 42, and the step in between makes it 43. Without the save
  // on leaving, the page would come back with 6; without the reload, it would still show 42.
  const INT_PTR result =
      Run(sheet, {[&] { text(one, shownFirst); }, [] { TypeInPage(L"42"); }, [] { ClickTab(1); },
                  [&] { one.m_value += 1; }, // changed while away
                  [] { ClickTab(0); }, [&] { text(one, shownBack); }, [] { ClickButton(IDCANCEL); }});
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(shownFirst, CString(L"5"));
  EXPECT_EQ(shownBack, CString(L"43")) << "42 was saved on leaving, coming back reloads the member";
}

TEST_F(PropertySheetTest, ModelessSheetManagesPages)
{
  CTestPage one(351, L"One"), two(352, L"Two"), three(353, L"Three");
  CPropertySheet sheet(L"Pages");
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  // Create returns at once with the sheet open, so this test calls the sheet directly. g_sheet
  // stays null and the input helpers cannot be used here.
  ASSERT_TRUE(sheet.Create());
  EXPECT_EQ(sheet.GetPageCount(), 2);
  EXPECT_EQ(one.GetParent(), &sheet);
  EXPECT_EQ(sheet.GetActivePage(), &one);
  sheet.AddPage(&three);
  EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 3);
  EXPECT_TRUE(sheet.SetActivePage(&three));
  EXPECT_EQ(sheet.GetActiveIndex(), 2);
  EXPECT_TRUE(three.m_hWnd);
  // Removing a page in front of the active one moves its index from 2 to 1 but keeps the same page
  // active.
  sheet.RemovePage(&two);
  EXPECT_EQ(sheet.GetPageCount(), 2);
  EXPECT_EQ(sheet.GetActivePage(), &three);
  EXPECT_EQ(sheet.GetPageIndex(&three), 1);
  sheet.PressButton(PSBTN_OK);
  // OK on a modeless sheet does not destroy it. A current page handle of 0 is the sign that the
  // owner should now call DestroyWindow, as the next line does.
  EXPECT_EQ(::SendMessageW(sheet.m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0), 0) << "OK closed the sheet";
  sheet.DestroyWindow();
  EXPECT_EQ(three.m_hWnd, nullptr);
}

// A modal sheet that ends, by Cancel or by Finish, gives the keyboard back to its owner, which
// was disabled while the sheet ran.
TEST_F(PropertySheetTest, EndingGivesTheKeyboardBackToTheOwner)
{
  HWND owner = ::CreateWindowExW(0, L"Static", L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  CWnd parent;
  // parent only borrows the handle. Detach at the end lets go of it before DestroyWindow, so
  // parent's destructor has no window to destroy.
  parent.Attach(owner);
  for (int button : {IDCANCEL, ID_WIZFINISH}) {
    SCOPED_TRACE(button);
    ::SetActiveWindow(owner);
    ASSERT_EQ(::GetActiveWindow(), owner);
    CTestPage one(361, L"Only");
    one.m_buttons = PSWIZB_FINISH;
    CPropertySheet sheet(L"Setup", &parent);
    sheet.AddPage(&one);
    sheet.SetWizardMode();
    bool sheetActive = false, ownerDisabled = false;
    // Both states exist only while the modal loop runs, so they are sampled in a step of their own
    // before the click that ends it.
    Run(sheet, {[&] {
                  sheetActive = ::GetActiveWindow() == sheet.m_hWnd;
                  ownerDisabled = !::IsWindowEnabled(owner);
                },
                [button] { ClickButton(button); }});
    EXPECT_TRUE(sheetActive);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(::IsWindowEnabled(owner));
    EXPECT_EQ(::GetActiveWindow(), owner) << "the owner was left without the keyboard";
  }
  parent.Detach();
  ::DestroyWindow(owner);
}

// Enter on a last page without a tab stop presses its default button (Finish): the keyboard moves
// off the hidden page's edit that had it.
// The last page's buttons are set during its activation or by a message it posts (the Next
// button that had the keyboard is then hidden behind Finish).
TEST_F(PropertySheetTest, EnterFinishesOnALastPageWithoutTabStops)
{
  for (bool posted : {false, true}) {
    SCOPED_TRACE(posted ? "posted buttons" : "buttons set on activation");
    calls.clear();
    CTestPage one(371, L"Values"), done(372, L"Done", true);
    one.m_buttons = PSWIZB_NEXT;
    done.m_buttons = PSWIZB_BACK | PSWIZB_FINISH;
    done.m_postButtons = posted;
    CPropertySheet sheet(L"Setup");
    sheet.AddPage(&one);
    sheet.AddPage(&done);
    sheet.SetWizardMode();
    int shown = -1;
    // The first Enter presses Next, which saves 4 on leaving, and the second has to press Finish.
    // The tick between them lets a posted button change be handled first.
    const INT_PTR result =
        Run(sheet, {[] { TypeInPage(L"4"); }, [] { platform::gui::InjectKeyPress(VK_RETURN); },
                    [&] { shown = Active(); }, [] { platform::gui::InjectKeyPress(VK_RETURN); }});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(result, ID_WIZFINISH) << "Enter on the last page did not finish";
    EXPECT_EQ(one.m_value, 4);
  }
}

} // namespace
