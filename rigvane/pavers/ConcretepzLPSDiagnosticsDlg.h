// CConcretepzLPSDiagnosticsDlg: the concrete paver's tab for its pzLPS assist. Ten times a second
// it shows the machine's orientation, the screed's main and cross slope and the grid coordinates
// of the seven points the assist works with: both laser-augmented receivers, the screed's left
// and right implement points, the right station and the screed's two assist points. It only reads.
//
// UI thread only. The points are the event thread's: each tick reads them between two of its
// passes (under the machine's event-processing lock). The paver outlives the tab.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"

#include <array>
#include <string>

class CConcretePaver;

class CConcretepzLPSDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13021;
  static constexpr UINT_PTR kTimer = 59;
  static constexpr UINT kTimerPeriodMs = 100;
  static constexpr std::size_t kPoints = 7;
  // (northing, easting, elevation) of: left receiver, right receiver, "Implement Left",
  // "Implement Right", the station, "Left Assist", "Right Assist".
  static constexpr std::array<std::array<UINT, 3>, kPoints> kPointEdits = {{{13770, 13768, 13769},
                                                                            {13904, 13902, 13903},
                                                                            {13618, 13616, 13617},
                                                                            {13624, 13622, 13623},
                                                                            {13783, 13781, 13782},
                                                                            {13615, 13613, 13614},
                                                                            {13621, 13619, 13620}}};
  // The labels of the same triples.
  static constexpr std::array<std::array<UINT, 3>, kPoints> kPointLabels = {{{14429, 14427, 14428},
                                                                             {14592, 14590, 14591},
                                                                             {14313, 14311, 14312},
                                                                             {14319, 14317, 14318},
                                                                             {14455, 14453, 14454},
                                                                             {14310, 14308, 14309},
                                                                             {14316, 14314, 14315}}};
  static constexpr UINT kBearing = 13640, kMainSlope = 13628, kCrossSlope = 13629;
  static constexpr UINT kOrientationLabel = 14512, kPitchLabel = 14627, kRollLabel = 14635;

  CConcretepzLPSDiagnosticsDlg(CConcretePaver* paver, VU21GenericDlg* parent);
  ~CConcretepzLPSDiagnosticsDlg() override;

  // The paver's display name followed by " pzLPS".
  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  // One tick of the refresh timer: the values read and shown.
  void Tick();

  std::array<std::array<CHorizontalDistanceEdit, 2>, kPoints> m_grid;     // northing, easting
  std::array<CVerticalDistanceEdit, kPoints> m_elevation;
  CBearingEdit m_bearing;
  CVerticalAngleEdit m_mainSlope;
  CVerticalAngleEdit m_crossSlope;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CConcretePaver* m_paver;
};
