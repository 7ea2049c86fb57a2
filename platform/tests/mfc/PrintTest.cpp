#include "FrameTestSupport.h"

#include "testsupport/ModalScript.h"

#include <regex>

using namespace frametest;

namespace {

// A view whose drawing is one line per entry of the document's text, counting its pages.
class CLinesView : public CEditView {
  DECLARE_DYNCREATE(CLinesView)
public:
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
  {
    pages.push_back(pInfo->m_nCurPage);
    drawArea = pInfo->m_rectDraw;
    paperMm = CSize(pDC->GetDeviceCaps(HORZSIZE), pDC->GetDeviceCaps(VERTSIZE));
    CEditView::OnPrint(pDC, pInfo);
  }
  // As a view that prints on paper of its own.
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override
  {
    pInfo->m_pPD->m_paperWidthMm = paper.cx;
    pInfo->m_pPD->m_paperHeightMm = paper.cy;
    return CEditView::OnPreparePrinting(pInfo);
  }
  // As a view that counts its pages once the printer is known; 0: the count stays.
  void OnBeginPrinting(CDC*, CPrintInfo* pInfo) override
  {
    if (countedPages)
      pInfo->SetMaxPage(countedPages);
  }
  // The lines a page of the PDF printer of the print dialog's paper holds.
  int LinesOfAPage(const std::filesystem::path& scratch)
  {
    HDC dc = platform::gui::CreatePdfDC(scratch.wstring().c_str(), 210, 297, 300);
    CDC printer;
    printer.Attach(dc);
    const int lines =
        LinesPerPage(&printer, CRect(0, 0, printer.GetDeviceCaps(HORZRES), printer.GetDeviceCaps(VERTRES)));
    printer.Detach();
    ::DeleteDC(dc);
    return lines;
  }
  std::vector<UINT> pages;
  CRect drawArea;
  CSize paper{210, 297}; // the paper it prints on, in millimetres
  CSize paperMm;         // the page's size in millimetres as the DC describes it
  UINT countedPages = 0;
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CLinesView, CEditView)
BEGIN_MESSAGE_MAP(CLinesView, CEditView)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
END_MESSAGE_MAP()

std::wstring ItemText(HWND dialog, int id)
{
  wchar_t text[512] = {};
  ::GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

int PageCount(const std::string& pdf)
{
  const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(
      std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

class PrintTest : public AppFixture {
protected:
  void SetUp() override
  {
    AppFixture::SetUp();
    textTemplate->m_pViewClass = RUNTIME_CLASS(CLinesView);
  }
  CLinesView* OpenLines(int count)
  {
    std::string text;
    for (int i = 1; i <= count; ++i)
      text += "Line " + std::to_string(i) + "\n";
    if (!Open("lines.txt", text))
      return nullptr;
    auto* view = static_cast<CLinesView*>(main->MDIGetActive()->GetActiveView());
    std::wstring wide;
    for (char c : text)
      wide += c == '\n' ? std::wstring(L"\r\n") : std::wstring(1, static_cast<wchar_t>(c));
    view->SetWindowText(wide.c_str());
    return view;
  }
};

TEST_F(PrintTest, TheEditViewIsTheEditControlItStandsFor)
{
  CLinesView* view = OpenLines(2);
  ASSERT_NE(view, nullptr);
  CEdit& edit = view->GetEditCtrl();
  EXPECT_EQ(edit.m_hWnd, view->m_hWnd);
  EXPECT_EQ(CWnd::FromHandlePermanent(view->m_hWnd), view) << "the view keeps its window";
  edit.SetSel(0, 4);
  int start = -1, end = -1;
  view->GetEditCtrl().GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 4);
  edit.ReplaceSel(L"Row");
  CString text;
  view->GetWindowText(text);
  EXPECT_EQ(text.Left(5), CString(L"Row 1"));
  view->GetDocument()->OnCloseDocument();
  Pump();
}

TEST_F(PrintTest, PrintingWritesOnePdfPagePerPageOfText)
{
  const struct {
    int lines;
    int pages;
  } cases[] = {{3, 1}, {600, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    CLinesView* view = OpenLines(c.lines);
    ASSERT_NE(view, nullptr);
    CPrintInfo info;
    info.m_bDirect = TRUE;
    info.m_pPD->m_strOutput = (dir / "out.pdf").wstring().c_str();
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    ASSERT_TRUE(view->PrintToFile(info));
    const std::string pdf = ReadFile(dir / "out.pdf");
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(PageCount(pdf), static_cast<int>(view->pages.size()));
    if (c.pages)
      EXPECT_EQ(static_cast<int>(view->pages.size()), c.pages);
    else
      EXPECT_GT(view->pages.size(), 1u);
    // Pages are numbered from 1 and the drawing area is the whole printable page.
    EXPECT_EQ(view->pages.front(), 1u);
    EXPECT_EQ(view->drawArea.Width(), 2480); // 210 mm at 300 dots per inch
    view->GetDocument()->OnCloseDocument();
    Pump();
  }
}

// A text ends with its last line's line break, as a file's does: a text that fills its pages
// exactly prints no blank page after them, and one line more takes one page more.
TEST_F(PrintTest, TextFillingItsPagesPrintsNoBlankPageAfterThem)
{
  CLinesView* view = OpenLines(1);
  ASSERT_NE(view, nullptr);
  const int perPage = view->LinesOfAPage(dir / "scratch.pdf");
  ASSERT_GT(perPage, 10);
  view->GetDocument()->OnCloseDocument();
  Pump();
  const struct {
    int lines;
    int pages;
  } cases[] = {{perPage - 1, 1}, {perPage, 1}, {perPage + 1, 2}, {2 * perPage, 2}, {2 * perPage + 1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines, " + std::to_string(perPage) + " a page");
    view = OpenLines(c.lines);
    ASSERT_NE(view, nullptr);
    CPrintInfo info;
    info.m_bDirect = TRUE;
    const std::filesystem::path pdf = dir / ("lines" + std::to_string(c.lines) + ".pdf");
    info.m_pPD->m_strOutput = pdf.wstring().c_str();
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    ASSERT_TRUE(view->PrintToFile(info));
    EXPECT_EQ(static_cast<int>(view->pages.size()), c.pages);
    EXPECT_EQ(PageCount(ReadFile(pdf)), c.pages);
    view->GetDocument()->OnCloseDocument();
    Pump();
  }
}

// File > Print asks with the print dialog, which offers the default output and the view's
// pages; OK prints there, Cancel prints nothing. "Print directly" does not ask.
TEST_F(PrintTest, PrintCommandAsksFirstAndPrintsToTheDefaultOutputOnOk)
{
  CLinesView* view = OpenLines(5);
  ASSERT_NE(view, nullptr);
  const std::string target = (dir / "default.pdf").string();
  ::setenv("VELMORA_PRINT_PDF", target.c_str(), 1);
  const struct {
    UINT command;
    int answer; // 0: no dialog
    bool printed;
  } cases[] = {
      {ID_FILE_PRINT, IDCANCEL, false}, {ID_FILE_PRINT, IDOK, true}, {ID_FILE_PRINT_DIRECT, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + c.answer);
    std::filesystem::remove(target);
    view->pages.clear();
    std::wstring where, from, to;
    bool asked = false;
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    if (c.answer)
      script.Run({[&] {
        HWND dialog = ::GetActiveWindow();
        asked = true;
        where = ItemText(dialog, platform::gui::kPrintWhereId);
        from = ItemText(dialog, platform::gui::kPrintFromId);
        to = ItemText(dialog, platform::gui::kPrintToId);
        ::SendMessageW(dialog, WM_COMMAND, c.answer, 0);
      }});
    view->SendMessage(WM_COMMAND, c.command, 0);
    script.Stop();
    EXPECT_FALSE(script.GaveUp());
    EXPECT_EQ(asked, c.answer != 0);
    EXPECT_EQ(std::filesystem::exists(target), c.printed);
    EXPECT_EQ(view->pages, c.printed ? std::vector<UINT>{1} : std::vector<UINT>{});
    if (c.answer) {
      EXPECT_EQ(where, std::filesystem::path(target).wstring());
      EXPECT_EQ(from, L"1");
      EXPECT_EQ(to, L"") << "a view that does not know its pages offers them all";
    }
  }
  ::unsetenv("VELMORA_PRINT_PDF");
  // A title never takes the output elsewhere.
  EXPECT_EQ(std::filesystem::path(std::wstring(platform::mfc::DefaultPrintOutput(L"../a/b:c"))).filename(),
            std::filesystem::path(".._a_b_c.pdf"));
}

// The pages and copies chosen in the print dialog are the pages printed, collated or not, and
// never past the last page the view counts when printing begins.
TEST_F(PrintTest, ChosenPagesAndCopiesArePrintedInTheirOrder)
{
  CLinesView* view = OpenLines(600);
  ASSERT_NE(view, nullptr);
  const struct {
    bool collate;
    UINT countedPages; // the view's count when printing begins; 0: not counted
    std::vector<UINT> pages;
  } cases[] = {{true, 0, {2, 3, 2, 3}}, {false, 0, {2, 2, 3, 3}}, {true, 2, {2, 2}}, {false, 2, {2, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.collate) + " " + std::to_string(c.countedPages));
    view->pages.clear();
    view->countedPages = c.countedPages;
    const std::filesystem::path pdf =
        dir / ((c.collate ? "collated" : "uncollated") + std::to_string(c.countedPages) + ".pdf");
    CPrintInfo info;
    info.m_pPD->m_strOutput = pdf.wstring().c_str();
    testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
    script.Run({[&] {
      HWND dialog = ::GetActiveWindow();
      ::CheckRadioButton(dialog, platform::gui::kPrintAllId, platform::gui::kPrintPagesId,
                         platform::gui::kPrintPagesId);
      ::SetDlgItemTextW(dialog, platform::gui::kPrintFromId, L"2");
      ::SetDlgItemTextW(dialog, platform::gui::kPrintToId, L"3");
      ::SetDlgItemTextW(dialog, platform::gui::kPrintCopiesId, L"2");
      ::CheckDlgButton(dialog, platform::gui::kPrintCollateId, c.collate ? BST_CHECKED : BST_UNCHECKED);
      ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    }});
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    script.Stop();
    EXPECT_EQ(info.GetFromPage(), 2u);
    EXPECT_EQ(info.GetToPage(), 3u);
    ASSERT_TRUE(view->PrintToFile(info));
    EXPECT_EQ(view->pages, c.pages);
    EXPECT_EQ(PageCount(ReadFile(pdf)), static_cast<int>(c.pages.size()));
  }
}

TEST_F(PrintTest, PreviewShowsThePageAndPrintsOnRequest)
{
  CLinesView* view = OpenLines(5);
  ASSERT_NE(view, nullptr);
  const std::string target = (dir / "preview.pdf").string();
  ::setenv("VELMORA_PRINT_PDF", target.c_str(), 1);
  view->OnFilePrintPreview();
  Pump();
  HWND preview = ::FindWindowW(nullptr, L"Print Preview");
  ASSERT_NE(preview, nullptr);
  HWND print = ::FindWindowExW(preview, nullptr, nullptr, L"Print");
  HWND close = ::FindWindowExW(preview, nullptr, nullptr, L"Close");
  ASSERT_NE(print, nullptr);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(view->pages, std::vector<UINT>{1}); // the page was drawn for the preview
  // The page shows white inside the grey workspace.
  ::UpdateWindow(preview);
  HDC dc = ::GetDC(preview);
  RECT rc;
  ::GetClientRect(preview, &rc);
  EXPECT_EQ(::GetPixel(dc, rc.right / 2, rc.bottom - 20) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(::GetPixel(dc, 2, rc.bottom - 2) & 0xFFFFFF, 0xFFFFFFu);
  ::ReleaseDC(preview, dc);
  // Print asks with the print dialog, as File > Print does.
  bool asked = false;
  testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
  script.Run({[&] {
    asked = ::GetDlgItem(::GetActiveWindow(), platform::gui::kPrintWhereId) != nullptr;
    ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0);
  }});
  ::SendMessageW(print, BM_CLICK, 0, 0);
  Pump();
  script.Stop();
  ::unsetenv("VELMORA_PRINT_PDF");
  EXPECT_TRUE(asked);
  EXPECT_FALSE(::IsWindow(preview));
  EXPECT_EQ(ReadFile(target).substr(0, 5), "%PDF-");
}

// A print whose file cannot be made (its folder missing, or a folder standing at its name) says
// so, printed directly and from the preview's Print button alike; one that prints says nothing.
// (The print dialog of the preview's Print refuses a missing folder itself.)
TEST_F(PrintTest, APrintThatCannotWriteItsFileSaysSo)
{
  CLinesView* view = OpenLines(3);
  ASSERT_NE(view, nullptr);
  std::filesystem::create_directories(dir / "taken.pdf");
  const struct {
    const char* what;
    std::filesystem::path output;
    bool fromPreview;
    bool fails;
  } cases[] = {{"folder missing", dir / "missing" / "out.pdf", false, true},
               {"a folder of the name", dir / "taken.pdf", false, true},
               {"a folder of the name, from the preview", dir / "taken.pdf", true, true},
               {"printed", dir / "out.pdf", false, false},
               {"printed from the preview", dir / "preview.pdf", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.clear();
    ::setenv("VELMORA_PRINT_PDF", c.output.string().c_str(), 1);
    if (c.fromPreview) {
      view->OnFilePrintPreview();
      Pump();
      HWND preview = platform::mfc::PrintPreviewWindowOf(view);
      ASSERT_NE(preview, nullptr);
      testsupport::ModalScript script(500, testsupport::ModalScript::Start::Dialog);
      script.Run({testsupport::ModalScript::When(
          [] { return ::GetDlgItem(::GetActiveWindow(), platform::gui::kPrintWhereId) != nullptr; },
          [] { ::SendMessageW(::GetActiveWindow(), WM_COMMAND, IDOK, 0); })});
      ::SendMessageW(::FindWindowExW(preview, nullptr, nullptr, L"Print"), BM_CLICK, 0, 0);
      Pump();
      script.Stop();
      EXPECT_FALSE(script.GaveUp());
      EXPECT_FALSE(::IsWindow(preview));
    } else {
      view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
    }
    ::unsetenv("VELMORA_PRINT_PDF");
    EXPECT_EQ(prompts.size(), c.fails ? 1u : 0u);
    if (c.fails && !prompts.empty()) {
      EXPECT_NE(prompts[0].find(c.output.wstring()), std::wstring::npos) << "names the file";
    }
    if (!c.fails) {
      EXPECT_EQ(ReadFile(c.output).substr(0, 5), "%PDF-");
    }
  }
}

// The preview draws the page as it prints: the DC it draws on describes the print dialog's paper
// (a page laid out by the device's size in millimetres), not the screen.
TEST_F(PrintTest, PreviewDescribesThePaperAsPrintingDoes)
{
  CLinesView* view = OpenLines(2);
  ASSERT_NE(view, nullptr);
  ::setenv("VELMORA_PRINT_PDF", (dir / "preview.pdf").string().c_str(), 1);
  for (const CSize paper : {CSize(210, 297), CSize(297, 210), CSize(216, 279)}) {
    SCOPED_TRACE(std::to_string(paper.cx) + " x " + std::to_string(paper.cy));
    view->paper = paper;
    CPrintInfo info;
    info.m_bDirect = TRUE;
    info.m_pPD->m_strOutput = (dir / "paper.pdf").wstring().c_str();
    ASSERT_TRUE(view->OnPreparePrinting(&info));
    ASSERT_TRUE(view->PrintToFile(info));
    EXPECT_EQ(view->paperMm.cx, paper.cx) << "printed";
    EXPECT_EQ(view->paperMm.cy, paper.cy) << "printed";

    view->paperMm = CSize(0, 0);
    view->OnFilePrintPreview();
    Pump();
    HWND preview = platform::mfc::PrintPreviewWindowOf(view);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(view->paperMm.cx, paper.cx) << "previewed";
    EXPECT_EQ(view->paperMm.cy, paper.cy) << "previewed";
    ::SendMessageW(preview, WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
  }
  ::unsetenv("VELMORA_PRINT_PDF");
}

// The preview is found from its view while it is open, and Escape closes it as Close does.
TEST_F(PrintTest, PreviewIsFoundByItsViewAndClosesOnEscape)
{
  CLinesView* view = OpenLines(2);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(platform::mfc::PrintPreviewWindowOf(view), nullptr);
  view->OnFilePrintPreview();
  Pump();
  HWND preview = platform::mfc::PrintPreviewWindowOf(view);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview, ::FindWindowW(nullptr, L"Print Preview"));
  ::SendMessageW(preview, WM_KEYDOWN, VK_ESCAPE, 0);
  Pump();
  EXPECT_FALSE(::IsWindow(preview));
  EXPECT_EQ(platform::mfc::PrintPreviewWindowOf(view), nullptr);
  EXPECT_TRUE(::IsWindow(view->m_hWnd));
}

// A preview goes with the view it shows: its Close button, Escape key and Print button call the
// view, so a preview left open once the view's frame has closed would call a view that is gone.
TEST_F(PrintTest, PreviewClosesWithItsView)
{
  for (const bool byDocument : {false, true}) {
    SCOPED_TRACE(byDocument ? "the document closes" : "the view's frame closes");
    CLinesView* view = OpenLines(2);
    ASSERT_NE(view, nullptr);
    view->OnFilePrintPreview();
    Pump();
    HWND preview = platform::mfc::PrintPreviewWindowOf(view);
    ASSERT_NE(preview, nullptr);
    if (byDocument)
      view->GetDocument()->OnCloseDocument();
    else
      view->GetParentFrame()->DestroyWindow();
    Pump();
    EXPECT_FALSE(::IsWindow(preview));
    EXPECT_EQ(platform::mfc::PrintPreviewWindowOf(view), nullptr);
    if (::IsWindow(preview))
      ::DestroyWindow(preview); // without calling the view that is gone
  }
}

} // namespace
