// The project document's links to the site service and its project-wide commands that need
// only file dialogs and message boxes: control points from and to GC3 control files, the
// export and profile-view rules, Save As, and the project options sheet.
#include "velmora/QJ3Doc.h"

#include "AsBuiltClientView/ClientView.h"
#include "AsBuiltClientView/TarvelloClient.h"
#include "pemrin/AudioReporter.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/CodePage.h"
#include "platform/mfc/WaitCursor.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "rigvane/site/SiteMachineClient.h"
#include "velmora/AppSettings.h"
#include "velmora/AsBuiltProjectHandle.h"
#include "velmora/ExportFailure.h"
#include "velmora/MainFrame.h"
#include "velmora/ProjectConnection.h"
#include "velmora/ProjectOptionsPages.h"
#include "velmora/SiteInbox.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/commands/ProjectCommands.h"
#include "velmora/dialogs/ControlPointsSheet.h"
#include "velmora/dialogs/DisplayUnitsDlg.h"
#include "velmora/dialogs/PrinterSetupDlg.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/SiteChatResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "zentha/Paths.h"

namespace {

constexpr DWORD kFileDialogFlags = 0x800006; // no read-only box, prompt before overwriting, sizable
// The update hint of a change to the display units (the plan view reads its rotation on it).
constexpr LPARAM kUnitsChangedHint = 0x17C000;

// Calls `f` with every open document of every template but `done`.
template <class F> void ForEachOpenDocument(const CDocument* done, F f)
{
  CDocManager* manager = AfxGetDocManager();
  for (POSITION pos = manager ? manager->GetFirstDocTemplatePosition() : nullptr; pos;) {
    CDocTemplate* t = manager->GetNextDocTemplate(pos);
    for (POSITION at = t ? t->GetFirstDocPosition() : nullptr; at;)
      if (CDocument* document = t->GetNextDoc(at); document && document != done)
        f(*document);
  }
}

CString LastGeoidPath()
{
  CMyVelmoraApp* app = GetTheApp();
  return app && app->Settings() ? app->Settings()->lastGeoidPath : CString();
}

} // namespace

// ----- Site links ----------------------------------------------------------------------------------

void CQJ3Doc::UpdateTarvelloConnection()
{
  CWnd* main = AfxGetMainWnd();
  UpdateProjectConnection(*m_pQJ3File, LoggedName(), main ? main->GetSafeHwnd() : nullptr);
}

bool CQJ3Doc::StoreTarvelloConnection()
{
  StoreProjectConnection(LoggedName(), *m_pQJ3File);
  SetModifiedFlag(TRUE);
  // The record in the project is an undo step of its own: Undo of an earlier change keeps it, Redo
  // gives it back.
  PushUndoState(IDS_UNDO_DEFAULT, IDS_REDO_DEFAULT);
  return true;
}

// ----- Control points ------------------------------------------------------------------------------

void CQJ3Doc::OnImportControlPointsGC3()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kFileDialogFlags, velmora::ResourceString(IDS_GC3_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  std::optional<ImportChange> change;
  project_Error error = project_NoError;
  {
    CWaitCursor wait;
    change = ImportControlPointsFromGC3(
        *m_pQJ3File, dialog.GetPathName(), LastGeoidPath(),
        [] {
          switch (AfxMessageBox(velmora::ResourceString(IDS_REPLACE_CONTROL_POINTS),
                                MB_YESNOCANCEL | MB_ICONQUESTION)) {
          case IDYES:
            return ControlPointReplace::Yes;
          case IDNO:
            return ControlPointReplace::No;
          default:
            return ControlPointReplace::Cancel;
          }
        },
        &error);
  }
  if (error != project_NoError) {
    m_nGC3Error = error;
    velmora::SayImportFailed(dialog.GetPathName(), L"GC3", error);
  }
  if (!change)
    return;
  UpdateAllViews(nullptr, change->hint);
  PushUndoState(change->undoTextId, change->redoTextId);
}

