// The steering wizard step run modally: a shown empty width refuses the forward button with its
// message, a hidden one does not; the choice switches the offset and width rows only when told
// to; the forward button's text; with no choices and no road the step closes with what it was
// given.
#include "rigvane/dialogs/SteeringWizardDlg.h"

#include "rigvane/tests/dialogs/CabDialogsTestSupport.h"
#include "tessam/GeoDefs.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoTemplate.h"

#include <cwchar>

namespace steeringwizardtest {

using Dlg = CSteeringWizardDlg;

// The element index 2 serves as a marker: the road built further down has its named element at
// index 1, so the index tells a given feature from the list's own record. Names must stay under 33
// characters, since wcsncpy ends the string only when it has room to pad.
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
  // Shows the width row without giving it a value, which is the state the forward button has to
  // refuse.
  dlg.m_bShowWidth = true;
  bool stillUp = false;
  bool gaveUp = false;
  const INT_PTR result = RunModal(
      dlg,
      [&] {
        ClickOk(dlg);
        stillUp = ::IsWindowVisible(dlg.m_hWnd) != FALSE;
        // Needed to end the modal loop after the refusal; the result then shows that the forward
        // button did not close the step.
        ClickCancel(dlg);
      },
      &gaveUp);
  EXPECT_FALSE(gaveUp);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(stillUp);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
  EXPECT_NE(boxes[0].type & MB_ICONSTOP, 0u);
  // Compared exactly, as the refused step must leave the marker for "no value" as it was.
  EXPECT_EQ(dlg.m_dWidth, dialogtest::kUnset);
}

TEST_F(SteeringWizardDlgTest, WidthAndOffsetComeBackOnForward)
{
  // The rows differ in whether the width is shown, not in whether the step may close: both end
  // with OK and no message. The hidden width is never typed and has to come back as the unset
  // marker, not as zero.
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
    // The record of message boxes lasts for the whole test, so each case starts with an empty one
    // and a stray box is charged to the case that raised it.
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
  // With switching on, the first choice trades the offset row for the width row, and the second
  // and third show the offset. With it off the offset row stays, whichever button is pressed, but
  // the choice itself is still recorded.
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
    // Starts on a choice other than the one to be pressed, so the click has something to change:
    // pressing the first starts from 2, pressing the third from 1.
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
    // The step was cancelled, so the member must have followed the click itself and not waited for
    // the forward button.
    EXPECT_EQ(dlg.m_nChoice, c.choice);
    EXPECT_EQ(offset, c.offsetShown);
    EXPECT_EQ(width, c.widthShown);
  }
}

TEST_F(SteeringWizardDlgTest, TheForwardButtonReadsFinishOnTheLastStep)
{
  // Both texts are read from the same button, with only the last-step flag differing between the
  // passes; the heading must not depend on it.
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
  // Set before the step is run, as its windows are made from these flags. With a null road there
  // is no feature list to choose from either, so the given feature and offset have to come back.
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

// The feature list of a road whose one template (an unnamed grade, then "Kerb") is applied on
// both sides: the member feature is selected on opening, and the entry chosen in the list is the
// feature handed back (the list's own record, not the one given).
TEST_F(SteeringWizardDlgTest, TheFeatureChosenInTheListIsHandedBack)
{
  CGeoTemplate shape;
  shape.SetName(CString(L"Lane"));
  const wchar_t* names[] = {L"", L"Kerb"};
  // The names go by element position, which puts "Kerb" at index 1; that is the index looked for
  // in the list's record at the end.
  for (int k = 0; k < 2; ++k) {
    const double grade[2] = {-0.02, 3.0};
    shape.AddElement(geotemp_Grade, grade);
    shape.SetElementFeatureName(k, CString(names[k]));
  }
  CGeoRoad road;
  road.AddTemplate(&shape);
  // The application finds its template by name, so this text has to match the one set on the
  // shape.
  road.AddTemplateApplication(CString(L"Lane"), 0.0, geodef_BothSides);

  // The entries run left Kerb, centre line, right Kerb. Without a pick the preselected right Kerb,
  // side 2, comes back; entry 0 gives side 1 and entry 1 the centre line with side 3.
  const struct {
    int pick; // the list entry chosen while up (-1: none)
    const wchar_t* name;
    int side;
  } cases[] = {{-1, L"Kerb", 2}, {0, L"Kerb", 1}, {1, kCentreLineFeatureName, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pick);
    Dlg dlg(&road, Feature(L"Kerb", 2), 0.0);
    std::wstring shownAtStart;
    int entries = 0;
    RunModal(dlg, [&] {
      HWND combo = Item(dlg, Dlg::kFeature);
      entries = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
      const int selected = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
      wchar_t text[64] = {};
      // CB_GETCURSEL gives -1 when nothing is selected; the text then stays empty and the check
      // for "Kerb" fails instead of reading a bad entry.
      if (selected >= 0)
        ::SendMessageW(combo, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(text));
      shownAtStart = text;
      // CB_SETCURSEL sends the parent no selection notice, so the step has to read the list itself
      // to learn of this pick.
      if (c.pick >= 0)
        ::SendMessageW(combo, CB_SETCURSEL, c.pick, 0);
      ClickOk(dlg);
    });
    // Two elements on two sides and the centre line would make five; the unnamed grade adds no
    // entry on either side, which leaves three.
    EXPECT_EQ(entries, 3) << "left Kerb, the centre line, right Kerb";
    EXPECT_EQ(shownAtStart.find(L"Kerb") != std::wstring::npos, true) << shownAtStart;
    EXPECT_EQ(std::wstring(dlg.m_feature.name), c.name);
    EXPECT_EQ(dlg.m_feature.side, c.side);
    // The index is compared for the two Kerb entries only, as the centre line is not an element of
    // the template.
    if (c.side != 3) {
      EXPECT_EQ(dlg.m_feature.elementIndex, 1) << "the list's record";
    }
  }
}

TEST_F(SteeringWizardDlgTest, AHiddenFeatureListKeepsTheGivenFeature)
{
  Dlg dlg(nullptr, Feature(L"Edge", 1), 0.0);
  dlg.m_bShowFeature = false;
  bool listShown = true;
  RunModal(dlg, [&] {
    listShown = Shown(dlg, Dlg::kFeature);
    ClickOk(dlg);
  });
  EXPECT_FALSE(listShown);
  EXPECT_EQ(std::wstring(dlg.m_feature.name), L"Edge");
  // The index 2 given at the start shows that the record is the caller's own, untouched by a list
  // that was never shown.
  EXPECT_EQ(dlg.m_feature.elementIndex, 2);
}

} // namespace steeringwizardtest
