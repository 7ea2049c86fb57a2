// The mastless pitch compensation pages in a running calibration sheet on the headless screen,
// over a receiver that talks to the receiver simulator on a pseudo-terminal: the distances
// entered and stepped with the arrows, the decision of the completed page, the clearing of the
// receiver's blade-rotation offsets in automatic mode and by the operator's answer; and the
// calibration dialog's pitch compensation step run to the end through its sheet runner.
#include "rigvane/tests/dozers/MastlessSensorPagesTestSupport.h"

#include "dovrel/tests/laser/SorvikTxDialogsTestSupport.h"
#include "pemrin/BitmapButton.h"
#include "rigvane/dozers/MastlessCalibrationKinds.h"
#include "rigvane/dozers/MastlessPitchPages.h"
#include "rigvane/setup/YalbrinCalibrationDlg.h"
#include "testsupport/ZoneGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mastless_pitch_pages_test {

using mastlesssensorpagestest::kUnset;
using Distance = CMastlessPitchCompensationDlg;
using Completed = CMastlessPitchCompCompletedDlg;

// The clearing of offsets 1 to 4: the check, all nine offsets with the first four zero, the check.
constexpr const char* kCheck = "print,/par/mc/dozer/blade_angle_correction_check";
constexpr const char* kOffsetsSent = "set,/par/mc/dozer/blade_angle_correction,{";
constexpr const wchar_t* kClearQuestion = L"Warning: Pitch compensation will be cleared. Are you Sure?";
// Offsets the receiver computed in a blade rotation alignment before the pitch compensation.
constexpr std::array<double, 9> kComputed = {0.011, -0.022, 0.033, -0.044, 0.5, 0.25, 0.125, 1.0, -2.0};

TEST(MastlessPitchDecision, EveryTwoDistancesWithinOneCentimetreNeedNoCompensation)
{
  struct Case {
    std::array<double, 3> distances;
    std::optional<bool> needed;
  };
  const Case cases[] = {
      {{0.512, 0.519, 0.521}, false},
      {{0.510, 0.520, 0.515}, true}, // a difference of exactly 1 cm
      {{0.520, 0.515, 0.510}, true},
      {{0.0, 0.01, 0.005}, true}, // exactly 1 cm apart in binary too
      {{0.5, 0.5, 0.5}, false},
      {{0.5, 0.5, 0.531}, true},
      {{-0.004, 0.004, 0.0}, false},
      {{0.5, kUnset, 0.5}, std::nullopt},
      {{kUnset, kUnset, kUnset}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distances[0] << " " << c.distances[1] << " " << c.distances[2]);
    EXPECT_EQ(Completed::NeededFor(c.distances), c.needed);
  }
}

class MastlessPitchPagesTest : public mastlesssensorpagestest::MastlessSheetFixture {
protected:
  void SetUp() override
  {
    MastlessSheetFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(GiveTheReceiverOffsets());
  }
  // The receiver holds the offsets a blade rotation alignment computed, as the calibration
  // dialog's step 3 leaves them.
  void GiveTheReceiverOffsets()
  {
    sim->SetBladeRotationResult(kComputed);
    ASSERT_TRUE(gps->SetMaxBladeIsAtZero());
    ASSERT_TRUE(gps->SetMaxBladeIsFullyCW());
    ASSERT_TRUE(gps->SetMaxBladeIsFullyCCW());
    ASSERT_TRUE(gps->GetLastCalibrationMaxBladeOffsets());
    ASSERT_TRUE(gps->SetMaxBladeOffsets());
  }
  // The pitch compensation sheet: as the calibration dialog builds it (automatic), or with the
  // operator deciding.
  void OpenPitchSheet(bool automatic)
  {
    CYalbrinCalibrationDlg dialog(gps.get(), nullptr, nullptr, nullptr, nullptr, nullptr, false, false, &flag, L"");
    auto made = std::make_unique<CMastlessCalibrationWizard>(4, 0.0);
    ASSERT_TRUE(AddPitchKindPages(*made, dialog));
    ASSERT_EQ(made->PageTotal(), 4);
    auto* completed = dynamic_cast<Completed*>(made->OwnedPage(3));
    ASSERT_NE(completed, nullptr);
    EXPECT_TRUE(completed->m_bAutomatic);
    completed->m_bAutomatic = automatic;
    Show(std::move(made));
  }
  // Enters the distance of the current page and goes on.
  void EnterAndNext(const wchar_t* distance)
  {
    const int at = Active();
    TypeInto(PageAt<Distance>(at), Distance::kDistance, distance);
    Press(ID_WIZNEXT);
    ASSERT_EQ(Active(), at + 1);
  }
  void EnterAll(const wchar_t* first, const wchar_t* second, const wchar_t* third)
  {
    ASSERT_NO_FATAL_FAILURE(EnterAndNext(first));
    ASSERT_NO_FATAL_FAILURE(EnterAndNext(second));
    ASSERT_NO_FATAL_FAILURE(EnterAndNext(third));
  }
  std::wstring Decision(Completed& page) const { return Instruction(page); }
  // Whether the receiver's offsets are the computed ones with the first four cleared (true) or
  // untouched (false).
  void ExpectOffsets(bool cleared) const
  {
    const std::array<double, 9> held = sim->BladeOffsets();
    for (size_t i = 0; i < held.size(); ++i)
      EXPECT_NEAR(held[i], cleared && i < 4 ? 0.0 : kComputed[i], 1e-8) << i;
  }
  void ClickAnswer(VU21BitmapButton* button)
  {
    ASSERT_NE(button, nullptr);
    ClickWindow(button);
    dlgtest::Pump();
  }

