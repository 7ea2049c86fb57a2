// CPlanWnd: the plan (map) window of the plan-window base turned into a machine window. It holds
// one machine (not owned), shows the machine's instrument (station) position and draws the
// machine, or a virtual machine (a site machine as the site service reports it), through the base
// window's own transform into its back buffer.
#pragma once

#include "project/planwnd/PlanWndB.h"

class CMachine;
class CVirtualMachine;
class CGeo7PTrans;
class CGeoPoint;

class CPlanWnd : public CPlanWndB {
public:
  CPlanWnd() = default;
  ~CPlanWnd() override = default;

  // Attaches a machine (none detaches) and moves the instrument position to the machine's
  // station, (0, 0, 0) without a machine or a station.
  void SetMachine(CMachine* machine);
  CMachine* Machine();

  bool IsMachineWnd() override { return true; }
  void SetNewMachineTransform() override;

protected:
  void DrawMachines() override;
  // The given machine, else the attached one; the two transformations are not used.
  void DrawMachine(CMachine* machine, CGeo7PTrans* first, CGeo7PTrans* second);
  // The virtual machine as it draws itself in plan; nothing for none.
  void DrawVirtualMachine(CVirtualMachine* machine);
  // The point mapper handed to CMachine::DrawPlanToDC: the point's grid coordinates through the
  // given transformation (when there is one) to this window's pixels, visible or not.
  static void MapPoint(void* window, const CGeoPoint& point, CGeo7PTrans* trans, POINT& out);

  CMachine* m_machine = nullptr;
};
