// CGridPropertiesDlg ("New Grid"): the modal dialog in which a new grid surface gets its
// parameters and display settings before it joins the project. Its body is the tab control of
// the grid pages: "Parameters" (the definition page) and "Display" (the colouring page); the
// real-time updates page is made but has no tab here.
//
// The caller sets the grid, its layer and visibility word and the mine-project flag, runs the
// dialog, and after OK adds the grid with the layer and visibility read back. The pages write
// into the grid only on OK.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/dialogs/GridSurfacesTabCtrl.h"

#include <cstdint>

class CGeoZGrid;
class CQJ3File;

class CGridPropertiesDlg : public CDialog {
public:
  explicit CGridPropertiesDlg(CQJ3File* project);
  ~CGridPropertiesDlg() override;

  // --- Set by the caller before DoModal ---
  CGeoZGrid* m_pGrid = nullptr; // the grid being defined, not owned
  std::uint16_t m_layer = 0xFFFF;
  std::uint16_t m_visibility = 0x100;
  bool m_mineProject = false; // the colouring page offers dozer productivity

  CGridSurfacesTabCtrl& Tabs() { return m_tabs; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  // Whether the grid is the project's current grid (its colouring page offers real-time updates).
  bool IsCurrentGrid() const;
  // The colouring page from the grid and back into it.
  void LoadColoration();
  void SaveColoration();

  CQJ3File* m_pProject; // not owned
  CGridSurfacesTabCtrl m_tabs;
};
