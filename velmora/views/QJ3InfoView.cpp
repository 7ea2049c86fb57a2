/*
 * Turns the project's selection into text and keeps it in an edit control. OnUpdate calls
 * BuildReport, which reads the project and unit system without touching the window and throws on
 * an index outside the project. The window text is set after the whole report is built, so a throw
 * leaves the former text in place. Saving reads the text back from the control instead of building
 * it again.
 */
#include "velmora/views/QJ3InfoView.h"

#include "morvath/RedUruvoformation.h"
#include "morvath/StdTransform.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Path.h"
#include "platform/base/Utf8.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "velmora/QJ3Doc.h"
#include "velmora/StringManager.h"
#include "velmora/resources/PlanViewResource.h"

#include <filesystem>

IMPLEMENT_DYNCREATE(CQJ3InfoFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CQJ3InfoFrame, CFrameWnd)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CQJ3InfoView, CEditView)
BEGIN_MESSAGE_MAP(CQJ3InfoView, CEditView)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CQJ3InfoView::OnUpdateEditCopyCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, &CQJ3InfoView::OnUpdateEditCopyCut)
ON_COMMAND(ID_EDIT_COPY, &CQJ3InfoView::OnEditCopy)
ON_COMMAND(ID_EDIT_CUT, &CQJ3InfoView::OnEditCut)
ON_COMMAND(ID_EDIT_SELECT_ALL, &CQJ3InfoView::OnEditSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, &CQJ3InfoView::OnUpdateEditSelectAll)
ON_COMMAND(ID_FILE_SAVE_AS, &CQJ3InfoView::OnFileSaveAs)
END_MESSAGE_MAP()

using velmora::ResourceString;

void CQJ3InfoView::OnInitialUpdate()
{
  // The MFC base calls OnUpdate from here, so the first report is already in the control when the
  // font and tab stops are set below.
  CView::OnInitialUpdate();
  // The report takes the font of the status bar of the main window's active frame.
  CWnd* main = AfxGetMainWnd();
  auto* mainFrame = dynamic_cast<CFrameWnd*>(main);
  CFrameWnd* active = mainFrame ? mainFrame->GetActiveFrame() : nullptr;
  CWnd* bar = active ? active->GetMessageBar() : nullptr;
  if (!bar && mainFrame)
    bar = mainFrame->GetMessageBar();
  // WM_SETFONT passes on a handle without ownership: the font still belongs to the bar.
  if (bar && bar->m_hWnd)
    SendMessage(WM_SETFONT, static_cast<WPARAM>(bar->SendMessage(WM_GETFONT)), TRUE);
  // Zero asks for the largest text the control can take, in place of its default limit.
  SendMessage(EM_LIMITTEXT, 0, 0);
  // With a count of one, the value is the spacing of all tab stops in dialog units: 5, 10, 15 and
  // so on.
  int tab = 5;
  SendMessage(EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&tab));
}

namespace {

// Each formatter gets the whole point, so the unit system decides which component stands for X or
// Y.
CString Coordinates(CQuantityUnits& units, const geo_nee& p, const CString& comma)
{
  CString x, y, z;
  units.FormatXOrdinate(p, x, 0, 1);
  units.FormatYOrdinate(p, y, 0, 1);
  units.FormatZOrdinate(p, z, 0, 1);
  return x + comma + y + comma + z;
}

} // namespace

