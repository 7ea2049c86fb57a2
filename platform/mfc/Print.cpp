// Printing a view to PDF, and print preview: the page drawn into a window with "Print" and
// "Close" buttons.
#include "platform/mfc/Print.h"

#include "platform/base/Path.h"
#include "platform/gui/Gdi.h"
#include "platform/gui/GdiPrint.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

// As the framework's: every page may be chosen, the selection not.
CPrintInfo::CPrintInfo()
    : m_pPD(std::make_unique<CPrintDialog>(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION))
{
}
CPrintInfo::~CPrintInfo() = default;

UINT CPrintInfo::GetFromPage() const
{
  return m_pPD && m_pPD->PrintRange() ? m_pPD->m_pd.nFromPage : m_nMinPage;
}

UINT CPrintInfo::GetToPage() const
{
  return m_pPD && m_pPD->PrintRange() ? m_pPD->m_pd.nToPage : m_nMaxPage;
}

namespace platform::mfc {
CString DefaultPrintOutput(LPCTSTR documentTitle)
{
  return CString(platform::gui::DefaultPdfOutput(documentTitle).c_str());
}
} // namespace platform::mfc

namespace {

WORD PageWord(UINT page)
{
  return static_cast<WORD>(page > 0xFFFF ? 0xFFFF : page);
}

// Offers the view's pages in the print dialog.
void OfferPages(CPrintInfo& info)
{
  PRINTDLG& pd = info.m_pPD->m_pd;
  pd.nMinPage = PageWord(info.GetMinPage());
  pd.nMaxPage = PageWord(info.GetMaxPage());
  if (pd.nMinPage > pd.nMaxPage)
    pd.nMaxPage = pd.nMinPage;
  pd.nFromPage = pd.nMinPage;
  pd.nToPage = pd.nMaxPage;
}

// Says that a print failed (its file could not be made or written): the print commands have no
// caller to give the failure to, and the user would otherwise look for a file that never came.
void ReportFailedPrint(const CPrintInfo& info)
{
  CString text;
  text.Format(L"Cannot print to the file %s.",
              info.m_pPD ? static_cast<LPCTSTR>(info.m_pPD->m_strOutput) : L"");
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo)
{
  return DoPreparePrinting(pInfo);
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* pDC, CPrintInfo*)
{
  OnDraw(pDC);
}

void CView::OnEndPrintPreview(CDC*, CPrintInfo*, POINT, CWnd* pPreview)
{
  if (pPreview && pPreview->m_hWnd)
    pPreview->DestroyWindow();
}

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
  if (!pInfo || !pInfo->m_pPD)
    return FALSE;
  if (pInfo->m_pPD->m_strOutput.IsEmpty())
    pInfo->m_pPD->m_strOutput = platform::mfc::DefaultPrintOutput(
        m_pDocument ? static_cast<LPCTSTR>(m_pDocument->GetTitle()) : nullptr);
  // Direct printing and the preview take the printer as it is; printing asks first.
  if (pInfo->m_bDirect || pInfo->m_bPreview)
    return TRUE;
  OfferPages(*pInfo);
  return pInfo->m_pPD->DoModal() == IDOK;
}

BOOL CView::PrintToFile(CPrintInfo& info)
{
  if (!info.m_pPD)
    return FALSE;
  const CPrintDialog& pd = *info.m_pPD;
  HDC dc = platform::gui::CreatePdfDC(pd.m_strOutput, pd.m_paperWidthMm, pd.m_paperHeightMm, pd.m_dpi);
  if (!dc)
    return FALSE;
  CDC printer;
  printer.Attach(dc);
  const CString title = m_pDocument ? m_pDocument->GetTitle() : CString(L"Untitled");
  DOCINFOW doc{sizeof(DOCINFOW), title, pd.m_strOutput, nullptr, 0};
  OnBeginPrinting(&printer, &info);
  BOOL ok = ::StartDocW(dc, &doc) > 0;
  // The PDF printer makes no copies: collated, the document is printed again for each copy,
  // otherwise each page as many times in a row.
  const int copies = pd.GetCopies();
  const int documents = pd.PrintCollate() ? copies : 1;
  for (int copy = 0; ok && copy < documents; ++copy)
    ok = PrintPages(printer, info, pd.PrintCollate() ? 1 : copies);
  if (ok)
    ok = ::EndDoc(dc) > 0;
  else
    ::AbortDoc(dc);
  OnEndPrinting(&printer, &info);
  printer.Detach();
  ::DeleteDC(dc);
  return ok;
}

