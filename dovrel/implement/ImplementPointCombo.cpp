/*
 * Fills a combo box from an implement's point names, selects one of them and gives the selection
 * back as text.
 */
#include "dovrel/implement/ImplementPointCombo.h"

#include "dovrel/implement/Implement.h"
#include "pemrin/ControlBinding.h"

#include <vector>

IMPLEMENT_DYNAMIC(CImplementPointCombo, VU21ComboBox)

BEGIN_MESSAGE_MAP(CImplementPointCombo, VU21ComboBox)
END_MESSAGE_MAP()

namespace {

bool Matches(const CString& name, const wchar_t* select, const CString& primary)
{
  return select ? name.CompareNoCase(select) == 0 : name == primary;
}

} // namespace

void CImplementPointCombo::Initialise(CImplement* implement, const wchar_t* select)
{
  // Emptied before the null test, so that a null implement also clears the names of an earlier
  // one.
  ResetContent();
  m_implement = implement;
  if (!implement)
    return;
  std::vector<CString> names;
  const CString primary = implement->GetPOINames(names);
  int chosen = -1;
  for (const CString& name : names) {
    const int index = AddString(name, 0, 0);
    // The first match wins, and a name that could not be added (negative index) is never chosen.
    if (chosen < 0 && index >= 0 && Matches(name, select, primary))
      chosen = index;
  }
  // Without a match this is -1, which clears the selection.
  SetCurSel(chosen);
}

CString CImplementPointCombo::GetCurPoint()
{
  CString text;
  const int selected = GetCurSel();
  if (selected != CB_ERR)
    GetLBText(selected, text);
  return text;
}

void DDX_ImplementPointControl(CDataExchange* pDX, int nIDC, CImplementPointCombo& combo)
{
  control_binding::SubclassOnce(pDX, nIDC, combo, false);
}
