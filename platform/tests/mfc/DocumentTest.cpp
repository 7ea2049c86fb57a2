/*
 * Follows documents through changing, saving, closing and reopening, and checks that views, files
 * and menus keep up. Each test opens files through the fixture, sets the answer its prompts will
 * get, and then calls the document or sends the frame a command or WM_CLOSE. The prompts recorded
 * on the way show whether the user would have been asked. The answer has to be set before the call
 * that asks, since the prompt is answered within that call.
 */
#include "FrameTestSupport.h"

using namespace frametest;

namespace {

class DocumentTest : public AppFixture {};

// One row for each answer to the save prompt: what SaveModified returns, what the file then holds
// and whether the document still counts as modified.
struct SaveCase {
  int answer;
  BOOL result;
  const char* fileAfter;
  bool modifiedAfter;
};

TEST_F(DocumentTest, SaveModifiedFollowsTheAnswer)
{
  // Yes writes the file and clears the flag. No also returns TRUE, so closing may go on, but
  // nothing was written and the flag stays set. Cancel returns FALSE and changes nothing.
  const SaveCase cases[] = {
      {IDYES, TRUE, "changed", false}, {IDNO, TRUE, "original", true}, {IDCANCEL, FALSE, "original", true}};
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.answer);
    auto* doc = static_cast<CTextDoc*>(Open("notes.txt", "original"));
    ASSERT_NE(doc, nullptr);
    doc->text = "changed";
    doc->SetModifiedFlag();
    // The list is emptied so that the size checked below counts this row's prompt alone.
    prompts.clear();
    answer = c.answer;
    EXPECT_EQ(doc->SaveModified(), c.result);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], L"Save changes to notes.txt?");
    EXPECT_EQ(ReadFile(dir / "notes.txt"), c.fileAfter);
    EXPECT_EQ(doc->IsModified() != FALSE, c.modifiedAfter);
    // The flag is cleared so that closing raises no question. The document has to go before the
    // next row, because opening a file that is still open would return this document with its
    // changed text.
    doc->SetModifiedFlag(FALSE);
    doc->OnCloseDocument();
    Pump();
  }
}

TEST_F(DocumentTest, UnmodifiedDocumentsAreNotAskedAbout)
{
  CDocument* doc = Open("quiet.txt");
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->SaveModified());
  // The question depends on the modified flag alone here: SaveModified returns TRUE without
  // recording a prompt.
  EXPECT_TRUE(prompts.empty());
}

TEST_F(DocumentTest, ClosingTheLastFrameClosesTheDocument)
{
  const int before = LiveDocuments();
  CDocument* doc = Open("a.dmo");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(LiveDocuments(), before + 1);
  // A cancelled save keeps everything open.
  doc->SetModifiedFlag();
  answer = IDCANCEL;
  main->MDIGetActive()->SendMessage(WM_CLOSE);
  Pump();
  EXPECT_EQ(Children().size(), 1u);
  EXPECT_EQ(LiveDocuments(), before + 1);
  // With No the changes are dropped and the close goes through: the child, the document object and
  // the template's entry for it are all gone.
  answer = IDNO;
  main->MDIGetActive()->SendMessage(WM_CLOSE);
  Pump();
  EXPECT_TRUE(Children().empty());
  EXPECT_EQ(LiveDocuments(), before);
  EXPECT_EQ(demoTemplate->GetFirstDocPosition(), nullptr);
}

