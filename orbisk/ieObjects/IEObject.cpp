/*
 * Copies the data common to all clones and looks up list entries by index.
 */
#include "orbisk/ieObjects/IEObject.h"

void CIEObject::copyCommonData(CIEObject* target) const
{
  // Copying onto itself would append the object's codes to their own list.
  if (!target || target == this)
    return;
  copyCodesData(target);
  target->m_pLayer = m_pLayer;
  target->m_pObjectList = m_pObjectList;
  const IIEDrawProperties* properties = GetDrawProperties();
  // Cloned because the target takes ownership, while the layer and list above are shared.
  target->SetDrawProperties(properties ? properties->clone() : nullptr);
  target->SetStateType(GetStateType());
}

CIEObject* CIEObjectList::GetObject(int index) const
{
  return index >= 0 && index < m_Objects.GetSize() ? m_Objects[index] : nullptr;
}
