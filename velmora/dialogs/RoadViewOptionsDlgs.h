// The pages of the road options sheet: "Plan view" (which road features the plan draws and the
// interval of its regular station lines) and "Profile view" (the profile's transition points,
// their labels, tangent lines and the default vertical exaggeration). The opener fills the
// values before the sheet shows and takes them back after OK.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/NumberEdits.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/PropertySheet.h"

class CQuantityUnits;

class CRoadPlanViewOptionsDlg : public CPropertyPage {
public:
  explicit CRoadPlanViewOptionsDlg(CQuantityUnits* units = nullptr);
  ~CRoadPlanViewOptionsDlg() override;

  int m_showFeatureLines = 0;
  int m_showTransitions = 0;
  int m_showStationLines = 0;
  int m_showVerticalTransitions = 0;
  // Metres in m_value.
  CHorizontalDistanceEdit m_stationInterval;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnStationLines();
  void OnChanged();

  DECLARE_MESSAGE_MAP()

private:
  CQuantityUnits* m_units;
};

class CRoadProfileViewOptionsDlg : public CPropertyPage {
public:
  CRoadProfileViewOptionsDlg();
  ~CRoadProfileViewOptionsDlg() override;

  int m_showTransitions = 0;
  int m_showTransitionLabels = 0;
  int m_showTangents = 0;
  // INT_MAX: empty.
  CIntegerEdit m_exaggeration;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnKillActive() override;
  void OnChanged();

  DECLARE_MESSAGE_MAP()
};
