// The modal dialog of the three external light bars, run on the headless screen with clicks and
// keys: it starts from the entries its owner hands in, OK replaces them with one entry per bar in
// use, Cancel hands the list back untouched.
#include "rigvane/setup/RusmaneLightBarDlg.h"

#include "rigvane/tests/setup/LightBarTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace rusmanedlgtest {

using namespace lightbartest;
using Bars = CRusmaneBarControls;

LightBarEntry Entry(const wchar_t* id, const wchar_t* name, double extents)
{
  LightBarEntry entry;
  entry.settings = Bar(id, name, extents);
  return entry;
}

// Gives the top, left and right bars one quantity each. The entry "8" belongs to none of the three
// bars, so it tells the two ways out apart: OK drops it and Cancel keeps it.
class LightBarRusmaneDlgTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    dlg = std::make_unique<CRusmaneLightBarDlg>();
    dlg->AddQuantity(0, L"Slope");
    dlg->AddQuantity(1, L"CutFillLeft");
    dlg->AddQuantity(2, L"CutFillRight");
    dlg->SetLightBars({Entry(L"Rusmane Top", L"Slope", 0.03), Entry(L"8", L"CutFill", 0.03),
                       Entry(L"Rusmane Left", L"CutFillLeft", 0.02)});
  }
  int Run(std::initializer_list<std::function<void()>> steps) { return RunModal(*dlg, steps); }
  std::vector<std::wstring> Ids()
  {
    std::vector<LightBarEntry> entries;
    dlg->GetLightBars(entries);
    std::vector<std::wstring> ids;
    for (const LightBarEntry& e : entries)
      ids.push_back(e.settings.ID.GetString());
    return ids;
  }
  std::unique_ptr<CRusmaneLightBarDlg> dlg;
};

// The level depends on the quantity's table: 0.03 is the fourth cross-slope level (index 3), while
// 0.02 is the second cut/fill level (index 1). The right bar has no entry at first and gets one
// through the choices made here.
TEST_F(LightBarRusmaneDlgTest, TheEntriesAreShownAndOkReplacesThemWithOneEntryPerBarInUse)
{
  std::wstring top, left;
  int topLevel = -1, leftLevel = -1;
  ASSERT_EQ(Run({[&] {
              HWND w = dlg->m_hWnd;
              top = sorviktxtest::Chosen(w, Bars::kQuantity[0]);
              topLevel = Selected(w, Bars::kPrecision[0]);
              left = sorviktxtest::Chosen(w, Bars::kQuantity[1]);
              leftLevel = Selected(w, Bars::kPrecision[1]);
              Choose(w, Bars::kQuantity[2], L"Cut/fill right");
              Choose(w, Bars::kPrecision[2], L"5 (Coarse)");
              sorviktxtest::Press(w, CRusmaneLightBarDlg::kOk);
            }}),
            IDOK);
  EXPECT_EQ(top, L"Cross-slope");
  EXPECT_EQ(topLevel, 3);
  EXPECT_EQ(left, L"Cut/fill left");
  EXPECT_EQ(leftLevel, 1);
  // The result follows the order of the bars, so Top, Left and Right can be addressed as entries
  // 0, 1 and 2 below.
  EXPECT_EQ(Ids(), (std::vector<std::wstring>{L"Rusmane Top", L"Rusmane Left", L"Rusmane Right"}));
  std::vector<LightBarEntry> entries;
  dlg->GetLightBars(entries);
  // "5 (Coarse)" is the last level of the cut/fill table, with extents 0.1.
  EXPECT_DOUBLE_EQ(entries[2].settings.Extents, 0.1);
  EXPECT_TRUE(entries[2].settings.Is2DRight);
  EXPECT_TRUE(entries[0].settings.Inverted);
}

TEST_F(LightBarRusmaneDlgTest, CancelHandsTheListBackUntouched)
{
  ASSERT_EQ(Run({[&] {
              // With OK this choice would remove "Rusmane Top". After Cancel the list must still
              // hold it, in the order it was handed in.
              Choose(dlg->m_hWnd, Bars::kQuantity[0], L"None");
              sorviktxtest::Press(dlg->m_hWnd, CRusmaneLightBarDlg::kCancel);
            }}),
            IDCANCEL);
  EXPECT_EQ(Ids(), (std::vector<std::wstring>{L"Rusmane Top", L"8", L"Rusmane Left"}));
}

} // namespace rusmanedlgtest
