// CSurfaceMinerDiagnosticsDlg: the surface miner's tab of the machine diagnostics dialog. Ten
// times a second it shows the drum's heading and slopes, the tracks' centre-line azimuth, the
// cross-tracks, both receivers' positions, the drum's edges and the three depths of cut with
// their error and mode bytes; every field is read-only.
//
// UI thread only. The values the event thread writes are read between two of its passes
// (CSurfaceMiner::ReadDiagnostics). The miner outlives the tab.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/TabbedDialogs.h"

#include <array>
#include <string>

class CSurfaceMiner;

class CSurfaceMinerDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 13176;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;

  static constexpr UINT kHeadHeading = 13786;
  static constexpr UINT kTrackAzimuth = 13469;
  static constexpr UINT kAzimuthLessHeading = 13468;
  static constexpr UINT kMainSlope = 13679;
  static constexpr UINT kCrossSlope = 13680;
  static constexpr UINT kBodyCrossTrack = 13574;
  static constexpr UINT kMidCrossTrack = 13575;
  // Northing, easting, elevation of each point.
  static constexpr std::array<UINT, 3> kLeftReceiver = {13672, 13668, 13670};
  static constexpr std::array<UINT, 3> kRightReceiver = {13673, 13669, 13671};
  static constexpr std::array<UINT, 3> kLeftEdge = {13684, 13682, 13683};
  static constexpr std::array<UINT, 3> kRightEdge = {13688, 13686, 13687};
  // Depth, error, mode of the left, right and centre depths of cut.
  static constexpr std::array<UINT, 9> kDepths = {13600, 13601, 13602, 13603, 13604, 13605, 13606, 13607, 13608};

  CSurfaceMinerDiagnosticsDlg(CSurfaceMiner* miner, VU21GenericDlg* parent);
  ~CSurfaceMinerDiagnosticsDlg() override;

  // The miner type's name ("Surface Miner").
  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  // One tick of the refresh timer: the values read and shown.
  void Tick();

  std::array<CBearingEdit, 3> m_bearings;          // head heading, track azimuth, azimuth less heading
  std::array<CGradeEdit, 2> m_slopes;              // main, cross
  std::array<CHorizontalDistanceEdit, 2> m_crossTracks; // body, drum middle
  // Per point (left receiver, right receiver, left edge, right edge): northing, easting, elevation.
  std::array<CHorizontalDistanceEdit, 8> m_planes;
  std::array<CVerticalDistanceEdit, 4> m_elevations;
  std::array<CIntegerEdit, 9> m_depths;
  std::array<CStatic, 12> m_labels;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // The values come through the miner, between two passes: the receivers it holds change when
  // its simulator starts, so the tab keeps none of its parts.
  CSurfaceMiner* m_miner;
};
