// What the custom machine's page tests share: a "Custom Machine" file the running wizard edits,
// the pages under test in a wizard sheet on the headless screen (a blank page after them, so that
// a page can be left), message boxes answered and recorded, and the wizard's shared state reset
// around each test.
#pragma once

#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "pemrin/WizardSheet.h"
#include "pemrin/XMLMachineFile.h"
#include "platform/gui/PropSheet.h"
#include "rigvane/machine/CustomMachine.h"
#include "rigvane/setup/RigvanePage.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace custompagestest {

using sorviktxtest::ClickCentre;
using sorviktxtest::ClickRow;
using sorviktxtest::Pick;
using sorviktxtest::Press;
using sorviktxtest::VisibleItem;
using testsupport::ModalScript;

// A page with nothing on it, to leave the page under test for.
class BlankPage : public CRigvanePage {
public:
  BlankPage() : CRigvanePage(13070) {}
};

class CustomPagesFixture : public sorviktxtest::TxDialogFixture {
protected:
  void SetUp() override
  {
    TxDialogFixture::SetUp();
    CRigvanePage::ResetSharedState();
    FreshFile();
    CRigvanePage::m_xml = &file;
  }
  void TearDown() override
  {
    Close();
    CRigvanePage::m_xml = nullptr;
    CRigvanePage::ResetSharedState();
    TxDialogFixture::TearDown();
  }
  // The file as a new machine's: its header alone.
  void FreshFile()
  {
    XMLMachine header;
    header.Name = L"Rig 1";
    header.Type = CCustomMachine::StaticIdentifier();
    ASSERT_TRUE(file.NewDocument());
    ASSERT_TRUE(file.CreateHeader(header));
  }
  void Close()
  {
    if (sheet && sheet->m_hWnd)
      sheet->DestroyWindow();
    dlgtest::Pump();
    sheet.reset();
  }
  // The sheet with `page` first and the blank page after it, `page` active.
  void Open(CRigvanePage& page)
  {
    sheet = std::make_unique<CWizardSheet>();
    sheet->AddPage(&page);
    sheet->AddPage(&blank);
    sheet->SetWizardMode();
    ASSERT_TRUE(sheet->Create());
    sheet->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  // Leaves the page under test for the blank page, and comes back.
  void Leave()
  {
    sheet->SetActivePage(1);
    dlgtest::Pump();
  }
  void Return()
  {
    sheet->SetActivePage(0);
    dlgtest::Pump();
  }
  void PressSheetButton(int id)
  {
    HWND button = ::GetDlgItem(sheet->m_hWnd, id);
    ASSERT_NE(button, nullptr);
    ClickCentre(button);
    dlgtest::Pump();
  }
  std::vector<std::wstring> BoxTexts() const
  {
    std::vector<std::wstring> texts;
    for (const auto& box : boxes)
      texts.push_back(box.text);
    return texts;
  }

  CXMLMachineFile file;
  BlankPage blank;
  std::unique_ptr<CWizardSheet> sheet;
  testsupport::ModalScript script{500, testsupport::ModalScript::Start::Dialog};
};

// Every point-of-interest record of the file, in file order.
inline std::vector<XMLOffset3D> PointRecords(CXMLMachineFile& file)
{
  std::vector<XMLOffset3D> points;
  for (int index = 0;; ++index) {
    XMLOffset3D point;
    if (!file.ExtractRecord(point, index))
      return points;
    points.push_back(point);
  }
}

inline std::vector<std::wstring> ListTexts(CListCtrl& list)
{
  std::vector<std::wstring> texts;
  for (int row = 0; row < list.GetItemCount(); ++row)
    texts.emplace_back(list.GetItemText(row, 0).GetString());
  return texts;
}

} // namespace custompagestest
