/*
 * Checks how the document manager and its templates turn a file name or a File command into a
 * document shown in an MDI child. The tests share the fixture's application, main frame, templates
 * and directory, and read back titles, paths, document counts and recorded prompts. Requests go
 * straight to the manager, through the application, or as a WM_COMMAND sent to the main frame, and
 * Pump lets queued messages run before the results are read. Where a name must be asked for, one
 * test answers from a prompt hook and another types into the real dialog from a timer.
 */
#include "FrameTestSupport.h"

#include "platform/gui/CommDlg.h"
#include "platform/gui/Input.h"

using namespace frametest;

namespace {

class DocTemplateTest : public AppFixture {};

struct ExtensionCase {
  const char* file;
  bool demo; // opened as a CDemoDoc
};

TEST_F(DocTemplateTest, OpensFilesByTheirExtension)
{
  // The upper-case name shows that the extension is matched without regard to case, and other.bin,
  // whose extension neither type lists, is expected to open as a demo document.
  const ExtensionCase cases[] = {{"plan.dmo", true}, {"NOTES.TXT", false}, {"other.bin", true}};
  for (const ExtensionCase& c : cases) {
    SCOPED_TRACE(c.file);
    CDocument* doc = Open(c.file, "text of the file");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->IsKindOf(RUNTIME_CLASS(CDemoDoc)), c.demo);
    // The cast is applied to the demo documents too, so it relies on CDemoDoc being derived from
    // CTextDoc.
    EXPECT_EQ(static_cast<CTextDoc*>(doc)->text, "text of the file");
    EXPECT_EQ(std::wstring(doc->GetTitle()), std::filesystem::path(c.file).wstring());
    EXPECT_EQ(std::wstring(doc->GetPathName()), (dir / c.file).wstring());
    // The new child is active and shows the document.
    CMDIChildWnd* child = main->MDIGetActive();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetActiveDocument(), doc);
    EXPECT_TRUE(child->IsWindowVisible());
  }
  // The loop closes nothing, so the three rows leave three children and three documents.
  EXPECT_EQ(Children().size(), 3u);
  EXPECT_EQ(AfxGetDocManager()->GetDocumentCount(), 3);
}

TEST_F(DocTemplateTest, OpeningAnOpenFileShowsItAgain)
{
  CDocument* first = Open("a.dmo");
  CDocument* second = Open("b.txt");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(main->MDIGetActive()->GetActiveDocument(), second);
  // The path differs from the open a.dmo only in case. The manager must recognise it and return
  // the same object, so the count below stays at 2.
  EXPECT_EQ(AfxGetDocManager()->OpenDocumentFile((dir / "A.DMO").wstring().c_str()), first);
  Pump();
  EXPECT_EQ(main->MDIGetActive()->GetActiveDocument(), first);
  EXPECT_EQ(AfxGetDocManager()->GetDocumentCount(), 2);
}

TEST_F(DocTemplateTest, AFileThatCannotBeReadLeavesNoWindowBehind)
{
  // The count is compared with its own starting value, so a document object created for the failed
  // open and not destroyed would show up.
  const int before = LiveDocuments();
  EXPECT_EQ(AfxGetDocManager()->OpenDocumentFile((dir / "missing.dmo").wstring().c_str()), nullptr);
  Pump();
  EXPECT_TRUE(Children().empty());
  EXPECT_EQ(LiveDocuments(), before);
  EXPECT_EQ(AfxGetDocManager()->GetDocumentCount(), 0);
  // The size is asserted because the next line indexes the first prompt, which must name the file
  // that failed.
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_NE(prompts[0].find(L"missing.dmo"), std::wstring::npos);
}

TEST_F(DocTemplateTest, NewDocumentsAreNumberedByTheirType)
{
  AfxGetDocManager()->OnFileNew();
  AfxGetDocManager()->OnFileNew();
  Pump();
  std::vector<std::wstring> titles;
  // GetNextDoc returns the document at pos and moves pos on; it becomes null after the last one,
  // which ends the loop.
  for (POSITION pos = demoTemplate->GetFirstDocPosition(); pos;)
    titles.emplace_back(demoTemplate->GetNextDoc(pos)->GetTitle());
  // The number comes from the type's own count of new documents, so two calls give 1 and 2 after
  // the type's name.
  EXPECT_EQ(titles, (std::vector<std::wstring>{L"Demo1", L"Demo2"}));
  POSITION pos = demoTemplate->GetFirstDocPosition();
  // A new document has a title but no path, which is how it differs from one read from a file.
  EXPECT_TRUE(demoTemplate->GetNextDoc(pos)->GetPathName().IsEmpty());
}

