/*
 * Collects offered pairs and holds the picked one as a copy, not an index, so clearing or growing
 * the list cannot change it.
 */
#include "rigvane/views/TopoUI.h"

void CTopoUI::AddPOI(const CString& implement, const CString& name, bool selected)
{
  m_choices.push_back({implement, name});
  if (selected)
    m_selected = m_choices.back();
}

void CTopoUI::GetSelectedPOI(CString& implement, CString& name) const
{
  implement = m_selected.implement;
  name = m_selected.name;
}

bool CTopoUI::SelectPOI(std::size_t index)
{
  if (index >= m_choices.size())
    return false;
  m_selected = m_choices[index];
  return true;
}