TEST_F(DocumentTest, UpdateAllViewsSkipsTheSender)
{
  CDocument* doc = Open("a.dmo");
  ASSERT_NE(doc, nullptr);
  main->SendMessage(WM_COMMAND, ID_WINDOW_NEW); // a second frame on the same document
  Pump();
  ASSERT_EQ(doc->GetViewCount(), 2);
  POSITION pos = doc->GetFirstViewPosition();
  // GetNextView moves pos on, so the two calls must stay in this order; pos is null after the
  // second view.
  auto* first = static_cast<CCountingView*>(doc->GetNextView(pos));
  auto* second = static_cast<CCountingView*>(doc->GetNextView(pos));
  EXPECT_EQ(pos, nullptr);
  EXPECT_EQ(first->initialUpdates, 1);
  EXPECT_EQ(second->initialUpdates, 1);
  const int firstBefore = first->updates, secondBefore = second->updates;
  // The first argument is the view that made the change and is left out; the second view must be
  // updated exactly once.
  doc->UpdateAllViews(first, 7);
  EXPECT_EQ(first->updates, firstBefore);
  EXPECT_EQ(second->updates, secondBefore + 1);
  // Closing one of the two frames keeps the document.
  answer = IDNO;
  doc->SetModifiedFlag();
  // The document is modified, so a question here would be recorded. None is expected because
  // another frame still shows the document and no changes can be lost.
  second->GetParentFrame()->SendMessage(WM_CLOSE);
  Pump();
  EXPECT_TRUE(prompts.empty());
  EXPECT_EQ(doc->GetViewCount(), 1);
}

TEST_F(DocumentTest, SaveAsWritesTheChosenFileAndTakesItsName)
{
  auto* doc = static_cast<CTextDoc*>(Open("draft.txt", "v1"));
  ASSERT_NE(doc, nullptr);
  const std::wstring target = (dir / "final.txt").wstring();
  // For a save the hook gets open as FALSE and a filter with the document's own type and all
  // files, not the demo type.
  CDocManager::SetPromptHook([&](CString& name, BOOL open, const CString& filter) {
    EXPECT_FALSE(open);
    EXPECT_EQ(std::wstring(filter), L"Text files (*.txt)|*.txt|All Files (*.*)|*.*||");
    name = target.c_str();
    return TRUE;
  });
  doc->text = "v2";
  main->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS);
  Pump();
  EXPECT_EQ(ReadFile(target), "v2");
  // Save As writes to the new name only; the file the document came from keeps its old text.
  EXPECT_EQ(ReadFile(dir / "draft.txt"), "v1");
  EXPECT_EQ(std::wstring(doc->GetTitle()), L"final.txt");
  // Setting the title directly spares the test from waiting for an idle update.
  main->OnUpdateFrameTitle(TRUE);
  CString title;
  main->GetWindowText(title);
  EXPECT_EQ(std::wstring(title), L"Main - final.txt");
}

TEST_F(DocumentTest, RecentFilesAreListedInTheFileMenuAndReopen)
{
  app->LoadStdProfileSettings(4);
  // Entries stored in the profile by an earlier run would shift the positions and the count
  // checked below, so the list starts empty.
  for (int i = 0; i < app->m_pRecentFileList->GetSize(); ++i)
    (*app->m_pRecentFileList)[i].Empty();
  CDocument* a = Open("a.dmo");
  Open("b.txt");
  HMENU file = ::GetSubMenu(::GetMenu(main->m_hWnd), 0);
  // The list is put into the menu when the pop-up is about to open, so the test sends that message
  // itself. One item is there already, and the two files make three.
  main->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  ASSERT_EQ(::GetMenuItemCount(file), 3);
  EXPECT_EQ(::GetMenuItemID(file, 1), static_cast<UINT>(ID_FILE_MRU_FILE1));
  EXPECT_EQ(::GetMenuItemID(file, 2), static_cast<UINT>(ID_FILE_MRU_FILE1 + 1));
  wchar_t text[300];
  ::GetMenuStringW(file, 1, text, 300, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(text).substr(0, 3), L"&1 ");
  // The file opened last comes first: b.txt has the first entry and a.dmo the second.
  EXPECT_NE(std::wstring(text).find(L"b.txt"), std::wstring::npos);
  // Choosing the second entry shows a.dmo again.
  main->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
  Pump();
  EXPECT_EQ(main->MDIGetActive()->GetActiveDocument(), a);
  // The list is emptied again and written back, so the paths of this test do not stay in the
  // stored profile.
  for (int i = 0; i < app->m_pRecentFileList->GetSize(); ++i)
    (*app->m_pRecentFileList)[i].Empty();
  app->m_pRecentFileList->WriteList();
}

} // namespace
