// Printing state: CPrintInfo passed through a view's printing calls, with the print dialog that
// chose the printer, pages and copies. Printing goes to a PDF file through the layer's printer DC.
#pragma once

#include "platform/base/String.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/Rect.h"

#include <memory>

struct CPrintInfo {
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  void SetMinPage(UINT nMinPage) { m_nMinPage = nMinPage; }
  void SetMaxPage(UINT nMaxPage) { m_nMaxPage = nMaxPage; }
  UINT GetMinPage() const { return m_nMinPage; }
  UINT GetMaxPage() const { return m_nMaxPage; }
  // The pages to print: the range chosen in the print dialog, else every page.
  UINT GetFromPage() const;
  UINT GetToPage() const;
  UINT GetOffsetPage() const { return 0; }

  std::unique_ptr<CPrintDialog> m_pPD;
  BOOL m_bDirect = FALSE;
  BOOL m_bPreview = FALSE;
  BOOL m_bContinuePrinting = TRUE;
  UINT m_nCurPage = 1;
  UINT m_nNumPreviewPages = 1;
  CString m_strPageDesc = L"Page %u";
  LPVOID m_lpUserData = nullptr;
  CRect m_rectDraw;

private:
  UINT m_nMinPage = 1;
  UINT m_nMaxPage = 0xFFFF;
};

class CView;

namespace platform::mfc {
// The print preview window showing the view's page, or null when none is open. The preview
// closes on its Close button and on the Escape key.
HWND PrintPreviewWindowOf(const CView* view);
// Where printing writes when no file was chosen: VELMORA_PRINT_PDF, else "<document title>.pdf"
// in the temporary directory.
CString DefaultPrintOutput(LPCTSTR documentTitle);
} // namespace platform::mfc
