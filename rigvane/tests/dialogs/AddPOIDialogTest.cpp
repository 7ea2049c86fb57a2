// The point-of-interest entry dialog on the headless screen with real clicks: OK refuses an
// empty name or an empty offset and takes zero; an edit keeps the entry's id; Cancel changes
// nothing.
#include "rigvane/dialogs/AddPOIDialog.h"
#include "rigvane/tests/setup/CustomPagesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace custompagestest;

// Drives the dialog through its real modal loop. Each test hands its steps to the script first and
// then calls DoModal, which blocks while the steps type and press buttons. What the controls show
// is captured inside the steps, while the window exists; the outcome is read afterwards through
// DoModal's result and GetPOI.
class AddPOIDialogTest : public CustomPagesFixture {
protected:
  // Types `text` into the edit `id` as the user does: the edit takes the focus, then its text.
  static void TypeInto(CWnd& dlg, UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(dlg.m_hWnd, static_cast<int>(id));
    // A failed assertion here leaves only this helper, so the calling step still goes on to its
    // next line.
    ASSERT_NE(edit, nullptr);
    ClickCentre(edit);
    ::SetWindowTextW(edit, text);
  }
  static std::wstring ItemText(CWnd& dlg, UINT id)
  {
    // Zeroed, so a control without text gives an empty string; text beyond 127 characters is cut
    // off.
    wchar_t text[128] = {};
    ::GetDlgItemTextW(dlg.m_hWnd, static_cast<int>(id), text, 128);
    return text;
  }
};

TEST_F(AddPOIDialogTest, OkRefusesAnEmptyNameOrOffsetAndTakesZero)
{
  const struct {
    const wchar_t* name;
    UINT offset;          // the edit typed into
    const wchar_t* typed; // its text
    bool accepted;
    double value; // the offset after OK
  } cases[] = {
      {L"Tip", CAddPOIDialog::kAbove, L"1.25", true, 1.25},
      {L"Tip", CAddPOIDialog::kRight, L"-0.5", true, -0.5},
      {L"Tip", CAddPOIDialog::kAhead, L"0", true, 0.0},
      {L"Tip", CAddPOIDialog::kAhead, L"", false, 0.0},
      {L"Tip", CAddPOIDialog::kRight, L"", false, 0.0},
      {L"", CAddPOIDialog::kAbove, L"1", false, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::wstring(c.name) + L" / " + c.typed);
    // The boxes outlive a single case, and the check for exactly one box below counts from here.
    boxes.clear();
    CAddPOIDialog dlg;
    bool stayedOpen = false;
    // Must be set before DoModal, which does not return until a step closes the dialog.
    script.Run({[&] {
                  ::SetDlgItemTextW(dlg.m_hWnd, CAddPOIDialog::kName, c.name);
                  TypeInto(dlg, c.offset, c.typed);
                  Press(dlg.m_hWnd, CAddPOIDialog::kOk);
                },
                [&] {
                  stayedOpen = ::IsWindow(dlg.m_hWnd) && ::IsWindowVisible(dlg.m_hWnd);
                  // A refused OK leaves the dialog up, and without this Cancel DoModal would never
                  // return. It is also where the IDCANCEL expected for refused cases comes from.
                  if (stayedOpen)
                    Press(dlg.m_hWnd, CAddPOIDialog::kCancel);
                }});
    const INT_PTR result = dlg.DoModal();
    POIEntry entry;
    dlg.GetPOI(entry);
    if (c.accepted) {
      EXPECT_EQ(result, IDOK);
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(std::wstring(entry.name.GetString()), c.name);
      // Reads back the field that was typed into: kRight with "-0.5" falls through to entry.right
      // and must give -0.5.
      const double got = c.offset == CAddPOIDialog::kAbove   ? entry.above
                         : c.offset == CAddPOIDialog::kAhead ? entry.ahead
                                                             : entry.right;
      EXPECT_DOUBLE_EQ(got, c.value);
    } else {
      EXPECT_TRUE(stayedOpen);
      EXPECT_EQ(result, IDCANCEL);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, L"Null value not allowed");
      // The mask keeps only the icon bits of the message box type, so the button choice does not
      // matter.
      EXPECT_EQ(boxes[0].type & 0xF0, static_cast<UINT>(MB_ICONSTOP));
      EXPECT_TRUE(entry.name.IsEmpty()) << "a refused or cancelled entry stays as it was";
    }
  }
}

TEST_F(AddPOIDialogTest, AnEditShowsTheEntryAndKeepsItsId)
{
  CAddPOIDialog dlg;
  // In order: name, id, above, ahead, right.
  dlg.SetPOI(POIEntry{L"Blade", 13140, 1.5, 0.25, -2.0});
  std::wstring title, name, note;
  double above = 0.0, right = 0.0;
  script.Run({[&] {
    title = DialogsFixture::Text(dlg.m_hWnd);
    name = ItemText(dlg, CAddPOIDialog::kName);
    note = ItemText(dlg, CAddPOIDialog::kNote);
    above = dlg.Above().m_value;
    right = dlg.Right().m_value;
    ::SetDlgItemTextW(dlg.m_hWnd, CAddPOIDialog::kName, L"Main Blade");
    Press(dlg.m_hWnd, CAddPOIDialog::kOk);
  }});
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(title, L"Edit point of interest");
  EXPECT_EQ(name, L"Blade");
  EXPECT_EQ(note, L"Offsets Measured From POI To GPS Antenna");
  EXPECT_EQ(above, 1.5);
  EXPECT_EQ(right, -2.0);
  POIEntry entry;
  dlg.GetPOI(entry);
  EXPECT_EQ(entry.name, CString(L"Main Blade"));
  // No step touches the id or the offsets, so they must come through OK as SetPOI gave them.
  EXPECT_EQ(entry.id, 13140);
  EXPECT_EQ(entry.above, 1.5);
  EXPECT_EQ(entry.ahead, 0.25);
  EXPECT_EQ(entry.right, -2.0);
}

TEST_F(AddPOIDialogTest, ANewEntryIsAnAddAndCancelKeepsTheEntry)
{
  // Without SetPOI the dialog is in its add state.
  CAddPOIDialog dlg;
  std::wstring title;
  script.Run({[&] {
    title = DialogsFixture::Text(dlg.m_hWnd);
    ::SetDlgItemTextW(dlg.m_hWnd, CAddPOIDialog::kName, L"Tip");
    Press(dlg.m_hWnd, CAddPOIDialog::kCancel);
  }});
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_FALSE(dlg.Editing());
  EXPECT_EQ(title, L"Add point of interest");
  POIEntry entry;
  dlg.GetPOI(entry);
  // "Tip" was in the edit when Cancel was pressed and must not reach the entry.
  EXPECT_TRUE(entry.name.IsEmpty());
  EXPECT_EQ(entry.id, 0);
}

} // namespace