  bool flag = false;
};

TEST_F(MastlessPitchPagesTest, TheDistancePagesShowTheirTextsAndKeepTheirDistancesInTheSheet)
{
  OpenPitchSheet(true);
  struct Case {
    UINT title;
    UINT text;
  };
  const Case pages[] = {{14318, 14396}, {14394, 14397}, {14395, 14398}};
  const wchar_t* distances[] = {L"0.512", L"0.519", L"0.521"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Distance& page = PageAt<Distance>(i);
    EXPECT_EQ(Title(), Str(pages[i].title));
    EXPECT_EQ(Instruction(page), Str(pages[i].text));
    EXPECT_EQ(page.TextPoints(), 14);
    EXPECT_EQ(Text(Item(page, Distance::kLabel)), L"Distance to Surface");
    EXPECT_EQ(Offered(), i == 0 ? static_cast<DWORD>(PSWIZB_NEXT) : static_cast<DWORD>(PSWIZB_BACK | PSWIZB_NEXT));
    EXPECT_TRUE(Visible(page.UpButton()));
    EXPECT_TRUE(Visible(page.DownButton()));
    EnterAndNext(distances[i]);
  }
  EXPECT_NEAR(sheet->m_dPitchDistance[0], 0.512, 1e-12);
  EXPECT_NEAR(sheet->m_dPitchDistance[1], 0.519, 1e-12);
  EXPECT_NEAR(sheet->m_dPitchDistance[2], 0.521, 1e-12);
}

// The arrows step the distance by a centimetre; an empty distance counts as 0.
TEST_F(MastlessPitchPagesTest, TheArrowsStepTheDistanceFromZeroWhenEmpty)
{
  OpenPitchSheet(true);
  Distance& page = PageAt<Distance>(0);
  ASSERT_EQ(page.m_distance.m_value, kUnset);
  EXPECT_EQ(Text(Item(page, Distance::kDistance)), L"");
  ClickAnswer(page.DownButton());
  EXPECT_DOUBLE_EQ(page.m_distance.m_value, -0.01);
  ClickAnswer(page.UpButton());
  ClickAnswer(page.UpButton());
  ClickAnswer(page.UpButton());
  EXPECT_NEAR(page.m_distance.m_value, 0.02, 1e-12);
  // A typed distance steps from where it stands.
  TypeInto(page, Distance::kDistance, L"0.5");
  ClickAnswer(page.UpButton());
  EXPECT_NEAR(page.m_distance.m_value, 0.51, 1e-12);
}

