// CGridSurfaceDisplayPropertiesDlg is the "Colouration" page of the grid surfaces dialog: one of
// four display modes, the colour interval and origin of the scale, and a legend of thirteen
// colour buttons whose colours the user can change. Mode, interval and origin come from the
// application's grid surface settings on opening and from the shown grid on SetGrid; the page
// writes them into the grid it leaves and into the settings on OK.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/Afx.h"

#include <array>
#include <cfloat>
#include <string>

class CGeoZGrid;
class CQuantityUnits;
class GridSurfaceSettings;
class VU21BitmapButton;

class CGridSurfaceDisplayPropertiesDlg : public VU21TabDialog {
public:
  static constexpr int kLegendEntries = 13;
  static constexpr float kUnsetElevation = FLT_MAX;
  // Control ids of the legend entries, entry 0 (the bottom button) first.
  static const std::array<UINT, kLegendEntries> kLegendIds;

  // `owner` is the grids dialog; the settings default to the application's.
  explicit CGridSurfaceDisplayPropertiesDlg(VU21GenericDlg* owner, CWnd* parent = nullptr);
  ~CGridSurfaceDisplayPropertiesDlg() override;

  std::wstring TabName() override;
  // Writes the page into `leave` (when given) and shows `show` (when given); `showAsCurrent`
  // enables the real-time check box.
  void SetGrid(CGeoZGrid* leave, CGeoZGrid* show, bool showAsCurrent);

  // Mode index (0 to 3) of a grid's display mode value and back; unknown ones map to 0.
  static int IndexOfMode(int mode);
  static int ModeOfIndex(int index);
  // The elevation colour scale: violet at the origin through blue, green, yellow and orange to
  // red ten intervals above it, for s = (v - o) / (10 d) limited to [0, 1]. The band formula
  // itself takes any fraction (the picture page feeds it -0.5 to 1.5).
  static COLORREF ElevationScaleColor(double origin, double interval, double value);
  static COLORREF ScaleBandColor(double s);

  // The text and face colour of legend entry i in the current mode.
  CString LegendText(int entry) const;
  COLORREF LegendColor(int entry) const;

  // --- Values ---
  int m_modeIndex = 0;
  double m_interval = 0.0;
  double m_origin = 0.0;
  int m_realTimeUpdates = 0;
  float m_minElevation = kUnsetElevation;
  float m_maxElevation = kUnsetElevation;
  GridSurfaceSettings* m_pSettings = nullptr;
  CQuantityUnits* m_pUnits = nullptr;

  CVerticalDistanceEdit m_intervalEdit, m_originEdit;
  CButton m_realTimeCheck;

  // The colour button of legend entry i (null before opening).
  VU21BitmapButton* LegendButton(int entry) const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnModeClicked();
  afx_msg void OnLegendClicked(UINT id);
  afx_msg void OnIntervalChanged();
  afx_msg void OnOriginChanged();
  afx_msg void OnRealTimeClicked();
  afx_msg void OnDestroy();

  // Asks the user for a colour starting from `color`; false when cancelled. Tests replace it.
  virtual bool PickColor(COLORREF& color);
  void ReadControls();
  void ShowValues();

  void UpdateModeControls();
  void RefreshLegend();
  void RefreshEntry(int entry);
  // The settings list that belongs to the current mode (null in the elevations mode).
  COLORREF* ModeListColor(int entry) const;

  DECLARE_MESSAGE_MAP()

private:
  std::array<VU21BitmapButton*, kLegendEntries> m_legend{};
  bool m_showing = false;
};
