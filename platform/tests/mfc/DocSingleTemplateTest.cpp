/*
 * Opens text files through a single-document template and checks that one document and one frame
 * serve each file in turn. The fixture builds the application object, registers the template and
 * answers message boxes through a hook that records their text. The document manager asks about
 * unsaved changes before it loads the next file into the same document, and the answer decides
 * whether the opening goes on. The second test does this through the recent-file commands and
 * follows the order of the list. The application object must exist before the template is
 * registered and is released after the document manager is deleted.
 */
#include "FrameTestSupport.h"

using namespace frametest;

namespace {

class CRowsView : public CListView {
  // The template knows the view only by its runtime class, so the view has to be creatable through
  // that class.
  DECLARE_DYNCREATE(CRowsView)
};
IMPLEMENT_DYNCREATE(CRowsView, CListView)

// One document at a time in the main frame, made by the template itself.
class DocSingleTemplateTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    dir = std::filesystem::temp_directory_path() / ("velmora-sdi-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    app = std::make_unique<CWinApp>(L"VelmoraFrameTests");
    platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
      prompts.emplace_back(text);
      // No means that the changes are dropped and the next file is opened.
      return IDNO;
    });
    tmpl = new CSingleDocTemplate(kTextTemplateId, RUNTIME_CLASS(CTextDoc), RUNTIME_CLASS(CFrameWnd),
                                  RUNTIME_CLASS(CRowsView));
    // The fields are separated by line breaks and are read by position, so none may be left out.
    // The fourth and fifth are the filter's description and its extension.
    tmpl->SetDocStrings(L"\nText\nText\nText files (*.txt)\n.txt\nVelmora.Text\nText");
    AfxAddDocTemplate(tmpl);
  }
  void TearDown() override
  {
    // The first test closes the frame itself, so there may be no main window left. If there is
    // one, it must close while the document manager and the message hook are still in place.
    if (app->m_pMainWnd)
      app->m_pMainWnd->SendMessage(WM_CLOSE);
    Pump();
    AfxDeleteDocManager();
    platform::mfc::SetMessageBoxHook({});
    app.reset();
    std::filesystem::remove_all(dir);
  }
  std::unique_ptr<CWinApp> app;
  CSingleDocTemplate* tmpl = nullptr;
  std::filesystem::path dir;
  std::vector<std::wstring> prompts;
};

TEST_F(DocSingleTemplateTest, TheOneDocumentAndFrameAreReusedForTheNextFile)
{
  const std::wstring first = WriteFile(dir / "first.txt", "1"), second = WriteFile(dir / "second.txt", "2");
  // Nothing is open yet, so this call creates the document, the frame and the view. The second
  // call further down has to return the same document.
  auto* doc = static_cast<CTextDoc*>(AfxGetDocManager()->OpenDocumentFile(first.c_str()));
  ASSERT_NE(doc, nullptr);
  auto* frame = dynamic_cast<CFrameWnd*>(app->m_pMainWnd);
  ASSERT_NE(frame, nullptr); // the first frame became the main window
  ASSERT_NE(frame->GetActiveView(), nullptr);
  EXPECT_EQ(frame->GetActiveDocument(), doc);
  CString title;
  frame->GetWindowText(title);
  EXPECT_EQ(std::wstring(title), L"first.txt");
  // The view is the list control it stands for.
  auto* view = static_cast<CRowsView*>(frame->GetActiveView());
  // The insertion goes through the view's list control and returns the index of the new row, 0.
  EXPECT_EQ(view->GetListCtrl().InsertItem(0, L"row"), 0);
  EXPECT_EQ(view->GetListCtrl().GetItemCount(), 1);

  // Without this mark the document would be replaced with no question asked.
  doc->SetModifiedFlag();
  EXPECT_EQ(AfxGetDocManager()->OpenDocumentFile(second.c_str()), doc);
  EXPECT_EQ(prompts, std::vector<std::wstring>{L"Save changes to first.txt?"});
  EXPECT_EQ(doc->text, "2");
  EXPECT_EQ(app->m_pMainWnd, frame);
  frame->OnUpdateFrameTitle(TRUE);
  frame->GetWindowText(title);
  EXPECT_EQ(std::wstring(title), L"second.txt");
  // The count is compared with its own earlier value, so only the change matters: closing the
  // frame must free its one document.
  const int live = LiveDocuments();
  frame->SendMessage(WM_CLOSE);
  EXPECT_EQ(LiveDocuments(), live - 1);
  EXPECT_EQ(app->m_pMainWnd, nullptr);
}

} // namespace

namespace {

// A recent file whose opening the user stops at "Save changes?" (Cancel keeps the open document)
// stays in the recent-file list; only a file that fails to open leaves it.
TEST_F(DocSingleTemplateTest, ACancelledOpenOfARecentFileKeepsItInTheList)
{
  CRecentFileList recent(0, L"Recent File List", L"File%d", 4);
  app->m_pRecentFileList = &recent;
  const std::wstring first = WriteFile(dir / "first.txt", "1"), second = WriteFile(dir / "second.txt", "2");
  const std::wstring gone = (dir / "gone.txt").wstring();
  recent.Add(gone.c_str());
  // Each added file goes to the front. After gone and second, opening first gives the order first,
  // second, gone, so second is at index 1 and gone at index 2.
  recent.Add(second.c_str());
  auto* doc = static_cast<CTextDoc*>(AfxGetDocManager()->OpenDocumentFile(first.c_str()));
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(recent[1], CString(second.c_str()));
  CWnd* frame = app->m_pMainWnd;
  ASSERT_NE(frame, nullptr);

  // The hook reads this variable at each prompt, so the test can change the answer between
  // commands.
  int answer = IDCANCEL;
  platform::mfc::SetMessageBoxHook([&](HWND, LPCWSTR text, LPCWSTR, UINT) {
    prompts.emplace_back(text);
    return answer;
  });
  doc->SetModifiedFlag();
  // The offset from the first recent-file command is the index in the list, so + 1 asks for
  // second.txt. Cancel must leave the text, the modified mark and the order of the list as they
  // were.
  frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
  EXPECT_EQ(doc->text, "1");
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(recent[0], CString(first.c_str()));
  EXPECT_EQ(recent[1], CString(second.c_str())) << "the file the user did not open yet";
  EXPECT_EQ(recent[2], CString(gone.c_str()));

  answer = IDNO;
  frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 2); // a file that no longer exists
  EXPECT_EQ(recent[2], CString()) << "it leaves the list";
  // Marked again so that this opening meets the question too, now answered with No.
  doc->SetModifiedFlag();
  frame->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + 1);
  EXPECT_EQ(doc->text, "2");
  // An opened file moves to the front: second goes from index 1 to 0 and first takes its place.
  EXPECT_EQ(recent[0], CString(second.c_str()));
  EXPECT_EQ(recent[1], CString(first.c_str()));
  // The list is a local of this test while the application lives until TearDown, so the pointer
  // must be cleared before the list goes out of scope.
  app->m_pRecentFileList = nullptr;
}

} // namespace
