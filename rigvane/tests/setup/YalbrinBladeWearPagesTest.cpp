// The blade-wear pages in a wizard sheet on the headless screen, driven by clicks on the sheet's
// buttons and keys in the distance edits: the geometry's third side and its refusals on Next and
// on Finish, Back keeping the typed values unchecked, the buttons a page's index and last-page
// flag give, the wear entries, the bolts and warning pages' texts, and the dozer's wear wizard
// (bolts, left and right entries) as its owner reads it after Finish.
#include "rigvane/setup/YalbrinBladeWearPages.h"
#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "dovrel/tests/dialogs/WizardSheetDriver.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/KeypadIds.h"
#include "platform/gui/PropSheet.h"
#include "testsupport/ModalScript.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace yalbrin_blade_wear_test {

using GeometryPage = CYalbrinBladeWearSetupDlg;
using Entry = CYalbrinBladeWearEntryDlg;
using Bolts = CYalbrinBladeWearBoltsDlg;
using Warning = CYalbrinWarningDlg;

constexpr double kUnset = 2e-308;
constexpr const wchar_t* kNullValue = L"Null value not allowed";
constexpr const wchar_t* kInvalid = L"Invalid Measurement";
constexpr UINT kStopBox = MB_OK | MB_ICONSTOP;

class BladeWearPagesTest : public dialogtest::DialogsFixture, protected dialogtest::WizardSheetDriver<CWizardSheet> {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    CQuantityUnits::Instance()->SetVerticalDistance(vdist_Meters);
    CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  }
  void TearDown() override
  {
    DialogsFixture::TearDown();
    CloseSheet();
  }

  // A sheet of the pages, in their order, shown modeless; each page is told the sheet.
  void Open(std::vector<CYalbrinWizardPage*> pages)
  {
    OpenSheet(pages, [this](CYalbrinWizardPage& page) { page.m_pWizard = sheet.get(); });
  }
  // Types `text` into edit `id` of `page` as the operator does: into it from another control.
  void TypeInto(CWnd& page, UINT id, UINT other, const wchar_t* text)
  {
    // A page's first edit may hold the focus from its activation: the focus leaves it first.
    ::SetFocus(sheet->m_hWnd);
    ClickWindow(Item(page, other));
    ClickWindow(Item(page, id));
    Type(text);
    dlgtest::Pump();
  }
  std::vector<std::wstring> BoxTexts() const
  {
    std::vector<std::wstring> texts;
    for (const auto& b : boxes)
      texts.push_back(b.text);
    return texts;
  }

};

// The geometry page's check on Next (first of two pages) and on Finish (last page after a
// warning page): the third side, or the refusal that keeps the page and the results.
TEST_F(BladeWearPagesTest, GeometryDerivesTheThirdSideOrRefusesOnNextAndOnFinish)
{
  struct Case {
    double slant, above;
    const wchar_t* refusal; // null: accepted
    double horizontal;
  };
  const Case cases[] = {
      {0.25, 0.15, nullptr, 0.2},
      {0.3, 0.3, nullptr, 0.0},
      {0.15, 0.25, kInvalid, 0.0},
      {kUnset, 0.1, kNullValue, 0.0},
      {0.2, kUnset, kNullValue, 0.0},
      {-0.2, -0.2, nullptr, 0.0},
      // Negative values whose third side would be the root of a negative number.
      {-0.1, -0.3, kInvalid, 0.0},
  };
  constexpr double kOldHorizontal = 7.0;
  for (const Case& c : cases) {
    for (bool onFinish : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.slant << " / " << c.above << (onFinish ? " Finish" : " Next"));
      boxes.clear();
      auto* geometry = new GeometryPage(L"Blade Geometry", c.slant, c.above, kOldHorizontal, onFinish ? 1 : 0, onFinish);
      if (onFinish) {
        Open({new Warning(L"Blade Geometry", L"Bolts level", 13412, 0, false), geometry});
        PressSheet(ID_WIZNEXT);
        ASSERT_EQ(Active(), 1);
        PressSheet(ID_WIZFINISH);
      } else {
        Open({geometry, new Entry(L"Left Blade Wear", 0.1, 1, true)});
        PressSheet(ID_WIZNEXT);
      }
      if (c.refusal) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.refusal);
        EXPECT_EQ(boxes[0].type, kStopBox);
        EXPECT_EQ(Active(), onFinish ? 1 : 0) << "the page stays";
        EXPECT_LT(Result(), 0) << "the wizard runs on";
        EXPECT_EQ(geometry->m_dHorizontal, kOldHorizontal);
      } else {
        EXPECT_TRUE(boxes.empty());
        EXPECT_NEAR(geometry->m_dHorizontal, c.horizontal, 1e-12);
        EXPECT_EQ(geometry->m_dSlant, c.slant);
        EXPECT_EQ(geometry->m_dAbove, c.above);
        if (onFinish)
          EXPECT_EQ(Result(), 1);
        else
          EXPECT_EQ(Active(), 1);
      }
    }
  }
}

