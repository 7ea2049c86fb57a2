// What the cab dialog tests share: the sensor dialogs' fixture (headless screen, message boxes
// answered by the test, typed entry rather than the keypad) in metres, a modal run with steps
// while the dialog is up, and helpers to type into an edit and read what shows.
#pragma once

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/QuantityUnits.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace cabdlgtest {

class CabDialogsFixture : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    CQuantityUnits::Instance()->SetLength(length_Meters);
  }
  // Runs `dlg` modally; `steps` runs once it is up. A step that leaves the dialog up has it
  // cancelled by the script, which the test sees as GaveUp.
  template <class Dlg> INT_PTR RunModal(Dlg& dlg, std::function<void()> steps, bool* gaveUp = nullptr)
  {
    testsupport::ModalScript script(200, testsupport::ModalScript::Start::Dialog);
    script.Run({std::move(steps)});
    const INT_PTR result = dlg.DoModal();
    if (gaveUp)
      *gaveUp = script.GaveUp();
    else
      EXPECT_FALSE(script.GaveUp());
    return result;
  }
  // Replaces the text of an edit by typing it.
  static void TypeInto(CWnd& dlg, UINT id, const wchar_t* text)
  {
    HWND edit = Item(dlg, id);
    ASSERT_NE(edit, nullptr);
    ::SetFocus(edit);
    dlgtest::Pump();
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    Type(text);
    dlgtest::Pump();
  }
  static void ClickOk(VU21GenericDlg& dlg)
  {
    ASSERT_NE(dlg.OkButton(), nullptr);
    ClickWindow(dlg.OkButton());
  }
  static void ClickCancel(VU21GenericDlg& dlg)
  {
    ASSERT_NE(dlg.CancelButton(), nullptr);
    ClickWindow(dlg.CancelButton());
  }
  static bool Shown(CWnd& dlg, UINT id)
  {
    HWND item = Item(dlg, id);
    return item && ::IsWindowVisible(item);
  }
  static bool Enabled(CWnd& dlg, UINT id)
  {
    HWND item = Item(dlg, id);
    return item && ::IsWindowEnabled(item);
  }
};

} // namespace cabdlgtest
