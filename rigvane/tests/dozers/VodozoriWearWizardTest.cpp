// The Vodozori dozer's wear wizard on the headless screen, its two pages driven by clicks on the
// sheet's buttons and keys in the height edits, over a receiver on the receiver simulator (the
// dozer's controller): the texts with and without the defaults of new parts, the buttons each page
// offers, an empty height refused on Next and on Finish, Back keeping what was typed, and the
// dozer's ends of the wizard: the receiver's defaults taken where reported, and only a Finish
// sending both values to the controller and saving the file.
#include "rigvane/dozers/RollerLinkageHeightDlg.h"
#include "rigvane/dozers/VodozoriWearWizard.h"
#include "rigvane/tests/dozers/VodozoriPagesTestSupport.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/machinefile/XMLControllerSettings.h"
#include "platform/gui/PropSheet.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vodozori_wear_wizard_test {

constexpr double kUnset = 2e-308;
constexpr const wchar_t* kNullValue = L"Null value not allowed";
constexpr UINT kStopBox = MB_OK | MB_ICONSTOP;

using vodozoripagestest::ControllerLink;

class VodozoriWearWizardTest : public dialogtest::DialogsFixture,
                               protected dialogtest::WizardSheetDriver<CVodozoriWearWizard> {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    m_before = CQuantityUnits::Instance()->VerticalDistance();
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
  }
  void TearDown() override
  {
    CloseSheet();
    edge = nullptr;
    roller = nullptr;
    CQuantityUnits::Instance()->SetVerticalDistance(m_before);
    DialogsFixture::TearDown();
  }

  // The wizard as the dozer builds it, prepared from `record` and `gps`, shown modeless.
  void OpenSheet(XMLVodozori& record, CGPS* gps = nullptr)
  {
    CloseSheet();
    sheet = std::make_unique<CVodozoriWearWizard>();
    edge = new CCuttingEdgeHeightDlg;
    roller = new CRollerLinkageHeightDlg;
    owned.emplace_back(edge);
    owned.emplace_back(roller);
    sheet->Prepare(record, gps);
    sheet->AddWearPages(*edge, *roller);
    ASSERT_TRUE(sheet->Create());
    sheet->ShowWindow(SW_SHOW);
    dlgtest::Pump();
  }
  void Press(int id) { PressSheet(id); }
  // Replaces the height of the active page by keys, then moves the focus off the edit.
  void TypeHeight(CWearHeightPage& page, const wchar_t* text)
  {
    HWND edit = Item(page, CWearHeightPage::kHeight);
    ::SetFocus(edit);
    dlgtest::Pump();
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    Type(text);
    ::SetFocus(SheetButton(IDCANCEL));
    dlgtest::Pump();
  }
  std::vector<std::wstring> BoxTexts() const
  {
    std::vector<std::wstring> texts;
    for (const auto& b : boxes)
      texts.push_back(b.text);
    return texts;
  }
  static std::wstring Suffix(const std::wstring& text, size_t n)
  {
    return text.size() < n ? text : text.substr(text.size() - n);
  }

  // Owned by the driver with the sheet.
  CCuttingEdgeHeightDlg* edge = nullptr;
  CRollerLinkageHeightDlg* roller = nullptr;

private:
  units_VerticalDistance m_before = vdist_Meters;
};

