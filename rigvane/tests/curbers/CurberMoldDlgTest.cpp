// The curber's mold page in a wizard sheet and the run-time mold editor, driven with clicks and
// typed keys on the headless screen (the entry dialog runs modally while a script types into it):
// what the list shows, what New, Edit and Delete store in the curber record, the negated ahead,
// the empty width kept, the rename that re-sorts and the question before a delete.
#include "rigvane/curbers/CurberMoldDimensionsDlg.h"
#include "rigvane/curbers/CurberMoldDlg.h"

#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLBodyRecords.h"
#include "rigvane/tests/setup/GnssPagesTestSupport.h"
#include "rigvane/tests/setup/LightBarTestSupport.h"
#include "testsupport/ModalScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace curber_mold_test {

using Page = CCurberMoldDlg;
using Entry = CCurberMoldDimensionsDlg;

XMLMold Mold(const wchar_t* name, double ahead, double right, double above, double length, double width)
{
  XMLMold mold;
  mold.Name = name;
  mold.Ahead = ahead;
  mold.Right = right;
  mold.Above = above;
  mold.Length = length;
  mold.Width = width;
  return mold;
}

// What a user types into the entry dialog, as keys: the letter keys, unshifted, type lower case
// ("A" types "a"). A field left as null keeps what it shows.
struct Typed {
  const wchar_t* name = nullptr;
  // Goes unchanged into the record's Above, as the left does into Right: 0.1 typed here is stored
  // as Above 0.1. The ahead alone changes its sign.
  const wchar_t* below = nullptr;
  const wchar_t* left = nullptr;
  const wchar_t* ahead = nullptr;
  const wchar_t* length = nullptr;
  const wchar_t* width = nullptr;
};

// The five cells are name, ahead, left, below and length, an order that differs from the entry
// dialog's, where below comes first. The width is not among them.
std::vector<std::wstring> Row(CListCtrl& list, int row)
{
  std::vector<std::wstring> cells;
  for (int column = 0; column < 5; ++column)
    cells.emplace_back(list.GetItemText(row, column).GetString());
  return cells;
}

std::vector<std::wstring> Names(CListCtrl& list)
{
  std::vector<std::wstring> names;
  for (int row = 0; row < list.GetItemCount(); ++row)
    names.emplace_back(list.GetItemText(row, 0).GetString());
  return names;
}

// Gives -1 when no row is selected. Starting the search from -1 includes row 0.
int SelectedRow(CListCtrl& list)
{
  return list.GetNextItem(-1, LVNI_SELECTED);
}

class MoldListFixture : public gnsspagetest::GnssPageFixture<Page> {
protected:
  void SetUp() override
  {
    GnssPageFixture::SetUp();
    // The typed texts and expected cells are metres. With another length unit, a typed 0.5 would
    // not come back as a stored 0.5.
    CQuantityUnits::Instance()->SetLength(length_Meters);
  }
  // Must run before the page is opened, so that the page finds the molds. Molds are keyed by name,
  // so a second one of the same name would overwrite the first.
  void Seed(std::vector<XMLMold> molds, const wchar_t* current)
  {
    XMLCurber curber;
    curber.CurrentMold = current;
    for (const XMLMold& mold : molds)
      curber.Molds[mold.Name] = mold;
    ASSERT_TRUE(file->ModifyRecord(curber, true));
  }
  // Reads the record anew from the file at each call, so the tests check what was stored and not
  // what the page shows. A failed read is reported and yields a default record.
  XMLCurber Record()
  {
    XMLCurber curber;
    EXPECT_TRUE(file->ExtractRecord(curber, 0));
    return curber;
  }
  // Replaces an edit's text in the active dialog by typing.
  static void TypeInto(HWND dialog, UINT id, const wchar_t* text)
  {
    HWND edit = ::GetDlgItem(dialog, static_cast<int>(id));
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    // The click comes before the selection is set, because a click in an edit places the caret and
    // would drop the selection. Deleting the selected text then leaves an empty field to type
    // into.
    ClickWindow(edit);
    dlgtest::Pump();
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
    dlgtest::Key(VK_DELETE);
    Type(text);
    dlgtest::Pump();
  }
  // Clicks `button` of `owner` and, in the entry dialog it opens, types `typed` and presses OK
  // (or Cancel); `seen` gets what the dialog's edits showed when it came up.
  void EnterMold(HWND owner, UINT button, const Typed& typed, bool ok = true,
             std::vector<std::wstring>* seen = nullptr)
  {
    // Set up before the button is clicked: the dialog is modal, so the click below does not return
    // until the script has closed it.
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&, seen] {
      HWND dialog = ::GetActiveWindow();
      // Read before anything is typed, so these are the values the dialog came up with. The order
      // is fixed: the ahead is seen[3] and the width seen[5].
      if (seen)
        for (UINT id : {Entry::kName, Entry::kBelow, Entry::kLeft, Entry::kAhead, Entry::kLength, Entry::kWidth})
          seen->push_back(Text(::GetDlgItem(dialog, static_cast<int>(id))));
      const std::pair<UINT, const wchar_t*> fields[] = {{Entry::kName, typed.name},     {Entry::kBelow, typed.below},
                                                        {Entry::kLeft, typed.left},     {Entry::kAhead, typed.ahead},
                                                        {Entry::kLength, typed.length}, {Entry::kWidth, typed.width}};
      for (const auto& [id, text] : fields)
        if (text)
          TypeInto(dialog, id, text);
      // An entry the dialog refuses would keep it open after this click, which the check on the
      // script below is there to report.
      sorviktxtest::ClickCentre(::GetDlgItem(dialog, static_cast<int>(ok ? Entry::kOk : Entry::kCancel)));
    }});
    lightbartest::ClickItem(owner, button);
    EXPECT_FALSE(script.GaveUp()) << "the entry dialog was left open";
  }
  void Click(UINT button) { lightbartest::ClickItem(page->m_hWnd, button); }
  void SelectRow(int row)
  {
    CListCtrl& list = page->List();
    CRect r;
    list.GetItemRect(row, &r, LVIR_LABEL);
    // Four pixels inside the label's left edge and halfway down the row, in the list's own client
    // coordinates.
    dlgtest::Click(list.m_hWnd, r.left + 4, (r.top + r.bottom) / 2);
    dlgtest::Pump();
    // A failed assertion here leaves only this helper; the calling test runs on.
    ASSERT_EQ(SelectedRow(list), row);
  }
};