// Next without a distance is refused; Back keeps the distance (an empty one too) and stays on
// the first page.
TEST_F(MastlessPitchPagesTest, NextWithoutADistanceIsRefusedAndBackKeepsWhatThereIs)
{
  OpenPitchSheet(true);
  Press(ID_WIZNEXT);
  EXPECT_EQ(Active(), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Null value not allowed");
  EXPECT_EQ(boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_EQ(PageAt<Distance>(0).OnWizardBack(), -1);
  EXPECT_EQ(Active(), 0);

  EnterAndNext(L"0.5");
  TypeInto(PageAt<Distance>(1), Distance::kDistance, L"0.7");
  Press(ID_WIZBACK);
  EXPECT_EQ(Active(), 0);
  EXPECT_NEAR(sheet->m_dPitchDistance[1], 0.7, 1e-12);
  Press(ID_WIZNEXT);
  EXPECT_EQ(Text(Item(PageAt<Distance>(1), Distance::kDistance)).substr(0, 5), L"0.700");
  // Emptied by the operator: a tap selects the distance, Delete takes it away.
  ClickWindow(Item(PageAt<Distance>(1), Distance::kDistance));
  dlgtest::Key(VK_DELETE);
  dlgtest::Pump();
  Press(ID_WIZBACK);
  EXPECT_EQ(sheet->m_dPitchDistance[1], kUnset);
}

// In automatic mode the completed page offers only Finish and no answers: distances within a
// centimetre clear the receiver's offsets 1 to 4 on Finish without a question, others keep them.
TEST_F(MastlessPitchPagesTest, AutomaticallyFinishClearsTheOffsetsOnlyWhenCompensationIsNotNeeded)
{
  struct Case {
    const wchar_t* distances[3];
    bool needed;
    UINT text;
  };
  const Case cases[] = {
      {{L"0.512", L"0.519", L"0.521"}, false, 14507},
      {{L"0.510", L"0.520", L"0.515"}, true, 14506},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.needed);
    ASSERT_NO_FATAL_FAILURE(GiveTheReceiverOffsets());
    OpenPitchSheet(true);
    EnterAll(c.distances[0], c.distances[1], c.distances[2]);
    Completed& page = PageAt<Completed>(3);
    EXPECT_EQ(Title(), L"Pitch Compensation Completed");
    EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_FINISH));
    EXPECT_FALSE(Visible(page.YesButton()));
    EXPECT_FALSE(Visible(page.NoButton()));
    EXPECT_EQ(page.CompensationNeeded(), c.needed);
    EXPECT_EQ(Decision(page), Str(c.text));
    boxes.clear();
    Mark();
    Press(ID_WIZFINISH);
    EXPECT_EQ(Result(), 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Count(kCheck), c.needed ? 0u : 2u);
    EXPECT_EQ(Count(kOffsetsSent), c.needed ? 0u : 1u);
    ExpectOffsets(!c.needed);
  }
}

// A completed page reached with a distance missing keeps its earlier state (compensation
// needed at first), so Finish clears nothing.
TEST_F(MastlessPitchPagesTest, AMissingDistanceKeepsTheDecisionAndFinishClearsNothing)
{
  std::vector<std::unique_ptr<CPropertyPage>> pages;
  auto completed = std::make_unique<Completed>(gps.get(), 0, true);
  completed->m_bAutomatic = true;
  pages.push_back(std::move(completed));
  auto made = std::make_unique<CMastlessCalibrationWizard>(4, 0.0);
  made->m_dPitchDistance = {0.5, kUnset, 0.5};
  for (auto& page : pages)
    made->AddOwnedPage(std::move(page));
  Show(std::move(made));
  Completed& page = PageAt<Completed>(0);
  EXPECT_TRUE(page.CompensationNeeded());
  EXPECT_EQ(Decision(page), L"");
  Mark();
  Press(ID_WIZFINISH);
  EXPECT_EQ(Count(kCheck), 0u);
  ExpectOffsets(false);
}