TEST_F(BladeWearPagesTest, TypedMeasurementsIncludingNegativeOnesAreTaken)
{
  auto* geometry = new GeometryPage(L"Blade Geometry", kUnset, kUnset, kUnset, 0, true);
  Open({geometry});
  EXPECT_EQ(Text(Item(*geometry, GeometryPage::kSlantLabel)), L"Slant (1)");
  EXPECT_EQ(Text(Item(*geometry, GeometryPage::kAboveLabel)), L"Above(2)");
  EXPECT_EQ(Text(Item(*geometry, CYalbrinWizardPage::kText)),
            L"Without raising the blade from the planar rigid surface, enter the measurements of the cutting edge.");
  EXPECT_EQ(Title(), L"Blade Geometry");
  TypeInto(*geometry, GeometryPage::kSlant, GeometryPage::kAbove, L"-0.3");
  TypeInto(*geometry, GeometryPage::kAbove, GeometryPage::kSlant, L"-0.3");
  PressSheet(ID_WIZFINISH);
  EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? L"" : boxes[0].text);
  EXPECT_DOUBLE_EQ(geometry->m_dSlant, -0.3);
  EXPECT_DOUBLE_EQ(geometry->m_dAbove, -0.3);
  EXPECT_DOUBLE_EQ(geometry->m_dHorizontal, 0.0);
  EXPECT_EQ(Result(), 1);
}

// With the keypads on (as on the machine), a tap on an edit opens the numeric keypad, whose keys
// enter the measurement.
TEST_F(BladeWearPagesTest, MeasurementsEnteredOnTheKeypadGiveTheThirdSide)
{
  auto* geometry = new GeometryPage(L"Blade Geometry", 0.3, 0.1, kUnset, 0, true);
  Open({geometry});
  CQuantityUnits::Instance()->EnablePopUps(1);
  auto keypadEntry = [&](UINT id, std::vector<int> keys) {
    std::wstring shown;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      HWND keypad = ::GetActiveWindow();
      shown = Text(::GetDlgItem(keypad, IDC_KEYPAD_EDIT));
      for (int i = 0; i < 8; ++i)
        ClickWindow(::GetDlgItem(keypad, IDC_KEY_BACK));
      for (int key : keys)
        ClickWindow(::GetDlgItem(keypad, key));
      ClickWindow(::GetDlgItem(keypad, IDC_KEYPAD_OK));
    }});
    ClickWindow(Item(*geometry, id));
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
          dlgtest::Pump();
          return script.Done();
        },
        std::chrono::seconds(30), std::chrono::milliseconds(1)));
    EXPECT_FALSE(script.GaveUp());
    return shown;
  };
  const int point = IDC_KEY_POINT, zero = IDC_KEY_0;
  EXPECT_EQ(keypadEntry(GeometryPage::kSlant, {zero, point, zero + 2, zero + 5}), L"0.3000");
  EXPECT_EQ(keypadEntry(GeometryPage::kAbove, {zero, point, zero + 1, zero + 5}), L"0.1000");
  CQuantityUnits::Instance()->EnablePopUps(0);
  PressSheet(ID_WIZFINISH);
  EXPECT_TRUE(boxes.empty());
  EXPECT_DOUBLE_EQ(geometry->m_dSlant, 0.25);
  EXPECT_DOUBLE_EQ(geometry->m_dAbove, 0.15);
  EXPECT_NEAR(geometry->m_dHorizontal, 0.2, 1e-12);
  EXPECT_EQ(Result(), 1);
}

TEST_F(BladeWearPagesTest, BackStoresTheTypedValuesUncheckedAndKeepsTheThirdSide)
{
  auto* geometry = new GeometryPage(L"Blade Geometry", 0.3, 0.1, 0.5, 1, true);
  Open({new Warning(L"Blade Geometry", L"Bolts level", 13412, 0, false), geometry});
  PressSheet(ID_WIZNEXT);
  ASSERT_EQ(Active(), 1);
  EXPECT_EQ(Text(Item(*geometry, GeometryPage::kSlant)), L"0.300m");
  // Above greater than slant: refused on Finish, but Back takes it as typed.
  TypeInto(*geometry, GeometryPage::kSlant, GeometryPage::kAbove, L"0.1");
  TypeInto(*geometry, GeometryPage::kAbove, GeometryPage::kSlant, L"0.2");
  PressSheet(ID_WIZBACK);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Active(), 0);
  EXPECT_DOUBLE_EQ(geometry->m_dSlant, 0.1);
  EXPECT_DOUBLE_EQ(geometry->m_dAbove, 0.2);
  EXPECT_EQ(geometry->m_dHorizontal, 0.5);
  // Coming back, the page shows what it stored.
  PressSheet(ID_WIZNEXT);
  EXPECT_EQ(Text(Item(*geometry, GeometryPage::kAbove)), L"0.200m");
}

