// CTransitionDlg: how steering eases into and out of a curve -- the entry and exit transitions'
// maximum lengths, the share of each placed before the element where the curve starts, and, with
// automatic adjustment on, the largest deviation from the design radius. The owner copies the
// values in before and out after OK; shares are held as fractions (0.25) and shown as
// percentages (25). In percent-only mode only the exit length and its percentage are offered.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/NumberEdits.h"

class CPropulsion;

class CTransitionDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13075;
  static constexpr UINT kTitle = 13199, kOk = 13143, kCancel = 13091;
  static constexpr UINT kEntryLength = 13996, kEntryPercentBefore = 13998, kEntryMaxDeviation = 13997;
  static constexpr UINT kExitLength = 13999, kExitPercentBefore = 14001, kExitMaxDeviation = 14000;
  static constexpr UINT kAutoAdjust = 13276;
  static constexpr UINT kEntryLengthLabel = 14705, kEntryPercentBeforeLabel = 14707,
                        kEntryMaxDeviationLabel = 14706;
  static constexpr UINT kExitLengthLabel = 14708, kExitPercentBeforeLabel = 14710,
                        kExitMaxDeviationLabel = 14709;

  CTransitionDlg(double entryLength, double entryPercentBefore, double exitLength, double exitPercentBefore,
                 double entryMaxDeviation, double exitMaxDeviation, bool autoAdjust, bool autoAdjustAllowed,
                 CWnd* parent = nullptr, UINT centreControlId = 0);
  // With the propulsion's transition values.
  explicit CTransitionDlg(const CPropulsion& propulsion, CWnd* parent = nullptr, UINT centreControlId = 0);

  // The values after OK into the propulsion (both copies of each length); the auto-adjust-
  // allowed flag is the propulsion's own and stays.
  void WriteTo(CPropulsion& propulsion) const;

  BOOL OnInitDialog() override;
  afx_msg void OnAutoAdjust();

  double m_dEntryLength;
  double m_dEntryPercentBefore; // fractions
  double m_dEntryMaxDeviation;
  double m_dExitLength;
  double m_dExitPercentBefore;
  double m_dExitMaxDeviation;
  bool m_bAutoAdjust;
  bool m_bAutoAdjustAllowed;
  bool m_bPercentOnly = false;

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  CLengthEdit m_entryLength, m_exitLength;
  CPercentEdit m_entryPercentBefore, m_entryMaxDeviation, m_exitPercentBefore, m_exitMaxDeviation;
};
