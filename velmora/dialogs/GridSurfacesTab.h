// CGridSurfacesTab: the grid definition page of the grid properties dialog. It edits a grid
// surface's name, layer and visibility and its geometry (origin, orientation, cell size and the
// number of cells each way) and shows the extents the geometry covers.
//
// Changing the geometry of a grid discards its cells, so saving a changed geometry asks first
// when the grid holds any. Changing the cell size rescales the cell counts so that the extents
// stay about the same.
//
// The host sets the unit system, the project, the starting layer and the mine-project flag
// before the page is created, loads it with ExchangeGrid, sets the ready flag once loading is
// done (the focus-loss handling acts only while it is set), and on OK calls Validate and then
// ExchangeGrid with save true.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "platform/mfc/Afx.h"
#include "project/LayerCombo.h"

#include <cstdint>

class CGeoZGrid;
class CQJ3File;
class CQuantityUnits;

class CGridSurfacesTab : public CDialog {
public:
  // Visibility words of a surface entry, the item data of the visibility box.
  static constexpr std::uint16_t kVisible = 0x100;
  static constexpr std::uint16_t kHidden = 0x200;
  static constexpr std::uint16_t kAsPerLayer = 0x400;
  // The smallest cell size a grid may have, metres.
  static constexpr double kMinimumInterval = 0.02;
  // A typed cell size below this is not taken: the edit shows the last applied one again.
  static constexpr double kIgnoredInterval = 0.0001;
  // Orientations closer than this count as the same.
  static constexpr double kOrientationTolerance = 1e-8;
  // An empty integer edit.
  static constexpr int kEmptyInteger = 2147483647;

  CGridSurfacesTab();
  ~CGridSurfacesTab() override;

  // Loads the page from the grid and from `layer` and `visibility` (save false), or writes the
  // page into the grid and gives back the chosen layer and visibility (save true); with no grid
  // the page is emptied and disabled. False when the host is to stay open: a missing value, or
  // a changed geometry whose removal of cells the user did not confirm (the name is written
  // before either, and the layer and visibility are given back).
  bool ExchangeGrid(std::uint16_t& layer, std::uint16_t& visibility, CGeoZGrid* grid, bool save);
  // Checks the page before a save; false after telling the user what is wrong, with the focus
  // on the offending edit.
  bool Validate();

  // The extent text of `dimension` cells of `interval` metres, in the user's distance unit with
  // its current decimals.
  static CString ExtentText(CQuantityUnits& units, int dimension, double interval);
  // The cell count that keeps about the same extent when the cell size goes from `lastInterval`
  // to `newInterval`, cut toward zero.
  static int RescaledDimension(double lastInterval, int dimension, double newInterval);

  // --- Set by the host before the page is created ---
  CQuantityUnits* m_pUnits = nullptr;
  CQJ3File* m_pProject = nullptr;
  std::uint16_t m_initialLayer = 0xFFFF;
  bool m_mineProject = false; // kept for the host; the page does not read it
  // While false the focus-loss handling stays quiet (the page is being loaded).
  bool m_ready = false;

  // --- The edits and their values ---
  CDescriptionEdit m_name;
  CLayerCombo m_layer;
  CComboBox m_visibility;
  CHorizontalDistanceEdit m_originX, m_originY, m_interval;
  CBearingEdit m_orientation;
  CIntegerEdit m_dimensionX, m_dimensionY;

  // The geometry as last loaded or saved (metres and radians).
  double m_lastOriginX = 0.0, m_lastOriginY = 0.0, m_lastOrientation = 0.0, m_lastInterval = 0.0;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg void OnDimensionXKillFocus();
  afx_msg void OnDimensionYKillFocus();
  afx_msg void OnIntervalKillFocus();

  DECLARE_MESSAGE_MAP()

private:
  // Reads one control into its value.
  void ReadControl(int id);
  void ShowExtent(int id, int dimension);
  void FillVisibility();
  void SelectVisibility(std::uint16_t visibility);
  std::uint16_t SelectedVisibility() const;
  void EnableEdits(bool enable);
  void Refuse(UINT stringId, int focusId);
  // "Grid dimension values cannot be greater than ..." with the most cells a side may have.
  void RefuseTooMany(int focusId);
  CQuantityUnits& Units() const;
};
