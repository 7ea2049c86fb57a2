/*
 * Supplies the state and behaviour behind the frame tests. Handlers, documents and views write
 * into counters and the Received() list, which the tests read back. AppFixture builds a whole
 * application before each test and takes it down afterwards. Open() drives the usual path: a file
 * is written, the document manager picks a template by its extension, and Pump() delivers the
 * messages that follow. Received() and LiveDocuments() are shared by the whole process, and SetUp
 * clears only the former.
 */
#include "FrameTestSupport.h"

#include <cstdlib>

namespace frametest {

// Tests run on the image back end whatever display the machine has.
static const bool headless = [] { return ::setenv("VELMORA_DISPLAY", "headless", 0) == 0; }();

std::vector<std::string>& Received()
{
  static std::vector<std::string> received;
  return received;
}

// Counts CDemoDoc objects too, since the constructor and destructor of their base CTextDoc do the
// counting.
int& LiveDocuments()
{
  static int live = 0;
  return live;
}

// The document templates create these classes through RUNTIME_CLASS, so each needs its
// dynamic-creation entry. CDemoDoc declares no message map and answers commands through the one of
// CTextDoc.
IMPLEMENT_DYNCREATE(CTextDoc, CDocument)
IMPLEMENT_DYNCREATE(CDemoDoc, CTextDoc)
IMPLEMENT_DYNCREATE(CCountingView, CView)
IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CTextDoc, CDocument)
ON_COMMAND(ID_DOC_CMD, &CTextDoc::OnDocCmd)
ON_COMMAND(ID_SHARED_CMD, &CTextDoc::OnSharedCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CCountingView, CView)
ON_COMMAND(ID_VIEW_CMD, &CCountingView::OnViewCmd)
ON_COMMAND(ID_SHARED_CMD, &CCountingView::OnSharedCmd)
ON_UPDATE_COMMAND_UI(ID_VIEW_CMD, &CCountingView::OnUpdateViewCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
ON_COMMAND(ID_CHILD_CMD, &CChildFrame::OnChildCmd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_COMMAND(ID_MAIN_CMD, &CMainFrame::OnMainCmd)
END_MESSAGE_MAP()

BOOL CTextDoc::OnOpenDocument(LPCTSTR path)
{
  if (!CDocument::OnOpenDocument(path))
    return FALSE;
  // Reached only when the base accepted the path, so a refused open leaves the earlier text in
  // place.
  text = ReadFile(path);
  return TRUE;
}

BOOL CTextDoc::OnSaveDocument(LPCTSTR path)
{
  // Binary mode keeps line ends as they are, so ReadFile gives back the same bytes.
  std::ofstream out(std::filesystem::path(path), std::ios::binary);
  out << text;
  if (!out)
    return FALSE;
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CCountingView::OnDraw(CDC* pDC)
{
  ++draws;
  auto* doc = static_cast<CTextDoc*>(GetDocument());
  // Widens byte by byte without decoding, which suits ASCII text. A view without a document draws
  // an empty string and still counts the draw.
  const std::wstring text(doc ? std::wstring(doc->text.begin(), doc->text.end()) : L"");
  pDC->TextOut(10, 10, text.c_str(), static_cast<int>(text.size()));
}

void CCountingView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
  ++updates;
  CView::OnUpdate(pSender, lHint, pHint);
}

void CCountingView::OnInitialUpdate()
{
  ++initialUpdates;
  CView::OnInitialUpdate();
}

void Pump()
{
  MSG msg;
  // The limit of 10000 messages ends the loop even when handlers keep posting new ones. WM_QUIT is
  // taken off the queue before the loop stops, so a later call does not meet it again.
  for (int guard = 0; guard < 10000 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (msg.message == WM_QUIT)
      break;
    // A message consumed here, such as an accelerator key, must not be dispatched a second time.
    if (!AfxPreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

std::wstring WriteFile(const std::filesystem::path& path, const std::string& text)
{
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path, std::ios::binary) << text;
  return path.wstring();
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void AppFixture::SetUp()
{
  (void)headless;
  Received().clear();
  // Process id and test name keep test processes running side by side apart. Removing the folder
  // first clears what an earlier run with the same name left.
  dir = std::filesystem::temp_directory_path() /
        ("velmora-frame-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  app = std::make_unique<CWinApp>(L"VelmoraFrameTests");
  // `answer` is read when a box appears, so a test can change it at any time. The hook holds
  // `this`, which is why TearDown must remove it before the fixture dies.
  platform::mfc::SetMessageBoxHook([this](HWND, LPCWSTR text, LPCWSTR, UINT) {
    prompts.emplace_back(text ? text : L"");
    return answer;
  });
  // The fixture never deletes the frame: closing its window ends it, as is usual for MFC frames.
  main = new CMainFrame;
  HMENU bar = menuBar = ::CreateMenu();
  HMENU file = ::CreatePopupMenu();
  ::AppendMenuW(file, MF_STRING, ID_FILE_NEW, L"&New");
  ::AppendMenuW(file, MF_STRING, ID_FILE_MRU_FILE1, L"Recent File");
  HMENU window = ::CreatePopupMenu();
  ::AppendMenuW(window, MF_STRING, ID_WINDOW_CASCADE, L"&Cascade");
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(window), L"&Window");
  ASSERT_TRUE(main->CreateEx(0, nullptr, L"Main", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE | WS_VISIBLE, 0, 0,
                             900, 700, nullptr, bar));
  // CreateEx is called directly instead of LoadFrame, so the default menu is set by hand.
  main->m_hMenuDefault = bar;
  app->m_pMainWnd = main;
  demoTemplate = new CMultiDocTemplate(kDemoTemplateId, RUNTIME_CLASS(CDemoDoc), RUNTIME_CLASS(CChildFrame),
                                       RUNTIME_CLASS(CCountingView));
  // Seven fields split by line feeds: window title (empty here), document name, name for File New,
  // filter text, extension, registry id and registry name.
  demoTemplate->SetDocStrings(L"\nDemo\nDemo\nDemo files (*.dmo)\n.dmo\nVelmora.Demo\nDemo");
  textTemplate = new CMultiDocTemplate(kTextTemplateId, RUNTIME_CLASS(CTextDoc), RUNTIME_CLASS(CChildFrame),
                                       RUNTIME_CLASS(CCountingView));
  textTemplate->SetDocStrings(L"\nText\nText\nText files (*.txt)\n.txt\nVelmora.Text\nText");
  AfxAddDocTemplate(demoTemplate);
  AfxAddDocTemplate(textTemplate);
}

void AppFixture::TearDown()
{
  // Modified documents ask about saving when the frame closes; No lets them close whatever answer
  // the test had set.
  answer = IDNO;
  // m_pMainWnd is set only once the frame exists, so this also holds after a SetUp that stopped at
  // its assertion: gtest still runs TearDown then.
  if (app && app->m_pMainWnd && ::IsWindow(main->m_hWnd))
    main->SendMessage(WM_CLOSE);
  Pump();
  // The bar was made here and given to the frame without ownership, so it is freed here.
  ::DestroyMenu(menuBar);
  menuBar = nullptr;
  AfxDeleteDocManager();
  CDocManager::SetPromptHook({});
  platform::mfc::SetMessageBoxHook({});
  app.reset();
  std::filesystem::remove_all(dir);
}

CDocument* AppFixture::Open(const std::string& name, const std::string& text)
{
  const std::wstring path = WriteFile(dir / name, text);
  // The extension in `name` decides the type: "a.dmo" gives a CDemoDoc, "a.txt" a CTextDoc.
  CDocument* doc = AfxGetDocManager()->OpenDocumentFile(path.c_str());
  Pump();
  return doc;
}

// GetWindow walks the z-order, so the topmost child comes first.
std::vector<HWND> AppFixture::Children() const
{
  std::vector<HWND> out;
  for (HWND h = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    out.push_back(h);
  return out;
}

} // namespace frametest