TEST_F(MoldListFixture, AnEmptyTableListsNothingAndEditAndDeleteDoNothing)
{
  Seed({}, L"");
  Open();
  EXPECT_EQ(page->List().GetItemCount(), 0);
  EXPECT_EQ(SelectedRow(page->List()), -1);
  EXPECT_EQ(TextOfSheet(), L"Curber Molds");
  const CString before = file->WriteToStringW(false);
  // No script is waiting here, so an entry dialog opened by mistake would hold the test inside
  // this click.
  Click(curber_molds::kEdit);
  Click(curber_molds::kDelete);
  EXPECT_TRUE(boxes.empty()) << "nothing asked";
  EXPECT_EQ(file->WriteToStringW(false), before);
}

TEST_F(MoldListFixture, TheListShowsTheMoldsInNameOrderWithTheCurrentOneSelected)
{
  // Among the rows B, C, D the current mold C is row 1. A current name that no mold has falls back
  // to row 0.
  const struct {
    const wchar_t* current;
    int selected;
  } cases[] = {{L"C", 1}, {L"missing", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(CStringA(c.current).GetString());
    Fresh();
    // Seeded as D, C, B, so the expected B, C, D cannot come from the order of entry.
    Seed({Mold(L"D", -0.25, 0.2, 0.1, 1.2, 0.3), Mold(L"C", 0.5, -0.4, 0, 2, GEO_UNSET), Mold(L"B", 0, 0, 0, 1, 1)},
         c.current);
    Open();
    CListCtrl& list = page->List();
    EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"B", L"C", L"D"}));
    EXPECT_EQ(SelectedRow(list), c.selected);
    // Ahead negated, left and below as stored.
    const std::vector<std::wstring> d = Row(list, 2);
    // Only the number is searched for, so other text in the cell does not matter. The missing
    // minus sign is checked apart, as "0.250" would also be found in "-0.250".
    EXPECT_NE(d[1].find(L"0.250"), std::wstring::npos) << std::string(d[1].begin(), d[1].end());
    EXPECT_EQ(d[1].find(L'-'), std::wstring::npos);
    EXPECT_NE(d[2].find(L"0.200"), std::wstring::npos);
    EXPECT_NE(d[3].find(L"0.100"), std::wstring::npos);
    EXPECT_NE(d[4].find(L"1.200"), std::wstring::npos);
    // Row 1 is mold C, stored with +0.5, so the negation has to show a minus.
    EXPECT_NE(Row(list, 1)[1].find(L"-0.500"), std::wstring::npos);
  }
}

