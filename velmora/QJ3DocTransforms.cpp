// The project document's commands that ask for one value in a small dialog and then transform or
// edit the selection or the current TIN: translation in XYZ, feet/metres conversion and elevation
// adjustment of the selected points and linework or of the current TIN, deleting the current
// TIN's long triangles and consolidating its duplicate points. The work is in commands/.
#include "velmora/QJ3Doc.h"

#include "morvath/Geo7PTrans.h"
#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/commands/CommandSupport.h"
#include "velmora/commands/TinCommands.h"
#include "velmora/dialogs/AdjustElevationsDlg.h"
#include "velmora/dialogs/ConsolidateTINPointsDlg.h"
#include "velmora/dialogs/DeleteLongTrianglesDlg.h"
#include "velmora/dialogs/FeetMetersConversionDlg.h"
#include "velmora/dialogs/TranslationXYZDlg.h"
#include "velmora/resources/PointDialogsResource.h"
#include "velmora/resources/VelmoraResource.h"

using namespace velmora::commands;

namespace {

// Hints of the views.
constexpr LPARAM kPointsTransformed = 0x7C000;
constexpr LPARAM kTinsChanged = 0x10000;
constexpr LPARAM kTinsTransformed = 0x10004;

} // namespace

// ----- The selection ------------------------------------------------------------------------------

void CQJ3Doc::TransformSelection(CGeo7PTrans& transformation, LPARAM hint)
{
  {
    CProgressBar bar(velmora::ResourceString(IDS_PD_TRANSFORMING), 40, 100);
    m_pQJ3File->TransformSelected(transformation, &bar);
  }
  UpdateAllViews(nullptr, hint);
  PushUndoState(IDS_PD_UNDO_TRANSFORMATION, IDS_PD_REDO_TRANSFORMATION);
}

void CQJ3Doc::OnSelectionTranslateXYZ()
{
  CTranslationXYZDlg dialog;
  dialog.m_pUnits = m_pUnits;
  dialog.m_point.SetGrid(0.0, 0.0, 0.0);
  if (dialog.DoModal() != IDOK)
    return;
  CGeo7PTrans transformation;
  SetTranslation(transformation, dialog.m_point.Easting(), dialog.m_point.Northing(), dialog.m_point.Elevation());
  TransformSelection(transformation, 0);
}

void CQJ3Doc::OnPointsFeetMeters()
{
  CFeetMetersConversionDlg dialog;
  dialog.m_pUnits = m_pUnits;
  if (dialog.DoModal() != IDOK)
    return;
  CGeo7PTrans transformation;
  SetUniformScale(transformation, dialog.m_factor);
  TransformSelection(transformation, kPointsTransformed);
}

void CQJ3Doc::OnPointsAdjustElevations()
{
  CAdjustElevationsDlg dialog;
  dialog.m_pUnits = m_pUnits;
  if (dialog.DoModal() != IDOK)
    return;
  CGeo7PTrans transformation;
  SetElevationShift(transformation, dialog.m_value);
  TransformSelection(transformation, kPointsTransformed);
}

// ----- The current TIN -----------------------------------------------------------------------------

void CQJ3Doc::TransformCurrentTin(CGeo7PTrans& transformation, LPARAM hint)
{
  CGeoTIN* tin = m_pQJ3File->CurrentTin();
  if (!tin)
    return;
  {
    CProgressBar bar(velmora::ResourceString(IDS_PD_TRANSFORMING), 40, 100);
    TransformTin(*tin, transformation);
  }
  // The points' cuts to the current TIN are to the TIN where it now is.
  m_pQJ3File->RecalcPointSurfaceCuts(nullptr);
  UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, hint);
  PushUndoState(IDS_PD_UNDO_TRANSFORMATION, IDS_PD_REDO_TRANSFORMATION);
}

void CQJ3Doc::OnTinTranslateXYZ()
{
  if (!m_pQJ3File->CurrentTin())
    return;
  CTranslationXYZDlg dialog;
  dialog.m_pUnits = m_pUnits;
  dialog.m_point.SetGrid(0.0, 0.0, 0.0);
  if (dialog.DoModal() != IDOK)
    return;
  CGeo7PTrans transformation;
  SetTranslation(transformation, dialog.m_point.Easting(), dialog.m_point.Northing(), dialog.m_point.Elevation());
  TransformCurrentTin(transformation, kTinsTransformed);
}

void CQJ3Doc::OnTinFeetMeters()
{
  if (!m_pQJ3File->CurrentTin())
    return;
  CFeetMetersConversionDlg dialog;
  dialog.m_pUnits = m_pUnits;
  if (dialog.DoModal() != IDOK)
    return;
  CGeo7PTrans transformation;
  SetUniformScale(transformation, dialog.m_factor);
  TransformCurrentTin(transformation, kTinsTransformed);
}

void CQJ3Doc::OnTinAdjustElevations()
{
  if (!m_pQJ3File->CurrentTin())
    return;
  CAdjustElevationsDlg dialog;
  dialog.m_pUnits = m_pUnits;
  if (dialog.DoModal() != IDOK)
    return;
  CGeo7PTrans transformation;
  SetElevationShift(transformation, dialog.m_value);
  // Only heights change, so nothing is zoomed to; the views still build the TIN's contours
  // (which the transformation drops) and the grid's differences to the TIN again.
  TransformCurrentTin(transformation, kTinsChanged);
}

void CQJ3Doc::OnTinDeleteLongTriangles()
{
  CGeoTIN* tin = m_pQJ3File->CurrentTin();
  if (!tin)
    return;
  CDeleteLongTrianglesDlg dialog;
  dialog.m_pUnits = m_pUnits;
  dialog.m_value = m_dDefaultSpacing;
  if (dialog.DoModal() != IDOK)
    return;
  m_dDefaultSpacing = dialog.m_value;
  {
    CWaitCursor wait;
    DeleteTrianglesWithLongSides(*tin, dialog.m_value);
  }
  // A point over a deleted triangle has no cut to the TIN any more.
  m_pQJ3File->RecalcPointSurfaceCuts(nullptr);
  UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, kTinsChanged);
  PushUndoState(IDS_UNDO_DELETE_TRIANGLES, IDS_REDO_DELETE_TRIANGLES);
}

void CQJ3Doc::OnTinConsolidate()
{
  CGeoTIN* tin = m_pQJ3File->CurrentTin();
  if (!tin)
    return;
  CConsolidateTINPointsDlg dialog;
  dialog.m_pUnits = m_pUnits;
  if (dialog.DoModal() != IDOK)
    return;
  bool consolidated = false;
  {
    CWaitCursor wait;
    CProgressBar bar(velmora::ResourceString(IDS_PD_CONSOLIDATING), 40, 100);
    consolidated = ConsolidateTinPoints(*tin, dialog.m_value, &bar);
  }
  // A rebuild that fails leaves the TIN as it was and says nothing.
  if (!consolidated)
    return;
  UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, kTinsChanged);
  PushUndoState(IDS_PD_UNDO_CONSOLIDATION, IDS_PD_REDO_CONSOLIDATION);
}

void CQJ3Doc::OnUpdateHasCurrentTin(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(HasCurrentTin(*m_pQJ3File));
}
