// The "Triangulation" page of the TIN options: the algorithm that builds a TIN and whether the
// triangulator may add interpolated points to keep angles above a minimum and areas below a
// maximum. The opener copies its settings in before the sheet shows and reads them back after OK.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/NumberEdits.h"
#include "platform/mfc/Afx.h"
#include "platform/mfc/PropertySheet.h"

#include <cstdint>

class CTINTriangulationDlg : public CPropertyPage {
public:
  // The bits of the flags word this page edits; every other bit is left as it comes.
  static constexpr std::uint16_t kInterpolate = 0x04;
  static constexpr std::uint16_t kAlongBoundaries = 0x08;
  static constexpr std::uint16_t kMinimumAngle = 0x10;
  static constexpr std::uint16_t kMaximumArea = 0x20;
  static constexpr std::uint16_t kDivideAndConquer = 0x40;
  static constexpr std::uint16_t kIncremental = 0x80;

  CTINTriangulationDlg();
  ~CTINTriangulationDlg() override;

  std::uint16_t m_flags = 0;
  // Radians and square metres, in the edits' m_value.
  CHorizontalAngleEdit m_minAngle;
  CAreaEdit m_maxArea;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnOK() override;
  void OnInterpolate();
  void OnMinimumAngle();
  void OnMaximumArea();

  DECLARE_MESSAGE_MAP()

private:
  void ApplyEditStates();
  // Shows the text with the stop icon and puts the focus on the control.
  void Refuse(UINT text, CWnd& control);

  int m_interpolate = 0;
  int m_alongBoundaries = 0;
  int m_avoidSmallAngles = 0;
  int m_avoidLargeAreas = 0;
  int m_algorithm = 0; // 0 divide and conquer, 1 incremental
  // The maximum area the opener gave, kept while the edit still reads as it shows it.
  double m_givenMaxArea = GEO_UNSET;
};
