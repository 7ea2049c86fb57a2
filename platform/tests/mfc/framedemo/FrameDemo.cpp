// A small program built on the framework's frames: an MDI main frame with menu, tool bar and
// status bar (with a progress bar), two document types opened by their extension (".dmo" in a
// child with a static splitter, ".txt" in an edit view) and a modeless dialog with an edit
// field and a button. What the program receives is written, one line each, to the file named
// by VELMORA_DEMO_OUT; the Record command also saves the screen to VELMORA_DEMO_SHOT.
#include "platform/gui/Display.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/FrameClasses.h"

#include "FrameDemoResource.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A variable that is set but empty counts as missing, so the fallback is used for it too. The
// fallback itself must not be null.
std::string Env(const char* name, const char* fallback = "")
{
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

// Opens the file for appending and closes it again with each call, so a line can be read by
// another process as soon as it is said. Without a path the program runs silently.
void Say(const std::string& line)
{
  const std::string path = Env("VELMORA_DEMO_OUT");
  if (path.empty())
    return;
  std::ofstream(path, std::ios::app) << line << "\n";
}

std::string Narrow(const CString& text)
{
  std::string out;
  for (int i = 0; i < text.GetLength(); ++i)
    out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
  return out;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadText(LPCTSTR path)
{
  std::ifstream in{std::filesystem::path(path)};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// ----- Documents ------------------------------------------------------------------------------------

class CTextDocument : public CDocument {
  DECLARE_DYNCREATE(CTextDocument)
public:
  BOOL OnOpenDocument(LPCTSTR path) override
  {
    // The base class goes first; if it refuses the file, the text stays as it was.
    if (!CDocument::OnOpenDocument(path))
      return FALSE;
    text = ReadText(path);
    return TRUE;
  }
  // The file's content as bytes, with line ends as single \n; CDocumentTextView converts them for
  // display.
  std::string text;
};
IMPLEMENT_DYNCREATE(CTextDocument, CDocument)

class CSiteDocument : public CTextDocument {
  // Adds no behaviour, but its own runtime class lets a template tell it from CTextDocument and
  // puts its name in the "open:" line.
  DECLARE_DYNCREATE(CSiteDocument)
};
IMPLEMENT_DYNCREATE(CSiteDocument, CTextDocument)

// ----- Views ----------------------------------------------------------------------------------------

class CSitePlanView : public CScrollView {
  DECLARE_DYNCREATE(CSitePlanView)
public:
  void OnInitialUpdate() override
  {
    // The scroll range has to be known before the base class sets the view up. In MM_TEXT a unit
    // is one pixel, so the drawing area is 900 by 700 pixels.
    SetScrollSizes(MM_TEXT, CSize(900, 700));
    CScrollView::OnInitialUpdate();
  }
  // Serves the screen and the printer alike, as the framework's printing calls it with the
  // printer's device context.
  void OnDraw(CDC* pDC) override
  {
    CBrush road(RGB(90, 90, 90)), pad(RGB(200, 170, 60));
    const CRect roadRect(20, 120, 600, 160);
    pDC->FillRect(&roadRect, &road);
    CBrush* old = pDC->SelectObject(&pad);
    pDC->Ellipse(60, 30, 180, 100);
    pDC->Rectangle(260, 200, 420, 300);
    // pad must not be selected any more when its destructor deletes the brush, so the previous one
    // goes back first.
    pDC->SelectObject(old);
    const CString title = L"Site plan " + (GetDocument() ? GetDocument()->GetTitle() : CString());
    pDC->TextOut(20, 8, title);
  }

protected:
  DECLARE_MESSAGE_MAP()
};
// CView has the print functions but does not bind them to commands, so the entries below do. Both
// print commands share one handler; preview has its own.
IMPLEMENT_DYNCREATE(CSitePlanView, CScrollView)
BEGIN_MESSAGE_MAP(CSitePlanView, CScrollView)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
END_MESSAGE_MAP()

class CDocumentTextView : public CEditView {
  DECLARE_DYNCREATE(CDocumentTextView)
public:
  void OnInitialUpdate() override
  {
    // The base class goes first, so that its own set-up cannot replace the text put in afterwards.
    CEditView::OnInitialUpdate();
    // Accepts a CSiteDocument too, as it derives from CTextDocument, so the view works alone and
    // in the splitter.
    if (auto* doc = dynamic_cast<CTextDocument*>(GetDocument())) {
      std::wstring text;
      // An edit control breaks lines at \r\n, so "A\nB" is passed on as "A\r\nB"; other characters
      // are widened one by one.
      for (char c : doc->text)
        text += c == '\n' ? std::wstring(L"\r\n") : std::wstring(1, static_cast<wchar_t>(c));
      SetWindowText(text.c_str());
    }
  }
};
IMPLEMENT_DYNCREATE(CDocumentTextView, CEditView)

// ----- Frames ---------------------------------------------------------------------------------------

class CSiteFrame : public CMDIChildWnd {
  DECLARE_DYNCREATE(CSiteFrame)
protected:
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
  {
    // The chain stops at the first failure, and the panes must exist before views can be put in
    // them. Both views get the same context and so show the same document. The base class is not
    // called, as the splitter takes the place of the single view it would create.
    return m_split.CreateStatic(this, 1, 2) &&
           m_split.CreateView(0, 0, RUNTIME_CLASS(CSitePlanView), CSize(330, 0), pContext) &&
           m_split.CreateView(0, 1, RUNTIME_CLASS(CDocumentTextView), CSize(0, 0), pContext);
  }
  CSplitterWnd m_split;
};
IMPLEMENT_DYNCREATE(CSiteFrame, CMDIChildWnd)

// A pane along the bottom made from a dialog template.
class CClientsPane : public CPaneDialog {
public:
  void OnPing() { Say("pane:ping"); }
  LRESULT OnInitPane(WPARAM, LPARAM)
  {
    Say("pane:init");
    return TRUE;
  }

protected:
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CClientsPane, CPaneDialog)
ON_BN_CLICKED(IDC_PING, &CClientsPane::OnPing)
ON_MESSAGE(WM_INITDIALOG, &CClientsPane::OnInitPane)
END_MESSAGE_MAP()

class CMainFrame : public CMDIFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
public:
  CToolBar m_toolBar;
  CStatusBar m_statusBar;
  CProgressCtrl m_progress;
  CClientsPane m_pane;

protected:
  // Returning -1 makes the window's creation fail, which reaches InitInstance as a failed
  // LoadFrame. The bars come before the progress bar because that is a child of the status bar.
  int OnCreate(LPCREATESTRUCT lpcs)
  {
    if (CMDIFrameWnd::OnCreate(lpcs) == -1)
      return -1;
    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT,
                            WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_toolBar.LoadToolBar(IDR_MAINFRAME))
      return -1;
    // The position in this array is the pane's index: 0 is the message area and 1 the progress
    // pane, which SetPaneInfo and RecalcLayout address by that number. The count passed below must
    // match the array.
    static const UINT indicators[] = {ID_SEPARATOR, ID_DEMO_PROGRESS, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(indicators, 4))
      return -1;
    m_statusBar.SetPaneInfo(1, ID_DEMO_PROGRESS, SBPS_NORMAL, 140);
    if (!m_pane.Create(L"Site clients", this, TRUE, IDD_PANE, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, 5001))
      return -1;
    // Created empty, since RecalcLayout gives it its place.
    m_progress.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &m_statusBar, 1);
    m_progress.SetRange(0, 100);
    m_progress.SetPos(60);
    return 0;
  }
  // The progress bar fills the status bar's second pane wherever the layout puts it.
  void RecalcLayout(BOOL bNotify = TRUE) override
  {
    // The base class moves the status bar first, as the pane's rectangle depends on it. Layouts
    // can also run before the progress bar exists, hence the check of its handle.
    CMDIFrameWnd::RecalcLayout(bNotify);
    if (m_progress.m_hWnd) {
      CRect pane;
      m_statusBar.GetItemRect(1, &pane);
      pane.DeflateRect(2, 2);
      m_progress.MoveWindow(&pane);
    }
  }
  // A pop-up of the menu bar is about to open: the test clicks its rows once it has been said.
  void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
  {
    // The base class updates the menu's rows before the line is written, so a reader of "popup:1"
    // finds them in their final state. The system menu is not reported.
    CMDIFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
    if (!bSysMenu)
      Say("popup:" + std::to_string(nIndex));
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)
BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

// ----- The dialog -----------------------------------------------------------------------------------

class CDemoDialog : public CDialog {
public:
  void OnApply()
  {
    CString name;
    GetDlgItemText(IDC_NAME, name);
    Say("button:" + Narrow(name));
  }
  // What the edit field received, as it happens.
  void OnNameFocus() { Say("focus:name"); }
  // Runs at each change of the field, so typing "Ab" gives "name:A" and then "name:Ab".
  void OnNameChange()
  {
    CString name;
    GetDlgItemText(IDC_NAME, name);
    Say("name:" + Narrow(name));
  }

protected:
  // Hides the dialog instead of ending it: the window and its text stay, and OnShowDialog can
  // bring it back.
  void OnCancel() override { ShowWindow(SW_HIDE); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDemoDialog, CDialog)
ON_BN_CLICKED(IDC_APPLY, &CDemoDialog::OnApply)
ON_EN_SETFOCUS(IDC_NAME, &CDemoDialog::OnNameFocus)
ON_EN_CHANGE(IDC_NAME, &CDemoDialog::OnNameChange)
END_MESSAGE_MAP()

// ----- The application ------------------------------------------------------------------------------

std::string Center(CWnd* wnd)
{
  CRect r;
  wnd->GetWindowRect(&r);
  return std::to_string(r.CenterPoint().x) + "," + std::to_string(r.CenterPoint().y);
}

class CDemoApp : public CWinApp {
public:
  CDemoApp() : CWinApp(L"VelmoraFrameDemo") {}

  BOOL InitInstance() override
  {
    // Templates are registered before OpenSamples, which relies on them to find the document class
    // for a file.
    AfxAddDocTemplate(new CMultiDocTemplate(IDR_SITETYPE, RUNTIME_CLASS(CSiteDocument),
                                            RUNTIME_CLASS(CSiteFrame), RUNTIME_CLASS(CSitePlanView)));
    AfxAddDocTemplate(new CMultiDocTemplate(IDR_NOTESTYPE, RUNTIME_CLASS(CTextDocument),
                                            RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CDocumentTextView)));
    // On the heap without a delete, because a frame window deletes itself once its window is gone.
    auto* main = new CMainFrame;
    if (!main->LoadFrame(IDR_MAINFRAME))
      return FALSE;
    m_pMainWnd = main;
    main->MoveWindow(10, 10, 1160, 740);
    main->ShowWindow(SW_SHOW);
    main->UpdateWindow();
    OpenSamples();
    // Tiling arranges the child windows that exist at this moment, so it follows the opening of
    // the samples.
    main->MDITile(MDITILE_VERTICAL);
    if (!m_dialog.Create(IDD_DEMO, main))
      return FALSE;
    CRect dlg;
    m_dialog.GetWindowRect(&dlg);
    // The two zeros for the size are ignored because of SWP_NOSIZE; the dialog is moved and keeps
    // its measures.
    m_dialog.SetWindowPos(nullptr, 820, 520, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_dialog.ShowWindow(SW_SHOW);
    if (Env("VELMORA_DEMO_PRINT") == "1")
      PrintSitePlan();
    const RECT demo = platform::gui::MenuBarItemRect(main->m_hWnd, 1);
    // Written last, when frames, dialog and printing are done, because the positions it reports
    // are meant for clicks and must not shift afterwards.
    Say("ready edit=" + Center(m_dialog.GetDlgItem(IDC_NAME)) +
        " button=" + Center(m_dialog.GetDlgItem(IDC_APPLY)) +
        " ping=" + Center(main->m_pane.GetDlgItem(IDC_PING)) + " demo=" + std::to_string(demo.left) + "," +
        std::to_string(demo.top) + "," + std::to_string(demo.right) + "," + std::to_string(demo.bottom));
    return TRUE;
  }

protected:
  void OpenSamples()
  {
    // Env returns a copy, so the temporary path behind the fallback may vanish at the end of this
    // statement.
    const std::filesystem::path dir = Env("VELMORA_DEMO_DIR", std::filesystem::temp_directory_path().c_str());
    std::filesystem::create_directories(dir);
    // The unnamed stream closes the file at the end of the statement, so its content is complete
    // before OpenDocumentFile reads it.
    std::ofstream(dir / "site.dmo") << "Road A1\nPad 3\nCulvert 7\n";
    std::ofstream(dir / "notes.txt") << "Survey notes\nLevels checked on Monday\n";
    // A file that does not open is passed over and leaves no "open:" line. The class name at the
    // end of a line shows which template was chosen: CSiteDocument for site.dmo, CTextDocument for
    // notes.txt.
    for (const char* name : {"site.dmo", "notes.txt"})
      if (CDocument* doc = AfxGetDocManager()->OpenDocumentFile((dir / name).wstring().c_str()))
        Say("open:" + Narrow(doc->GetTitle()) + ":" + doc->GetRuntimeClass()->m_lpszClassName);
  }

  void PrintSitePlan()
  {
    auto* main = static_cast<CMainFrame*>(m_pMainWnd);
    // Walks the direct children of the MDI client. Windows without a permanent object, those that
    // are no frames and frames whose active view is not a CSitePlanView all end up as null and are
    // skipped.
    for (HWND h = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h));
      if (auto* view = frame ? dynamic_cast<CSitePlanView*>(frame->GetActiveView()) : nullptr) {
        // Printed at start-up with nobody to answer the print dialog: directly.
        view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
        // SendMessage comes back after the command has been handled, so this line follows the
        // print call.
        Say("print:" + Env("VELMORA_PRINT_PDF"));
      }
    }
  }

  void OnRecord()
  {
    Say("menu:record");
    const std::string shot = Env("VELMORA_DEMO_SHOT");
    if (!shot.empty() && platform::gui::SaveScreenPng(shot.c_str()))
      Say("shot:" + shot);
    // Posted and not sent, so this handler returns before the main window starts to close. With
    // VELMORA_DEMO_STAY set to 1 the program keeps running after the record.
    if (Env("VELMORA_DEMO_STAY") != "1" && m_pMainWnd)
      m_pMainWnd->PostMessage(WM_CLOSE);
  }

  void OnShowDialog() { m_dialog.ShowWindow(SW_SHOW); }

  int ExitInstance() override
  {
    // Said after the message loop has ended, so it tells a reader of the file that the program
    // left by the regular way.
    Say("exit");
    return CWinApp::ExitInstance();
  }

  // A member of the application, so the object lasts as long as the program and the command can
  // show it at any time after InitInstance.
  CDemoDialog m_dialog;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDemoApp, CWinApp)
ON_COMMAND(ID_DEMO_RECORD, &CDemoApp::OnRecord)
ON_COMMAND(ID_DEMO_DIALOG, &CDemoApp::OnShowDialog)
END_MESSAGE_MAP()

CDemoApp theApp;

} // namespace

// Needs no mention of theApp: the global object is constructed before main runs, and the
// constructor of CWinApp makes it known to the framework.
int main(int argc, char** argv)
{
  return AfxWinMain(argc, argv);
}
