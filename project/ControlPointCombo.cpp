/*
 * Lists a transformation's calibration points and hands back the chosen one through the index
 * stored with its item, so the project must outlive the list and its points must keep their order
 * until the next Initialise.
 */
#include "project/ControlPointCombo.h"

#include "morvath/StdTransform.h"
#include "pemrin/ControlBinding.h"
#include "project/QJ3File.h"

IMPLEMENT_DYNCREATE(CControlPointCombo, VU21ComboBox)

namespace {

bool Missing(double value)
{
  return value == 2e-308;
}

} // namespace

void CControlPointCombo::Initialise(CQJ3File* project, const wchar_t* select, std::uint16_t flags)
{
  if (!project)
    return;
  m_pTransformation = &project->Transformation();
  ResetContent();
  const CString wanted = select ? CString(select) : CString();
  bool selected = false;
  for (int i = 0; i < m_pTransformation->NumberOfPoints(); ++i) {
    const morvath_CalibrationPoint* p = m_pTransformation->NthPoint(i);
    if (!p)
      continue;
    const bool noElevation = Missing(p->local.elev);
    const bool noNorthEast = Missing(p->local.north) || Missing(p->local.east);
    if ((flags & controlpointcombo_NeedElevation) && noElevation)
      continue;
    if ((flags & controlpointcombo_NeedNorthEast) && noNorthEast)
      continue;
    if ((flags & controlpointcombo_NeedAll) && (noElevation || noNorthEast))
      continue;
    const int item = AddString(p->name, 0, 0);
    if (item < 0)
      continue;
    // The point's index can differ from the item's place: when point 0 is filtered out, point 1
    // becomes item 0 but still carries 1.
    SetItemData(item, static_cast<DWORD_PTR>(i));
    // The loop goes on after a match, so among points whose names differ only in letter case the
    // last one listed ends up selected.
    if (select && CString(p->name).CompareNoCase(wanted.GetString()) == 0) {
      SetCurSel(item);
      selected = true;
    }
  }
  if (!selected && GetCount() > 0)
    SetCurSel(0);
}

bool CControlPointCombo::LoadCurSel(morvath_CalibrationPoint& point)
{
  const int item = GetCurSel();
  if (item < 0 || !m_pTransformation)
    return false;
  return m_pTransformation->GetNthPoint(static_cast<int>(GetItemData(item)), &point) == 1;
}

void DDX_ControlPointControl(CDataExchange* pDX, int nIDC, CControlPointCombo& control)
{
  control_binding::SubclassOnce(pDX, nIDC, control, false);
}
