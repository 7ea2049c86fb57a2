// The named offset point dialog on the headless screen with real clicks and keys: the reference
// choices show as "group: item" (the item alone without a group), the offsets start at zero, and
// OK gives the name, the typed offsets and the chosen reference (none when nothing is chosen).
#include "rigvane/views/NewControlPointDlg.h"
#include "rigvane/tests/setup/CustomPagesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace custompagestest;
using Dlg = CNewControlPointDlg;

class NewControlPointDlgTest : public CustomPagesFixture {
protected:
  // The order matters: the tests pick by index, with 1 the choice without a group and 2 the second
  // one of Blade.
  static void Fill(Dlg& dlg)
  {
    dlg.AddChoice(L"Blade", L"Left Tip");
    dlg.AddChoice(L"", L"Body Middle");
    dlg.AddChoice(L"Blade", L"Right Tip");
  }
  // Text beyond 127 characters is cut, and a control that does not exist gives an empty string.
  static std::wstring ItemText(CWnd& dlg, UINT id)
  {
    wchar_t text[128] = {};
    ::GetDlgItemTextW(dlg.m_hWnd, static_cast<int>(id), text, 128);
    return text;
  }
};

TEST_F(NewControlPointDlgTest, ShowsTheChoicesLabelsAndZeroOffsets)
{
  Dlg dlg;
  Fill(dlg);
  std::vector<std::wstring> items, labels;
  std::wstring title;
  // Started at -1.0 so that a 0.0 afterwards must have been read from the dialog.
  double right = -1.0, ahead = -1.0, above = -1.0;
  script.Run({[&] {
    items = dlgtest::ComboItems(dlg.Reference());
    for (UINT id :
         {Dlg::kReferenceLabel, Dlg::kAheadLabel, Dlg::kRightLabel, Dlg::kAboveLabel, Dlg::kNameLabel})
      labels.push_back(ItemText(dlg, id));
    title = DialogsFixture::Text(dlg.m_hWnd);
    right = dlg.Right().m_value;
    ahead = dlg.Ahead().m_value;
    above = dlg.Above().m_value;
    Press(dlg.m_hWnd, Dlg::kCancel);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  // The choices stay in the order they were added; the two of Blade are not brought together.
  EXPECT_EQ(items, (std::vector<std::wstring>{L"Blade: Left Tip", L"Body Middle", L"Blade: Right Tip"}));
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"Offset from", L"Offset Ahead", L"Offset Right",
                                               L"Offset Above", L"Name"}));
  EXPECT_EQ(title, L"Steer Indication");
  EXPECT_EQ(right, 0.0);
  EXPECT_EQ(ahead, 0.0);
  EXPECT_EQ(above, 0.0);
}

TEST_F(NewControlPointDlgTest, OkGivesTheNameTheOffsetsAndTheChosenReference)
{
  const struct {
    int picked; // -1: no choice
    bool hasChoice;
    const wchar_t* group;
    const wchar_t* item;
  } cases[] = {
      {2, true, L"Blade", L"Right Tip"},
      {1, true, L"", L"Body Middle"},
      {-1, false, L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picked);
    Dlg dlg;
    Fill(dlg);
    // Two steps: the name and the reference first, then the offset and OK. The picked index is
    // skipped for -1, which leaves the combo as it opened.
    script.Run({[&] {
                  ::SetDlgItemTextW(dlg.m_hWnd, Dlg::kName, L"Steer point");
                  if (c.picked >= 0)
                    Pick(dlg.m_hWnd, Dlg::kReference, c.picked);
                },
                [&] {
                  HWND ahead = ::GetDlgItem(dlg.m_hWnd, static_cast<int>(Dlg::kAhead));
                  // The click gives the field the focus before its text is set, as a user would
                  // do, and OK then has to take the text of a field still being edited.
                  ClickCentre(ahead);
                  ::SetWindowTextW(ahead, L"2.5");
                  Press(dlg.m_hWnd, Dlg::kOk);
                }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_name, CString(L"Steer point"));
    EXPECT_EQ(dlg.m_ahead, 2.5);
    // The untouched offsets stay at zero, so the typed 2.5 went to the ahead field alone.
    EXPECT_EQ(dlg.m_right, 0.0);
    EXPECT_EQ(dlg.m_above, 0.0);
    // The flag is what tells no choice from a choice without a group: Body Middle also has an
    // empty group, but with nothing picked the item is empty too.
    EXPECT_EQ(dlg.m_hasChoice, c.hasChoice);
    EXPECT_EQ(dlg.m_choice.first, CString(c.group));
    EXPECT_EQ(dlg.m_choice.second, CString(c.item));
  }
}

} // namespace
