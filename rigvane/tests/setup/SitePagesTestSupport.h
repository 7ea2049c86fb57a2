// What the site-side setup page tests share, on the wizard's own test fixture: a machine file of
// the test's own, and the setup wizard's sheet open modeless on the headless screen with the page
// under test between two plain setup pages, so that Next and Back really leave it through the
// page flipper. Clicks and keys go through the window manager; message boxes are answered by the
// test.
#pragma once

#include "rigvane/tests/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace sitepagestest {

using sorviktxtest::Chosen;
using sorviktxtest::ClickRow;
using sorviktxtest::Pick;
using sorviktxtest::Row;
// A click on a visible control of a page or dialog (the fixture's Press clicks the sheet's).
using sorviktxtest::Press;

class SitePageFixture : public setuptest::SetupWizardFixture {
protected:
  void SetUp() override
  {
    SetupWizardFixture::SetUp();
    NewFile();
  }
  // An empty machine file "Rig" (a table test's case starts each with one).
  void NewFile()
  {
    file = MachineFile(L"DefaultMachine", L"Rig");
    boxes.clear();
  }

  // Makes the page under test (from `args`); the creator's settings go on it before Open.
  template <class Page, class... Args> Page& Make(Args&&... args)
  {
    auto made = std::make_unique<Page>(std::forward<Args>(args)...);
    Page& page = *made;
    m_page = std::move(made);
    return page;
  }

  // The wizard on the current file with the page made last active (index 1). `beforeShown` runs
  // once the wizard exists and before the page's first activation (the earlier pages' choices
  // of a test go there).
  void Open(bool newMachine = false, const std::function<void()>& beforeShown = {})
  {
    ASSERT_TRUE(m_page);
    StartWizard(L"Rig", newMachine);
    if (beforeShown)
      beforeShown();
    Sheet()->RemovePage(FirstPage());
    CRigvanePage::m_pages = {&m_before, m_page.get(), &m_after};
    for (CRigvanePage* page : CRigvanePage::m_pages)
      Sheet()->AddPage(page);
    Sheet()->SetActivePage(1);
    OpenModeless();
    // The buttons the page asks for, as the wizard sets them when it shows a page.
    Sheet()->SetWizardButtons(m_page->WizardButtons());
    dlgtest::Pump();
    ASSERT_EQ(Active(), 1);
  }
  void Close()
  {
    CloseWizard();
    CRigvanePage::m_pages.clear();
  }
  void TearDown() override
  {
    Close();
    SetupWizardFixture::TearDown();
  }

  static HWND SheetHwnd() { return SheetWindow(); }
  static int Active() { return ActiveIndex(); }
  static void Next() { PressNext(); }
  static void Back() { PressBack(); }
  // Next, then back to the page from the page after it.
  static void NextAndBack()
  {
    Next();
    ASSERT_EQ(Active(), 2);
    Back();
    ASSERT_EQ(Active(), 1);
  }
  HWND Page() const { return m_page->m_hWnd; }
  bool Shown(UINT id) const { return ::IsWindowVisible(::GetDlgItem(Page(), static_cast<int>(id))) != FALSE; }
  std::wstring ItemText(UINT id) const { return Text(::GetDlgItem(Page(), static_cast<int>(id))); }
  // Replaces the text of an edit by typing: a click, select all, the characters.
  void TypeInto(UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(Page(), static_cast<int>(id));
    ASSERT_NE(edit, nullptr);
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    for (const wchar_t* c = text; *c; ++c)
      dlgtest::Key(*c == L'-' ? VK_OEM_MINUS : static_cast<int>(std::towupper(*c)));
  }
  // The whole file as written.
  std::string Bytes() const { return file->WriteToStringUtf8(true).GetString(); }
  // A fresh file read from `text`, with its machine selected.
  void Reload(const std::string& text)
  {
    file = std::make_unique<CXMLMachineFile>();
    ASSERT_TRUE(file->ReadFromString(CString(text.c_str())));
    XMLMachine header;
    ASSERT_TRUE(file->ExtractHeader(header, 0));
  }

private:
  setuptest::TestSetupPage m_before{L"before"};
  setuptest::TestSetupPage m_after{L"after"};
  std::unique_ptr<CRigvanePage> m_page;
};

} // namespace sitepagestest
