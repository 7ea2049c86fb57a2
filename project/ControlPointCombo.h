// CControlPointCombo: a picker of a project's calibration (control) points, optionally only
// those with grid coordinates. Each item carries the point's index in the transformation.
#pragma once

#include "pemrin/ComboBox.h"

#include <cstdint>

class CDataExchange;
class CQJ3File;
class CRedUruvoformation;
struct morvath_CalibrationPoint;

// Flags of CControlPointCombo::Initialise: which points need which grid values.
inline constexpr std::uint16_t controlpointcombo_NeedElevation = 0x01;
inline constexpr std::uint16_t controlpointcombo_NeedNorthEast = 0x02;
inline constexpr std::uint16_t controlpointcombo_NeedAll = 0x04;

class CControlPointCombo : public VU21ComboBox {
  DECLARE_DYNCREATE(CControlPointCombo)
public:
  CControlPointCombo() = default;

  // Lists the project's calibration points that the flags admit and selects the one named
  // `select` (any letter case), else the first; nothing happens without a project.
  void Initialise(CQJ3File* project, const wchar_t* select, std::uint16_t flags);
  // The selected point; false without a selection or when the transformation has no such point.
  bool LoadCurSel(morvath_CalibrationPoint& point);

private:
  CRedUruvoformation* m_pTransformation = nullptr;
};

// Attaches the dialog's control to the combo on the first exchange.
void DDX_ControlPointControl(CDataExchange* pDX, int nIDC, CControlPointCombo& control);
