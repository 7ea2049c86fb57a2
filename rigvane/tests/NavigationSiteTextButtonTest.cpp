// The navigation text panel: the details of its navigation data copied into the panel's values,
// the empty record without data, the layout refresh when a precision passes its maximum or the
// quality changes, and the point label of each point-kind code.
#include "rigvane/views/NavigationSiteTextButton.h"

#include "dovrel/implement/NavigationData.h"
#include "dovrel/implement/NavigationDetails.h"
#include "rigvane/tests/support/ViewsTestSupport.h"

#include <memory>

namespace {

class TestNavigationText : public CNavigationSiteTextButton {
public:
  using CNavigationSiteTextButton::CNavigationSiteTextButton;
  using CNavigationSiteTextButton::LayoutRefreshRequested;
  using CNavigationSiteTextButton::m_values;
  // One render's fetch, as the panel makes it: under the panel's lock, on reset values.
  void Fetch()
  {
    m_lock.Lock();
    ResetNavigationValues();
    GetNavigationValuesFromMachine();
    m_lock.Unlock();
  }
};

class NavigationSiteText : public viewstest::ViewHost {
protected:
  std::unique_ptr<TestNavigationText> Make()
  {
    return std::make_unique<TestNavigationText>(frame, Placeholder(10, 10, 200, 100), RGB(255, 255, 255), 0);
  }
};

TEST_F(NavigationSiteText, WithoutDataThePanelShowsAnEmptyRecord)
{
  auto panel = Make();
  panel->m_values.pointName = L"old";
  panel->Fetch();
  const SiteTextValues& v = panel->m_values;
  EXPECT_EQ(v.station, CNavigationDetails::kUnset);
  EXPECT_EQ(v.horizontalRMS, CNavigationDetails::kUnset);
  EXPECT_TRUE(v.furtherText1.IsEmpty());
  EXPECT_EQ(v.guidanceMode, 0);
  // The empty record's point kind (unclassified) has no label.
  EXPECT_TRUE(v.pointName.IsEmpty());
  EXPECT_FALSE(v.positionQualityGood);
}

TEST_F(NavigationSiteText, TheDetailsOfTheDataAreCopiedAndDetachingReturnsToTheEmptyRecord)
{
  CNavigationData data;
  data.SetRMSValues(0.02, 0.03);
  data.SetTargetStation(120.0);
  auto panel = Make();
  panel->SetNavigationData(&data);
  panel->Fetch();
  CNavigationDetails details;
  data.GetNavigationDetails(details);
  EXPECT_EQ(panel->m_values.horizontalRMS, 0.02);
  EXPECT_EQ(panel->m_values.verticalRMS, 0.03);
  EXPECT_EQ(panel->m_values.previousVerticalRMS, 0.03);
  EXPECT_EQ(panel->m_values.unshownValue, details.TargetStation);
  EXPECT_EQ(panel->m_values.positionSensorText, details.QualityText);
  panel->SetNavigationData(nullptr);
  panel->Fetch();
  EXPECT_EQ(panel->m_values.horizontalRMS, CNavigationDetails::kUnset);
}

// The refresh follows a precision across its maximum; a value equal to the maximum counts as
// below it.
TEST_F(NavigationSiteText, APrecisionPassingItsMaximumRefreshesTheLayoutAndReachingItDoesNot)
{
  struct Case {
    const char* name;
    double previous, value;
    bool refresh;
  } cases[] = {
      {"below to the maximum", 0.04, 0.05, false},
      {"the maximum to just above", 0.05, 0.0500001, true},
      {"above to the maximum", 0.07, 0.05, true},
      {"below to below", 0.01, 0.02, false},
      {"above to above", 0.06, 0.09, false},
  };
  for (const Case& c : cases) {
    for (bool vertical : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (vertical ? " (vertical)" : " (horizontal)"));
      CNavigationData data;
      data.SetRMSValues(vertical ? 0.01 : c.value, vertical ? c.value : 0.01);
      CNavigationDetails details;
      data.GetNavigationDetails(details);
      auto panel = Make();
      panel->SetMaxRMSValues(0.05, 0.05);
      SiteTextValues& v = panel->m_values;
      // The quality as the details hold it, so only the precision decides.
      v.positionSensorText = details.QualityText;
      v.positionQualityGood = details.AcceptablePositionQuality;
      v.previousHorizontalRMS = vertical ? 0.01 : c.previous;
      v.previousVerticalRMS = vertical ? c.previous : 0.01;
      panel->SetNavigationData(&data);
      panel->Fetch();
      EXPECT_EQ(panel->LayoutRefreshRequested(), c.refresh);
      EXPECT_EQ(vertical ? v.previousVerticalRMS : v.previousHorizontalRMS, c.value);
    }
  }
}

TEST_F(NavigationSiteText, AChangedQualityRefreshesTheLayoutAndAnEqualOneDoesNot)
{
  CNavigationData data;
  data.SetAcceptablePositionQuality(true);
  auto panel = Make();
  panel->SetNavigationData(&data);
  panel->Fetch();
  // The panel starts with a good quality flag and an unknown count: the first copy matches.
  EXPECT_FALSE(panel->LayoutRefreshRequested());
  auto second = Make();
  data.SetAcceptablePositionQuality(false);
  second->SetNavigationData(&data);
  second->Fetch();
  EXPECT_TRUE(second->LayoutRefreshRequested());
}

TEST_F(NavigationSiteText, EachPointKindNamesItsLabelAndOtherCodesHaveNone)
{
  const wchar_t* expected[] = {L"POB ", L"PC ", L"PT ", L"TS ", L"TT ", L"ST ", L"SS ",
                               L"CC ",  L"SC ", L"CS ", L"END ", L"PVI ", L"PVC ", L"PVT "};
  for (int code = 0; code < 14; ++code) {
    CString label;
    label.Format(CNavigationSiteTextButton::PointLabelFormat(code), L"");
    EXPECT_EQ(label, CString(expected[code])) << code;
  }
  EXPECT_EQ(CNavigationSiteTextButton::PointLabelFormat(-1), nullptr);
  EXPECT_EQ(CNavigationSiteTextButton::PointLabelFormat(14), nullptr);
  EXPECT_EQ(CNavigationSiteTextButton::PointLabelFormat(CNavigationDetails::kUnclassified), nullptr);
}

} // namespace
