// The steering transition dialog run modally: shares shown as percentages and handed back as
// fractions, the check box enabling the deviation rows, its own state when it may not be changed,
// and the percent-only layout that still returns all eight values.
#include "rigvane/dialogs/TransitionDlg.h"

#include "rigvane/tests/dialogs/CabDialogsTestSupport.h"

namespace transitiontest {

using Dlg = CTransitionDlg;

class TransitionDlgTest : public cabdlgtest::CabDialogsFixture {};

TEST_F(TransitionDlgTest, AnExitPercentageOf25ReachesTheOwnerAsAQuarter)
{
  // The arguments are the entry length and share, the exit length and share, the entry and exit
  // deviations, then whether auto adjust is on and whether it may be changed.
  Dlg dlg(10.0, 0.5, 12.0, 0.4, 0.1, 0.2, true, true);
  std::wstring entryShown;
  const INT_PTR result = RunModal(dlg, [&] {
    entryShown = Text(Item(dlg, Dlg::kEntryPercentBefore));
    TypeInto(dlg, Dlg::kExitPercentBefore, L"25");
    TypeInto(dlg, Dlg::kExitLength, L"15");
    ClickOk(dlg);
  });
  EXPECT_EQ(result, IDOK);
  // Only the start of the text is compared, so a percent sign or unit may follow the 50 that
  // stands for the share 0.5.
  EXPECT_EQ(entryShown.rfind(L"50", 0), 0u) << entryShown;
  // The typed 25 is divided by 100 on the way out, while the length typed beside it is handed back
  // as it stands.
  EXPECT_DOUBLE_EQ(dlg.m_dExitPercentBefore, 0.25);
  EXPECT_DOUBLE_EQ(dlg.m_dExitLength, 15.0);
  EXPECT_DOUBLE_EQ(dlg.m_dEntryLength, 10.0);
  EXPECT_DOUBLE_EQ(dlg.m_dEntryPercentBefore, 0.5);
  EXPECT_DOUBLE_EQ(dlg.m_dEntryMaxDeviation, 0.1);
  EXPECT_DOUBLE_EQ(dlg.m_dExitMaxDeviation, 0.2);
  EXPECT_TRUE(dlg.m_bAutoAdjust);
}

// The percentages show whole percent; OK after changing only a length, one percentage passed
// through on the way, hands back the shares the owner gave, not the whole percent they show as.
TEST_F(TransitionDlgTest, SharesLeftAloneKeepTheirFractionsOfAPercent)
{
  // No share here is a whole percent: 0.125 is 12.5 and 0.4375 is 43.75. Handing back the
  // displayed whole percent would give 0.12 or 0.13 for the first, so the comparisons below catch
  // a value rebuilt from its text.
  Dlg dlg(10.0, 0.125, 12.0, 0.4375, 0.025, 0.0333, true, true);
  std::wstring entryShown;
  const INT_PTR result = RunModal(dlg, [&] {
    entryShown = Text(Item(dlg, Dlg::kEntryPercentBefore));
    // Passing through a percentage reads its whole percent back on leaving it.
    ::SetFocus(Item(dlg, Dlg::kEntryMaxDeviation));
    dlgtest::Pump();
    // Typing here takes the focus away from the entry deviation, which is the moment its shortened
    // text is read back; its 0.025 must survive that.
    TypeInto(dlg, Dlg::kExitLength, L"15");
    ClickOk(dlg);
  });
  EXPECT_EQ(result, IDOK);
  // Confirms that the display did drop the half percent; otherwise the kept fractions would prove
  // nothing.
  EXPECT_EQ(entryShown.find(L'.'), std::wstring::npos) << entryShown;
  EXPECT_DOUBLE_EQ(dlg.m_dExitLength, 15.0);
  EXPECT_DOUBLE_EQ(dlg.m_dEntryPercentBefore, 0.125);
  EXPECT_DOUBLE_EQ(dlg.m_dExitPercentBefore, 0.4375);
  EXPECT_DOUBLE_EQ(dlg.m_dEntryMaxDeviation, 0.025);
  EXPECT_DOUBLE_EQ(dlg.m_dExitMaxDeviation, 0.0333);
}

TEST_F(TransitionDlgTest, TheCheckBoxEnablesTheDeviationRows)
{
  // The permission alone decides whether the box is enabled, and the check state alone decides the
  // deviation rows. Unchecked, allowed and clicked once ends checked with the rows enabled;
  // checked but not allowed keeps the rows enabled beside a disabled box.
  const struct {
    bool autoAdjust, allowed;
    bool clicked; // the box clicked once while up
    bool boxEnabled, deviationsEnabled, autoAfter;
  } cases[] = {
      {true, true, false, true, true, true},     {false, true, false, true, false, false},
      {false, true, true, true, true, true},     {true, true, true, true, false, false},
      {true, false, false, false, true, true},   {false, false, false, false, false, false},
      {false, false, true, false, false, false}, // a disabled box takes no click
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.autoAdjust << c.allowed << c.clicked);
    Dlg dlg(1.0, 0.1, 1.0, 0.1, 0.05, 0.05, c.autoAdjust, c.allowed);
    bool box = false, deviations = false;
    const INT_PTR result = RunModal(dlg, [&] {
      // The click comes before the states are read, so they show what the dialog did in response
      // and not how it opened.
      if (c.clicked)
        ClickWindow(Item(dlg, Dlg::kAutoAdjust));
      box = Enabled(dlg, Dlg::kAutoAdjust);
      // Starts true and is narrowed by each control in turn, so it stays true only if both edits
      // and both labels are enabled.
      deviations = true;
      for (UINT id : {Dlg::kEntryMaxDeviation, Dlg::kExitMaxDeviation, Dlg::kEntryMaxDeviationLabel,
                      Dlg::kExitMaxDeviationLabel})
        deviations = deviations && Enabled(dlg, id);
      ClickOk(dlg);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(box, c.boxEnabled);
    EXPECT_EQ(deviations, c.deviationsEnabled);
    EXPECT_EQ(dlg.m_bAutoAdjust, c.autoAfter);
  }
}

TEST_F(TransitionDlgTest, PercentOnlyShowsTheExitLengthAndPercentageAndReturnsAllValues)
{
  Dlg dlg(10.0, 0.5, 12.0, 0.4, 0.1, 0.2, true, true);
  // Has to be set before the dialog is run, since it decides which controls are laid out.
  dlg.m_bPercentOnly = true;
  std::vector<UINT> shown;
  std::wstring percentLabel;
  const INT_PTR result = RunModal(dlg, [&] {
    // The visible ids are collected in the order of this list, edits before labels, and the
    // expected vector below follows the same order.
    for (UINT id : {Dlg::kAutoAdjust, Dlg::kEntryLength, Dlg::kEntryPercentBefore, Dlg::kEntryMaxDeviation,
                    Dlg::kExitLength, Dlg::kExitPercentBefore, Dlg::kExitMaxDeviation, Dlg::kEntryLengthLabel,
                    Dlg::kEntryPercentBeforeLabel, Dlg::kEntryMaxDeviationLabel, Dlg::kExitLengthLabel,
                    Dlg::kExitPercentBeforeLabel, Dlg::kExitMaxDeviationLabel})
      if (Shown(dlg, id))
        shown.push_back(id);
    percentLabel = Text(Item(dlg, Dlg::kExitPercentBeforeLabel));
    TypeInto(dlg, Dlg::kExitPercentBefore, L"30");
    ClickOk(dlg);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(shown, (std::vector<UINT>{Dlg::kExitLength, Dlg::kExitPercentBefore, Dlg::kExitLengthLabel,
                                      Dlg::kExitPercentBeforeLabel}));
  // With a single percentage on show the label is shortened; the full layout has "Percent before
  // element" here.
  EXPECT_EQ(percentLabel, L"Percent");
  EXPECT_DOUBLE_EQ(dlg.m_dExitPercentBefore, 0.3);
  // The hidden entry values and deviations never pass through the user's hands and must still come
  // back as they were given, next to the one share that was typed.
  EXPECT_DOUBLE_EQ(dlg.m_dEntryLength, 10.0);
  EXPECT_DOUBLE_EQ(dlg.m_dEntryPercentBefore, 0.5);
  EXPECT_DOUBLE_EQ(dlg.m_dEntryMaxDeviation, 0.1);
  EXPECT_DOUBLE_EQ(dlg.m_dExitMaxDeviation, 0.2);
  EXPECT_DOUBLE_EQ(dlg.m_dExitLength, 12.0);
  EXPECT_TRUE(dlg.m_bAutoAdjust);
}

TEST_F(TransitionDlgTest, TheLabelsComeFromTheirTexts)
{
  // Auto adjust is off, so the deviation rows are disabled, but their labels can still be read.
  Dlg dlg(1.0, 0.1, 1.0, 0.1, 0.05, 0.05, false, true);
  std::vector<std::wstring> labels;
  RunModal(dlg, [&] {
    for (UINT id :
         {Dlg::kEntryLengthLabel, Dlg::kEntryPercentBeforeLabel, Dlg::kEntryMaxDeviationLabel,
          Dlg::kExitLengthLabel, Dlg::kExitPercentBeforeLabel, Dlg::kExitMaxDeviationLabel, Dlg::kAutoAdjust})
      labels.push_back(Text(Item(dlg, id)));
    ClickCancel(dlg);
  });
  // The texts stand in the order in which the ids are read, entry rows, exit rows, then the check
  // box. The entry and exit rows share two of their texts, so only the two length labels tell the
  // groups apart.
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Radius entry length (max)", L"Percent before element",
                                               L"Percent radius deviation (max)", L"Radius exit length (max)",
                                               L"Percent before element", L"Percent radius deviation (max)",
                                               L"Auto adjust enable"}));
}

} // namespace transitiontest