void CQJ3Doc::OnProjectControlPoints()
{
  CControlPointsSheet sheet(*m_pQJ3File, m_pUnits, LastGeoidPath(), AfxGetMainWnd());
  // The transmitters page changes the project while it is open, whatever the sheet's end.
  bool transmittersChanged = false;
  sheet.m_transmitters.m_onChange = [this, &transmittersChanged] {
    SetModifiedFlag(TRUE);
    transmittersChanged = true;
  };
  if (sheet.DoModal() != IDOK) {
    // What the transmitters page changed stays: an undo step of its own.
    if (transmittersChanged)
      PushUndoState(IDS_UNDO_EDIT_CONTROL_POINTS, IDS_REDO_EDIT_CONTROL_POINTS);
    return;
  }
  CString lastGeoidPath;
  const ImportChange change = TakeControlPointEdits(*m_pQJ3File, sheet.Working(), lastGeoidPath);
  if (CMyVelmoraApp* app = GetTheApp())
    if (CAppSettings* settings = app->Settings())
      settings->lastGeoidPath = lastGeoidPath;
  UpdateAllViews(nullptr, change.hint);
  PushUndoState(change.undoTextId, change.redoTextId);
}

void CQJ3Doc::OnExportControlPointsGC3()
{
  CFileDialog dialog(FALSE, L"GC3", m_pQJ3File->Name(), kFileDialogFlags,
                     velmora::ResourceString(IDS_GC3_FILTER));
  if (dialog.DoModal() != IDOK)
    return;
  project_Error error = project_NoError;
  if (!ExportControlPointsToGC3(*m_pQJ3File, dialog.GetPathName(), &error))
    velmora::SayExportFailed(dialog.GetPathName(), L"GC3", error);
}

void CQJ3Doc::OnUpdateControlPointExport(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(CanExportControlPoints(*m_pQJ3File));
}

void CQJ3Doc::OnUpdateViewProfile(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(CanViewProfile(*m_pQJ3File));
}

// ----- Save As ---------------------------------------------------------------------------------------

void CQJ3Doc::OnFileSaveAs()
{
  const CString before = GetPathName();
  LoggingDocument::OnFileSaveAs();
  if (SaveAsMovesSiteSettings(before, GetPathName()))
    UpdateTarvelloConnection();
}

// ----- Project options -------------------------------------------------------------------------------

void CQJ3Doc::OnProjectOptions()
{
  TarvelloConnectionParams& record = FindTarvelloConnectionParams(LoggedName());
  CMainFrame* frame = GetMainFrame();
  const int siteState = frame ? frame->SiteState() : 5;
  // The site name as the site client knows it (empty while it is not connected).
  const CSiteMachineClient* site = CSiteMachineClient::Instance();
  QJ3ProjectVeskConnectionPage connection(record, site ? CString(site->GetSiteName().c_str()) : CString(), siteState);
  QJ3ProjectCommentPage comment(record);
  CMyVelmoraApp* app = GetTheApp();
  CDisplayUnitsDlg units(app ? app->Units() : nullptr);
  CPropertySheet sheet(velmora::ResourceString(IDS_PROJECT_OPTIONS));
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  sheet.AddPage(&units);
  sheet.AddPage(&connection);
  sheet.AddPage(&comment);
  if (sheet.DoModal() != IDOK)
    return;
  const ProjectOptionsOutcome outcome =
      DecideProjectOptions(siteState, connection.IsChanged(), comment.IsCommentChanged());
  if (outcome.reconnect && frame)
    frame->ApplyProjectConnection(true);
  if (outcome.store)
    StoreTarvelloConnection();
  ApplyReferenceFrameRotation();
  UpdateAllViews(nullptr, kUnitsChangedHint);
  ApplyDisplayUnitsToOpenDocuments(this);
}