// The sheet's buttons from the page's index and last-page flag, for every page kind.
TEST_F(BladeWearPagesTest, IndexAndLastPageChooseTheSheetButtons)
{
  struct Case {
    int index;
    bool last;
    bool back, next, finish;
  };
  const Case cases[] = {
      {0, true, false, false, true},
      {1, true, true, false, true},
      {0, false, false, true, false},
      {1, false, true, true, false},
  };
  for (const Case& c : cases) {
    for (int kind = 0; kind < 4; ++kind) {
      SCOPED_TRACE(testing::Message() << "index " << c.index << " last " << c.last << " kind " << kind);
      CYalbrinWizardPage* page = nullptr;
      switch (kind) {
      case 0:
        page = new Entry(L"Left Blade Wear", 0.1, c.index, c.last);
        break;
      case 1:
        page = new GeometryPage(L"Blade Geometry", 0.25, 0.15, 0.2, c.index, c.last);
        break;
      case 2:
        page = new Bolts(0.5, 1.5, false, c.index, c.last);
        break;
      default:
        page = new Warning(L"Blade Geometry", L"Bolts level", 13412, c.index, c.last);
        break;
      }
      std::vector<CYalbrinWizardPage*> pages;
      if (c.index == 1)
        pages.push_back(new Warning(L"First", L"First page", 13412, 0, false));
      pages.push_back(page);
      if (!c.last)
        pages.push_back(new Warning(L"After", L"Following page", 13412, c.index + 1, true));
      Open(pages);
      if (c.index == 1)
        PressSheet(ID_WIZNEXT);
      ASSERT_EQ(sheet->GetActivePage(), page);
      EXPECT_EQ(Usable(ID_WIZBACK), c.back);
      EXPECT_EQ(Usable(ID_WIZNEXT), c.next);
      EXPECT_EQ(Usable(ID_WIZFINISH), c.finish);
      // Back on the first page stays there.
      if (c.index == 0) {
        EXPECT_EQ(page->OnWizardBack(), -1);
        dlgtest::Pump();
        EXPECT_EQ(Active(), 0);
      }
    }
  }
}

TEST_F(BladeWearPagesTest, AnEmptyWearEntryIsRefusedAndATypedOneFinishes)
{
  auto* entry = new Entry(L"Left Blade Wear", kUnset, 0, true);
  Open({entry});
  EXPECT_EQ(Title(), L"Left Blade Wear");
  EXPECT_EQ(Text(Item(*entry, Entry::kValueLabel)), L"Slant (1)");
  EXPECT_EQ(Text(Item(*entry, Entry::kValue)), L"");
  PressSheet(ID_WIZFINISH);
  ASSERT_EQ(BoxTexts(), std::vector<std::wstring>{kNullValue});
  EXPECT_EQ(boxes[0].type, kStopBox);
  EXPECT_LT(Result(), 0);
  EXPECT_EQ(entry->m_dValue, kUnset);

  TypeInto(*entry, Entry::kValue, Entry::kValueLabel, L"0.18");
  PressSheet(ID_WIZFINISH);
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_DOUBLE_EQ(entry->m_dValue, 0.18);
  EXPECT_EQ(Result(), 1);
}

