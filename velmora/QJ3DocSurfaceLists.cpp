// The project document's surface list commands: "TIN surfaces..." and "Alignments...". Each
// gives its dialog working copies of the project's surfaces of the kind and, after OK, writes
// the edited list back (velmora/commands/SurfaceLists.h); after Cancel the project is unchanged.
#include "velmora/QJ3Doc.h"

#include "platform/mfc/WaitCursor.h"
#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "velmora/commands/SurfaceLists.h"
#include "velmora/dialogs/AlignmentsDlg.h"
#include "velmora/dialogs/TINsDlg.h"
#include "velmora/resources/SurfaceListsResource.h"

#include <memory>
#include <set>
#include <utility>

using namespace velmora::commands;

namespace {

// Hints of the views.
constexpr LPARAM kSurfaceLetGo = 0;
constexpr LPARAM kTinsChanged = 0x10000;
constexpr LPARAM kAlignmentsChanged = 0x8000;

// The project's current index of a kind as the dialogs keep it: -1 for none.
int CurrentIndexOf(const CQJ3File& project, geosurf_SurfaceType kind)
{
  const std::uint16_t current = project.CurrentSurfaceIndex(kind);
  return current == 0xFFFF ? -1 : static_cast<int>(current);
}

// The project's surfaces of a kind as they are when a list dialog opens: each entry's id and
// surface.
using ShownSurfaces = std::set<std::pair<std::uint16_t, const void*>>;

ShownSurfaces SurfacesOf(const CQJ3File& project, geosurf_SurfaceType kind)
{
  ShownSurfaces shown;
  for (const CQJ3Surface* entry : project.Surfaces())
    if (entry && entry->Type() == kind)
      shown.emplace(entry->Id(), entry->Child());
  return shown;
}

// A background import's end is handled in the dialog's message loop: the surfaces it merged while
// the dialog was open follow the edited list, which would otherwise drop them.
void KeepSurfacesMergedMeanwhile(const CQJ3File& project, geosurf_SurfaceType kind,
                                 const ShownSurfaces& shown, SurfaceEntries& edited)
{
  const ShownSurfaces now = SurfacesOf(project, kind);
  if (now == shown)
    return;
  // The copies keep their entries' ids, which are unique in the project.
  for (std::unique_ptr<CQJ3Surface>& copy : SurfaceEntryCopies(project, kind))
    for (const CQJ3Surface* own : project.Surfaces())
      if (own && own->Type() == kind && own->Id() == copy->Id()) {
        if (!shown.count({own->Id(), own->Child()}))
          edited.push_back(std::move(copy));
        break;
      }
}

} // namespace

void CQJ3Doc::OnTinSurfaces()
{
  CTINsDlg dialog(m_pQJ3File, AfxGetMainWnd());
  dialog.m_surfaces = SurfaceEntryCopies(*m_pQJ3File, geosurf_TIN);
  dialog.m_currentIndex = CurrentIndexOf(*m_pQJ3File, geosurf_TIN);
  const ShownSurfaces shown = SurfacesOf(*m_pQJ3File, geosurf_TIN);
  if (dialog.DoModal() != IDOK)
    return; // the copies go with the dialog
  CWaitCursor wait;
  KeepSurfacesMergedMeanwhile(*m_pQJ3File, geosurf_TIN, shown, dialog.m_surfaces);
  const bool currentChanged =
      ReplaceSurfaces(*m_pQJ3File, geosurf_TIN, dialog.m_surfaces, dialog.m_currentIndex,
                      ListVisibility::AsEdited, [this] { UpdateAllViews(nullptr, kSurfaceLetGo); });
  if (currentChanged)
    UpdateAsBuiltDesignSurface();
  UpdateAllViews(nullptr, kTinsChanged);
  PushUndoState(IDS_SL_UNDO_EDIT_SURFACES, IDS_SL_REDO_EDIT_TIN_SURFACES);
}

void CQJ3Doc::OnAlignments()
{
  CAlignmentsDlg dialog(m_pQJ3File, AfxGetMainWnd());
  dialog.m_surfaces = SurfaceEntryCopies(*m_pQJ3File, geosurf_Road);
  dialog.m_currentIndex = CurrentIndexOf(*m_pQJ3File, geosurf_Road);
  const ShownSurfaces shown = SurfacesOf(*m_pQJ3File, geosurf_Road);
  if (dialog.DoModal() != IDOK)
    return;
  CWaitCursor wait;
  KeepSurfacesMergedMeanwhile(*m_pQJ3File, geosurf_Road, shown, dialog.m_surfaces);
  ReplaceSurfaces(*m_pQJ3File, geosurf_Road, dialog.m_surfaces, dialog.m_currentIndex,
                  ListVisibility::AsEdited, [this] { UpdateAllViews(nullptr, kSurfaceLetGo); });
  UpdateAllViews(nullptr, kAlignmentsChanged);
  PushUndoState(IDS_SL_UNDO_EDIT_ALIGNMENTS, IDS_SL_REDO_EDIT_ALIGNMENTS);
}
