// The soft wand dialog run modally with typed entry: the rear distances are stored negative and
// shown positive, no rear hides the rear rows and keeps their values, Cancel keeps everything.
#include "rigvane/dialogs/SoftWandDlg.h"

#include "rigvane/tests/dialogs/CabDialogsTestSupport.h"

namespace softwandtest {

using Dlg = CSoftWandDlg;

// Runs the dialog with steps that read and type into its fields and then press OK or Cancel, and
// checks the dialog's own members after RunModal has returned. The constructor takes the name, the
// front straight and radius, the rear straight and radius, and the flag for no rear.
class SoftWandDlgTest : public cabdlgtest::CabDialogsFixture {};

// The sign is turned both ways: a stored -2.5 shows as 2.5, and a typed 3 is stored as -3.0. The
// rear radius is left alone and must come back as -30.0, not 30.0.
TEST_F(SoftWandDlgTest, RearDistancesShowPositiveAndAreStoredNegative)
{
  Dlg dlg(L"Screed Centre", 1.5, 20.0, -2.5, -30.0, false);
  std::wstring rearShown, poi;
  bool rearVisible = false;
  const INT_PTR result = RunModal(dlg, [&] {
    rearShown = Text(Item(dlg, Dlg::kRearStraight));
    poi = Text(Item(dlg, Dlg::kPoi));
    rearVisible = Shown(dlg, Dlg::kRearStraight) && Shown(dlg, Dlg::kRearRadiusLabel);
    TypeInto(dlg, Dlg::kRearStraight, L"3");
    TypeInto(dlg, Dlg::kStraight, L"4.25");
    ClickOk(dlg);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(rearShown.rfind(L"2.5", 0), 0u) << "shown: " << rearShown;
  EXPECT_EQ(poi, L"Screed Centre");
  EXPECT_TRUE(rearVisible);
  EXPECT_DOUBLE_EQ(dlg.m_dRearStraight, -3.0);
  EXPECT_DOUBLE_EQ(dlg.m_dStraight, 4.25);
  EXPECT_DOUBLE_EQ(dlg.m_dRadius, 20.0);
  EXPECT_DOUBLE_EQ(dlg.m_dRearRadius, -30.0);
}

TEST_F(SoftWandDlgTest, NoRearHidesTheRearRowsAndKeepsTheirValues)
{
  Dlg dlg(L"", 1.0, 2.0, -2.5, -7.0, true);
  // Starts as true, the failing value, so the check cannot pass unless the step really looked at
  // the rows.
  bool anyRearShown = true, frontShown = false;
  const INT_PTR result = RunModal(dlg, [&] {
    anyRearShown = false;
    for (UINT id : {Dlg::kRearStraight, Dlg::kRearRadius, Dlg::kRearStraightLabel, Dlg::kRearRadiusLabel})
      anyRearShown = anyRearShown || Shown(dlg, id);
    frontShown = Shown(dlg, Dlg::kStraight) && Shown(dlg, Dlg::kRadius);
    // A front value is changed so that OK has something to store, while the hidden rear values
    // must keep their sign and size.
    TypeInto(dlg, Dlg::kRadius, L"12");
    ClickOk(dlg);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_FALSE(anyRearShown);
  EXPECT_TRUE(frontShown);
  EXPECT_DOUBLE_EQ(dlg.m_dRadius, 12.0);
  EXPECT_DOUBLE_EQ(dlg.m_dRearStraight, -2.5);
  EXPECT_DOUBLE_EQ(dlg.m_dRearRadius, -7.0);
}

// A 9 is typed into every field, so a value that slipped through Cancel would show as 9 or, for
// the rear, -9.
TEST_F(SoftWandDlgTest, CancelKeepsAllFourValues)
{
  Dlg dlg(L"Blade", 1.0, 2.0, -3.0, -4.0, false);
  const INT_PTR result = RunModal(dlg, [&] {
    for (UINT id : {Dlg::kStraight, Dlg::kRadius, Dlg::kRearStraight, Dlg::kRearRadius})
      TypeInto(dlg, id, L"9");
    ClickCancel(dlg);
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_DOUBLE_EQ(dlg.m_dStraight, 1.0);
  EXPECT_DOUBLE_EQ(dlg.m_dRadius, 2.0);
  EXPECT_DOUBLE_EQ(dlg.m_dRearStraight, -3.0);
  EXPECT_DOUBLE_EQ(dlg.m_dRearRadius, -4.0);
}

} // namespace softwandtest
