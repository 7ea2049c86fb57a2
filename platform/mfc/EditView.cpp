#include "platform/mfc/EditView.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CEditView, CCtrlView)

BEGIN_MESSAGE_MAP(CEditView, CCtrlView)
ON_COMMAND(ID_EDIT_COPY, &CEditView::OnEditCopy)
ON_COMMAND(ID_EDIT_CUT, &CEditView::OnEditCut)
ON_COMMAND(ID_EDIT_PASTE, &CEditView::OnEditPaste)
ON_COMMAND(ID_EDIT_CLEAR, &CEditView::OnEditClear)
ON_COMMAND(ID_EDIT_UNDO, &CEditView::OnEditUndo)
ON_COMMAND(ID_EDIT_SELECT_ALL, &CEditView::OnEditSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CEditView::OnUpdateNeedSel)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, &CEditView::OnUpdateNeedSel)
ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, &CEditView::OnUpdateNeedSel)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, &CEditView::OnUpdateNeedText)
END_MESSAGE_MAP()

CEditView::CEditView() : CCtrlView(WC_EDIT, AFX_WS_DEFAULT_VIEW | ES_DEFAULT_VIEW) {}

CEdit& CEditView::GetEditCtrl() const
{
  m_editCtrl.m_hWnd = m_hWnd;
  return m_editCtrl;
}

BOOL CEditView::PreCreateWindow(CREATESTRUCT& cs)
{
  cs.style &= ~WS_BORDER;
  return CCtrlView::PreCreateWindow(cs);
}

void CEditView::OnEditCopy()
{
  SendMessage(WM_COPY);
}
void CEditView::OnEditCut()
{
  SendMessage(WM_CUT);
}
void CEditView::OnEditPaste()
{
  SendMessage(WM_PASTE);
}
void CEditView::OnEditClear()
{
  SendMessage(WM_CLEAR);
}
void CEditView::OnEditUndo()
{
  SendMessage(EM_UNDO);
}
void CEditView::OnEditSelectAll()
{
  SendMessage(EM_SETSEL, 0, -1);
}

void CEditView::OnUpdateNeedSel(CCmdUI* pCmdUI)
{
  DWORD start = 0, end = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  pCmdUI->Enable(start != end);
}

void CEditView::OnUpdateNeedText(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(GetWindowTextLength() > 0);
}

std::vector<CString> CEditView::Lines() const
{
  CString text;
  GetWindowText(text);
  std::vector<CString> lines(1);
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] == L'\r')
      continue;
    if (text[i] == L'\n')
      lines.emplace_back();
    else
      lines.back() += text[i];
  }
  return lines;
}

int CEditView::LinesPerPage(CDC* pDC, const CRect& page) const
{
  TEXTMETRICW tm{};
  ::GetTextMetricsW(pDC->m_hDC, &tm);
  const int height = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
  return std::max(1, page.Height() / height);
}

BOOL CEditView::OnPreparePrinting(CPrintInfo* pInfo)
{
  return DoPreparePrinting(pInfo);
}

void CEditView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
  CCtrlView::OnPrepareDC(pDC, pInfo);
  if (!pInfo)
    return;
  // Printing goes on while a page has lines left.
  CRect page(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
  if (pInfo->m_bPreview || page.IsRectEmpty())
    page = pInfo->m_rectDraw;
  const size_t perPage = static_cast<size_t>(LinesPerPage(pDC, page));
  // The empty line after a final line break is where the text ends, not a line to print: a
  // text filling its pages exactly would print a blank page after them.
  const std::vector<CString> lines = Lines();
  const size_t printed = lines.size() > 1 && lines.back().IsEmpty() ? lines.size() - 1 : lines.size();
  pInfo->m_bContinuePrinting = (pInfo->m_nCurPage - 1) * perPage < printed;
}

void CEditView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
  const std::vector<CString> lines = Lines();
  TEXTMETRICW tm{};
  ::GetTextMetricsW(pDC->m_hDC, &tm);
  const int height = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
  const CRect page = pInfo ? pInfo->m_rectDraw : CRect(0, 0, 0, 0);
  const int perPage = LinesPerPage(pDC, page);
  const size_t first = pInfo ? static_cast<size_t>(pInfo->m_nCurPage - 1) * static_cast<size_t>(perPage) : 0;
  pDC->SetBkMode(TRANSPARENT);
  for (int i = 0; i < perPage && first + static_cast<size_t>(i) < lines.size(); ++i) {
    const CString& line = lines[first + static_cast<size_t>(i)];
    ::TextOutW(pDC->m_hDC, page.left, page.top + i * height, line, line.GetLength());
  }
}
