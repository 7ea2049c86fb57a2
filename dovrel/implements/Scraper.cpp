/*
 * Sends one bowl's elevation error to the connected controller, at a side chosen by whether the
 * bowl is the front one. SendControlData picks up a value that depth control or the design
 * calculation has already left in the object, so those have to run before it. SendZeroData uses
 * the same side and send flag with a value of 0. The menu methods hand the blade control dialog on
 * to inherited helpers.
 */
#include "dovrel/implements/Scraper.h"

#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/slope/NoSlopeSensor.h"

CScraper::CScraper(CString name, CXMLMachineFile& file, bool front) : CImplement(name, file), m_front(front)
{
  m_bestFit = true;
  m_bladeControlEnabled = true;
  m_bitmapId = 15086;
  CImplement::SetupPOIs();
}

CScraper::~CScraper()
{
  DeleteControlMenuDialog();
}

CString CScraper::Identifier() const
{
  return StaticIdentifier();
}

ImplementControlPosition CScraper::Side() const
{
  return m_front ? IMPLEMENT_CONTROL_LEFT : IMPLEMENT_CONTROL_RIGHT;
}

bool CScraper::SendControlData()
{
  // Any sensor other than the m_noCrossSensor placeholder counts as a real one. A rear bowl skips
  // this path whatever sensor it has.
  if (m_front && static_cast<CSlopeSensor*>(m_crossSensor) != m_noCrossSensor)
    return CImplement::SendControlData();
  CImplementControlInterface* controller = ConnectedController();
  if (!controller)
    return false;
  double value = 0.0;
  // Depth control goes before the design: its value is sent even when the bowl is outside the
  // design area.
  if (m_depthControlActive)
    value = m_depthElevationError;
  else if (m_withinDesignArea)
    value = ElevationError();
  else
    return false;
  if (!Sendable(value))
    return false;
  controller->SetImplementElevation(Side(), value, m_elevationSendFlag);
  return true;
}

bool CScraper::SendZeroData()
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller)
    return false;
  controller->SetImplementElevation(Side(), 0.0, m_elevationSendFlag);
  return true;
}

int CScraper::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  // One id is used up, so a firstId of 100 returns 101 for the next menu.
  AddBladeControlEntry(firstId, menus, 15079, true);
  return firstId + 1;
}

bool CScraper::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT style, UINT&)
{
  return BladeMenuRequest(id, dialog, parent, style, 1);
}

bool CScraper::EndMenuRequest(UINT id, int result, bool& changed)
{
  return BladeEndMenuRequest(id, result, changed);
}

bool CScraper::SlopeFixed()
{
  return false;
}

void CScraper::UpdateElevationLightBars(CGeoSurfaceIterator*, std::set<ILightBar*>, double, double) {}

bool CScraper::IllustrationLRSwap()
{
  return true;
}
