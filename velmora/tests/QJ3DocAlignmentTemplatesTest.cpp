// The project document's "Templates..." command: the sheet's pages by what the current alignment
// has, OK writing the alignment copy and the library back as one undo step, Cancel dropping both.
#include "velmora/QJ3Doc.h"

#include "project/QJ3File.h"
#include "tessam/GeoLine.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/resources/RoadTemplatesResource.h"
#include "velmora/tests/PolylineDialogsFixture.h"
#include "velmora/tests/QJ3DocTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using velmora::test::DocFixture;
using velmora::test::PressItem;
using velmora::test::TestDoc;

CGeoTemplate OneGrade(const wchar_t* name, double width)
{
  CGeoTemplate t;
  t.SetName(name);
  const double grade[2] = {-0.02, width};
  t.AddElement(geotemp_Grade, grade);
  return t;
}

// The sheet up: its page count, and its pages' controls.
HWND Sheet()
{
  return ::GetActiveWindow();
}
int PageCount()
{
  return static_cast<int>(::SendMessageW(PropSheet_GetTabControl(Sheet()), TCM_GETITEMCOUNT, 0, 0));
}
HWND PageItem(int id)
{
  return ::GetDlgItem(PropSheet_GetCurrentPageHwnd(Sheet()), id);
}
void SelectFirstRow(int listId)
{
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  ::SendMessageW(PageItem(listId), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
}
void ClickPageButton(int id)
{
  ::SendMessageW(PropSheet_GetCurrentPageHwnd(Sheet()), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(PageItem(id)));
}

class QJ3DocAlignmentTemplates : public DocFixture {
protected:
  void SetUp() override
  {
    DocFixture::SetUp();
    platform::gui::UseHeadlessDisplay(1024, 768);
    platform::gui::ResetInputState();
    units = std::make_unique<velmora::test::MetresTypedIn>();
    doc = NewDocument(L".qj3");
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override
  {
    doc.reset();
    units.reset();
    platform::gui::ResetInputState();
    DocFixture::TearDown();
  }
  CQJ3File& P() { return *doc->Project(); }
  // An alignment 100 m long with the template "Lane", current; with or without its profile. The
  // library holds "Library".
  void AddAlignment(bool withProfile)
  {
    auto* road = new CGeoRoad;
    road->SetPOBInfo(0.0, 1000.0, 2000.0, 20.0, false);
    CGeoLine line(road->EndPtHorizontal(), 0.0, 100.0, 0.0);
    road->AddHorizontal(georoad_HorzLine, &line);
    if (withProfile) {
      road->AddVertical(georoad_VertPoint, 0.0, 10.0, 0, nullptr);
      road->AddVertical(georoad_VertPoint, 100.0, 10.0, 0, nullptr);
    }
    const CGeoTemplate lane = OneGrade(L"Lane", 3.5);
    road->AddTemplate(&lane);
    P().AddAlignment(road, 0xFFFF, 0x100, 0, 0);
    P().SetCurrentAlignmentIndex(0);
    P().AddProfile(OneGrade(L"Library", 2.0));
  }
  std::vector<std::wstring> Library()
  {
    std::vector<std::wstring> names;
    for (int i = 0; i < P().NumberOfProfiles(); ++i) {
      CGeoTemplate t;
      if (P().GetNthProfile(i, t))
        names.push_back(t.Name().GetString());
    }
    return names;
  }
  bool Run(const std::vector<std::function<void()>>& steps)
  {
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run(steps);
    doc->Command(ID_ALIGNMENT_TEMPLATES);
    const bool done = script.Done() && !script.GaveUp();
    script.Stop();
    return done;
  }

  std::unique_ptr<TestDoc> doc;
  std::unique_ptr<velmora::test::MetresTypedIn> units;
};

} // namespace

// Enabled with a current alignment only.
TEST_F(QJ3DocAlignmentTemplates, NeedsACurrentAlignment)
{
  EXPECT_FALSE(doc->Enabled(ID_ALIGNMENT_TEMPLATES));
  AddAlignment(true);
  EXPECT_TRUE(doc->Enabled(ID_ALIGNMENT_TEMPLATES));
}

// With a profile the sheet has the alignment's templates, their placement and the library; a
// template copied to the library and a placement deleted reach the project on OK, as one step
// that Undo takes back.
TEST_F(QJ3DocAlignmentTemplates, OkWritesTheAlignmentAndTheLibraryAsOneStep)
{
  AddAlignment(true);
  P().CurrentAlignment()->AddTemplateApplication(L"Lane", 10.0, 3);
  P().CurrentAlignment()->AddTemplateApplication(L"Lane", 90.0, 3);
  // The project as set up is the step Undo goes back to.
  doc->PushUndoState(IDS_UNDO_EDIT_TEMPLATES, IDS_REDO_EDIT_TEMPLATES);
  int pages = 0;
  std::wstring copyText;
  ASSERT_TRUE(Run({[&] {
                     pages = PageCount();
                     wchar_t text[64] = {};
                     ::GetWindowTextW(PageItem(IDC_RTL_COPY), text, 64);
                     copyText = text;
                     SelectFirstRow(IDC_RTL_LIST);
                     ClickPageButton(IDC_RTL_COPY);
                   },
                   [] { PropSheet_SetCurSel(Sheet(), nullptr, 1); },
                   [] {
                     SelectFirstRow(IDC_RTP_LIST);
                     ClickPageButton(IDC_RTP_DELETE);
                   },
                   [] { PressItem(IDOK); }}));
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(copyText, L"Copy to template library");
  EXPECT_EQ(Library(), (std::vector<std::wstring>{L"Library", L"Lane"}));
  ASSERT_NE(P().CurrentAlignment(), nullptr) << "the alignment stays current";
  ASSERT_EQ(P().CurrentAlignment()->NumberTemplateApplications(), 1);
  CGeoTemplateApplication left;
  P().CurrentAlignment()->GetNthTemplateApplication(0, left);
  EXPECT_DOUBLE_EQ(left.station, 90.0);
  EXPECT_TRUE(doc->UndoState().enabled);
  EXPECT_EQ(doc->UndoState().text, L"&Undo edit templates\tCtrl+Z");
  doc->Undo();
  ASSERT_NE(P().CurrentAlignment(), nullptr);
  EXPECT_EQ(P().CurrentAlignment()->NumberTemplateApplications(), 2);
  EXPECT_EQ(Library(), std::vector<std::wstring>{L"Library"});
}

// The step holds the library as OK left it: Redo gives the copied template back with the
// alignment's edit, and undoing a later change keeps both.
TEST_F(QJ3DocAlignmentTemplates, TheStepKeepsTheLibraryForRedoAndLaterUndo)
{
  AddAlignment(true);
  P().CurrentAlignment()->AddTemplateApplication(L"Lane", 10.0, 3);
  doc->PushUndoState(IDS_UNDO_EDIT_TEMPLATES, IDS_REDO_EDIT_TEMPLATES);
  ASSERT_TRUE(Run({[] {
                     SelectFirstRow(IDC_RTL_LIST);
                     ClickPageButton(IDC_RTL_COPY);
                   },
                   [] { PropSheet_SetCurSel(Sheet(), nullptr, 1); },
                   [] {
                     SelectFirstRow(IDC_RTP_LIST);
                     ClickPageButton(IDC_RTP_DELETE);
                   },
                   [] { PressItem(IDOK); }}));
  const std::vector<std::wstring> edited{L"Library", L"Lane"};
  ASSERT_EQ(Library(), edited);
  ASSERT_EQ(P().CurrentAlignment()->NumberTemplateApplications(), 0);

  doc->Undo();
  EXPECT_EQ(Library(), std::vector<std::wstring>{L"Library"});
  doc->Redo();
  EXPECT_EQ(Library(), edited) << "Redo lost the template copied to the library";
  ASSERT_NE(P().CurrentAlignment(), nullptr);
  EXPECT_EQ(P().CurrentAlignment()->NumberTemplateApplications(), 0);

  // A later change, undone, goes back to the project as the templates step left it.
  P().AddProfile(OneGrade(L"Later", 1.0));
  doc->PushUndoState(IDS_UNDO_EDIT_TEMPLATES, IDS_REDO_EDIT_TEMPLATES);
  doc->Undo();
  EXPECT_EQ(Library(), edited) << "undoing the later change took the library edit with it";
}

// Cancel drops both copies: the project is as it was and no step is taken.
TEST_F(QJ3DocAlignmentTemplates, CancelChangesNothing)
{
  AddAlignment(true);
  ASSERT_TRUE(Run({[] {
                     SelectFirstRow(IDC_RTL_LIST);
                     ClickPageButton(IDC_RTL_COPY);
                     ClickPageButton(IDC_RTL_DELETE);
                   },
                   [] { PressItem(IDCANCEL); }}));
  EXPECT_EQ(Library(), std::vector<std::wstring>{L"Library"});
  EXPECT_EQ(P().CurrentAlignment()->NumberTemplates(), 1);
  EXPECT_FALSE(doc->UndoState().enabled);
}

// Without a profile only the library is there, without a copy button; OK changes the library
// and takes no step.
TEST_F(QJ3DocAlignmentTemplates, WithoutAProfileOnlyTheLibraryChanges)
{
  AddAlignment(false);
  int pages = 0;
  bool copyShown = true;
  ASSERT_TRUE(Run({[&] {
                     pages = PageCount();
                     copyShown = ::IsWindowVisible(PageItem(IDC_RTL_COPY)) != FALSE;
                     SelectFirstRow(IDC_RTL_LIST);
                     ClickPageButton(IDC_RTL_DELETE);
                   },
                   [] { PressItem(IDOK); }}));
  EXPECT_EQ(pages, 1);
  EXPECT_FALSE(copyShown);
  EXPECT_TRUE(Library().empty());
  EXPECT_EQ(P().CurrentAlignment()->NumberTemplates(), 1);
  EXPECT_FALSE(doc->UndoState().enabled);
}
