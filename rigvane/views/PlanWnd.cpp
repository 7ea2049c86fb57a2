/*
 * Links one machine to the plan window and has it draw itself, or a virtual machine, into the back
 * buffer. SetMachine moves the instrument position first and then swaps the pointer under both
 * locks. The drawing methods hand over MapPoint together with this window, so that machine points
 * go through the same transform as the map.
 */
#include "rigvane/views/PlanWnd.h"

#include "dovrel/implement/Implement.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/VirtualMachine.h"
#include "tessam/GeoPoint.h"

void CPlanWnd::SetMachine(CMachine* machine)
{
  CGeoPoint station(0.0, 0.0, 0.0);
  if (machine)
    machine->GetStationCoordinates(station);
  geo_nee grid{};
  station.GetGrid(grid);
  SetCurrentInstrumentPosition(grid);
  ::EnterCriticalSection(&m_RenderLock);
  // The view lock nests inside the render lock; code taking both in the opposite order could
  // deadlock with this.
  m_ViewLock.Lock();
  m_machine = machine;
  m_ViewLock.Unlock();
  ::LeaveCriticalSection(&m_RenderLock);
}

CMachine* CPlanWnd::Machine()
{
  CSingleLock lock(&m_ViewLock, TRUE);
  return m_machine;
}

void CPlanWnd::SetNewMachineTransform()
{
  // Called by SetView under the view lock.
  if (!m_machine)
    return;
  CImplement* implement = m_machine->Implement();
  if (!implement)
    return;
  // Without a transformation, m_NewMachineTrans keeps its former value.
  if (CGeo7PTrans* trans = implement->GetTransForPOI(L""))
    m_NewMachineTrans = *trans;
}

void CPlanWnd::DrawMachines()
{
  DrawMachine(nullptr, nullptr, nullptr);
}

void CPlanWnd::DrawMachine(CMachine* machine, CGeo7PTrans*, CGeo7PTrans*)
{
  if (!machine)
    machine = m_machine;
  if (!machine)
    return;
  machine->DrawPlanToDC(&m_BackBufferDC, GetMapBkColor(), &CPlanWnd::MapPoint, this);
}

void CPlanWnd::DrawVirtualMachine(CVirtualMachine* machine)
{
  if (!machine)
    return;
  machine->DrawPlanToDC(&m_BackBufferDC, GetMapBkColor(), &CPlanWnd::MapPoint, this);
}

void CPlanWnd::MapPoint(void* window, const CGeoPoint& point, CGeo7PTrans* trans, POINT& out)
{
  auto* self = static_cast<CPlanWnd*>(window);
  CGeoPoint copy = point;
  geo_nee grid{};
  copy.GetGrid(grid);
  if (trans)
    trans->Transform(grid);
  geo_clip clip;
  clip.code = planwnd_ClipUnset;
  self->TransformAndClipPoint(grid, clip);
  out.x = clip.x;
  out.y = clip.y;
}
