// The external radio's serial settings dialog on a headless screen, closed with real clicks:
// the record's codes selected on opening, OK taking the selections, a code the dialog does not
// offer kept, and Cancel leaving the record alone.
#include "dovrel/radio/ExternalRadioDlg.h"

#include "pemrin/machinefile/XMLSensorRecords.h"
#include "pemrin/tests/DialogTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void Press(HWND hwnd)
{
  // The click goes to the middle of the control, and the point has to be turned into screen
  // coordinates for the injected input. For a button of 80 by 24 it is (40, 12) within the button.
  RECT r{};
  ::GetClientRect(hwnd, &r);
  const POINT p = dlgtest::Screen(hwnd, r.right / 2, r.bottom / 2);
  platform::gui::InjectClick(p.x, p.y);
}

std::wstring Selected(CExternalRadioDlg& dlg, UINT id)
{
  auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(static_cast<int>(id)));
  const int item = combo->GetCurSel();
  // With nothing selected there is no item whose text could be fetched, so a text that matches no
  // entry stands for that state.
  if (item == CB_ERR)
    return L"(none)";
  CString text;
  combo->GetLBText(item, text);
  return text.GetString();
}

void Choose(CExternalRadioDlg& dlg, UINT id, int item)
{
  // SetCurSel sends the dialog no selection-change notice, so OK has to read the lists themselves
  // to pick this choice up.
  static_cast<CComboBox*>(dlg.GetDlgItem(static_cast<int>(id)))->SetCurSel(item);
}

class ExternalRadioDlgTest : public dlgtest::DialogFixture {
protected:
  testsupport::ModalScript script_;
};

} // namespace

TEST_F(ExternalRadioDlgTest, OpensOnTheRecordsCodesAndOkTakesTheChoices)
{
  XMLSerialConnection record;
  // DataBits is left at the record's default, which the dialog must show as "8".
  record.Parity = 0;
  record.StopBits = 0;
  record.BaudRateIndex = 4;
  CExternalRadioDlg dlg(&record);
  std::wstring bits, parity, stops;
  script_.Run({[&] {
                 bits = Selected(dlg, CExternalRadioDlg::kDataBits);
                 parity = Selected(dlg, CExternalRadioDlg::kParity);
                 stops = Selected(dlg, CExternalRadioDlg::kStopBits);
                 Choose(dlg, CExternalRadioDlg::kDataBits, 2);  // "7"
                 Choose(dlg, CExternalRadioDlg::kParity, 1);    // "Even"
                 Choose(dlg, CExternalRadioDlg::kStopBits, 2);  // "2"
                 Press(dlg.OkButton()->m_hWnd);
               }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(bits, L"8");
  EXPECT_EQ(parity, L"None");
  EXPECT_EQ(stops, L"1");
  EXPECT_EQ(record.DataBits, 7);
  // An item's place is not the stored code: "Even" is item 1 but is stored as 2. The data bits are
  // stored as the number itself, 7 from item 2.
  EXPECT_EQ(record.Parity, 2);
  EXPECT_EQ(record.StopBits, 2);
  // The baud rate index must come through OK unchanged, as none of the three lists touched here
  // stands for it.
  EXPECT_EQ(record.BaudRateIndex, 4);
}

TEST_F(ExternalRadioDlgTest, UnofferedParityIsKeptWhenNoneIsChosen)
{
  XMLSerialConnection record;
  // No list entry stands for code 3, so the parity list opens without a selection.
  record.Parity = 3;
  CExternalRadioDlg dlg(&record);
  std::wstring parity;
  script_.Run({[&] {
    parity = Selected(dlg, CExternalRadioDlg::kParity);
    Press(dlg.OkButton()->m_hWnd);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(parity, L"(none)");
  // OK must skip a list with no selection; storing the missing selection would lose the 3.
  EXPECT_EQ(record.Parity, 3);
}

TEST_F(ExternalRadioDlgTest, CancelLeavesTheRecordAsItWas)
{
  XMLSerialConnection record;
  // The copy is taken before the dialog exists, so a change made while opening it would be caught
  // as well.
  const XMLSerialConnection before = record;
  CExternalRadioDlg dlg(&record);
  script_.Run({[&] {
    // All three lists are changed, so the comparison covers each of them should Cancel ever store
    // a choice.
    Choose(dlg, CExternalRadioDlg::kDataBits, 0);
    Choose(dlg, CExternalRadioDlg::kParity, 2);
    Choose(dlg, CExternalRadioDlg::kStopBits, 1);
    Press(dlg.CancelButton()->m_hWnd);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(script_.GaveUp());
  EXPECT_EQ(record, before);
}
