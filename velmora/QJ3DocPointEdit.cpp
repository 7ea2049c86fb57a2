// The project document's "New point..." and "Edit point...": the point dialog over the entry the
// point commands give, written back through them.
#include "velmora/QJ3Doc.h"

#include "project/QJ3File.h"
#include "velmora/commands/PointCommands.h"
#include "velmora/dialogs/EditPointDlg.h"
#include "velmora/resources/PlanViewEditResource.h"
#include "velmora/resources/PointDialogsResource.h"

using namespace velmora::commands;

namespace {

// The dialog filled from the entry, with the project's layer names.
void Fill(velmora::CEditPointDlg& dialog, CQJ3File& project, const PointEntry& entry)
{
  for (std::uint16_t layer = 0; layer < project.NumberOfLayers(); ++layer)
    dialog.m_layerNames.emplace_back(project.LayerName(layer));
  dialog.m_point.SetGrid(entry.position.north, entry.position.east, entry.position.elev);
  dialog.m_name.SetValue(entry.name);
  dialog.m_description.SetValue(entry.description);
  dialog.m_layer = entry.layer;
  for (std::size_t k = 0; k < dialog.m_codes.size() && k < entry.codes.size(); ++k)
    dialog.m_codes[k] = entry.codes[k];
}

PointEntry Entry(velmora::CEditPointDlg& dialog)
{
  PointEntry entry;
  entry.name = dialog.m_name.Value();
  entry.description = dialog.m_description.Value();
  entry.position = {dialog.m_point.Northing(), dialog.m_point.Easting(), dialog.m_point.Elevation()};
  entry.layer = dialog.m_layer;
  entry.codes.assign(dialog.m_codes.begin(), dialog.m_codes.end());
  return entry;
}

} // namespace

void CQJ3Doc::OnPointsNew()
{
  velmora::CEditPointDlg dialog;
  dialog.m_pUnits = m_pUnits;
  Fill(dialog, *m_pQJ3File, NewPointEntry(*m_pQJ3File));
  if (dialog.DoModal() != IDOK)
    return;
  if (!AddCommandPoint(*m_pQJ3File, Entry(dialog)))
    return;
  UpdateAllViews(nullptr, 0);
  PushUndoState(IDS_PD_UNDO_ADD_POINT, IDS_PD_REDO_ADD_POINT);
}

void CQJ3Doc::OnPointsEdit()
{
  std::uint16_t layer = 0;
  std::uint32_t point = 0;
  PointEntry entry;
  // The enabling rule keeps an empty selection away; a stale command finds nothing to edit.
  if (!FirstSelectedPoint(*m_pQJ3File, layer, point, entry))
    return;
  velmora::CEditPointDlg dialog;
  dialog.m_pUnits = m_pUnits;
  Fill(dialog, *m_pQJ3File, entry);
  if (dialog.DoModal() != IDOK)
    return;
  if (!ApplyPointEdit(*m_pQJ3File, layer, point, Entry(dialog)))
    return;
  UpdateAllViews(nullptr, 0);
  PushUndoState(IDS_PV_UNDO_EDIT_POINT, IDS_PV_REDO_EDIT_POINT);
}

void CQJ3Doc::OnUpdateOneSelectedPoint(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(m_pQJ3File->TotalNumberSelectedPoints() == 1);
}
