// What the excavator (and trencher) setup page tests share: the page under test in a running
// setup wizard on the headless screen (the setup tests' machine type hands out the page and a plain page after
// it, so Next and Back are the wizard's own), an excavator record in the wizard's machine file,
// the file's text for "nothing written" checks, and real typing into an edit.
#pragma once

#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/tests/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace excavatorpagetest {

class ExcavatorPagesFixture : public setuptest::SetupWizardFixture {
protected:
  // A wizard whose setup pages are the page `make` builds (owned by the factory once handed
  // out) and a plain page after it, moved on to the page.
  template <class Page> Page* OpenOnMade(std::function<Page*()> make)
  {
    RegisterTestType();
    Page* made = nullptr;
    setuptest::TestPages().setupPages = [&, make](std::vector<CRigvanePage*>& pages, const CString&,
                                                   SensorMountPoint, CMachineOptionsDlg*) {
      made = make();
      pages.push_back(made);
      after = new setuptest::TestSetupPage(L"after");
      pages.push_back(after);
    };
    // An existing machine: the wizard of a new one starts the file afresh.
    StartWizard(L"Rig 1", false);
    OpenModeless();
    PressNext();
    EXPECT_EQ(ActivePage(), made) << "Next on the first page goes to the page under test";
    return made;
  }
  template <class Page> Page* OpenOn(std::function<void(Page&)> configure = {})
  {
    return OpenOnMade<Page>([configure] {
      Page* page = new Page();
      if (configure)
        configure(*page);
      return page;
    });
  }
  // The machine file, made now when the test has none yet.
  CXMLMachineFile& File()
  {
    if (!file)
      file = MachineFile(setuptest::CSetupTestMachine::kType, L"Rig 1");
    return *file;
  }
  XMLExcavator ReadExcavator()
  {
    XMLExcavator excavator;
    EXPECT_TRUE(File().ExtractRecord(excavator));
    return excavator;
  }
  void WriteExcavator(const XMLExcavator& excavator) { ASSERT_TRUE(File().ModifyRecord(excavator, true)); }
  std::wstring FileText() { return std::wstring(File().WriteToStringW(false).GetString()); }
  // Lengths and distances shown and typed in metres.
  static void UseMetres()
  {
    CQuantityUnits::Instance()->SetLength(length_Meters);
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  }
  // Real typing: a click into the edit, its text selected and replaced by keys (Delete for an
  // empty text); the edit takes the value while it has the focus.
  static void Retype(CWnd& page, UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(page.m_hWnd, static_cast<int>(id));
    ClickWindow(edit);
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    if (*text)
      Type(text);
    else
      dlgtest::Key(VK_DELETE);
    dlgtest::Pump();
  }
  static void Click(CWnd& page, UINT id)
  {
    HWND control = ::GetDlgItem(page.m_hWnd, static_cast<int>(id));
    ASSERT_NE(control, nullptr) << "no control " << id;
    sorviktxtest::ClickCentre(control);
    dlgtest::Pump();
  }

  setuptest::TestSetupPage* after = nullptr;
};

} // namespace excavatorpagetest