TEST_F(DocTemplateTest, FilterListsEveryTypeThenAllFiles)
{
  // The null argument asks for all templates. Each type gives a label and a pattern separated by
  // bars, and a double bar ends the list.
  EXPECT_EQ(std::wstring(AfxGetDocManager()->BuildFilter(nullptr)),
            L"Demo files (*.dmo)|*.dmo|Text files (*.txt)|*.txt|All Files (*.*)|*.*||");
  CString ext;
  EXPECT_TRUE(textTemplate->GetDocString(ext, CDocTemplate::filterExt));
  EXPECT_EQ(std::wstring(ext), L".txt");
  // The return value tells whether the type has the requested part: the text type has an extension
  // but no window title.
  EXPECT_FALSE(textTemplate->GetDocString(ext, CDocTemplate::windowTitle));
}

TEST_F(DocTemplateTest, FileOpenAsksForTheNameThenOpensIt)
{
  const std::wstring path = WriteFile(dir / "chosen.txt", "x");
  int asked = 0;
  // The hook stands in for the dialog: it fills in the name and returns TRUE for OK. It runs
  // inside the SendMessage below, so the locals it captures by reference are still alive.
  CDocManager::SetPromptHook([&](CString& name, BOOL open, const CString&) {
    ++asked;
    EXPECT_TRUE(open);
    name = path.c_str();
    return TRUE;
  });
  main->SendMessage(WM_COMMAND, ID_FILE_OPEN);
  Pump();
  EXPECT_EQ(asked, 1);
  ASSERT_NE(main->MDIGetActive(), nullptr);
  EXPECT_EQ(std::wstring(main->MDIGetActive()->GetActiveDocument()->GetPathName()), path);
}

} // namespace

namespace {

TEST_F(DocTemplateTest, TheApplicationOpensAndCreatesThroughItsTemplates)
{
  const std::filesystem::path file = dir / "c.txt";
  std::ofstream(file) << "by the application";
  CDocument* doc = app->OpenDocumentFile(file.wstring().c_str());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(static_cast<CTextDoc*>(doc)->text, "by the application");
  // The document just opened is already counted, so only the difference made by OnFileNew is
  // checked.
  const int before = AfxGetDocManager()->GetDocumentCount();
  app->OnFileNew();
  EXPECT_EQ(AfxGetDocManager()->GetDocumentCount(), before + 1);
}

} // namespace

namespace {

// With no prompt hook, File Open asks with the standard file dialog: the test types the
// file's full path into the dialog's name field from a timer inside its modal loop.
std::wstring g_typedPath;
// Runs on each timer tick that the dialog's modal loop dispatches. Until the active window has a
// file name field it returns and leaves the timer running, so a tick that comes too early is
// simply followed by another.
void CALLBACK TypeNameAndAccept(HWND, UINT, UINT_PTR id, DWORD)
{
  HWND dialog = GetActiveWindow();
  HWND name = dialog ? GetDlgItem(dialog, platform::gui::kFileNameEditId) : nullptr;
  if (!name)
    return;
  // The timer is stopped before typing, so that no later tick fills in the field a second time.
  KillTimer(nullptr, id);
  SetWindowTextW(name, g_typedPath.c_str());
  // The injected Return goes to the window with the focus, so the name field must have it first.
  SetFocus(name);
  platform::gui::InjectKeyPress(VK_RETURN);
}

TEST_F(DocTemplateTest, FileOpenWithoutAHookAsksWithTheFileDialog)
{
  g_typedPath = WriteFile(dir / "picked.txt", "picked");
  // The timer must be running before the command is sent, because SendMessage does not return
  // until the dialog has closed. With no window given, SetTimer picks the id itself and returns
  // it.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, &TypeNameAndAccept);
  main->SendMessage(WM_COMMAND, ID_FILE_OPEN);
  // Normally the callback has already stopped the timer; this covers the case where no dialog ever
  // came up.
  KillTimer(nullptr, timer);
  Pump();
  ASSERT_NE(main->MDIGetActive(), nullptr);
  EXPECT_EQ(std::wstring(main->MDIGetActive()->GetActiveDocument()->GetPathName()), g_typedPath);
}

} // namespace

namespace {

// A child frame has no status bar of its own: its message bar is the main frame's.
TEST_F(DocTemplateTest, AChildFrameReportsTheMainFramesStatusBar)
{
  CDocument* doc = Open("bar.dmo");
  ASSERT_NE(doc, nullptr);
  CMDIChildWnd* child = main->MDIGetActive();
  ASSERT_NE(child, nullptr);
  // Without a status bar in the main frame there is nothing to report; once one is created, the
  // frame and its child must both return that same object.
  EXPECT_EQ(child->GetMessageBar(), nullptr);
  CStatusBar bar;
  ASSERT_TRUE(bar.Create(main));
  EXPECT_EQ(main->GetMessageBar(), &bar);
  EXPECT_EQ(child->GetMessageBar(), &bar);
  // The bar is a local object, so its window is destroyed while the object still exists.
  bar.DestroyWindow();
}

} // namespace
