// The project document's background import: the import reaches the document through a small
// host that merges into the project, updates the views and takes the undo checkpoint.
#include "velmora/QJ3Doc.h"

#include "orbisk/ieObjects/IEUtils.h"
#include "platform/base/Path.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "velmora/AppSettings.h"
#include "velmora/BackgroundImport.h"
#include "velmora/IEImportReader.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/commands/ImportMerges.h"
#include "velmora/resources/ProjectLinkResource.h"

namespace {

// The file dialogs of the import commands: no read-only box, prompt before overwriting, sizable.
constexpr DWORD kFileDialogFlags = 0x800006;

// The path the open dialog with the filter of string `filterId` gave; empty on Cancel.
CString AskForFile(UINT filterId)
{
  CFileDialog dialog(TRUE, nullptr, nullptr, kFileDialogFlags, velmora::ResourceString(filterId));
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

} // namespace

class CQJ3Doc::ImportHost : public IImportHost {
public:
  explicit ImportHost(CQJ3Doc& doc) : m_doc(doc) {}
  CQJ3File& ImportTargetProject() override { return *m_doc.m_pQJ3File; }
  void ImportMerged(std::uint32_t hint, unsigned undoTextId, unsigned redoTextId) override
  {
    m_doc.UpdateAllViews(nullptr, hint);
    m_doc.PushUndoState(undoTextId, redoTextId);
  }
  int ImportMessageBox(const CString& text, unsigned type) override { return AfxMessageBox(text, type); }
  void ShowLandXmlLog() override { m_doc.ShowLandXmlLog(); }

private:
  CQJ3Doc& m_doc;
};

CBackgroundImport& CQJ3Doc::BackgroundImport()
{
  if (!m_import)
    m_import = std::make_unique<CBackgroundImport>(std::make_unique<ImportHost>(*this));
  return *m_import;
}

void CQJ3Doc::ShowLandXmlLog()
{
  CMyVelmoraApp* app = GetTheApp();
  if (!app || !app->Settings())
    return;
  wchar_t temp[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH, temp);
  RunProgram(LandXmlLogCommandLine(app->Settings()->textFileEditor, temp), 0);
}

void CQJ3Doc::StartBackgroundImport(const CString& path, int importType, int kind, UINT labelId)
{
  CBackgroundImport& import = BackgroundImport();
  if (import.IsRunning())
    return;
  CWaitCursor wait;
  CQJ3File& file = import.Begin(kind, velmora::ResourceString(labelId));
  // Alignments read here are added beside the current one: a road import before this one that
  // meant to replace it and failed or was stopped has left its intent set.
  import.ReplaceAlignment() = false;
  if (kind == importkind_ControlPoints) {
    // Control points reach the import file's transformation, which finds its geoid models in
    // the folder last used.
    CMyVelmoraApp* app = GetTheApp();
    if (app && app->Settings() && !app->Settings()->lastGeoidPath.IsEmpty())
      file.Transformation().SetGeoidFolder(app->Settings()->lastGeoidPath);
  }
  RegisterParserPluginOnce();
  import.Started(CIEImportReader::Start(import.Callback(), file, path, static_cast<EImportType>(importType),
                                        IEUtils::ConvertToFlag(static_cast<DWORD>(kind))));
}

void CQJ3Doc::OnPointsImportKof()
{
  if (BackgroundImport().IsRunning())
    return;
  const CString path = AskForFile(IDS_KOF_OPEN_FILTER);
  if (!path.IsEmpty())
    StartBackgroundImport(path, IMPORT_KOF, importkind_Points, IDS_IMPORTING_POINTS);
}

void CQJ3Doc::OnTinImportLandXml()
{
  if (BackgroundImport().IsRunning())
    return;
  const CString path = AskForFile(IDS_LANDXML_OPEN_FILTER);
  if (!path.IsEmpty())
    StartBackgroundImport(path, IMPORT_LANDXML, importkind_Tins, IDS_IMPORTING_TINS);
}

void CQJ3Doc::OnImportLandXML()
{
  if (BackgroundImport().IsRunning())
    return;
  const CString path = AskForFile(IDS_LANDXML_OPEN_FILTER);
  if (!path.IsEmpty())
    StartBackgroundImport(path, IMPORT_LANDXML, importkind_Alignments, IDS_IMPORTING_ALIGNMENTS);
}

void CQJ3Doc::OnImportControlPointsDC()
{
  if (BackgroundImport().IsRunning())
    return;
  const CString path = AskForFile(IDS_DC_OPEN_FILTER);
  if (!path.IsEmpty())
    StartBackgroundImport(path, IMPORT_DC_RAW, importkind_ControlPoints, IDS_IMPORTING_POINTS);
}

void CQJ3Doc::OnImportControlPointsLOC()
{
  if (BackgroundImport().IsRunning())
    return;
  const CString path = AskForFile(IDS_LOC_OPEN_FILTER);
  if (!path.IsEmpty())
    StartBackgroundImport(path, IMPORT_CARLSON_LOCALIZATION, importkind_ControlPoints, IDS_IMPORTING_POINTS);
}

void CQJ3Doc::OnImportLineworkKof()
{
  if (BackgroundImport().IsRunning())
    return;
  const CString path = AskForFile(IDS_KOF_OPEN_FILTER);
  if (!path.IsEmpty())
    StartBackgroundImport(path, IMPORT_KOF, importkind_Linework, IDS_IMPORTING_LINES);
}
