// The application's handheld commands: a project opened from the handheld, the active project's
// file copied to it, and a machine file taken from it.
#include "velmora/VelmoraApp.h"

#include "pemrin/XMLMachineFile.h"
#include "platform/mfc/CommonDialogs.h"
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

void CMyVelmoraApp::OnImportMachineFromHandheld()
{
  CLinkCE link;
  if (!velmora::ConnectHandheld(link))
    return;
  CString local;
  if (!velmora::CopyFromHandheld(link, velmora::ResourceString(IDS_HANDHELD_PATTERN) + L".mx3", m_pMainWnd, local))
    return;
  // A file that does not read as a machine file, or holds no machine, ends the command quietly.
  CXMLMachineFile file;
  if (!file.ReadFromFile(local))
    return;
  XMLMachine header;
  header.Name.Empty();
  if (!file.ExtractHeader(header, 0))
    return;
  CFileDialog dialog(FALSE, GetString(IDS_MACHINE_EXTENSION), nullptr, 0x800006, GetString(IDS_MACHINE_FILE_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  // The machine takes the name of the file it is kept in on the PC.
  const CString oldName = header.Name;
  header.Name = dialog.GetFileTitle();
  file.ModifyHeader(header, oldName);
  file.WriteToFile(dialog.GetPathName(), true);
}
