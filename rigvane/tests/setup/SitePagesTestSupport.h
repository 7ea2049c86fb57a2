// What the site-side setup page tests share: a machine file of the test's own, and the setup
// wizard's sheet open modeless on the headless screen with the page under test between two blank
// neighbours, so that Next and Back really leave it through the page flipper. Clicks and keys go
// through the window manager; message boxes are answered by the test (DialogsFixture).
#pragma once

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/setup/NameAndTypeDlg.h"
#include "rigvane/setup/Rigvane.h"
#include "rigvane/setup/RigvanePage.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <memory>
#include <string>

namespace sitepagestest {

using sorviktxtest::Chosen;
using sorviktxtest::ClickRow;
using sorviktxtest::Pick;
using sorviktxtest::Press;
using sorviktxtest::Row;

// A wizard page with nothing on it, standing before and after the page under test.
class CNeighbourPage : public CRigvanePage {
public:
  CNeighbourPage() : CRigvanePage(0)
  {
    platform::gui::DialogTemplate blank;
    blank.style = WS_CHILD | DS_CONTROL;
    blank.caption = L"Neighbour";
    blank.rect = {0, 0, 300, 150};
    ConstructFromTemplate(blank);
  }
};

class SitePageFixture : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    NewFile();
  }
  // An empty machine file "Rig" (a table test's case starts each with one).
  void NewFile()
  {
    file = std::make_unique<CXMLMachineFile>();
    ASSERT_TRUE(file->NewDocument());
    XMLMachine header;
    header.Name = L"Rig";
    ASSERT_TRUE(file->CreateHeader(header));
    boxes.clear();
  }
  void TearDown() override
  {
    Close();
    DialogsFixture::TearDown();
  }

  // Makes the page under test; the creator's settings go on it before Open.
  template <class Page> Page& Make()
  {
    auto made = std::make_unique<Page>();
    Page& page = *made;
    m_page = std::move(made);
    return page;
  }

  // The wizard on the current file with the page made last active (index 1).
  void Open(bool newMachine = false)
  {
    ASSERT_TRUE(m_page);
    m_wizard = std::make_unique<CRigvane>(L"Rig", *file, newMachine);
    CWizardSheet* sheet = CRigvanePage::m_wizardSheet;
    sheet->RemovePage(m_wizard->FirstPage());
    CRigvanePage::m_pages = {&m_before, m_page.get(), &m_after};
    for (CRigvanePage* page : CRigvanePage::m_pages)
      sheet->AddPage(page);
    sheet->SetActivePage(1);
    ASSERT_TRUE(sheet->Create());
    sheet->ShowWindow(SW_SHOW);
    // The buttons the page asks for, as the wizard sets them when it shows a page.
    sheet->SetWizardButtons(m_page->WizardButtons());
    dlgtest::Pump();
    ASSERT_EQ(Active(), 1);
  }
  void Close()
  {
    if (CRigvanePage::m_wizardSheet && CRigvanePage::m_wizardSheet->m_hWnd)
      CRigvanePage::m_wizardSheet->DestroyWindow();
    dlgtest::Pump();
    m_wizard.reset();
    CRigvanePage::m_pages.clear();
  }
  // Closes the wizard and opens it again on the same page object (a later visit of the page
  // keeps its first values) or on a new one.
  void Reopen(bool newMachine = false)
  {
    Close();
    Open(newMachine);
  }

  static HWND Sheet() { return CRigvanePage::m_wizardSheet->m_hWnd; }
  static int Active() { return CRigvanePage::m_wizardSheet->GetActiveIndex(); }
  static void ClickSheetButton(int id)
  {
    HWND button = ::GetDlgItem(Sheet(), id);
    ASSERT_NE(button, nullptr);
    RECT r{};
    ::GetClientRect(button, &r);
    dlgtest::Click(button, r.right / 2, r.bottom / 2);
  }
  static void Next() { ClickSheetButton(ID_WIZNEXT); }
  static void Back() { ClickSheetButton(ID_WIZBACK); }
  // Next, then back to the page from the neighbour after it.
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

  std::unique_ptr<CXMLMachineFile> file;

private:
  CNeighbourPage m_before;
  CNeighbourPage m_after;
  std::unique_ptr<CRigvanePage> m_page;
  std::unique_ptr<CRigvane> m_wizard;
};

} // namespace sitepagestest
