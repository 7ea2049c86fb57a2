#include "platform/mfc/Document.h"

#include "platform/base/CFile.h"
#include "platform/base/Path.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Frame.h"
#include "platform/mfc/FrameIds.h"
#include "platform/mfc/View.h"
#include "platform/mfc/WinApp.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument()
{
  for (CView* view : m_views)
    view->m_pDocument = nullptr;
  if (m_pDocTemplate)
    m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
  m_strTitle = lpszTitle ? lpszTitle : L"";
  // Frames show the new title at their next update.
  for (CView* view : m_views)
    if (CFrameWnd* frame = view->GetParentFrame())
      frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
  m_strPathName = lpszPathName ? lpszPathName : L"";
  SetTitle(m_strPathName.IsEmpty() ? L"" : PathFindFileNameW(m_strPathName));
  if (bAddToMRU && !m_strPathName.IsEmpty())
    if (CWinApp* app = AfxGetApp())
      app->AddToRecentFileList(m_strPathName);
}

void CDocument::ClearPathName()
{
  m_strPathName.Empty();
}

POSITION CDocument::GetFirstViewPosition() const
{
  return m_views.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
  const auto index = reinterpret_cast<uintptr_t>(rPosition) - 1;
  if (!rPosition || index >= m_views.size()) {
    rPosition = nullptr;
    return nullptr;
  }
  rPosition = index + 1 < m_views.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
  return m_views[index];
}

void CDocument::AddView(CView* pView)
{
  if (!pView || std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
    return;
  if (pView->m_pDocument && pView->m_pDocument != this)
    pView->m_pDocument->RemoveView(pView);
  m_views.push_back(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
  auto it = std::find(m_views.begin(), m_views.end(), pView);
  if (it == m_views.end())
    return;
  m_views.erase(it);
  pView->m_pDocument = nullptr;
  OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
  // A document whose last view went away closes (as when its last window was closed).
  if (m_views.empty() && m_bAutoDelete)
    OnCloseDocument();
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
  const std::vector<CView*> views = m_views; // a view may remove itself while updating
  for (CView* view : views)
    if (view != pSender)
      view->OnUpdate(pSender, lHint, pHint);
}

BOOL CDocument::OnNewDocument()
{
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
  CFile file;
  CFileException error;
  if (!lpszPathName || !file.Open(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &error)) {
    ReportSaveLoadException(lpszPathName, 0);
    return FALSE;
  }
  file.Close();
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
  CFile file;
  CFileException error;
  if (!lpszPathName ||
      !file.Open(lpszPathName, CFile::modeCreate | CFile::modeReadWrite | CFile::modeNoTruncate, &error)) {
    ReportSaveLoadException(lpszPathName, 0);
    return FALSE;
  }
  file.Close();
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, UINT)
{
  CString text;
  text.Format(L"Cannot open the file %s.", lpszPathName ? lpszPathName : L"");
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

void CDocument::OnCloseDocument()
{
  const BOOL autoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE; // closing the frames must not delete the document halfway
  while (!m_views.empty()) {
    CView* view = m_views.front();
    CFrameWnd* frame = view->GetParentFrame();
    if (frame && frame->m_hWnd) {
      PreCloseFrame(frame);
      frame->DestroyWindow();
    } else if (view->m_hWnd) {
      view->DestroyWindow();
    }
    if (!m_views.empty() && m_views.front() == view)
      RemoveView(view); // the view outlived its window
  }
  m_bAutoDelete = autoDelete;
  DeleteContents();
  if (m_bAutoDelete)
    delete this;
}

BOOL CDocument::SaveModified()
{
  if (!IsModified())
    return TRUE;
  CString name = m_strPathName.IsEmpty() ? m_strTitle : CString(PathFindFileNameW(m_strPathName));
  if (name.IsEmpty())
    name = L"Untitled";
  CString prompt;
  prompt.Format(L"Save changes to %s?", static_cast<LPCTSTR>(name));
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
  case IDCANCEL:
    return FALSE;
  case IDYES:
    return DoFileSave();
  default:
    return TRUE;
  }
}

BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame)
{
  // Only the last frame showing the document asks about saving.
  for (CView* view : m_views) {
    CFrameWnd* other = view->GetParentFrame();
    if (other && other != pFrame)
      return TRUE;
  }
  return SaveModified();
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
  CString path = lpszPathName ? lpszPathName : L"";
  if (path.IsEmpty()) {
    path = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    if (m_pDocTemplate) {
      CString ext;
      if (m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty() &&
          path.Right(ext.GetLength()).CompareNoCase(ext) != 0 && m_strPathName.IsEmpty())
        path += ext;
    }
    if (!AfxGetDocManager()->DoPromptFileName(path, bReplace ? L"Save As" : L"Save Copy As",
                                              OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, FALSE, m_pDocTemplate))
      return FALSE;
  }
  if (!OnSaveDocument(path))
    return FALSE;
  if (bReplace)
    SetPathName(path);
  return TRUE;
}

BOOL CDocument::DoFileSave()
{
  return DoSave(m_strPathName.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_strPathName));
}

void CDocument::OnFileClose()
{
  if (!SaveModified())
    return;
  OnCloseDocument();
}

void CDocument::OnFileSave()
{
  DoFileSave();
}

void CDocument::OnFileSaveAs()
{
  DoSave(nullptr);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
    return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
