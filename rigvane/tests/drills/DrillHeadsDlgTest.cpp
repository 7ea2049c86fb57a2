// The drill feeders page in the running setup wizard, with clicks: the list of the drill
// record's heads with their type texts and the current head's row chosen, New and Edit through
// an editor of the test (the head wizard's place) with the row deciding which head is replaced,
// Delete after its question removing the first head of the name, and a cancelled editor or a
// refused deletion changing nothing.
#include "rigvane/drills/DrillHeadsDlg.h"

#include "pemrin/BitmapButton.h"
#include "pemrin/machinefile/XMLBoomRecords.h"
#include "rigvane/tests/excavators/ExcavatorPagesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drill_heads_page_test {

using Page = CDrillHeadsDlg;

XMLDrillHead Head(const wchar_t* name, WORD flags = 0, double tip = 2.5)
{
  XMLDrillHead head;
  head.Name = name;
  head.Flags = flags;
  head.HeadPivotToTip = tip;
  return head;
}

class DrillHeadsPageTest : public excavatorpagetest::ExcavatorPagesFixture {
protected:
  void Store(std::vector<XMLDrillHead> heads, const wchar_t* current)
  {
    XMLDrill drill;
    drill.Heads = std::move(heads);
    drill.CurrentHead = current;
    ASSERT_TRUE(File().ModifyRecord(drill, true));
  }
  XMLDrill ReadDrill()
  {
    XMLDrill drill;
    EXPECT_TRUE(File().ExtractRecord(drill, 0));
    return drill;
  }
  // The editor of the test: records the names it was asked for and answers with `result`.
  Page* Open()
  {
    return OpenOn<Page>([this](Page& page) {
      page.SetHeadEditor([this](const CString& name, XMLDrillHead& head, CWnd*) {
        asked.emplace_back(name.GetString());
        head = result;
        return editorAnswer;
      });
    });
  }
  static std::vector<std::wstring> Column(Page& page, int column)
  {
    std::vector<std::wstring> texts;
    for (int row = 0; row < page.List().GetItemCount(); ++row)
      texts.emplace_back(page.List().GetItemText(row, column).GetString());
    return texts;
  }
  static int Selected(Page& page) { return page.List().GetNextItem(-1, LVNI_SELECTED); }
  static void SelectRow(Page& page, int row)
  {
    page.List().SetItemState(-1, 0, LVIS_SELECTED);
    page.List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  static std::vector<std::wstring> Names(const XMLDrill& drill)
  {
    std::vector<std::wstring> names;
    for (const XMLDrillHead& head : drill.Heads)
      names.emplace_back(head.Name.GetString());
    return names;
  }

  std::vector<std::wstring> asked;
  XMLDrillHead result = Head(L"From editor", 0x0001, 3.5);
  INT_PTR editorAnswer = IDOK;
};

} // namespace drill_heads_page_test

using namespace drill_heads_page_test;

TEST_F(DrillHeadsPageTest, TheListShowsNamesAndTypesAndChoosesTheCurrentHead)
{
  struct Case {
    const char* what;
    const wchar_t* current;
    int selected;
  };
  const Case cases[] = {
      {"the current head's row", L"Rotary", 1},
      {"the last row of a repeated current name", L"Hammer", 2},
      {"row 0 when no head has the current name", L"Gone", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store({Head(L"Hammer", 3), Head(L"Rotary", 0), Head(L"Hammer", 5), Head(L"Plain", 2)}, c.current);
    Page* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(SheetWindow()), L"Feeders");
    EXPECT_EQ(Column(*page, 0), (std::vector<std::wstring>{L"Hammer", L"Rotary", L"Hammer", L"Plain"}));
    // Bit 2 does not change the text.
    EXPECT_EQ(Column(*page, 1), (std::vector<std::wstring>{
                                    L"Drill (Tilting, Extending)", L"Drill (Non-tilting, Non-extending)",
                                    L"Drill (Tilting, Non-extending)", L"Drill (Non-tilting, Extending)"}));
    EXPECT_EQ(Selected(*page), c.selected);
    EXPECT_EQ(page->List().GetSelectionMark(), c.selected);
    ASSERT_NE(page->Button(Page::kNew), nullptr);
    EXPECT_EQ(Text(page->Button(Page::kNew)->m_hWnd), L"New...");
    EXPECT_EQ(Text(page->Button(Page::kEdit)->m_hWnd), L"Edit...");
    EXPECT_EQ(Text(page->Button(Page::kDelete)->m_hWnd), L"Delete");
    CloseWizard();
  }
}

