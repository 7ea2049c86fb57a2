// CGPSPrecisionsDlg: the setup page on which the user sets the largest GNSS position errors the
// machine accepts: the horizontal and vertical RMS limits while roving and while measuring a
// point. The four limits live in the GNSS position-sensor record named by m_gpsName and
// m_gpsType (any record of that Type when none has the Name). The page never creates the record:
// with no record of the Type, leaving it stores nothing.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "rigvane/setup/RigvanePage.h"

struct XMLGPS;

class CGPSPrecisionsDlg : public CRigvanePage {
public:
  static constexpr UINT IDD = 13059;

  CGPSPrecisionsDlg();
  ~CGPSPrecisionsDlg() override;

  // ---- Set by the machine family ----
  CString m_gpsName = L"Implement Left"; // Name of the record
  CString m_gpsType;                     // Type of the record; the GNSS receiver's identifier
  UINT m_titleID = 14158;                // sheet title while active ("GPS Precisions")

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  // The four limits in metres as last moved between the edits and the page (2e-308: empty).
  double m_maxRovingHRMS = 0.0;
  double m_maxRovingVRMS = 0.0;
  double m_maxStaticHRMS = 0.0;
  double m_maxStaticVRMS = 0.0;

  CLengthEdit& RovingHorizontalEdit() { return m_edits[0]; }
  CLengthEdit& RovingVerticalEdit() { return m_edits[1]; }
  CLengthEdit& StaticHorizontalEdit() { return m_edits[2]; }
  CLengthEdit& StaticVerticalEdit() { return m_edits[3]; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()

private:
  // Finds the record (by Name and Type, else by Type); false when neither is in the file, the
  // record then holding the shared communications defaults and the record type's other defaults.
  bool FindRecord(XMLGPS& gps) const;

  CLengthEdit m_edits[4];
};
