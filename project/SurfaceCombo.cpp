/*
 * Fills a combo box with the project surfaces that pass the caller's flags, and copies the chosen
 * one into the target. Initialise must run before LoadCurSel, because it stores the target and
 * list pointers; neither is owned, so both must outlive the combo's use of them.
 */
#include "project/SurfaceCombo.h"

#include "pemrin/ControlBinding.h"
#include "project/QJ3Surface.h"

IMPLEMENT_DYNCREATE(CSurfaceCombo, VU21ComboBox)

namespace {

// The flag that lets a surface kind into the list; 0 for kinds never listed.
std::uint16_t FlagOfKind(geosurf_SurfaceType kind)
{
  switch (static_cast<int>(kind)) {
  case 0:
    return surfacecombo_TINs;
  case 1:
    return surfacecombo_Planes;
  case 2:
    return surfacecombo_Roads;
  case 4:
    return surfacecombo_Grids;
  default:
    return 0;
  }
}

} // namespace

void CSurfaceCombo::Initialise(CGeoSurface* target, const std::vector<CQJ3Surface*>* surfaces, std::uint16_t flags)
{
  if (!target || !surfaces)
    return;
  m_pTarget = target;
  m_pSurfaces = surfaces;
  ResetContent();
  const geosurf_SurfaceType targetKind = target->Type();
  const CString targetName = target->Name();
  bool selected = false;
  for (std::size_t i = 0; i < surfaces->size(); ++i) {
    const CQJ3Surface* s = (*surfaces)[i];
    if (!s || !s->Child())
      continue;
    if ((flags & surfacecombo_VisibleOnly) && !s->isSurfaceVisible())
      continue;
    // Matched by kind and name, not by address, since the target is a separate object that
    // receives copies.
    const bool isTarget = s->Type() == targetKind && s->Name() == targetName;
    if ((flags & surfacecombo_NotTheTarget) && isTarget)
      continue;
    if (!(flags & FlagOfKind(s->Type())))
      continue;
    const int item = AddString(s->Name().GetString(), 0, 0);
    if (item < 0)
      continue;
    // Skipped surfaces make item positions differ from list indexes: with a TIN, a plane and a
    // road, and flags 0x02 | 0x08, the items carry 0 and 2.
    SetItemData(item, static_cast<DWORD_PTR>(i));
    if (isTarget) {
      SetCurSel(item);
      selected = true;
    }
  }
  if (!selected && GetCount() > 0)
    SetCurSel(0);
}

bool CSurfaceCombo::LoadCurSel()
{
  const int item = GetCurSel();
  if (item < 0 || !m_pTarget || !m_pSurfaces)
    return false;
  const std::size_t index = static_cast<std::size_t>(GetItemData(item));
  // The list may have shrunk since it was shown, so the stored index is checked again.
  if (index >= m_pSurfaces->size() || !(*m_pSurfaces)[index])
    return false;
  *m_pTarget = *(*m_pSurfaces)[index];
  return true;
}

void DDX_SurfaceControl(CDataExchange* pDX, int nIDC, CSurfaceCombo& control)
{
  control_binding::SubclassOnce(pDX, nIDC, control, false);
}