// Each page's heading, title, buttons and picture, and its instruction with the default of new
// parts or "???" without one.
TEST_F(VodozoriWearWizardTest, PagesShowTheirTextsButtonsAndTheDefaultOrQuestionMarks)
{
  struct Case {
    double edgeDefault, rollerDefault;
  };
  for (const Case& c : {Case{kUnset, kUnset}, Case{0.35, 0.125}, Case{kUnset, 0.2}}) {
    SCOPED_TRACE(testing::Message() << c.edgeDefault << " / " << c.rollerDefault);
    XMLVodozori record;
    record.CuttingEdgeLengthDefault = c.edgeDefault;
    record.TrackRollerLinkageHeightDefault = c.rollerDefault;
    record.CuttingEdgeLength = 0.3;
    record.TrackRollerLinkageHeight = 0.1;
    OpenSheet(record);
    ASSERT_EQ(Active(), 0);
    EXPECT_EQ(Title(), L"Cutting Edge Height");
    EXPECT_EQ(Text(Item(*edge, CWearHeightPage::kHeading)), L"Cutting Edge Height");
    EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_NEXT));
    EXPECT_TRUE(edge->PictureLoaded());
    EXPECT_EQ(edge->PictureId(), 13202u);
    const std::wstring edgeText = Text(Item(*edge, CWearHeightPage::kText));
    EXPECT_EQ(edgeText.rfind(L"Please enter the Blade Cutting Edge Height.\r\nWhen the blade is brand new, please enter ", 0), 0u)
        << edgeText;
    if (c.edgeDefault == kUnset) {
      EXPECT_EQ(Suffix(edgeText, 3), L"???");
    } else {
      EXPECT_NE(edgeText.find(L"0.35"), std::wstring::npos) << edgeText;
    }
    EXPECT_DOUBLE_EQ(edge->EditValue(), 0.3);

    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), 1);
    EXPECT_EQ(Title(), L"Track Roller and Linkage Height");
    EXPECT_EQ(Text(Item(*roller, CWearHeightPage::kHeading)), L"Roller and Linkage Height");
    EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_BACK | PSWIZB_FINISH)) << "no Next on the last page";
    EXPECT_TRUE(roller->PictureLoaded());
    EXPECT_EQ(roller->PictureId(), 13203u);
    const std::wstring rollerText = Text(Item(*roller, CWearHeightPage::kText));
    EXPECT_EQ(rollerText.rfind(L"Please enter the Track Roller and Linkage Height.\r\nWhen they are brand new, please enter ", 0), 0u)
        << rollerText;
    if (c.rollerDefault == kUnset) {
      EXPECT_EQ(Suffix(rollerText, 3), L"???");
    } else {
      EXPECT_NE(Suffix(rollerText, 3), L"???");
      EXPECT_NE(rollerText.find(c.rollerDefault == 0.2 ? L"0.2" : L"0.125"), std::wstring::npos) << rollerText;
    }
    EXPECT_DOUBLE_EQ(roller->EditValue(), 0.1);
    EXPECT_TRUE(boxes.empty());
  }
}

// An empty height is refused with the stop-icon message on Next (first page) and on Finish and on
// a Next request (last page); the page stays and the sheet runs on.
TEST_F(VodozoriWearWizardTest, AnEmptyHeightIsRefusedOnNextAndFinish)
{
  XMLVodozori record;
  OpenSheet(record);
  EXPECT_EQ(Text(Item(*edge, CWearHeightPage::kHeight)), L"");
  Press(ID_WIZNEXT);
  ASSERT_EQ(BoxTexts(), std::vector<std::wstring>{kNullValue});
  EXPECT_EQ(boxes[0].type, kStopBox);
  EXPECT_EQ(Active(), 0);

  TypeHeight(*edge, L"0.32");
  Press(ID_WIZNEXT);
  ASSERT_EQ(Active(), 1);
  EXPECT_EQ(boxes.size(), 1u);
  Press(ID_WIZFINISH);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, kNullValue);
  EXPECT_EQ(boxes[1].type, kStopBox);
  EXPECT_LT(Result(), 0) << "the sheet runs on";
  EXPECT_EQ(Active(), 1);
  EXPECT_EQ(roller->OnWizardNext(), -1);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2].text, kNullValue);

  TypeHeight(*roller, L"0.18");
  Press(ID_WIZFINISH);
  EXPECT_EQ(boxes.size(), 3u);
  EXPECT_EQ(Result(), 1);
  EXPECT_DOUBLE_EQ(sheet->m_cuttingEdgeLength, 0.32);
  EXPECT_DOUBLE_EQ(sheet->m_trackRollerLinkageHeight, 0.18);
}

// Back from the last page keeps both typed heights in the sheet (the last page's unchecked, even
// an empty one) and shows the first page's again.
TEST_F(VodozoriWearWizardTest, BackKeepsTheTypedValues)
{
  XMLVodozori record;
  record.CuttingEdgeLength = 0.3;
  record.TrackRollerLinkageHeight = 0.1;
  OpenSheet(record);
  TypeHeight(*edge, L"0.27");
  Press(ID_WIZNEXT);
  ASSERT_EQ(Active(), 1);
  EXPECT_DOUBLE_EQ(sheet->m_cuttingEdgeLength, 0.27);
  TypeHeight(*roller, L"0.05");
  Press(ID_WIZBACK);
  ASSERT_EQ(Active(), 0);
  EXPECT_DOUBLE_EQ(sheet->m_trackRollerLinkageHeight, 0.05);
  EXPECT_DOUBLE_EQ(edge->EditValue(), 0.27);
  EXPECT_EQ(Text(Item(*edge, CWearHeightPage::kHeight)).rfind(L"0.27", 0), 0u);

  Press(ID_WIZNEXT);
  ASSERT_EQ(Active(), 1);
  EXPECT_DOUBLE_EQ(roller->EditValue(), 0.05);
  TypeHeight(*roller, L"");
  Press(ID_WIZBACK);
  ASSERT_EQ(Active(), 0);
  EXPECT_EQ(sheet->m_trackRollerLinkageHeight, kUnset) << "leaving takes even the empty value";
  EXPECT_TRUE(boxes.empty());
}

