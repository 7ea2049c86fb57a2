// How a TIN is sampled from the current 3D road: at a regular interval along the centre line or
// only where arcs need it to stay within a chord separation, over the whole road or between two
// stations. The dialog gathers and checks the values; its opener builds the TIN.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "platform/mfc/Afx.h"

class CQuantityUnits;

class CTINFromRoadDlg : public CDialog {
public:
  explicit CTINFromRoadDlg(CQuantityUnits* units, CWnd* parent = nullptr);
  ~CTINFromRoadDlg() override;

  // 0: a point every sampling interval; 1: points only where the chord separation needs them.
  int m_method = 0;
  // 0: the road's whole extents; 1: between the start and end stations.
  int m_extents = 0;
  // Metres; set by the opener before DoModal. Empty edits hold GEO_UNSET.
  CHorizontalDistanceEdit m_interval;
  CHorizontalDistanceEdit m_separation;
  // Empty (GEO_UNSET) at first.
  CStationingEdit m_startStation;
  CStationingEdit m_endStation;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnMethod();
  void OnExtents();

  DECLARE_MESSAGE_MAP()

private:
  void ApplyMethodState();
  void ApplyExtentsState();

  CQuantityUnits* m_units;
  CStatic m_intervalLabel;
  CStatic m_separationLabel;
  CStatic m_startLabel;
  CStatic m_endLabel;
};
