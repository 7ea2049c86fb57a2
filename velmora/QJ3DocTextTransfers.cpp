// The project document's text-file transfers through a custom format: points imported into the
// project and the selected points exported, control points imported and exported. Each command
// runs a two-page wizard: the format page, which loads the chosen format into the program's
// current format object, then the transfer page, which runs the conversion.
#include "velmora/QJ3Doc.h"

#include "morvath/StdTransform.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "velmora/AppSettings.h"
#include "velmora/VelmoraApp.h"
#include "velmora/commands/PointCommands.h"
#include "velmora/commands/ProjectCommands.h"
#include "velmora/dialogs/CustomTextFormatDlg.h"
#include "velmora/dialogs/ExportPT3PointsDlg.h"
#include "velmora/dialogs/ImportPT3PointsDlg.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "wendlo/3rdPartyFormat.h"

#include <memory>

namespace {

// The program's current format; a run without the application object (the document's tests)
// keeps one of its own.
C3rdPartyFormat* CurrentTextFormat()
{
  if (CMyVelmoraApp* app = GetTheApp())
    return app->TextFormat();
  static C3rdPartyFormat own;
  return &own;
}

CAppSettings* TextSettings()
{
  CMyVelmoraApp* app = GetTheApp();
  return app ? app->Settings() : nullptr;
}

CString GeoidPath()
{
  CAppSettings* settings = TextSettings();
  return settings ? settings->lastGeoidPath : CString();
}

// The wizard of the format page and a transfer page: true when it ended with Finish.
bool RunTextWizard(CPropertySheet& sheet, CCustomTextFormatDlg& formats, CPropertyPage& transfer)
{
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~static_cast<DWORD>(PSH_HASHELP);
  sheet.SetWizardMode();
  sheet.AddPage(&formats);
  sheet.AddPage(&transfer);
  return sheet.DoModal() == ID_WIZFINISH;
}

// A control file over a transformation of the command, gone with the command.
using ControlFile = std::unique_ptr<CProject, void (*)(CProject*)>;

ControlFile ControlFileOver(jp_Calvoro::CStdTransform& transform)
{
  return ControlFile(CProject::LocalInstance(&transform), &CProject::DestroyLocalInstance);
}

} // namespace

void CQJ3Doc::OnPointsImportText()
{
  C3rdPartyFormat* format = CurrentTextFormat();
  CPropertySheet sheet(L"", AfxGetMainWnd());
  CCustomTextFormatDlg formats(format, &sheet);
  CImportPT3PointsDlg transfer(format, &sheet, m_pQJ3File, TextSettings(), m_pUnits);
  // A wizard cancelled while its import ran keeps the points read until then: they are an undo
  // step too, so that Ctrl+Z takes them away.
  if (!RunTextWizard(sheet, formats, transfer) && !transfer.Started())
    return;
  UpdateAllViews(nullptr, 0x7F);
  PushUndoState(IDS_UNDO_ADD_POINTS, IDS_REDO_ADD_POINTS);
}

void CQJ3Doc::OnPointsExportText()
{
  C3rdPartyFormat* format = CurrentTextFormat();
  std::unique_ptr<CQJ3File> points = velmora::commands::SelectedPointsScratchProject(*m_pQJ3File, GeoidPath());
  CPropertySheet sheet(L"", AfxGetMainWnd());
  CCustomTextFormatDlg formats(format, &sheet);
  CExportPT3PointsDlg transfer(format, &sheet, points.get(), TextSettings(), m_pUnits);
  RunTextWizard(sheet, formats, transfer);
}

void CQJ3Doc::OnImportControlPointsText()
{
  C3rdPartyFormat* format = CurrentTextFormat();
  jp_Calvoro::CStdTransform transform;
  const CString geoid = GeoidPath();
  if (!geoid.IsEmpty())
    transform.SetGeoidFolder(geoid);
  // The file is read after copies of the project's control points, used by neither fit, so that
  // a name they bear is taken as one earlier in the file is; only the points read are appended.
  jp_Calvoro::CStdTransform& own = m_pQJ3File->Transformation();
  for (int i = 0; i < own.NumberOfPoints(); ++i) {
    morvath_CalibrationPoint point = *own.NthPoint(i);
    point.flags &= ~(CALPT_HORIZONTAL | CALPT_VERTICAL);
    morvath_Error error{};
    transform.AddPoint(&point, &error);
  }
  const int firstRead = transform.NumberOfPoints();
  ControlFile controls = ControlFileOver(transform);
  CPropertySheet sheet(L"", AfxGetMainWnd());
  CCustomTextFormatDlg formats(format, &sheet);
  CImportGC3PointsDlg transfer(format, &sheet, controls.get(), TextSettings(), m_pUnits);
  if (!RunTextWizard(sheet, formats, transfer))
    return;
  const ImportChange change = AppendControlPoints(*m_pQJ3File, transform, firstRead);
  UpdateAllViews(nullptr, change.hint);
  PushUndoState(change.undoTextId, change.redoTextId);
}

void CQJ3Doc::OnExportControlPointsText()
{
  C3rdPartyFormat* format = CurrentTextFormat();
  jp_Calvoro::CStdTransform transform(m_pQJ3File->Transformation());
  ControlFile controls = ControlFileOver(transform);
  controls->SetName(m_pQJ3File->Name());
  CPropertySheet sheet(L"", AfxGetMainWnd());
  CCustomTextFormatDlg formats(format, &sheet);
  CExportGC3PointsDlg transfer(format, &sheet, controls.get(), TextSettings(), m_pUnits);
  RunTextWizard(sheet, formats, transfer);
}
