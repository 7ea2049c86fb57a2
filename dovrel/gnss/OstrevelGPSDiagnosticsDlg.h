// COstrevelGPSDiagnosticsDlg: the diagnostics page of a GNSS receiver working with a second
// receiver (template 15026, tab "Ostrevel"). It shows the dual-antenna vector (direction,
// gradient, length, components) as it was when the page opened, and refreshes the raw and
// calculated attitude on each of the receiver's 10 Hz position messages while the receiver is
// connected. The page is attached to the receiver from its initialisation to its destruction.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/TabbedDialogs.h"

class CGPS;

class COstrevelGPSDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr int kTemplate = 15026;

  COstrevelGPSDiagnosticsDlg(CGPS* receiver, VU21GenericDlg* parent);
  ~COstrevelGPSDiagnosticsDlg() override;

  std::wstring TabName() override;
  BOOL OnInitDialog() override;

  CBearingEdit m_vectorDirection;
  CGradeEdit m_vectorGradient;
  CHorizontalDistanceEdit m_vectorLength;
  CHorizontalDistanceEdit m_vectorX;
  CHorizontalDistanceEdit m_vectorY;
  CVerticalDistanceEdit m_vectorZ;
  CGradeEdit m_calculatedPitch;
  CGradeEdit m_calculatedRoll;
  CBearingEdit m_calculatedHeading;
  CIntegerEdit m_iterations;
  CGradeEdit m_rawPitch;
  CBearingEdit m_rawHeading;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnNewPosition(WPARAM, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CGPS* m_pReceiver;
};