// Sections come in a fixed order, and one without entries adds no heading. Without a main
// selection the opening heading is returned alone, even if the TIN has selected triangles. An
// index that the project does not know throws an MFC exception, which the caller must catch and
// delete.
CString CQJ3InfoView::BuildReport(CQJ3File& project, CQuantityUnits& units)
{
  const CString& comma = ResourceString(IDS_INFO_COMMA_BLANK);
  const CString& line = ResourceString(IDS_INFO_LINE_TAB);
  const CString& line2 = ResourceString(IDS_INFO_LINE_TWO_TABS);
  CString text = ResourceString(IDS_INFO_SELECTED_ENTITIES) + line;
  const CQJ3SelectionSet* selection = project.Selection(qjfile_MainSelection);
  if (!selection)
    return text;
  wchar_t buffer[64];

  if (selection->controlPoints.GetSize() > 0) {
    text += ResourceString(IDS_INFO_CONTROL_POINTS) + line;
    CRedUruvoformation& calibration = project.Transformation();
    for (INT_PTR i = 0; i < selection->controlPoints.GetSize(); ++i) {
      morvath_CalibrationPoint point{};
      if (!calibration.GetNthPoint(selection->controlPoints[i], &point))
        AfxThrowInvalidArgException();
      text += CString(point.name) + comma + CString(point.description) + comma +
              Coordinates(units, point.local, comma);
      // Either flag is enough to add latitude, longitude and height after the local coordinates.
      if (point.flags & (CALPT_HAS_WGS84 | CALPT_ALTERNATE)) {
        text += comma + CString(units.FormatLatitude(point.wgs84.lat, buffer, 64));
        text += comma + CString(units.FormatLongitude(point.wgs84.lon, buffer, 64));
        text += comma + CString(units.FormatVDistance(point.wgs84.height, units.VDistPrecision(), buffer, 64));
      }
      text += line;
    }
  }

  if (selection->points.GetSize() > 0) {
    text += ResourceString(IDS_INFO_POINTS) + line;
    for (INT_PTR i = 0; i < selection->points.GetSize(); ++i) {
      // The two arrays run in parallel: entry i of one gives the layer, entry i of the other the
      // point within it.
      const std::uint16_t layer = selection->pointLayers[i];
      const std::uint32_t index = selection->points[i];
      // The layer is tested first, so the project is not asked for the point count of a layer it
      // does not have.
      if (layer >= project.NumberOfLayers() || index >= project.NumberOfPoints(layer, 1))
        AfxThrowInvalidArgException();
      CString name, description;
      CGeoPoint position;
      std::uint32_t flags = 0;
      std::uint64_t time = 0;
      project.GetPoint(layer, index, name, description, position, flags, time, nullptr, nullptr, nullptr);
      geo_nee grid{};
      position.GetGrid(grid);
      text += name + comma + description + comma + CString(project.LayerName(layer)) + comma +
              Coordinates(units, grid, comma) + line;
    }
  }

  if (selection->plines.GetSize() > 0) {
    text += ResourceString(IDS_INFO_POLYLINES) + line;
    for (INT_PTR i = 0; i < selection->plines.GetSize(); ++i) {
      const std::uint16_t layer = selection->plineLayers[i];
      const std::uint16_t pline = selection->plines[i];
      if (layer >= project.NumberOfLayers() || pline >= project.NumberOfPLines(layer, 1))
        AfxThrowInvalidArgException();
      const std::uint16_t count = project.PLineVCount(layer, pline);
      CString head;
      head.Format(L"%u", static_cast<unsigned>(count));
      text += CString(project.LayerName(layer)) + comma + head + line2 + ResourceString(IDS_INFO_VERTICES) + line2;
      for (std::uint16_t v = 0; v < count; ++v) {
        qjfile_PLVertex vertex;
        project.GetPLineVertex(layer, pline, v, vertex);
        text += Coordinates(units, vertex.nez, comma);
        // A zero bulge angle marks a straight segment, which gets coordinates alone; an arc adds
        // its radius and its turning direction.
        if (project.PLineBulgeAngle(layer, pline, v) != 0.0) {
          text += comma + CString(units.FormatHDistance(project.PLineBulgeRadius(layer, pline, v),
                                                        units.HDistPrecision(), buffer, 64));
          // The value 1 reads as right, and any other value as left.
          text += comma + ResourceString(project.PLineBulgeDirection(layer, pline, v) == 1 ? IDS_RIGHT : IDS_LEFT);
        }
        text += line2;
      }
      text += line;
    }
  }

  CGeoTIN* tin = project.CurrentTin();
  // Triangles are selected in the TIN itself, not in the selection set used above.
  if (tin && tin->SelectedTriangles().size() > 0) {
    text += ResourceString(IDS_INFO_TIN_TRIANGLES) + line;
    const CString& tight = ResourceString(IDS_INFO_COMMA);
    const CString& gap = ResourceString(IDS_INFO_FOUR_BLANKS);
    for (std::uint32_t t : tin->SelectedTriangles()) {
      std::uint32_t e0, e1, e2, p[3];
      if (!tin->GetTriangle(t, e0, e1, e2, p[0], p[1], p[2]))
        AfxThrowInvalidArgException();
      // Each corner is followed by the gap, and the line separator comes once after the last
      // triangle. Two selected triangles thus give six coordinate groups in one run.
      for (std::uint32_t corner : p) {
        geo_nee point{};
        tin->GetNEE(corner, point);
        text += Coordinates(units, point, tight) + gap;
      }
    }
    text += line;
  }
  return text;
}

