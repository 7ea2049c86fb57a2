// The GNSS precisions page: the four largest accepted errors of a receiver record, shown in the
// user's length unit, found by Name and Type or by Type alone, never created, and refused empty
// on Next.
#include "rigvane/setup/GPSPrecisionsDlg.h"

#include "pemrin/QuantityUnits.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"

#include <cwchar>

namespace gpsprecisionstest {


constexpr UINT kEdits[4] = {13911, 13912, 13953, 13954};

class GPSPrecisionsPage : public gnsspagetest::GnssPageFixture<CGPSPrecisionsDlg> {
protected:
  void SetUp() override
  {
    GnssPageFixture::SetUp();
    CQuantityUnits::Instance()->SetLength(length_Meters);
  }
  double ShownValue(int i) { return std::wcstod(TextOf(kEdits[i]).c_str(), nullptr); }
  // The user's entry: the edit has the focus while its text changes.
  void Type(UINT id, const wchar_t* text)
  {
    ::SetFocus(Control(id));
    SetText(id, text);
  }
};

TEST_F(GPSPrecisionsPage, ANewMachineShowsTheDefaultLimitsInFeetAndLeavingStoresNothing)
{
  CQuantityUnits::Instance()->SetLength(length_Feet);
  Open();
  EXPECT_NE(TextOfSheet().find(L"GPS Precisions"), std::wstring::npos) << "the page's title";
  const double feet[4] = {0.2, 0.3, 0.1, 0.2};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(ShownValue(i), feet[i], 1e-6) << "edit " << i;
  Leave();
  XMLGPS gps;
  EXPECT_FALSE(Read(gps, page->m_gpsName)) << "the page never creates the record";
  EXPECT_FALSE(Read(gps, L"", L"GPS"));
}

TEST_F(GPSPrecisionsPage, ARecordOfTheTypeUnderAnotherNameIsShownAndChanged)
{
  Create(L"Cab", [](XMLGPS& gps) {
    gps.MaxRovingHRMS = 0.5;
    gps.MaxStaticVRMS = 0.7;
  });
  Open();
  EXPECT_NEAR(page->RovingHorizontalEdit().m_value, 0.5, 1e-9);
  EXPECT_NEAR(page->StaticVerticalEdit().m_value, 0.7, 1e-9);
  Type(kEdits[1], L"0.25");
  Leave();
  XMLGPS gps;
  ASSERT_TRUE(Read(gps, L"Cab"));
  EXPECT_NEAR(gps.MaxRovingVRMS, 0.25, 1e-9);
  EXPECT_NEAR(gps.MaxRovingHRMS, 0.5, 1e-9);
  EXPECT_FALSE(Read(gps, page->m_gpsName)) << "no record of the page's own Name appears";
}

TEST_F(GPSPrecisionsPage, AnEmptyLimitIsRefusedOnNextButWrittenAsEmptyOnBack)
{
  Create(L"Implement Left", [](XMLGPS&) {});
  Open();
  Type(kEdits[2], L"");
  EXPECT_EQ(page->OnWizardNext(), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_EQ(page->OnWizardBack(), 1) << "Back goes without a check";
  EXPECT_EQ(boxes.size(), 1u);
  Leave();
  XMLGPS gps;
  ASSERT_TRUE(Read(gps, L"Implement Left"));
  EXPECT_EQ(gps.MaxStaticHRMS, 2e-308);
  // The other limits keep their values (as far as the edits show them: an edit that had the
  // focus reads its shown text back).
  EXPECT_NEAR(gps.MaxRovingHRMS, 0.06096, 5e-4);
  EXPECT_NEAR(gps.MaxStaticVRMS, 0.06096, 5e-4);
}

TEST_F(GPSPrecisionsPage, FilledLimitsGoOnAndNegativeOnesAreAccepted)
{
  Create(L"Implement Left", [](XMLGPS&) {});
  Open();
  Type(kEdits[0], L"-0.1");
  EXPECT_EQ(page->OnWizardNext(), 1);
  EXPECT_TRUE(boxes.empty());
  Leave();
  XMLGPS gps;
  ASSERT_TRUE(Read(gps, L"Implement Left"));
  EXPECT_NEAR(gps.MaxRovingHRMS, -0.1, 1e-9);
}

} // namespace gpsprecisionstest