TEST_F(MoldListFixture, ANewMoldStoresTheAheadNegatedAndKeepsAnEmptyWidth)
{
  Seed({}, L"");
  Open();
  // The capitals arrive as lower case, so the key to look for is "gutter". The null width is never
  // typed into and stays empty.
  EnterMold(page->m_hWnd, curber_molds::kNew, {L"GUTTER", L"0.1", L"0.2", L"0.5", L"1.2", nullptr});
  const XMLCurber curber = Record();
  ASSERT_EQ(curber.Molds.size(), 1u);
  const XMLMold& mold = curber.Molds.at(L"gutter");
  EXPECT_EQ(mold.Name, CString(L"gutter"));
  EXPECT_DOUBLE_EQ(mold.Ahead, -0.5);
  EXPECT_DOUBLE_EQ(mold.Right, 0.2);
  EXPECT_DOUBLE_EQ(mold.Above, 0.1);
  EXPECT_DOUBLE_EQ(mold.Length, 1.2);
  EXPECT_EQ(mold.Width, GEO_UNSET) << "the empty width is kept empty";
  const std::vector<std::wstring> row = Row(page->List(), 0);
  EXPECT_EQ(row[0], L"gutter");
  EXPECT_NE(row[1].find(L"0.500"), std::wstring::npos);
  EXPECT_EQ(row[1].find(L'-'), std::wstring::npos) << "shown as entered";
  // Editing it shows the width field empty and the ahead as entered.
  std::vector<std::wstring> seen;
  // No row is clicked first, so Edit has to open on the mold just added. Cancel leaves the record
  // as it is.
  EnterMold(page->m_hWnd, curber_molds::kEdit, {}, false, &seen);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], L"gutter");
  EXPECT_NE(seen[3].find(L"0.5"), std::wstring::npos);
  EXPECT_EQ(seen[3].find(L'-'), std::wstring::npos);
  EXPECT_EQ(seen[5], L"");
}

TEST_F(MoldListFixture, ANewMoldOfAnExistingNameReplacesIt)
{
  Seed({Mold(L"a", -0.3, 0.1, 0.1, 1, 0.4), Mold(L"b", 0, 0, 0, 1, 1)}, L"b");
  Open();
  // The typed "A" arrives as "a" and meets the existing key. Below 0.2, left 0.3 and ahead 0.4
  // become Above 0.2, Right 0.3 and Ahead -0.4.
  EnterMold(page->m_hWnd, curber_molds::kNew, {L"A", L"0.2", L"0.3", L"0.4", L"2", L"0.6"});
  EXPECT_EQ(Names(page->List()), (std::vector<std::wstring>{L"a", L"b"}));
  const XMLCurber curber = Record();
  ASSERT_EQ(curber.Molds.size(), 2u);
  EXPECT_EQ(curber.Molds.at(L"a"), Mold(L"a", -0.4, 0.3, 0.2, 2, 0.6));
  EXPECT_EQ(curber.CurrentMold, CString(L"b"));
}

TEST_F(MoldListFixture, ARenameReSortsAndLeavesTheCurrentMoldAlone)
{
  Seed({Mold(L"b", -0.1, 0.1, 0.1, 1, 0.3), Mold(L"d", 0, 0, 0, 1, 1)}, L"d");
  Open();
  SelectRow(0);
  // Only the name is typed; the other fields are null and go back as the dialog showed them.
  EnterMold(page->m_hWnd, curber_molds::kEdit, {L"E"});
  EXPECT_EQ(Names(page->List()), (std::vector<std::wstring>{L"d", L"e"}));
  // Selection returns to the current mold "d" in row 0 and does not follow the renamed one to row
  // 1.
  EXPECT_EQ(SelectedRow(page->List()), 0) << "the current mold";
  const XMLCurber curber = Record();
  EXPECT_EQ(curber.Molds.count(L"b"), 0u);
  ASSERT_EQ(curber.Molds.count(L"e"), 1u);
  // The ahead is negated once for showing and once for storing, so -0.1 must come back as -0.1. A
  // single negation would turn it into 0.1.
  EXPECT_EQ(curber.Molds.at(L"e"), Mold(L"e", -0.1, 0.1, 0.1, 1, 0.3)) << "the values go with the name";
  EXPECT_EQ(curber.CurrentMold, CString(L"d"));
}