TEST_F(BladeWearPagesTest, BoltsAndWarningPagesShowTheirTextsOnTheSharedTemplate)
{
  auto* bolts = new Bolts(0.5, 1.5, false, 0, false);
  auto* warning = new Warning(L"Blade Geometry",
                              L"If the cutting edge is unevenly worn, ensure that the bolts are the same "
                              L"distance to the rigid surface.",
                              13412, 1, true);
  Open({bolts, warning});
  EXPECT_EQ(Title(), L"Blade Wear");
  EXPECT_EQ(Text(Item(*bolts, CYalbrinWizardPage::kText)),
            L"Identify the 5th bolt in from both the LEFT and RIGHT blade edges");
  EXPECT_EQ(Text(Item(*bolts, Bolts::kSecondText)), L"Mark the center of the bolts");
  RECT text{};
  ::GetClientRect(Item(*bolts, CYalbrinWizardPage::kText), &text);
  EXPECT_EQ(text.bottom, Bolts::kTextHeight);
  // The picture sits 80 above the frame the template gives it.
  RECT frame{};
  ::GetWindowRect(Item(*bolts, CYalbrinWizardPage::kPictureFrame), &frame);
  POINT corner{frame.left, frame.top};
  ::ScreenToClient(bolts->m_hWnd, &corner);
  EXPECT_EQ(bolts->PicturePosition().top, corner.y - Bolts::kPictureRise);
  for (UINT id : {Bolts::kEdgeToBolt, Bolts::kBoltSpacing, Bolts::kEdgeToBoltLabel, Bolts::kBoltSpacingLabel})
    EXPECT_FALSE(::IsWindowVisible(Item(*bolts, id))) << id;

  PressSheet(ID_WIZNEXT);
  ASSERT_EQ(Active(), 1);
  EXPECT_EQ(Title(), L"Blade Geometry");
  EXPECT_EQ(Text(Item(*warning, CYalbrinWizardPage::kText)),
            L"If the cutting edge is unevenly worn, ensure that the bolts are the same distance to the rigid "
            L"surface.");
  for (UINT id : {Bolts::kEdgeToBolt, Bolts::kBoltSpacing, Bolts::kEdgeToBoltLabel, Bolts::kBoltSpacingLabel})
    EXPECT_FALSE(::IsWindowVisible(Item(*warning, id))) << id;
  // No picture in the library: nothing is drawn, and painting is harmless.
  EXPECT_FALSE(warning->PictureLoaded());
  warning->RedrawWindow();
  PressSheet(ID_WIZBACK);
  PressSheet(ID_WIZNEXT);
  PressSheet(ID_WIZFINISH);
  EXPECT_EQ(Result(), 1);
  // The bolt values pass through unchanged.
  EXPECT_EQ(bolts->m_dEdgeToBolt, 0.5);
  EXPECT_EQ(bolts->m_dBoltSpacing, 1.5);
}

// The bolts page's apply mode (no caller switches it on): the geometry title and text, its two
// distances shown and taken from the edits on leaving.
TEST_F(BladeWearPagesTest, TheBoltsPageInApplyModeTakesItsDistancesOnLeaving)
{
  CQuantityUnits::Instance()->SetHorizontalDistance(hdist_Meters);
  auto* bolts = new Bolts(0.5, 1.5, true, 0, false);
  Open({bolts, new Warning(L"After", L"Following page", 13412, 1, true)});
  EXPECT_EQ(Title(), L"Blade Geometry");
  EXPECT_EQ(Text(Item(*bolts, CYalbrinWizardPage::kText)),
            L"Without raising the blade from the planar rigid surface, enter the measurements of the cutting edge.");
  EXPECT_EQ(bolts->PictureId(), Bolts::kApplyPicture);
  for (UINT id : {Bolts::kEdgeToBolt, Bolts::kBoltSpacing})
    EXPECT_TRUE(::IsWindowVisible(Item(*bolts, id))) << id;
  TypeInto(*bolts, Bolts::kEdgeToBolt, Bolts::kBoltSpacing, L"0.45");
  TypeInto(*bolts, Bolts::kBoltSpacing, Bolts::kEdgeToBolt, L"1.25");
  PressSheet(ID_WIZNEXT);
  ASSERT_EQ(Active(), 1);
  EXPECT_DOUBLE_EQ(bolts->m_dEdgeToBolt, 0.45);
  EXPECT_DOUBLE_EQ(bolts->m_dBoltSpacing, 1.25);
}

// The dozer's wear wizard: the bolts page, then the left and right wear entries.
TEST_F(BladeWearPagesTest, TheWearWizardGivesItsOwnerBothEntries)
{
  auto* bolts = new Bolts(0.4, 1.2, false, 0, false);
  auto* left = new Entry(L"Left Blade Wear", 0.21, 1, false);
  auto* right = new Entry(L"Right Blade Wear", kUnset, 2, true);
  Open({bolts, left, right});
  PressSheet(ID_WIZNEXT);
  ASSERT_EQ(Active(), 1);
  EXPECT_EQ(Title(), L"Left Blade Wear");
  EXPECT_EQ(Text(Item(*left, Entry::kValue)), L"0.210m");
  TypeInto(*left, Entry::kValue, Entry::kValueLabel, L"0.19");
  PressSheet(ID_WIZNEXT);
  ASSERT_EQ(Active(), 2);
  EXPECT_EQ(Title(), L"Right Blade Wear");
  // Empty: Next is not offered on the last page, and Finish refuses.
  PressSheet(ID_WIZFINISH);
  EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{kNullValue});
  TypeInto(*right, Entry::kValue, Entry::kValueLabel, L"0.17");
  PressSheet(ID_WIZFINISH);
  EXPECT_EQ(Result(), 1);
  EXPECT_DOUBLE_EQ(left->m_dValue, 0.19);
  EXPECT_DOUBLE_EQ(right->m_dValue, 0.17);
  EXPECT_EQ(bolts->m_dEdgeToBolt, 0.4);
}

} // namespace yalbrin_blade_wear_test
