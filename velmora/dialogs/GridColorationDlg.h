// CGridColorationDlg edits a grid surface's display settings: the quantity it is coloured by, the
// on-grade tolerance and the three cut/fill colours, the colour origin and interval of the
// multi-colour displays, the four pass-count colours and the step and four colours of the
// pass-difference display. It is the "Display" tab of the grid properties dialog (which loads
// and saves it with ExchangeGrid) and the only page of the "Grid Options" sheet.
//
// The page holds a copy of the settings while it is open; whenever a value changes it posts
// WM_USER + 1 (both parameters 0) to its parent window.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/PropertySheet.h"

#include <array>
#include <cfloat>

class CGeoZGrid;
class CQuantityUnits;
class VU21BitmapButton;

class CGridColorationDlg : public CPropertyPage {
public:
  // The change notification sent to the parent.
  static constexpr UINT kChangedMessage = WM_USER + 1;
  // The float that marks an unset minimum or maximum elevation.
  static constexpr float kUnsetElevation = FLT_MAX;
  static constexpr int kSwatchCount = 11;

  CGridColorationDlg();
  ~CGridColorationDlg() override;

  // Loads the page from `grid` (save false) or writes the page into it (save true). The units
  // are those of the tolerance and step edits; `isCurrentGrid` enables the real-time check box.
  void ExchangeGrid(CGeoZGrid* grid, CQuantityUnits* units, bool isCurrentGrid, bool save);
  // The page's values from the grid's colouring settings and back, without touching controls
  // (what the Grid Options command copies in before the sheet opens and out after its OK).
  void LoadValues(CGeoZGrid& grid);
  void StoreValues(CGeoZGrid& grid) const;

  // "<" step, "<" 2 step, "<" 3 step, ">" 3 step, each step formatted by `format` of the units.
  using StepFormatter = wchar_t* (CQuantityUnits::*)(double, int, wchar_t*, int) const;
  static std::array<CString, 4> BandLabels(double step, CQuantityUnits& units, StepFormatter format,
                                           int decimals);

  // --- Values (owners set them before the page opens and read them after OK) ---
  double m_tolerance = 0.0; // on-grade tolerance, metres
  double m_step = 0.0;      // pass-difference step, metres
  double m_origin = 0.0;    // colour origin, metres
  double m_interval = 0.0;  // colour interval, metres
  COLORREF m_cutColor = RGB(255, 255, 255);
  COLORREF m_fillColor = RGB(255, 255, 255);
  COLORREF m_onGradeColor = RGB(255, 255, 255);
  std::array<COLORREF, 4> m_passColors{RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                       RGB(255, 255, 255)};
  std::array<COLORREF, 4> m_differenceColors{RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                             RGB(255, 255, 255)};
  int m_displayMode = 0;
  int m_realTimeUpdates = 0;
  bool m_dozerProductivity = false; // lists "Dozer productivity" (mine projects)
  bool m_enableAll = false;         // every edit enabled whatever the mode
  CQuantityUnits* m_pUnits = nullptr;

  // Minimum and maximum elevation of the loaded grid (kUnsetElevation: none).
  float m_minElevation = kUnsetElevation;
  float m_maxElevation = kUnsetElevation;
  // The texts of the four difference-band swatches.
  std::array<CString, 4> m_bandLabels;
  // Change notifications sent so far (each one also goes to the parent window).
  int m_notifications = 0;

  CComboBox m_modeCombo;
  CVerticalDistanceEdit m_toleranceEdit, m_stepEdit, m_originEdit, m_intervalEdit;
  CButton m_bestFit, m_realTimeCheck;

  // The swatch of control `id` (null before opening or for another id).
  VU21BitmapButton* Swatch(UINT id) const;
  // The colour setting a swatch edits.
  COLORREF* SwatchColor(UINT id);
  // Whether the page's values may be stored (refuses an empty step or tolerance, and says so).
  bool Validate();

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnKillActive() override;
  BOOL OnApply() override;

  afx_msg void OnDestroy();
  afx_msg void OnModeChanged();
  afx_msg void OnSwatch(UINT id);
  afx_msg void OnToleranceChanged();
  afx_msg void OnOriginChanged();
  afx_msg void OnIntervalChanged();
  afx_msg void OnStepChanged();
  afx_msg void OnStepKillFocus();
  afx_msg void OnBestFit();

  // Enables the edits the selected mode uses, then notifies the parent.
  void UpdateModeControls();
  void NotifyParent();
  void FillModeCombo();
  void SelectMode(int mode);
  int SelectedMode() const;
  void RedrawSwatch(UINT id, const CString& label);
  void RedrawFixedSwatches();
  void RedrawBandSwatches();
  CString SwatchLabel(UINT id) const;
  // Asks the user for a colour starting from `color`; false when cancelled. Tests replace it.
  virtual bool PickColor(COLORREF& color);
  // The controls read, and the display mode taken from the selected item.
  void ReadControls();
  // The values shown; the edits' change handlers stay quiet meanwhile.
  void ShowValues();

  DECLARE_MESSAGE_MAP()

private:
  double m_lastOrigin = 0.0, m_lastInterval = 0.0, m_lastTolerance = 0.0, m_lastStep = 0.0;
  bool m_showing = false;
  std::array<VU21BitmapButton*, kSwatchCount> m_swatches{};
};
