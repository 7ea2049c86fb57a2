// The application's handheld commands: a project opened from the handheld and the active
// project's file copied to it.
#include "velmora/VelmoraApp.h"

#include "velmora/HandheldCommands.h"
#include "velmora/MainFrame.h"
#include "velmora/StringManager.h"
#include "velmora/resources/VelmoraResource.h"
#include "wendlo/LinkCE.h"

namespace {

// The active project's file when it is a QJ3 file (extension compared without case); else empty.
CString ActiveProjectFile(CWinApp& app)
{
  auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
  CDocument* document = frame ? frame->ActiveChildDocument() : nullptr;
  if (!document)
    return CString();
  const CString path = document->GetPathName();
  const int dot = path.ReverseFind(L'.');
  return dot >= 0 && path.Mid(dot + 1).CompareNoCase(L"QJ3") == 0 ? path : CString();
}

} // namespace

void CMyVelmoraApp::OnFileOpenHandheld()
{
  CLinkCE link;
  if (!velmora::ConnectHandheld(link))
    return;
  CString local;
  if (velmora::CopyFromHandheld(link, velmora::ResourceString(IDS_HANDHELD_PATTERN) + L"QJ3", m_pMainWnd, local))
    OpenDocumentFile(local);
}

void CMyVelmoraApp::OnFileExportHandheld()
{
  const CString path = ActiveProjectFile(*this);
  if (path.IsEmpty())
    return;
  CLinkCE link;
  if (!velmora::ConnectHandheld(link))
    return;
  const int slash = path.ReverseFind(L'\\') > path.ReverseFind(L'/') ? path.ReverseFind(L'\\') : path.ReverseFind(L'/');
  velmora::CopyToHandheld(link, path, path.Mid(slash + 1));
}

void CMyVelmoraApp::OnUpdateFileExportHandheld(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(!ActiveProjectFile(*this).IsEmpty());
}
