// The MDI child frame of the 3D simulation view: made with the view by the 3D simulation
// template; its menu and tool bar are resource 27. It has no behaviour of its own.
#pragma once

#include "platform/mfc/Afx.h"

class CSimulationFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CSimulationFrame)
public:
  CSimulationFrame() = default;
  ~CSimulationFrame() override;
};
