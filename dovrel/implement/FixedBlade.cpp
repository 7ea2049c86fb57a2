/*
 * Configures a blade for best fit and hands its menu requests to the blade helpers it inherits.
 */
#include "dovrel/implement/FixedBlade.h"


CFixedBlade::CFixedBlade(CString name, CXMLMachineFile& file) : CImplement(name, file)
{
  // Assigned after the base constructor has finished, so these values replace whatever it set.
  m_bestFit = true;
  m_bladeControlEnabled = true;
  m_bitmapId = 15014;
  CImplement::SetupPOIs();
}

CFixedBlade::~CFixedBlade() = default;

CString CFixedBlade::Identifier() const
{
  return StaticIdentifier();
}

int CFixedBlade::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  AddBladeControlEntry(firstId, menus, 15079, true);
  return firstId + 1;
}

bool CFixedBlade::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT&)
{
  // The caller's last argument is ignored and left unwritten; the helper gets 0 in its place.
  return BladeMenuRequest(id, dialog, parent, style, 0);
}

bool CFixedBlade::EndMenuRequest(UINT id, int result, bool& changed)
{
  return BladeEndMenuRequest(id, result, changed);
}

bool CFixedBlade::SlopeFixed()
{
  return false;
}

bool CFixedBlade::IllustrationLRSwap()
{
  return true;
}
