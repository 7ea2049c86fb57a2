// The project document's "Templates..." command: the "Alignment Templates" sheet over a working
// copy of the current alignment (its templates and their placements) and over a scratch road
// holding the project's template library. OK writes both back; Cancel drops them.
#include "velmora/QJ3Doc.h"

#include "pemrin/QuantityUnits.h"
#include "platform/mfc/PropertySheet.h"
#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/StringManager.h"
#include "velmora/commands/AlignmentCommands.h"
#include "velmora/dialogs/RoadTemplatePlacementDlg.h"
#include "velmora/dialogs/RoadTemplatesDlg.h"
#include "velmora/resources/RoadTemplatesResource.h"

#include <memory>

namespace {

// The view update after the alignment changed.
constexpr LPARAM kAlignmentsChanged = 0x8000;

} // namespace

void CQJ3Doc::OnUpdateAlignmentTemplates(CCmdUI* pCmdUI)
{
  pCmdUI->Enable(velmora::commands::HasCurrentAlignment(*m_pQJ3File));
}

void CQJ3Doc::OnAlignmentTemplates()
{
  // The alignment's pages only when it has a profile to place templates along.
  std::unique_ptr<CGeoRoad> alignment = velmora::commands::CopyCurrentAlignmentForTemplates(*m_pQJ3File);
  CGeoRoad library;
  velmora::commands::CopyTemplateLibrary(*m_pQJ3File, library);

  CPropertySheet sheet(velmora::ResourceString(IDS_ALIGNMENT_TEMPLATES), AfxGetMainWnd());
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  CRoadTemplatesDlg alignmentPage(IDD_ROAD_TEMPLATES, IDS_COPY_TO_TEMPLATE_LIBRARY);
  CRoadTemplatePlacementDlg placementPage;
  CRoadTemplatesDlg libraryPage(IDD_TEMPLATE_LIBRARY, IDS_COPY_TO_ACTIVE_ALIGNMENT);
  if (alignment) {
    alignmentPage.SetRoad(alignment.get());
    alignmentPage.SetOtherRoad(&library);
    alignmentPage.SetUnits(m_pUnits);
    placementPage.SetRoad(alignment.get());
    placementPage.SetUnits(m_pUnits);
    sheet.AddPage(&alignmentPage);
    sheet.AddPage(&placementPage);
  }
  libraryPage.SetRoad(&library);
  libraryPage.SetOtherRoad(alignment.get());
  libraryPage.SetUnits(m_pUnits);
  sheet.AddPage(&libraryPage);
  if (sheet.DoModal() != IDOK)
    return;

  // The library first: the alignment's undo step records the project with both edits in it.
  velmora::commands::ReplaceTemplateLibrary(*m_pQJ3File, library);
  if (alignment) {
    // The views let go of the alignment before it changes under them.
    const std::uint16_t current = m_pQJ3File->CurrentAlignmentIndex();
    m_pQJ3File->SetCurrentAlignmentIndex(0xFFFF);
    UpdateAllViews(nullptr, 0);
    m_pQJ3File->SetCurrentAlignmentIndex(current);
    velmora::commands::ApplyEditedAlignment(*m_pQJ3File, *alignment);
    UpdateAllViews(nullptr, kAlignmentsChanged);
    PushUndoState(IDS_UNDO_EDIT_TEMPLATES, IDS_REDO_EDIT_TEMPLATES);
  }
}
