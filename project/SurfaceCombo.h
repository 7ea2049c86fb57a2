// CSurfaceCombo: a picker of a project's design surfaces of chosen kinds. Each item carries the
// surface's index in the project's surface list; the chosen surface is copied into a target.
#pragma once

#include "pemrin/ComboBox.h"

#include <cstdint>
#include <vector>

class CDataExchange;
class CGeoSurface;
class CQJ3Surface;

// Flags of CSurfaceCombo::Initialise.
inline constexpr std::uint16_t surfacecombo_TINs = 0x02;
inline constexpr std::uint16_t surfacecombo_Planes = 0x04;
inline constexpr std::uint16_t surfacecombo_Roads = 0x08;
inline constexpr std::uint16_t surfacecombo_Grids = 0x10;
inline constexpr std::uint16_t surfacecombo_VisibleOnly = 0x20;
inline constexpr std::uint16_t surfacecombo_NotTheTarget = 0x40; // leave out the target's own surface

class CSurfaceCombo : public VU21ComboBox {
  DECLARE_DYNCREATE(CSurfaceCombo)
public:
  CSurfaceCombo() = default;

  // Lists the surfaces of the kinds the flags ask for and selects the one of the target's kind
  // and name (else the first); nothing happens without a target or a list.
  void Initialise(CGeoSurface* target, const std::vector<CQJ3Surface*>* surfaces, std::uint16_t flags);
  // Copies the selected surface into the target; false without a selection.
  bool LoadCurSel();

private:
  CGeoSurface* m_pTarget = nullptr;
  const std::vector<CQJ3Surface*>* m_pSurfaces = nullptr;
};

// Attaches the dialog's control to the combo on the first exchange.
void DDX_SurfaceControl(CDataExchange* pDX, int nIDC, CSurfaceCombo& control);