// Each page of the range `times` times in a row; FALSE when the printer failed. The range chosen
// in the print dialog is kept within the view's pages as counted when printing began (its
// OnBeginPrinting may lower the count it gave the dialog), so no page past the end is printed.
BOOL CView::PrintPages(CDC& printer, CPrintInfo& info, int times)
{
  const UINT low = info.GetMinPage(), high = std::max(info.GetMinPage(), info.GetMaxPage());
  const UINT first = std::clamp(info.GetFromPage(), low, high), last = std::clamp(info.GetToPage(), low, high);
  BOOL ok = TRUE;
  for (info.m_nCurPage = first; ok && info.m_nCurPage <= last; ++info.m_nCurPage) {
    for (int time = 0; ok && time < times; ++time) {
      info.m_bContinuePrinting = TRUE;
      OnPrepareDC(&printer, &info);
      if (!info.m_bContinuePrinting)
        return TRUE;
      ok = ::StartPage(printer.m_hDC) > 0;
      if (!ok)
        break;
      info.m_rectDraw.SetRect(0, 0, printer.GetDeviceCaps(HORZRES), printer.GetDeviceCaps(VERTRES));
      const int saved = printer.SaveDC();
      OnPrint(&printer, &info);
      printer.RestoreDC(saved);
      ok = ::EndPage(printer.m_hDC) > 0;
    }
  }
  return ok;
}

void CView::OnFilePrint()
{
  CPrintInfo info;
  // The command "print directly" prints without the print dialog.
  const MSG* message = AfxGetCurrentMessage();
  info.m_bDirect =
      message && message->message == WM_COMMAND && LOWORD(message->wParam) == ID_FILE_PRINT_DIRECT;
  if (OnPreparePrinting(&info) && !PrintToFile(info))
    ReportFailedPrint(info);
}

// ----- Print preview ------------------------------------------------------------------------------------

namespace {

constexpr int kPreviewDpi = 96;

// The open preview windows by the view they show (UI thread only).
std::map<const CView*, HWND>& OpenPreviews()
{
  static std::map<const CView*, HWND> previews;
  return previews;
}
constexpr int kButtonBarHeight = 36;

// A window showing one page of a view as it will print, with "Print" and "Close".
class CPrintPreviewWnd : public CWnd {
public:
  explicit CPrintPreviewWnd(CView* view) : m_view(view) {}

  // Asks the view to prepare printing and draws the first page; FALSE when it declined.
  BOOL Prepare()
  {
    m_info.m_bPreview = TRUE; // the preview takes the printer as it is, without asking
    if (!m_view->OnPreparePrinting(&m_info))
      return FALSE;
    RenderPage();
    return TRUE;
  }

  // Shows the window; on failure the object has deleted itself.
  void Show()
  {
    const int w = 640, h = 760;
    LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_APPWORKSPACE + 1)));
    CWnd* owner = m_view->GetTopLevelParent();
    if (!CreateEx(0, cls, L"Print Preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, w, h,
                  owner ? owner->m_hWnd : nullptr, nullptr))
      return;
    m_print.Create(L"Print", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(8, 6, 88, 30), this,
                   AFX_ID_PREVIEW_PRINT);
    m_close.Create(L"Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(96, 6, 176, 30), this,
                   AFX_ID_PREVIEW_CLOSE);
    OpenPreviews()[m_view] = m_hWnd;
  }