// With the operator deciding, the completed page offers Back and its two answers: "Yes" to
// clearing when compensation is not needed, "No" to using the values when it is, each confirmed
// first; going back and changing a distance changes the decision.
TEST_F(MastlessPitchPagesTest, TheOperatorClearsWithTheAnswerThatRejectsTheValues)
{
  OpenPitchSheet(false);
  EnterAll(L"0.512", L"0.519", L"0.521");
  Completed& page = PageAt<Completed>(3);
  EXPECT_EQ(Offered(), static_cast<DWORD>(PSWIZB_BACK));
  EXPECT_TRUE(Visible(page.YesButton()));
  EXPECT_TRUE(Visible(page.NoButton()));
  EXPECT_EQ(Decision(page), Str(14314));
  EXPECT_FALSE(page.CompensationNeeded());

  // "No" to clearing asks nothing.
  Mark();
  ClickAnswer(page.NoButton());
  EXPECT_TRUE(boxes.empty());
  // "Yes", then No to the warning: nothing cleared.
  answer = IDNO;
  ClickAnswer(page.YesButton());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kClearQuestion);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(Count(kCheck), 0u);
  // "Yes", then Yes: cleared.
  answer = IDYES;
  ClickAnswer(page.YesButton());
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(Count(kCheck), 2u);
  ExpectOffsets(true);

  // A third distance apart: compensation is needed, and "No" is the clearing answer.
  ASSERT_NO_FATAL_FAILURE(GiveTheReceiverOffsets());
  Press(ID_WIZBACK);
  ASSERT_EQ(Active(), 2);
  TypeInto(PageAt<Distance>(2), Distance::kDistance, L"0.530");
  Press(ID_WIZNEXT);
  ASSERT_EQ(Active(), 3);
  EXPECT_TRUE(page.CompensationNeeded());
  EXPECT_EQ(Decision(page), Str(13819));
  Mark();
  boxes.clear();
  ClickAnswer(page.YesButton());
  EXPECT_TRUE(boxes.empty());
  ClickAnswer(page.NoButton());
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Count(kCheck), 2u);
  ExpectOffsets(true);
}

// In a test host the calibration dialog runs its pitch compensation step (kind 4) through the
// mastless dozer's sheet runner to the end: the distances agree, Finish clears the receiver's
// offsets 1 to 4, and the step is marked calibrated.
TEST_F(MastlessPitchPagesTest, TheCalibrationDialogRunsThePitchCompensationToTheEnd)
{
  testsupport::ZoneGuard zone("UTC0");
  gps->fix = 0x02 | 0x08 | 0x10;
  // The receiver's fixed position is valid on a calibrated site.
  sorviktxtest::ScopedSite site;
  CYalbrinCalibrationDlg& d = OpenCalibrationDialog();

  std::vector<std::wstring> titles;
  DWORD lastButtons = 0;
  auto enter = [&](const wchar_t* distance) {
    return [&, distance] {
      CMastlessCalibrationWizard* running = RunningSheet();
      ASSERT_NE(running, nullptr);
      wchar_t title[128] = {};
      ::GetWindowTextW(running->m_hWnd, title, 128);
      titles.push_back(title);
      auto* page = dynamic_cast<Distance*>(running->GetActivePage());
      ASSERT_NE(page, nullptr);
      TypeInto(*page, Distance::kDistance, distance);
      PressRunning(ID_WIZNEXT)();
    };
  };
  Mark();
  RunStep(4, {enter(L"0.512"), enter(L"0.519"), enter(L"0.521"), [&] {
                CMastlessCalibrationWizard* running = RunningSheet();
                ASSERT_NE(running, nullptr);
                auto* page = dynamic_cast<Completed*>(running->GetActivePage());
                ASSERT_NE(page, nullptr);
                EXPECT_TRUE(page->m_bAutomatic);
                EXPECT_FALSE(page->CompensationNeeded());
                HWND finish = ::GetDlgItem(running->m_hWnd, ID_WIZFINISH);
                HWND back = ::GetDlgItem(running->m_hWnd, ID_WIZBACK);
                lastButtons = (::IsWindowVisible(finish) && ::IsWindowEnabled(finish) ? PSWIZB_FINISH : 0u) |
                              (::IsWindowVisible(back) && ::IsWindowEnabled(back) ? PSWIZB_BACK : 0u);
                PressRunning(ID_WIZFINISH)();
              }});
  EXPECT_EQ(titles, (std::vector<std::wstring>{Str(14318), Str(14394), Str(14395)}));
  EXPECT_EQ(lastButtons, static_cast<DWORD>(PSWIZB_FINISH));
  // The receiver's offsets 1 to 4 were cleared and the rest kept.
  EXPECT_EQ(Count(kCheck), 2u);
  EXPECT_EQ(Count(kOffsetsSent), 1u);
  ExpectOffsets(true);
  // The dialog took the result back: step 4 is calibrated now.
  EXPECT_EQ(d.m_calibrationTimes[3], kNow);
  EXPECT_EQ(Text(Item(d, CYalbrinCalibrationDlg::kStatusLine)), L"Last Calibration:\r\n2026-03-04 05:06:07");
}

} // namespace mastless_pitch_pages_test