void CQJ3Doc::ApplyDisplayUnitsToOpenDocuments(const CDocument* done)
{
  ForEachOpenDocument(done, [](CDocument& document) {
    if (auto* project = dynamic_cast<CQJ3Doc*>(&document))
      project->ApplyReferenceFrameRotation();
    document.UpdateAllViews(nullptr, kUnitsChangedHint);
  });
}

void CQJ3Doc::UpdateOpenDocuments(const CDocument* done, LPARAM hint)
{
  ForEachOpenDocument(done, [hint](CDocument& document) { document.UpdateAllViews(nullptr, hint); });
}

// ----- Print setup -----------------------------------------------------------------------------------

void CQJ3Doc::OnFilePrintSetup()
{
  CMyVelmoraApp* app = GetTheApp();
  if (!app || !app->Settings() || !m_pQJ3File)
    return;
  const CString description = m_pQJ3File->Description();
  CPrinterSetupDlg dialog(*app->Settings(), m_pQJ3File);
  const INT_PTR answer = dialog.DoModal();
  if (m_pQJ3File->Description() != description) {
    SetModifiedFlag();
    // The project's description is an undo step of its own: Undo of an earlier change keeps it,
    // Redo gives it back.
    PushUndoState(IDS_UNDO_DEFAULT, IDS_REDO_DEFAULT);
  }
  UpdateAllViews(nullptr, 0);
  // The font sizes are the program's: every open document's views draw in them.
  if (answer == IDOK)
    UpdateOpenDocuments(this, 0);
}

// ----- The site in-box -------------------------------------------------------------------------------

void CQJ3Doc::OnInboxUpdated(unsigned int fileId)
{
  CMainFrame* frame = GetMainFrame();
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  if (!frame || !site || frame->ActiveChildDocument() != this || !m_pQJ3File)
    return;
  const CString inbox = CString(_halvexOrvanPath()) + L"\\Inbox\\";
  const SiteInboxPass pass = TakeSiteInbox(*site, fileId, *m_pQJ3File, inbox);
  // Only a merge changes the project; a project that could not be read adds nothing to it.
  if (pass.merged > 0) {
    SetModifiedFlag();
    // The merge may bring surfaces: the views look theirs up again, as after an undo.
    UpdateAllViews(nullptr, 0x7C000);
    // The merged files have left the in-box: what they brought is an undo step of its own, so that
    // Undo takes back only it and Redo gives it back.
    PushUndoState(IDS_UNDO_IMPORT_INBOX, IDS_REDO_IMPORT_INBOX);
  }
  // An unreadable project's file has been deleted as well: the user is told which one it was.
  for (const CString& failure : pass.failures)
    V21MessageBox(L"", failure, MB_OK | MB_ICONEXCLAMATION);
  // The notices close themselves after 5 s.
  for (const CString& notice : pass.notices)
    V21MessageBox(L"", notice, MB_ICONINFORMATION, nullptr, 5000);
  if (CAudioReporter* audio = CAudioReporter::Instance())
    audio->Announce(2, 0.0);
}

// ----- The site's query port ---------------------------------------------------------------------

void CQJ3Doc::OnQueryParametersUpdated(unsigned int port)
{
  CMainFrame* frame = GetMainFrame();
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  if (!frame || !site || frame->ActiveChildDocument() != this || !m_asBuiltProject || !m_asBuiltProject->project)
    return;
  // A value beyond 16 bits names no port.
  if (port > 0xFFFFu)
    return;
  const std::shared_ptr<asbuilt_client_view::ClientView> view = ProgramClientView();
  asbuilt_client_view::TarvelloClient* tunnel = view ? view->siteClient : nullptr;
  if (!tunnel)
    return;
  tunnel->SetServer(platform::ToUtf8(CString(site->GetConnectedServerName().c_str())), static_cast<std::uint16_t>(port));
  tunnel->Start();
}
