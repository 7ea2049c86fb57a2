#include "velmora/DrawingDocument.h"

#include "project/AutocadFile.h"
#include "platform/mfc/WaitCursor.h"
#include "velmora/DocTemplates.h"
#include "velmora/DrawingProgress.h"
#include "velmora/ProgressBar.h"
#include "velmora/QJ3Doc.h"

namespace velmora {

namespace {

// The hint with which every view of a new project is drawn again.
constexpr LPARAM kAllViewsHint = 0x7C07F;

} // namespace

CDocument* OpenDrawingAsNewProject(const CString& path, double metresPerUnit)
{
  CAutocadFile drawing(metresPerUnit);
  bool read;
  {
    CProgressBar bar(L"", 50, 100);
    drawing.SetProgressCallback(&DrawingProgressCallback, &bar);
    CWaitCursor wait;
    qjfile_Error error = qjfile_NoError;
    read = drawing.Read(path, &error) != 0;
  }
  if (!read) {
    const farthen::DxfStatus status = drawing.LastStatus();
    if (status == farthen::DxfStatus::DwgNotSupported || status == farthen::DxfStatus::BinaryDxf)
      AfxMessageBox(drawing.LastErrorText(), MB_ICONEXCLAMATION);
    return nullptr;
  }
  QelvMultiDocTemplate* projects = FindDocTemplateOfRow(0);
  auto* document = projects ? dynamic_cast<CQJ3Doc*>(projects->OpenDocumentFile(nullptr)) : nullptr;
  if (!document)
    return nullptr;
  document->ProjectFile() = static_cast<CQJ3File&>(drawing);
  // The new document's history began with its empty project: it begins with the drawing instead,
  // so that undoing the first edit brings the drawing back rather than emptying the project. The
  // drawing is no saved project: marked modified first, it stays so when Undo returns to it.
  document->SetModifiedFlag(TRUE);
  document->RestartUndoHistory();
  document->UpdateAllViews(nullptr, kAllViewsHint);
  return document;
}

} // namespace velmora