protected:
  void RenderPage()
  {
    const CPrintDialog& pd = *m_info.m_pPD;
    m_page = CSize(static_cast<int>(pd.m_paperWidthMm * kPreviewDpi / 25.4),
                   static_cast<int>(pd.m_paperHeightMm * kPreviewDpi / 25.4));
    HDC screen = ::GetDC(nullptr);
    m_memory.Attach(::CreateCompatibleDC(screen));
    // The view lays its page out by the paper's size, as it does when printing.
    platform::gui::DescribePrintedPage(m_memory.m_hDC, SIZE{m_page.cx, m_page.cy});
    m_bitmap = ::CreateCompatibleBitmap(screen, m_page.cx, m_page.cy);
    ::ReleaseDC(nullptr, screen);
    m_oldBitmap = ::SelectObject(m_memory.m_hDC, m_bitmap);
    RECT all{0, 0, m_page.cx, m_page.cy};
    ::FillRect(m_memory.m_hDC, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    m_info.m_nCurPage = m_info.GetFromPage();
    m_info.m_rectDraw.SetRect(0, 0, m_page.cx, m_page.cy);
    m_view->OnBeginPrinting(&m_memory, &m_info);
    m_view->OnPrepareDC(&m_memory, &m_info);
    const int saved = m_memory.SaveDC();
    m_view->OnPrint(&m_memory, &m_info);
    m_memory.RestoreDC(saved);
    m_view->OnEndPrinting(&m_memory, &m_info);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
  {
    switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == AFX_ID_PREVIEW_PRINT) {
        CPrintInfo info;
        info.m_pPD->m_strOutput = m_info.m_pPD->m_strOutput;
        if (m_view->OnPreparePrinting(&info) && !m_view->PrintToFile(info))
          ReportFailedPrint(info);
        DestroyWindow();
        return 0;
      }
      if (LOWORD(wParam) == AFX_ID_PREVIEW_CLOSE) {
        m_view->OnEndPrintPreview(&m_memory, &m_info, POINT{0, 0}, this);
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) { // as the Close button
        m_view->OnEndPrintPreview(&m_memory, &m_info, POINT{0, 0}, this);
        return 0;
      }
      break;
    default:
      break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }

  void Paint()
  {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_APPWORKSPACE));
    CRect bar(client.left, client.top, client.right, kButtonBarHeight);
    ::FillRect(dc, &bar, ::GetSysColorBrush(COLOR_BTNFACE));
    // The page scaled to fit below the buttons, keeping its proportions.
    const int availW = client.Width() - 20, availH = client.Height() - kButtonBarHeight - 20;
    if (availW > 0 && availH > 0 && m_page.cx > 0 && m_page.cy > 0) {
      int w = availW, h = static_cast<int>(static_cast<long long>(availW) * m_page.cy / m_page.cx);
      if (h > availH) {
        h = availH;
        w = static_cast<int>(static_cast<long long>(availH) * m_page.cx / m_page.cy);
      }
      const int x = (client.Width() - w) / 2, y = kButtonBarHeight + 10;
      ::SetStretchBltMode(dc, HALFTONE);
      ::StretchBlt(dc, x, y, w, h, m_memory.m_hDC, 0, 0, m_page.cx, m_page.cy, SRCCOPY);
    }
    ::EndPaint(m_hWnd, &ps);
  }

  void PostNcDestroy() override
  {
    if (auto it = OpenPreviews().find(m_view); it != OpenPreviews().end() && it->second == m_hWnd)
      OpenPreviews().erase(it);
    if (m_memory.m_hDC) {
      ::SelectObject(m_memory.m_hDC, m_oldBitmap);
      ::DeleteDC(m_memory.Detach());
    }
    if (m_bitmap)
      ::DeleteObject(m_bitmap);
    delete this;
  }

private:
  CView* m_view;
  CPrintInfo m_info;
  CDC m_memory;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_oldBitmap = nullptr;
  CSize m_page;
  CButton m_print, m_close;
};

} // namespace

HWND platform::mfc::PrintPreviewWindowOf(const CView* view)
{
  const auto it = OpenPreviews().find(view);
  return it != OpenPreviews().end() && ::IsWindow(it->second) ? it->second : nullptr;
}

void CView::OnFilePrintPreview()
{
  auto* preview = new CPrintPreviewWnd(this);
  if (!preview->Prepare()) {
    delete preview;
    return;
  }
  preview->Show();
}
