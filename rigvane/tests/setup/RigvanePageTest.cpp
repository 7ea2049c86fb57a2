// The setup page base: the sensor-placement registry, and the measurement page base's rule that a
// page with a missing measurement is not left by Next.
#include "rigvane/tests/setup/SetupTestSupport.h"

using namespace setuptest;

namespace {

// Two labels of the library's string table.
constexpr UINT kFirstLabel = 13409;  // "Configuration name:"
constexpr UINT kSecondLabel = 14459; // "Machine type:"

class RigvanePageTest : public SetupWizardFixture {
protected:
  void TearDown() override
  {
    CRigvanePage::ClearSensorPlacements();
    SetupWizardFixture::TearDown();
  }
};

TEST_F(RigvanePageTest, SensorPlacementsNameTheLabelsPlacedAtAValue)
{
  CString first, second;
  ASSERT_TRUE(first.LoadString(kFirstLabel));
  ASSERT_TRUE(second.LoadString(kSecondLabel));
  CRigvanePage::SetSensorPlacement(kSecondLabel, 3);
  EXPECT_EQ(CRigvanePage::SensorPlacements(3, false), second);
  EXPECT_EQ(CRigvanePage::SensorPlacements(4, false), L"") << "no label at another value";

  CRigvanePage::SetSensorPlacement(kFirstLabel, 3);
  EXPECT_EQ(CRigvanePage::SensorPlacements(3, false), L"Multiple");
  EXPECT_EQ(CRigvanePage::SensorPlacements(3, true), first + L" + " + second) << "in key order";

  // A key placed again leaves its old value.
  CRigvanePage::SetSensorPlacement(kFirstLabel, 4);
  EXPECT_EQ(CRigvanePage::SensorPlacements(3, true), second);
  EXPECT_EQ(CRigvanePage::SensorPlacements(4, true), first);

  CRigvanePage::ClearSensorPlacements();
  EXPECT_EQ(CRigvanePage::SensorPlacements(4, true), L"");
}

// A measurement page on the completed page's template, without picture or title.
class MeasurementPage : public CRigvanePageBase {
public:
  explicit MeasurementPage(bool overridesCheck)
      : CRigvanePageBase(CCompletedDlg::IDD, -1, -1, -1), m_overrides(overridesCheck)
  {
  }
  bool IsIncomplete() override { return m_overrides ? m_missing : CRigvanePageBase::IsIncomplete(); }
  void LoadPage() override { ++loads; }
  void SavePage() override { ++saves; }
  bool m_missing = false;
  int loads = 0;
  int saves = 0;

private:
  bool m_overrides;
};

TEST_F(RigvanePageTest, NextLeavesAMeasurementPageOnlyWhenItsMeasurementsAreComplete)
{
  RegisterTestType();
  MeasurementPage* unchecked = nullptr;
  MeasurementPage* checked = nullptr;
  TestPages().setupPages = [&](std::vector<CRigvanePage*>& pages, const CString&, SensorMountPoint,
                               CMachineOptionsDlg*) {
    pages.push_back(checked = new MeasurementPage(true));
    pages.push_back(unchecked = new MeasurementPage(false));
  };
  StartWizard();
  OpenModeless();
  PressNext();
  ASSERT_EQ(ActiveIndex(), 1);
  ASSERT_NE(checked, nullptr);
  EXPECT_EQ(checked->loads, 1) << "read on activation";

  checked->m_missing = true;
  PressNext();
  EXPECT_EQ(ActiveIndex(), 1) << "a missing measurement keeps the page";
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
  EXPECT_TRUE(boxes[0].type & MB_ICONSTOP);

  checked->m_missing = false;
  PressNext();
  EXPECT_EQ(ActiveIndex(), 2);
  EXPECT_GE(checked->saves, 1) << "written on leaving";

  // The base's own check: a page that does not answer it is never left by Next; Back still goes.
  PressNext();
  EXPECT_EQ(ActiveIndex(), 2);
  EXPECT_EQ(boxes.size(), 2u);
  PressBack();
  EXPECT_EQ(ActiveIndex(), 1);
}

} // namespace