// The receiver's defaults replace the record's where it reported them; without a report the
// record's stay.
TEST_F(VodozoriWearWizardTest, PrepareTakesTheReceiversDefaultsWhereReported)
{
  ControllerLink link;
  ASSERT_TRUE(link.Connected());
  XMLVodozori record;
  record.CuttingEdgeLengthDefault = 0.4;
  record.TrackRollerLinkageHeightDefault = kUnset;
  record.CuttingEdgeLength = 0.33;
  record.TrackRollerLinkageHeight = 0.11;
  CVodozoriWearWizard before;
  before.Prepare(record, link.gps.get());
  EXPECT_DOUBLE_EQ(before.m_cuttingEdgeLengthDefault, 0.4) << "nothing reported yet";
  EXPECT_EQ(before.m_trackRollerLinkageHeightDefault, kUnset);
  EXPECT_DOUBLE_EQ(before.m_cuttingEdgeLength, 0.33);
  EXPECT_DOUBLE_EQ(before.m_trackRollerLinkageHeight, 0.11);

  gnsstest::SimMachineInfo info;
  info.CuttingEdgeLength = 0.375;
  info.TrackRollerLinkageHeight = 0.25;
  ASSERT_TRUE(link.Report(info, 0.375));
  OpenSheet(record, link.gps.get());
  EXPECT_DOUBLE_EQ(sheet->m_cuttingEdgeLengthDefault, 0.375);
  EXPECT_DOUBLE_EQ(sheet->m_trackRollerLinkageHeightDefault, 0.25);
  EXPECT_DOUBLE_EQ(record.CuttingEdgeLengthDefault, 0.375);
  EXPECT_DOUBLE_EQ(record.TrackRollerLinkageHeightDefault, 0.25);
  EXPECT_DOUBLE_EQ(sheet->m_cuttingEdgeLength, 0.33) << "the current values are the record's";
  EXPECT_NE(Text(Item(*edge, CWearHeightPage::kText)).find(L"0.375"), std::wstring::npos);
}

// Finish (result 1) takes both values into the record, sends them to the controller and saves;
// Cancel changes nothing, sends nothing and does not save.
TEST_F(VodozoriWearWizardTest, OnlyAFinishSendsBothValuesAndSaves)
{
  ControllerLink link;
  ASSERT_TRUE(link.Connected());
  for (bool finish : {false, true}) {
    SCOPED_TRACE(finish ? "Finish" : "Cancel");
    XMLVodozori record;
    record.CuttingEdgeLength = 0.3;
    record.TrackRollerLinkageHeight = 0.1;
    OpenSheet(record, link.gps.get());
    TypeHeight(*edge, finish ? L"0.29" : L"0.28");
    Press(ID_WIZNEXT);
    TypeHeight(*roller, finish ? L"0.09" : L"0.08");
    const size_t commandsBefore = link.sim->Commands().size();
    Press(finish ? ID_WIZFINISH : IDCANCEL);
    const LRESULT result = Result();
    EXPECT_EQ(result, finish ? 1 : 0);
    int saves = 0;
    const bool taken = sheet->Apply(result, record, link.gps.get(), [&] { return ++saves, true; });
    EXPECT_EQ(taken, finish);
    EXPECT_EQ(saves, finish ? 1 : 0);
    if (finish) {
      EXPECT_DOUBLE_EQ(record.CuttingEdgeLength, 0.29);
      EXPECT_DOUBLE_EQ(record.TrackRollerLinkageHeight, 0.09);
      // The controller takes both and reports them back as its values.
      ASSERT_TRUE(testsupport::WaitFor(
          [&] {
            const gnsstest::SimMachineInfo info = link.sim->MachineInfo();
            return info.CuttingEdgeLength == 0.29 && info.TrackRollerLinkageHeight == 0.09;
          },
          gnsstest::kPatience));
    } else {
      EXPECT_DOUBLE_EQ(record.CuttingEdgeLength, 0.3);
      EXPECT_DOUBLE_EQ(record.TrackRollerLinkageHeight, 0.1);
      EXPECT_EQ(link.sim->Commands().size(), commandsBefore) << "nothing sent";
    }
    CloseSheet();
  }
  // Without a receiver the values are taken but neither sent nor saved.
  CVodozoriWearWizard alone;
  alone.m_cuttingEdgeLength = 0.2;
  alone.m_trackRollerLinkageHeight = 0.07;
  XMLVodozori record;
  int saves = 0;
  EXPECT_TRUE(alone.Apply(1, record, nullptr, [&] { return ++saves, true; }));
  EXPECT_DOUBLE_EQ(record.CuttingEdgeLength, 0.2);
  EXPECT_DOUBLE_EQ(record.TrackRollerLinkageHeight, 0.07);
  EXPECT_EQ(saves, 0);
}

} // namespace vodozori_wear_wizard_test