TEST_F(MoldListFixture, AnIncompleteEntryIsRefusedAndTheDialogStaysOpen)
{
  Seed({}, L"");
  Open();
  bool stayedOpen = false;
  // This test needs its own script, as EnterMold has one step and expects its click to close the
  // dialog. The second step here looks at the dialog after OK was refused.
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
                HWND dialog = ::GetActiveWindow();
                TypeInto(dialog, Entry::kName, L"A");
                TypeInto(dialog, Entry::kBelow, L"0.1");
                TypeInto(dialog, Entry::kLeft, L"0.2");
                // Length and width are left empty. An empty width is accepted elsewhere, so the
                // missing length is what makes this entry incomplete.
                TypeInto(dialog, Entry::kAhead, L"0.3");
                sorviktxtest::ClickCentre(::GetDlgItem(dialog, static_cast<int>(Entry::kOk)));
              },
              [&] {
                stayedOpen = ::IsWindow(::GetActiveWindow()) && ::GetDlgItem(::GetActiveWindow(), Entry::kLength);
                // Without this Cancel the modal dialog would stay up and the click on New would
                // not return.
                sorviktxtest::ClickCentre(::GetDlgItem(::GetActiveWindow(), static_cast<int>(Entry::kCancel)));
              }});
  lightbartest::ClickItem(page->m_hWnd, curber_molds::kNew);
  EXPECT_FALSE(script.GaveUp());
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Measurement information is not complete !");
  EXPECT_NE(boxes[0].type & MB_ICONERROR, 0u);
  EXPECT_TRUE(Record().Molds.empty());
}

TEST_F(MoldListFixture, DeleteAsksAndRemovesOnlyOnYes)
{
  Seed({Mold(L"A", 0, 0, 0, 1, 1), Mold(L"B", 0, 0, 0, 1, 1)}, L"A");
  Open();
  SelectRow(1);
  // The answer has to be set before the click, since the question is asked and answered within it.
  answer = IDNO;
  Click(curber_molds::kDelete);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Delete Mold.\nAre you sure?");
  EXPECT_EQ(boxes[0].type & (MB_YESNO | MB_ICONQUESTION), static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(Record().Molds.size(), 2u);
  // Selected again, so the second delete does not rely on the selection surviving the No.
  SelectRow(1);
  answer = IDYES;
  Click(curber_molds::kDelete);
  EXPECT_EQ(Names(page->List()), (std::vector<std::wstring>{L"A"}));
  EXPECT_EQ(Record().Molds.count(L"B"), 0u);
}

// ---- The run-time editor ----

class MoldEditorFixture : public MoldListFixture {};

TEST_F(MoldEditorFixture, TheEditorEditsItsCopyAndKeepsTheWidthItShows)
{
  curber_molds::MoldTable table = {{L"A", Mold(L"A", -0.2, 0.1, 0.1, 1, 0.35)}, {L"B", Mold(L"B", 0, 0, 0, 1, 1)}};
  CCurberMoldsEditDlg editor;
  // The molds are handed over before the dialog opens, so the list is filled and mold B selected
  // when it comes up.
  editor.SetMolds(table, L"B");
  DialogsFixture::Open(editor);
  CListCtrl& list = editor.List();
  EXPECT_EQ(Names(list), (std::vector<std::wstring>{L"A", L"B"}));
  EXPECT_EQ(SelectedRow(list), 1) << "the current mold";
  EXPECT_EQ(editor.CancelButton(), nullptr) << "OK only";
  ASSERT_NE(editor.OkButton(), nullptr);
  // Row A, edited: the width shown is the stored one, the one stored after OK the one entered.
  CRect r;
  // The same click as in SelectRow, which works only on the fixture's page and not on this editor.
  list.GetItemRect(0, &r, LVIR_LABEL);
  dlgtest::Click(list.m_hWnd, r.left + 4, (r.top + r.bottom) / 2);
  dlgtest::Pump();
  std::vector<std::wstring> seen;
  EnterMold(editor.m_hWnd, curber_molds::kEdit, {nullptr, nullptr, nullptr, nullptr, L"1.5", nullptr}, true, &seen);
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_NE(seen[5].find(L"0.35"), std::wstring::npos);
  // The stale entry shows that GetMolds replaces the table's contents: adding to them would give
  // three molds, not two.
  curber_molds::MoldTable back = {{L"stale", XMLMold()}};
  editor.GetMolds(back);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.at(L"A"), Mold(L"A", -0.2, 0.1, 0.1, 1.5, 0.35));
  EXPECT_EQ(table.at(L"A").Length, 1.0) << "the caller's table is not the editor's";
  // A delete there, answered Yes, changes only the copy.
  answer = IDYES;
  lightbartest::ClickItem(editor.m_hWnd, curber_molds::kDelete);
  editor.GetMolds(back);
  // Only the count is checked, from two down to one, not which mold was deleted.
  EXPECT_EQ(back.size(), 1u);
  Close(editor);
}

} // namespace curber_mold_test
