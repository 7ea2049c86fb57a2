// The slipform paver controller's options page in a wizard sheet: made by its run-time class,
// its caption and the sheet's title, the offset shown from the controller's record and typed
// back into it when the page is left, the controller's other stored settings kept, and a file
// without the record.
#include "rigvane/pavers/WirtgenSPOptionsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLControllerRecords.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wirtgen_sp_options_test {

using Page = CWirtgenSPOptionsDlg;

class WirtgenSPOptionsPage : public gnsspagetest::GnssPageFixture<Page> {
protected:
  void SetUp() override
  {
    m_length = CQuantityUnits::Instance()->Length();
    CQuantityUnits::Instance()->SetLength(length_Meters);
    GnssPageFixture::SetUp();
  }
  void TearDown() override
  {
    GnssPageFixture::TearDown();
    CQuantityUnits::Instance()->SetLength(m_length);
  }
  // The page as the wizard makes it: through its run-time class.
  void Fresh() override
  {
    GnssPageFixture::Fresh();
    CObject* made = RUNTIME_CLASS(CWirtgenSPOptionsDlg)->CreateObject();
    ASSERT_NE(made, nullptr);
    page.reset(static_cast<Page*>(made));
  }
  // Replaces the edit's text by keys: focus, select all, delete, the characters.
  void Type(UINT id, const wchar_t* text)
  {
    HWND edit = Control(id);
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    ::SetFocus(edit);
    dlgtest::Pump();
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    for (const wchar_t* c = text; *c; ++c)
      dlgtest::Key(*c == L'.' ? VK_OEM_PERIOD : static_cast<int>(*c));
    dlgtest::Pump();
  }
  double ShownOffset() { return std::stod(Text(Control(Page::kOffset))); }
  bool Stored(XMLWirtgenSP& record) const { return file->ExtractRecord(record, 0); }
  int RecordCount() const
  {
    int count = 0;
    XMLWirtgenSP record;
    while (file->ExtractRecord(record, count))
      ++count;
    return count;
  }

  units_Length m_length{};
};

TEST_F(WirtgenSPOptionsPage, TheRunTimeClassMakesAWizardPageWithItsCaptionAndTitle)
{
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CWirtgenSPOptionsDlg)->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CRigvanePage)));
  Open();
  EXPECT_EQ(Text(Control(Page::kOffsetLabel)), L"X Offset Chassis to Mold");
  EXPECT_EQ(Text(sheet->m_hWnd), L"Wirtgen SP Options");
}

TEST_F(WirtgenSPOptionsPage, TheStoredOffsetIsShownAndTheTypedOneStoredWithTheOtherSettingsKept)
{
  XMLWirtgenSP stored;
  stored.XOffsetChassisMold = 0.25;
  stored.NopzTimeout = 3500;
  stored.LeftMainSlopeOffset = 0.0125;
  stored.RightMainSlopeOffset = -0.004;
  stored.Multipliers.SteeringFront = 1500.0;
  stored.Multipliers.ElevationGainRear = 2.5;
  ASSERT_TRUE(file->CreateRecord(stored));
  Open();
  EXPECT_NEAR(ShownOffset(), 0.25, 1e-9);
  Type(Page::kOffset, L"0.30");
  Leave();

  XMLWirtgenSP written;
  ASSERT_TRUE(Stored(written));
  EXPECT_NEAR(written.XOffsetChassisMold, 0.30, 1e-9);
  // Leaving the page writes the offset alone: the controller's time-out, slope offsets and gains
  // stay as they were stored, not a fresh record's defaults.
  EXPECT_EQ(written.NopzTimeout, 3500u);
  EXPECT_DOUBLE_EQ(written.LeftMainSlopeOffset, 0.0125);
  EXPECT_DOUBLE_EQ(written.RightMainSlopeOffset, -0.004);
  EXPECT_EQ(written.Multipliers, stored.Multipliers);
  EXPECT_EQ(RecordCount(), 1);

  // Entered again, the page shows what it stored.
  Enter();
  EXPECT_NEAR(ShownOffset(), 0.30, 1e-9);
}

TEST_F(WirtgenSPOptionsPage, AFileWithoutTheRecordShowsZeroAndGetsTheRecordOnLeaving)
{
  XMLWirtgenSP none;
  ASSERT_FALSE(Stored(none));
  Open();
  EXPECT_NEAR(ShownOffset(), 0.0, 1e-12);
  Leave();
  XMLWirtgenSP written;
  ASSERT_TRUE(Stored(written));
  EXPECT_DOUBLE_EQ(written.XOffsetChassisMold, 0.0);
  // The other settings are a fresh record's.
  EXPECT_EQ(written, XMLWirtgenSP{});
  EXPECT_EQ(RecordCount(), 1);
}

} // namespace wirtgen_sp_options_test
