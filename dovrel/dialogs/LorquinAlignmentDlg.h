// CLorquinAlignmentDlg: "Antenna Alignment" for the twin machine-control antenna (two GNSS
// antennas on one bar that give pitch and heading). It shows the antenna's corrected pitch, the
// heading estimated from the machine's movement and the heading the antenna pair measures, and
// offers two one-press corrections of the receiver's Ebrisk offsets: "Zero" makes the present
// pitch the zero pitch, "Match" turns the antenna heading onto the estimated one. Cancel offers
// to undo them.
//
// UI thread only: the receiver's position message (0x8408, to attached windows) refreshes it.
#pragma once

class CQuantityUnits;

#include "pemrin/AngleEdit.h"
#include "pemrin/GenericDlg.h"

#include <array>

class CGPS;
class VU21BitmapButton;

class CLorquinAlignmentDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15032;
  static constexpr UINT kPitch = 15693, kEstimated = 15672, kAntennaHeading = 15342;
  static constexpr UINT kMatch = 15059, kZero = 15122, kTitle = 15139, kOk = 15074, kCancel = 15020;
  static constexpr UINT kPositionMessage = 0x8408;

  CLorquinAlignmentDlg(CGPS* receiver, CWnd* parent, UINT centreControlId);
  ~CLorquinAlignmentDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // For the tests.
  double ShownPitch() const { return m_pitch.m_value; }
  double ShownEstimated() const { return m_estimated.m_value; }
  double ShownAntennaHeading() const { return m_antennaHeading.m_value; }
  VU21BitmapButton* ZeroButton() const { return m_buttons[0]; }
  VU21BitmapButton* MatchButton() const { return m_buttons[1]; }

protected:
  void OnCancel() override;
  afx_msg void OnZero();
  afx_msg void OnMatch();
  afx_msg LRESULT OnPosition(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void ShowValues();

  CSignedAngleDegreesEdit m_pitch, m_estimated, m_antennaHeading;
  CGPS* m_receiver;
  CQuantityUnits* m_units; // this dialog's own units, let go with it
  double m_openingPitchOffset = 0.0;
  double m_openingOrientationOffset = 0.0;
  std::array<VU21BitmapButton*, 2> m_buttons{};
  bool m_writing = false;
};
