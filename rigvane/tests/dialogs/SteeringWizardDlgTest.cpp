// The steering wizard step run modally: a shown empty width refuses the forward button with its
// message, a hidden one does not; the choice switches the offset and width rows only when told
// to; the forward button's text; with no choices and no road the step closes with what it was
// given.
#include "rigvane/dialogs/SteeringWizardDlg.h"

#include "rigvane/tests/dialogs/CabDialogsTestSupport.h"

#include <cwchar>

namespace steeringwizardtest {

using Dlg = CSteeringWizardDlg;

geotemp_RoadFeature Feature(const wchar_t* name, int side)
{
  geotemp_RoadFeature feature;
  std::wcsncpy(feature.name, name, 33);
  feature.side = side;
  feature.elementIndex = 2;
  feature.type = 25;
  return feature;
}

class SteeringWizardDlgTest : public cabdlgtest::CabDialogsFixture {};

TEST_F(SteeringWizardDlgTest, AShownEmptyWidthRefusesTheForwardButton)
{
  Dlg dlg(nullptr, Feature(L"Kerb", 1), 0.75);
  dlg.m_bShowWidth = true;
  bool stillUp = false;
  bool gaveUp = false;
  const INT_PTR result = RunModal(
      dlg,
      [&] {
        ClickOk(dlg);
        stillUp = ::IsWindowVisible(dlg.m_hWnd) != FALSE;
        ClickCancel(dlg);
      },
      &gaveUp);
  EXPECT_FALSE(gaveUp);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(stillUp);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
  EXPECT_NE(boxes[0].type & MB_ICONSTOP, 0u);
  EXPECT_EQ(dlg.m_dWidth, dialogtest::kUnset);
}

TEST_F(SteeringWizardDlgTest, WidthAndOffsetComeBackOnForward)
{
  const struct {
    bool showWidth;
    const wchar_t* typedWidth; // null: left as it is (empty)
    double width;
  } cases[] = {
      {true, L"3.5", 3.5},
      {false, nullptr, dialogtest::kUnset}, // a hidden empty width is no reason to refuse
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.showWidth);
    boxes.clear();
    Dlg dlg(nullptr, Feature(L"Edge", 2), 0.75);
    dlg.m_bShowWidth = c.showWidth;
    const INT_PTR result = RunModal(dlg, [&] {
      if (c.typedWidth)
        TypeInto(dlg, Dlg::kWidth, c.typedWidth);
      TypeInto(dlg, Dlg::kOffset, L"-1.25");
      ClickOk(dlg);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dlg.m_dWidth, c.width);
    EXPECT_DOUBLE_EQ(dlg.m_dOffset, -1.25);
  }
}

TEST_F(SteeringWizardDlgTest, ChoicesSwitchTheRowsOnlyWhenTold)
{
  const struct {
    bool switches;
    UINT pressed;
    std::uint32_t choice;
    bool offsetShown, widthShown;
  } cases[] = {
      {true, Dlg::kChoice1, 1, false, true},  {true, Dlg::kChoice2, 2, true, false},
      {true, Dlg::kChoice3, 3, true, false},  {false, Dlg::kChoice1, 1, true, false},
      {false, Dlg::kChoice3, 3, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.switches << " " << c.choice);
    Dlg dlg(nullptr, Feature(L"Edge", 2), 0.5);
    dlg.m_bChoiceSwitchesFields = c.switches;
    dlg.m_nChoice = c.pressed == Dlg::kChoice1 ? 2 : 1;
    dlg.m_choice1Text = L"Fixed width";
    bool offset = false, width = false;
    std::wstring firstText;
    RunModal(dlg, [&] {
      firstText = Text(Item(dlg, Dlg::kChoice1));
      ClickWindow(Item(dlg, c.pressed));
      offset = Shown(dlg, Dlg::kOffset) && Shown(dlg, Dlg::kOffsetLabel);
      width = Shown(dlg, Dlg::kWidth) && Shown(dlg, Dlg::kWidthLabel);
      ClickCancel(dlg);
    });
    EXPECT_EQ(firstText, L"Fixed width");
    EXPECT_EQ(dlg.m_nChoice, c.choice);
    EXPECT_EQ(offset, c.offsetShown);
    EXPECT_EQ(width, c.widthShown);
  }
}

TEST_F(SteeringWizardDlgTest, TheForwardButtonReadsFinishOnTheLastStep)
{
  for (bool last : {false, true}) {
    Dlg dlg(nullptr, Feature(L"Edge", 2), 0.0);
    dlg.m_bLastStep = last;
    dlg.m_heading = L"Right Side of Screed";
    std::wstring forward, heading;
    RunModal(dlg, [&] {
      forward = Text(dlg.OkButton()->m_hWnd);
      heading = Text(Item(dlg, Dlg::kHeading));
      ClickCancel(dlg);
    });
    EXPECT_EQ(forward, last ? L"Finish" : L"Next");
    EXPECT_EQ(heading, L"Right Side of Screed");
  }
}

TEST_F(SteeringWizardDlgTest, WithNoChoicesAndNoRoadItClosesWithWhatItWasGiven)
{
  Dlg dlg(nullptr, Feature(L"Kerb", 1), 0.6);
  dlg.m_bShowChoice1 = dlg.m_bShowChoice2 = dlg.m_bShowChoice3 = false;
  bool anyChoice = true;
  const INT_PTR result = RunModal(dlg, [&] {
    anyChoice = Shown(dlg, Dlg::kChoice1) || Shown(dlg, Dlg::kChoice2) || Shown(dlg, Dlg::kChoice3);
    ClickOk(dlg);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(anyChoice);
  EXPECT_EQ(std::wstring(dlg.m_feature.name), L"Kerb");
  EXPECT_EQ(dlg.m_feature.side, 1);
  EXPECT_DOUBLE_EQ(dlg.m_dOffset, 0.6);
}

} // namespace steeringwizardtest
