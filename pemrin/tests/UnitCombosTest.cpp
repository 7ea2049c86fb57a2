// The unit and precision combos: the names they list (restricted or not), the setting they
// select, and what a saving exchange stores.
#include "pemrin/PemrinStrings.h"
#include "pemrin/tests/ControlsTestSupport.h"

#include <string>
#include <vector>

using namespace controlstest;

namespace {

class UnitCombos : public ControlsFixture {};

using dlgtest::ComboItems;

std::wstring Name(UINT id)
{
  return PemrinString(id).GetString();
}

} // namespace

TEST_F(UnitCombos, RestrictedListsKeepTheirUnitsAndSaveTheChoice)
{
  Units().SetBearings(bearings_Degrees);
  Units().SetArea(area_SquareFeet);
  CControlsDlg* d = OpenControls([](CControlsDlg& dlg) {
    dlg.bearingUnits.Initialise(CQuantityUnits::Instance(), true);
    dlg.areaUnits.Initialise(nullptr, true);
  });
  const CQuantityUnits& u = Units();
  EXPECT_EQ(ComboItems(d->bearingUnits),
            (std::vector<std::wstring>{Name(u.BearingsString(0)), Name(u.BearingsString(3))}));
  EXPECT_EQ(d->bearingUnits.GetCurSel(), 1) << "the current setting, 3";
  EXPECT_EQ(ComboItems(d->areaUnits).size(), 2u);
  EXPECT_EQ(d->areaUnits.GetCurSel(), 0) << "square feet is not listed: the first item";

  Units().SetBearings(bearings_DMS);
  Units().SetArea(area_Acres);
  EXPECT_TRUE(d->UpdateData(TRUE));
  EXPECT_EQ(Units().Bearings(), bearings_Degrees);
  EXPECT_EQ(Units().Area(), area_SquareMeters);
}

TEST_F(UnitCombos, UnrestrictedListsNameEveryValue)
{
  Units().SetDistancePrecision(prec_2dp);
  CControlsDlg* d = OpenControls([](CControlsDlg& dlg) {
    dlg.precision.Initialise(nullptr);
    dlg.bearingUnits.Initialise(false);
  });
  const std::vector<std::wstring> precision = ComboItems(d->precision);
  ASSERT_EQ(precision.size(), 5u);
  EXPECT_EQ(precision[4], L"4 d.p.");
  EXPECT_EQ(d->precision.GetCurSel(), 2);
  const std::vector<std::wstring> bearings = ComboItems(d->bearingUnits);
  ASSERT_EQ(bearings.size(), 4u);
  EXPECT_EQ(bearings[2], L"Gons");
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(d->bearingUnits.GetItemData(i), static_cast<DWORD_PTR>(i)) << "the value is the item data";

  d->precision.SetCurSel(4);
  EXPECT_TRUE(d->UpdateData(TRUE));
  EXPECT_EQ(Units().DistancePrecision(), prec_4dp);
}

TEST_F(UnitCombos, TheAngleComboFollowsTheUnitRestriction)
{
  // The combo is given a unit system of its own; the shared one says the opposite about the
  // restriction, so the list shows whose restriction it follows and the saves show where they go.
  CQuantityUnits* given = CQuantityUnits::LocalInstance();
  ASSERT_NE(given, &Units());
  for (bool restricted : {false, true}) {
    SCOPED_TRACE(restricted ? "restricted" : "free");
    given->SetUnitRestriction(restricted);
    given->SetAngles(angles_Degrees);
    Units().SetUnitRestriction(!restricted);
    Units().SetAngles(angles_Degrees);
    CControlsDlg* d = OpenControls([given](CControlsDlg& dlg) { dlg.angleUnits.Initialise(given); });
    EXPECT_EQ(d->angleUnits.Units(), given) << "Initialise replaces the control set's units";
    EXPECT_EQ(d->angleUnits.SettingUnits(), given);
    const std::vector<std::wstring> items = ComboItems(d->angleUnits);
    EXPECT_EQ(items.size(), restricted ? 2u : 3u);
    EXPECT_EQ(items.back(), Name(given->AngleString(2)));
    EXPECT_EQ(static_cast<int>(d->angleUnits.GetItemData(d->angleUnits.GetCurSel())), 2);
    d->angleUnits.SetCurSel(0);
    EXPECT_TRUE(d->UpdateData(TRUE));
    EXPECT_EQ(given->Angles(), angles_DMS);
    EXPECT_EQ(Units().Angles(), angles_Degrees) << "the shared unit system was not the combo's";

    // The control set's units changed after Initialise: the save follows them, not the unit
    // system the list was filled from.
    given->SetAngles(angles_Degrees);
    d->angleUnits.SetUnits(&Units());
    EXPECT_TRUE(d->UpdateData(TRUE));
    EXPECT_EQ(Units().Angles(), angles_DMS);
    EXPECT_EQ(given->Angles(), angles_Degrees);
    d->DestroyWindow();
  }
  CQuantityUnits::DestroyLocalInstance(given);
}

TEST_F(UnitCombos, WithoutInitialiseOrSelectionNothingIsSaved)
{
  Units().SetHorizontalDistance(hdist_IntFeet);
  Units().SetDistancePrecision(prec_1dp);
  CControlsDlg* d = OpenControls([](CControlsDlg& dlg) { dlg.precision.Initialise(nullptr); });
  // The distance combo was never initialised; give it a list and a selection of its own.
  d->distanceUnits.AddString(L"Meters", 0, 0);
  d->distanceUnits.SetCurSel(0);
  d->precision.SetCurSel(-1);
  EXPECT_TRUE(d->UpdateData(TRUE));
  EXPECT_EQ(Units().HorizontalDistance(), hdist_IntFeet);
  EXPECT_EQ(Units().DistancePrecision(), prec_1dp);
}
