// The excavator's attachment edit dialog on the headless screen: its copy of the list kept by
// name in code-unit order, the current name's row selected, New and Edit through an editor of the
// test (the bucket definition's place) on a temporary machine file, Delete after its question;
// and the list as the machine takes it back.
#include "rigvane/excavators/ExcavatorAttachmentsDlg.h"

#include "dovrel/tests/dialogs/DialogsTestSupport.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/XMLMachineFile.h"
#include "rigvane/tests/excavators/ExcavatorCabTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace excavatorattachmentseditdlgtest {

using Dlg = CExcavatorBucketsEditDlg;

// The default width of 1.0 differs from the 2.0 that the tests' edited attachments carry, so the
// width alone tells whether an entry was replaced.
XMLExcavatorAttachment Attachment(const wchar_t* name, double width = 1.0, double length = 1.5)
{
  XMLExcavatorAttachment a;
  a.Name = name;
  a.Width = width;
  a.Length = length;
  return a;
}

// Tests set editorAnswer and edited, build the dialog with Make, press a button and then compare
// the dialog's list with its visible rows. What the editor was called with is kept in asked and
// given.
class AttachmentsEditDlgTest : public dialogtest::DialogsFixture {
protected:
  void SetUp() override
  {
    DialogsFixture::SetUp();
    // The column texts such as "2.000m" depend on metres being the length unit.
    CQuantityUnits::Instance()->SetLength(length_Meters);
  }
  void TearDown() override
  {
    // The dialog goes before the base fixture is torn down. Close must accept a dialog that is
    // closed already or was never opened, since the looping tests close theirs and one test never
    // opens its dialog.
    if (dlg)
      Close(*dlg);
    dlg.reset();
    DialogsFixture::TearDown();
  }
  // The dialog on `attachments`, with an editor that records what it was given and answers
  // `editorAnswer` with `edited`, leaving `edited` in the file's record at the edited row.
  Dlg& Make(const std::vector<XMLExcavatorAttachment>& attachments, const wchar_t* current,
            CExcavator* machine = nullptr)
  {
    // The new dialog is constructed before the assignment destroys the old one, so a test that
    // calls Make in a loop closes the old window first.
    dlg = std::make_unique<Dlg>(machine, nullptr, 0);
    dlg->SetAttachments(attachments, current);
    // The lambda captures the fixture and not the values, so editorAnswer and edited are read when
    // a button is pressed.
    dlg->SetAttachmentEditor([this](CXMLMachineFile& file, const CString& name,
                                    XMLExcavatorAttachment& attachment, CWnd*) -> INT_PTR {
      asked.emplace_back(name.GetString());
      XMLExcavator record;
      file.ExtractRecord(record);
      // The copy is taken before any change, so given shows the record as the dialog wrote it to
      // the file, even when the editor cancels.
      given = record;
      if (editorAnswer == IDOK) {
        attachment = edited;
        for (XMLExcavatorAttachment& a : record.Attachments)
          if (a.Name == name && !name.IsEmpty())
            a = edited;
        file.ModifyRecord(record, true);
      }
      return editorAnswer;
    });
    Open(*dlg);
    return *dlg;
  }
  std::vector<std::wstring> Column(int column)
  {
    std::vector<std::wstring> texts;
    for (int row = 0; row < dlg->List().GetItemCount(); ++row)
      texts.emplace_back(dlg->List().GetItemText(row, column).GetString());
    return texts;
  }
  std::vector<std::wstring> Names() const
  {
    // This reads the dialog's own list, whereas Column reads the rows on the screen. Checking both
    // shows that a change reached the list and was also displayed.
    std::vector<XMLExcavatorAttachment> list;
    dlg->GetAttachments(list);
    std::vector<std::wstring> names;
    for (const auto& a : list)
      names.emplace_back(a.Name.GetString());
    return names;
  }
  // The result is -1 when no row is selected.
  int Selected() { return dlg->List().GetNextItem(-1, LVNI_SELECTED); }
  void Select(int row)
  {
    dlg->List().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  void Press(UINT id) { ClickWindow(dlg->Button(id)); }

  std::unique_ptr<Dlg> dlg;
  std::vector<std::wstring> asked;
  XMLExcavator given;
  XMLExcavatorAttachment edited = Attachment(L"Edited", 2.0, 2.5);
  INT_PTR editorAnswer = IDOK;
};

TEST_F(AttachmentsEditDlgTest, ListsByNameInCodeUnitOrderWithLengthsAndSelectsTheCurrentRow)
{
  // The rows sort as B, a, b because capitals come before small letters in code units, so "a" is
  // row 1 and "b" row 2. A name that is not in the list, or an empty one, falls back to row 0.
  const struct {
    const wchar_t* current;
    int selected;
  } cases[] = {{L"a", 1}, {L"b", 2}, {L"B", 0}, {L"none such", 0}, {L"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    Make({Attachment(L"b", 1.0, 1.5), Attachment(L"a", 0.75, 1.25), Attachment(L"B", 2.0, 3.0)}, c.current);
    EXPECT_EQ(Text(dlg->m_hWnd), L"Excavator Attachments");
    EXPECT_EQ(Column(0), (std::vector<std::wstring>{L"B", L"a", L"b"}));
    // The lengths must move with their names: B was given last with a width of 2.0 and is now the
    // first row.
    EXPECT_EQ(Column(1), (std::vector<std::wstring>{L"2.000m", L"0.750m", L"1.000m"}));
    EXPECT_EQ(Column(2), (std::vector<std::wstring>{L"3.000m", L"1.250m", L"1.500m"}));
    EXPECT_EQ(Selected(), c.selected);
    Close(*dlg);
  }
}

TEST_F(AttachmentsEditDlgTest, NamesOrderByUtf16CodeUnitsAndALaterSameNameReplaces)
{
  // U+FF21 (a full-width letter) is one code unit above the surrogates; U+1F600 is a surrogate
  // pair, so it sorts before U+FF21 although its code point is larger.
  dlg = std::make_unique<Dlg>(nullptr, nullptr, 0);
  // The window is not opened here; sorting and replacing already happen when the list is set.
  dlg->SetAttachments(
      {Attachment(L"\uFF21"), Attachment(L"\U0001F600"), Attachment(L"z", 1.0), Attachment(L"z", 4.0)}, L"");
  std::vector<XMLExcavatorAttachment> list;
  dlg->GetAttachments(list);
  // Four attachments go in and three remain, because the two named "z" share one entry.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Name, CString(L"z"));
  EXPECT_EQ(list[0].Width, 4.0) << "the later record of a name replaces the earlier";
  EXPECT_EQ(list[1].Name, CString(L"\U0001F600"));
  EXPECT_EQ(list[2].Name, CString(L"\uFF21"));
}

TEST_F(AttachmentsEditDlgTest, EditRunsOnATemporaryFileAndARenameLeavesOneEntry)
{
  const struct {
    const wchar_t* newName;
    INT_PTR answer;
    std::vector<std::wstring> after;
  } cases[] = {
      {L"Rock", IDOK, {L"Ditch", L"Rock"}},        // renamed: the old name goes
      {L"Grading", IDOK, {L"Ditch", L"Grading"}},  // same name: changed in place
      {L"Rock", IDCANCEL, {L"Ditch", L"Grading"}}, // cancelled: nothing changes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.newName << " " << c.answer);
    asked.clear();
    editorAnswer = c.answer;
    edited = Attachment(c.newName, 2.0, 2.5);
    Make({Attachment(L"Ditch"), Attachment(L"Grading")}, L"Grading");
    // Edit works on the selected row, so the test first makes sure that this is "Grading", the
    // second name in order.
    ASSERT_EQ(Selected(), 1);
    Press(Dlg::kEdit);
    // The editor is asked once and gets the name from before the edit, also when the edit then
    // renames it.
    ASSERT_EQ(asked, (std::vector<std::wstring>{L"Grading"}));
    EXPECT_EQ(given.CurrentBucket, CString(L"Grading"));
    ASSERT_EQ(given.Attachments.size(), 2u) << "the file's record holds the dialog's list";
    EXPECT_EQ(given.Attachments[0].Name, CString(L"Ditch"));
    EXPECT_EQ(Names(), c.after);
    EXPECT_EQ(Column(0), c.after);
    if (c.answer == IDOK) {
      std::vector<XMLExcavatorAttachment> list;
      dlg->GetAttachments(list);
      // In both accepted cases the edited entry follows "Ditch", so index 1 holds it whether it is
      // now "Rock" or still "Grading".
      EXPECT_EQ(list[1].Width, 2.0);
    }
    Close(*dlg);
  }
}

TEST_F(AttachmentsEditDlgTest, NewEntersTheAttachmentUnderItsNameReplacingOneOfTheSameName)
{
  const struct {
    const wchar_t* name;
    INT_PTR answer;
    std::vector<std::wstring> after;
    // The width of "Ditch" tells replacing from keeping: it becomes 2.0 when the new attachment
    // takes that name and stays 1.0 when the new one is "Trench" or the editor cancels.
    double ditchWidth;
  } cases[] = {
      {L"Trench", IDOK, {L"Ditch", L"Grading", L"Trench"}, 1.0},
      {L"Ditch", IDOK, {L"Ditch", L"Grading"}, 2.0},
      {L"Trench", IDCANCEL, {L"Ditch", L"Grading"}, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    editorAnswer = c.answer;
    edited = Attachment(c.name, 2.0, 2.5);
    Make({Attachment(L"Ditch"), Attachment(L"Grading")}, L"Ditch");
    Press(Dlg::kNew);
    // An empty name tells the editor that there is no existing attachment to start from.
    ASSERT_EQ(asked, (std::vector<std::wstring>{L""}));
    EXPECT_EQ(Names(), c.after);
    std::vector<XMLExcavatorAttachment> list;
    dlg->GetAttachments(list);
    EXPECT_EQ(list[0].Width, c.ditchWidth);
    Close(*dlg);
  }
}

TEST_F(AttachmentsEditDlgTest, DeleteAsksAndNoKeepsTheEntry)
{
  const struct {
    int answer;
    std::vector<std::wstring> after;
  } cases[] = {{IDNO, {L"Ditch", L"Grading", L"Rock"}}, {IDYES, {L"Ditch", L"Rock"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    boxes.clear();
    // The fixture's answer is what the question box returns, so it has to be set before Delete is
    // pressed.
    answer = c.answer;
    Make({Attachment(L"Ditch"), Attachment(L"Grading"), Attachment(L"Rock")}, L"Grading");
    Press(Dlg::kDelete);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Delete attachment.\nAre you sure?");
    // The low four bits of a box type hold its set of buttons. The mask drops icon and default
    // button flags: MB_YESNO with a question icon is 0x24, and 0x24 & 0x0F gives 4, which is
    // MB_YESNO.
    EXPECT_EQ(boxes[0].type & 0x0Fu, static_cast<UINT>(MB_YESNO));
    EXPECT_EQ(Names(), c.after);
    EXPECT_EQ(Column(0), c.after);
    Close(*dlg);
  }
}

TEST_F(AttachmentsEditDlgTest, WithoutASelectedRowEditAndDeleteDoNothing)
{
  // An empty list has no row that could be selected. Delete must notice this before it asks its
  // question, so no box may appear.
  Make({}, L"");
  EXPECT_EQ(dlg->List().GetItemCount(), 0);
  Press(Dlg::kEdit);
  Press(Dlg::kDelete);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(Names().empty());
}

TEST_F(AttachmentsEditDlgTest, TheTemporaryFileIsTheMachineWithTheDialogsList)
{
  XMLExcavator record;
  // The machine's list and the dialog's share only "Grading", so the names found in the temporary
  // file show which list it was filled from.
  record.Attachments = {excavtest::Bucket(L"Ditch", 1.0, 1.0), excavtest::Bucket(L"Grading", 1.2, 1.1)};
  record.CurrentBucket = L"Ditch";
  auto file = excavtest::DiggerFile(&record);
  excavtest::CabExcavator machine(*file);
  // The editor records what it was given before it looks at its answer, so cancelling still allows
  // the checks below and leaves the dialog's list as it was.
  editorAnswer = IDCANCEL;
  Make({Attachment(L"Rock"), Attachment(L"Grading")}, L"Rock", &machine);
  Press(Dlg::kNew);
  // Two entries, not three: the dialog's list replaces the machine's in the file and is not merged
  // with it, so "Ditch" is gone there.
  ASSERT_EQ(given.Attachments.size(), 2u);
  EXPECT_EQ(given.Attachments[0].Name, CString(L"Grading"));
  EXPECT_EQ(given.Attachments[1].Name, CString(L"Rock"));
  EXPECT_EQ(given.CurrentBucket, CString(L"Rock"));
  EXPECT_EQ(machine.NumberExcavatorAttachments(), 2) << "nothing reaches the machine";
  // The machine's first attachment is still "Ditch", so the temporary file is separate from the
  // machine's own record.
  EXPECT_EQ(machine.ExcavatorRecord().Attachments[0].Name, CString(L"Ditch"));
}

} // namespace excavatorattachmentseditdlgtest