TEST_F(DrillHeadsPageTest, NewAddsTheHeadLastAndMakesItCurrent)
{
  Store({Head(L"A"), Head(L"B")}, L"A");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  Click(*page, Page::kNew);
  EXPECT_EQ(asked, std::vector<std::wstring>{L""}) << "a new head starts without a name";
  const XMLDrill drill = ReadDrill();
  EXPECT_EQ(Names(drill), (std::vector<std::wstring>{L"A", L"B", L"From editor"}));
  EXPECT_EQ(drill.CurrentHead, L"From editor");
  EXPECT_DOUBLE_EQ(drill.Heads[2].HeadPivotToTip, 3.5);
  EXPECT_EQ(Selected(*page), 2);
}

TEST_F(DrillHeadsPageTest, EditReplacesTheSelectedRowsHeadKeepingItsPlace)
{
  // Two heads of one name: the editor is asked for the name, the row decides which is replaced.
  Store({Head(L"Twin", 0, 1.0), Head(L"Other"), Head(L"Twin", 0, 2.0)}, L"Other");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  result = Head(L"Renamed", 0x0002, 4.25);
  SelectRow(*page, 2);
  Click(*page, Page::kEdit);
  EXPECT_EQ(asked, std::vector<std::wstring>{L"Twin"});
  const XMLDrill drill = ReadDrill();
  EXPECT_EQ(Names(drill), (std::vector<std::wstring>{L"Twin", L"Other", L"Renamed"}));
  EXPECT_DOUBLE_EQ(drill.Heads[0].HeadPivotToTip, 1.0) << "the first of the name untouched";
  EXPECT_DOUBLE_EQ(drill.Heads[2].HeadPivotToTip, 4.25);
  EXPECT_EQ(drill.CurrentHead, L"Renamed");
  EXPECT_EQ(Selected(*page), 2);
  EXPECT_EQ(Column(*page, 1)[2], L"Drill (Non-tilting, Extending)");
}

TEST_F(DrillHeadsPageTest, DeleteAsksThenRemovesTheFirstHeadOfTheName)
{
  Store({Head(L"Twin", 0, 1.0), Head(L"Other"), Head(L"Twin", 0, 2.0)}, L"Twin");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  // No: nothing removed.
  const std::wstring before = FileText();
  answer = IDNO;
  SelectRow(*page, 2);
  Click(*page, Page::kDelete);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Confirm deletion of drill attachment?");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(FileText(), before);

  // Yes on the third row: the first "Twin" goes; the current head keeps its name.
  answer = IDYES;
  SelectRow(*page, 2);
  Click(*page, Page::kDelete);
  XMLDrill drill = ReadDrill();
  EXPECT_EQ(Names(drill), (std::vector<std::wstring>{L"Other", L"Twin"}));
  EXPECT_DOUBLE_EQ(drill.Heads[1].HeadPivotToTip, 2.0);
  EXPECT_EQ(drill.CurrentHead, L"Twin");

  // Deleting the current head leaves its name current and selects row 0.
  SelectRow(*page, 1);
  Click(*page, Page::kDelete);
  drill = ReadDrill();
  EXPECT_EQ(Names(drill), (std::vector<std::wstring>{L"Other"}));
  EXPECT_EQ(drill.CurrentHead, L"Twin");
  EXPECT_EQ(Selected(*page), 0);
}

TEST_F(DrillHeadsPageTest, ACancelledEditorChangesNothing)
{
  Store({Head(L"A"), Head(L"B")}, L"A");
  Page* page = Open();
  ASSERT_NE(page, nullptr);
  const std::wstring before = FileText();
  editorAnswer = IDCANCEL;
  Click(*page, Page::kNew);
  SelectRow(*page, 1);
  Click(*page, Page::kEdit);
  EXPECT_EQ(asked, (std::vector<std::wstring>{L"", L"B"}));
  EXPECT_EQ(FileText(), before);
}