void CQJ3InfoView::OnUpdate(CView*, LPARAM, CObject*)
{
  auto* doc = dynamic_cast<CQJ3Doc*>(GetDocument());
  if (!doc || !doc->Project() || !doc->Units())
    return;
  CWaitCursor wait;
  try {
    SetWindowText(BuildReport(*doc->Project(), *doc->Units()));
  } catch (CException* e) {
    e->Delete(); // a selection outside the project's arrays: the report stays as it was
  }
}

void CQJ3InfoView::OnUpdateEditCopyCut(CCmdUI* pCmdUI)
{
  // A caret without selected text has equal ends, which disables both commands.
  int start = 0, end = 0;
  GetEditCtrl().GetSel(start, end);
  pCmdUI->Enable(start != end);
}

void CQJ3InfoView::OnEditCopy()
{
  GetEditCtrl().SendMessage(WM_COPY);
}

void CQJ3InfoView::OnEditCut()
{
  GetEditCtrl().SendMessage(WM_CUT);
}

void CQJ3InfoView::OnEditSelectAll()
{
  GetEditCtrl().SendMessage(EM_SETSEL, 0, -1);
  // EM_SETSEL does not scroll by itself.
  GetEditCtrl().SendMessage(EM_SCROLLCARET);
}

// The empty body still claims the update, so the test in CEditView is not reached; the framework
// then enables the item because its command has a handler.
void CQJ3InfoView::OnUpdateEditSelectAll(CCmdUI*) {}

bool CQJ3InfoView::SaveReport(const CString& path)
{
  CString text;
  GetWindowText(text);
  const std::string bytes = platform::ToUtf8(text, static_cast<std::size_t>(text.GetLength()));
  return platform::WriteFileAtomically(static_cast<LPCWSTR>(path), bytes);
}

void CQJ3InfoView::OnFileSaveAs()
{
  CDocument* doc = GetDocument();
  // Through UTF-8: the wide forms of std::filesystem::path take no letter beyond ASCII.
  const std::filesystem::path documentPath(
      platform::PathToUtf8(doc ? static_cast<LPCWSTR>(doc->GetPathName()) : L""));
  // The document's name without its last extension is proposed: "site.v2.qj3" gives "site.v2". A
  // document without a path gives an empty name and folder.
  const CString name = platform::PathFromUtf8(documentPath.stem().string()).c_str();
  const CString folder = platform::PathFromUtf8(documentPath.parent_path().string()).c_str();
  CFileDialog dialog(FALSE, ResourceString(IDS_TEXT_EXTENSION), name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     ResourceString(IDS_INFO_TEXT_FILTER), this);
  // The structure keeps just the pointer, so `folder` must live until DoModal returns.
  dialog.m_ofn.lpstrInitialDir = folder;
  if (dialog.DoModal() == IDOK && !SaveReport(dialog.GetPathName()))
    AfxMessageBox(L"The report could not be saved.", MB_ICONEXCLAMATION | MB_OK);
}
