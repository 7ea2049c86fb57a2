// The MDI child frame of the stand-alone road profile window: one CRoadProfileView, made with
// the view when the application opens the road profile onto the active project.
#pragma once

#include "platform/mfc/Afx.h"

class CRoadProfileFrame : public CMDIChildWndEx {
  DECLARE_DYNCREATE(CRoadProfileFrame)
public:
  CRoadProfileFrame() = default;
  ~CRoadProfileFrame() override;
};
