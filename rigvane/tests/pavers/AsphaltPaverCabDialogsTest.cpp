// The asphalt paver's cab dialogs from its menus: the steering options of a Navitronic-family
// paver behind the machine's "Steer indication..." and the screed list behind "Add/Edit...". A
// request makes the dialog, its end takes an accepted result and always deletes it.
#include "rigvane/tests/pavers/AsphaltPaverTestSupport.h"

#include "dovrel/sensor/MenuTree.h"
#include "rigvane/pavers/AsphaltScreedsEditDlg.h"
#include "rigvane/pavers/AsphaltSteeringOptionsDlg.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace asphalttest;

constexpr int kSteerIndication = 77;

TEST(AsphaltPaverCabDialogs, SteerIndicationOpensTheSteeringOptionsOnlyForTheNavitronicFamily)
{
  struct Case {
    const wchar_t* control;
    bool opens;
  };
  for (const Case& c : {Case{L"Navitronic", true}, Case{L"NavitronicCAN", true}, Case{L"Kordel", false}}) {
    SCOPED_TRACE(testing::Message() << CStringA(c.control).GetString());
    MadeAsphaltPaver made = MakeAsphaltPaver(Spec(c.control));
    TestAsphaltPaver& paver = *made.paver;
    paver.SetSteerIndicationId(kSteerIndication);
    CWnd* dialog = nullptr;
    unsigned result = 0;
    const bool handled = paver.MenuRequest(kSteerIndication, &dialog, nullptr, 0, result);
    EXPECT_EQ(handled && dynamic_cast<CAsphaltSteeringOptionsDlg*>(dialog) != nullptr, c.opens);
    if (!c.opens)
      continue;
    bool save = false;
    EXPECT_TRUE(paver.EndMenuRequest(kSteerIndication, IDCANCEL, save));
    EXPECT_EQ(paver.saves, 0) << "a cancelled dialog saves nothing";
  }
}

TEST(AsphaltPaverCabDialogs, AnAcceptedSteeringOptionsDialogSavesTheFileAndAnUnsetIdOpensNothing)
{
  MadeAsphaltPaver made = MakeAsphaltPaver(Spec(L"Navitronic"));
  TestAsphaltPaver& paver = *made.paver;
  CWnd* dialog = nullptr;
  unsigned result = 0;
  // Without an alignment the machine hands out no "Steer indication..." id: no id opens the
  // steering options then.
  paver.SetSteerIndicationId(0);
  paver.MenuRequest(kSteerIndication, &dialog, nullptr, 0, result);
  EXPECT_EQ(dynamic_cast<CAsphaltSteeringOptionsDlg*>(dialog), nullptr);

  paver.SetSteerIndicationId(kSteerIndication);
  ASSERT_TRUE(paver.MenuRequest(kSteerIndication, &dialog, nullptr, 0, result));
  ASSERT_NE(dialog, nullptr);
  bool save = false;
  EXPECT_TRUE(paver.EndMenuRequest(kSteerIndication, IDOK, save));
  EXPECT_EQ(paver.saves, 1);
  // A second request makes a dialog again (the first went at its end).
  CWnd* again = nullptr;
  ASSERT_TRUE(paver.MenuRequest(kSteerIndication, &again, nullptr, 0, result));
  EXPECT_NE(again, nullptr);
}

class AsphaltPaverScreedList : public testing::Test {
protected:
  void SetUp() override
  {
    made = MakeAsphaltPaver(Spec(L"Kordel"));
    paver().ScreedList().clear();
    paver().ScreedList()[L"Narrow"] = DualPaverScreed{L"Narrow", 3.0, 1.5};
    paver().ScreedList()[L"Wide"] = DualPaverScreed{L"Wide", 6.0, 3.0};
    ASSERT_TRUE(paver().SetCurrentScreed(L"Narrow"));
    std::vector<MenuTree> menus;
    paver().GetControlMenuIDs(100, menus);
    editId = static_cast<unsigned>(paver().ScreedEditMenuID());
  }
  TestAsphaltPaver& paver() { return *made.paver; }

  // Opens the list from "Add/Edit..." and stands for the operator's edits: the dialog ends with
  // the given list and current name.
  CAsphaltScreedsEditDlg* Open()
  {
    CWnd* dialog = nullptr;
    unsigned result = 0;
    EXPECT_TRUE(paver().MenuRequest(editId, &dialog, nullptr, 0, result));
    return dynamic_cast<CAsphaltScreedsEditDlg*>(dialog);
  }
  static CAsphaltScreedsEditDlg::Screeds Edited()
  {
    CAsphaltScreedsEditDlg::Screeds screeds;
    screeds[L"Wide"] = DualPaverScreed{L"Wide", 7.5, 2.0};
    screeds[L"Extra"] = DualPaverScreed{L"Extra", 9.0, 4.5};
    return screeds;
  }

  MadeAsphaltPaver made;
  unsigned editId = 0;
};

TEST_F(AsphaltPaverScreedList, TheListOpensWithThePaversScreedsAndTheCurrentName)
{
  CAsphaltScreedsEditDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  CAsphaltScreedsEditDlg::Screeds shown;
  CString current;
  dialog->GetScreeds(shown, current);
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown.count(L"Wide"), 1u);
  EXPECT_EQ(current, CString(L"Narrow"));
}

TEST_F(AsphaltPaverScreedList, AnAcceptedListReplacesThePaversAndItsChoiceBecomesCurrentWithItsWidths)
{
  CAsphaltScreedsEditDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  dialog->SetScreeds(Edited(), L"Wide");
  bool save = false;
  EXPECT_TRUE(paver().EndMenuRequest(editId, IDOK, save));
  EXPECT_EQ(paver().ScreedList().size(), 2u);
  EXPECT_EQ(paver().ScreedList().count(L"Narrow"), 0u) << "deleted in the dialog";
  EXPECT_EQ(paver().CurrentScreedName(), CString(L"Wide"));
  EXPECT_DOUBLE_EQ(paver().CurrentImplement()->Width(), 7.5) << "the edited width, not the old 6.0";
  EXPECT_EQ(paver().saves, 1);
}

TEST_F(AsphaltPaverScreedList, ACancelledListChangesNothing)
{
  CAsphaltScreedsEditDlg* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  dialog->SetScreeds(Edited(), L"Extra");
  bool save = false;
  EXPECT_TRUE(paver().EndMenuRequest(editId, IDCANCEL, save));
  EXPECT_EQ(paver().ScreedList().size(), 2u);
  EXPECT_EQ(paver().ScreedList().count(L"Narrow"), 1u);
  EXPECT_EQ(paver().CurrentScreedName(), CString(L"Narrow"));
  EXPECT_EQ(paver().saves, 0);
}

} // namespace
