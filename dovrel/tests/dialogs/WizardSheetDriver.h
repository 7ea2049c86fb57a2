// Wizard sheets of a test's own pages, shown modeless on the headless screen and driven through
// their buttons as a user presses them: what the page and sheet tests of the dialog libraries
// share. WizardSheetDriver is a fixture's base that opens a new sheet over pages made beforehand
// (each prepared first, e.g. told the sheet or given a test clock); SheetRun is one sheet a test
// makes with its own arguments and adds pages to, each page told the sheet through its sheet
// pointer. Both keep the pages.
#pragma once

#include "pemrin/tests/DialogTestSupport.h"
#include "platform/gui/PropSheet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dialogtest {

// Clicks the middle of a window through the window manager and pumps.
inline void ClickCentre(HWND window)
{
  RECT r{};
  ::GetClientRect(window, &r);
  dlgtest::Click(window, r.right / 2, r.bottom / 2);
  dlgtest::Pump();
}

template <class Sheet> class WizardSheetDriver {
protected:
  // A new sheet of `pages` in their order, `prepare` called with each page before it is added.
  template <class Page, class Prepare> void OpenSheet(const std::vector<Page*>& pages, Prepare&& prepare)
  {
    CloseSheet();
    sheet = std::make_unique<Sheet>();
    sheet->SetWizardMode();
    for (Page* page : pages) {
      prepare(*page);
      sheet->AddPage(page);
      owned.emplace_back(page);
    }
    ASSERT_TRUE(sheet->Create());
    sheet->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  void CloseSheet()
  {
    if (sheet && sheet->m_hWnd)
      sheet->DestroyWindow();
    dlgtest::Pump();
    sheet.reset();
    owned.clear();
  }
  HWND SheetButton(int id) const { return ::GetDlgItem(sheet->m_hWnd, id); }
  bool Usable(int id) const
  {
    HWND button = SheetButton(id);
    return button && ::IsWindowVisible(button) && ::IsWindowEnabled(button);
  }
  // The sheet buttons a user can press, as PSWIZB_ flags.
  DWORD Offered() const
  {
    return (Usable(ID_WIZBACK) ? PSWIZB_BACK : 0u) | (Usable(ID_WIZNEXT) ? PSWIZB_NEXT : 0u) |
           (Usable(ID_WIZFINISH) ? PSWIZB_FINISH : 0u);
  }
  // Clicks a sheet button, which must be usable.
  void PressSheet(int id)
  {
    ASSERT_TRUE(Usable(id)) << "sheet button " << id;
    ClickCentre(SheetButton(id));
  }
  int Active() const { return sheet->GetActiveIndex(); }
  // Below 0 while the sheet runs, 1 after Finish, 0 after Cancel.
  LRESULT Result() const { return ::SendMessageW(sheet->m_hWnd, PSM_GETRESULT, 0, 0); }
  std::wstring Title() const
  {
    CString title;
    sheet->GetWindowText(title);
    return title.GetString();
  }

  std::unique_ptr<Sheet> sheet;
  std::vector<std::unique_ptr<CWnd>> owned;
};

template <class Sheet> class SheetRun {
public:
  template <class... Args>
  explicit SheetRun(Args&&... args) : sheet(std::make_unique<Sheet>(std::forward<Args>(args)...))
  {
  }
  ~SheetRun() { Close(); }
  SheetRun(const SheetRun&) = delete;
  SheetRun& operator=(const SheetRun&) = delete;

  // A page made of `args`, told the sheet (its m_pSheet or m_sheet, of whatever sheet type it
  // names) and added.
  template <class Page, class... Args> Page& Add(Args&&... args)
  {
    auto page = std::make_unique<Page>(std::forward<Args>(args)...);
    Page& added = *page;
    TellSheet(added);
    sheet->AddPage(&added);
    pages.push_back(std::move(page));
    return added;
  }
  void Open()
  {
    sheet->SetWizardMode();
    ASSERT_TRUE(sheet->Create());
    sheet->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  // Destroys the sheet's window (the pages' write-back) and pumps.
  void Close()
  {
    if (sheet && sheet->m_hWnd)
      sheet->DestroyWindow();
    dlgtest::Pump();
  }
  HWND Button(int id) const { return ::GetDlgItem(sheet->m_hWnd, id); }
  bool Enabled(int id) const { return ::IsWindowVisible(Button(id)) && ::IsWindowEnabled(Button(id)); }
  void Press(int id) { ClickCentre(Button(id)); }
  void Next() { Press(ID_WIZNEXT); }
  void Back() { Press(ID_WIZBACK); }
  void Finish() { Press(ID_WIZFINISH); }
  // Takes the focus from the page's edits, as a user's tap elsewhere does: an edit that has
  // it reads its text back when it loses it, and a test that sets values directly wants them kept.
  void Unfocus()
  {
    ::SetFocus(Button(IDCANCEL));
    dlgtest::Pump();
  }
  int Active() const { return sheet->GetActiveIndex(); }
  std::wstring Title() const
  {
    wchar_t text[128] = {};
    ::GetWindowTextW(sheet->m_hWnd, text, 128);
    return text;
  }

  std::unique_ptr<Sheet> sheet;
  std::vector<std::unique_ptr<CPropertyPage>> pages;

private:
  template <class Page> void TellSheet(Page& page)
  {
    CWnd* wnd = sheet.get();
    if constexpr (requires { page.m_pSheet; })
      page.m_pSheet = dynamic_cast<decltype(page.m_pSheet)>(wnd);
    else if constexpr (requires { page.m_sheet; })
      page.m_sheet = dynamic_cast<decltype(page.m_sheet)>(wnd);
  }
};

} // namespace dialogtest
