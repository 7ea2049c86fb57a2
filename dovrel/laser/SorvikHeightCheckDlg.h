// CSorvikHeightCheckDlg: checks a transmitter's height against a point of known elevation. The
// operator stands the laser-augmented receiver on a control point of the site calibration (or on
// a point whose elevation he types) and presses Start; the dialog measures, shows the difference
// between the known and the measured elevation and the transmitter height that removes it, and
// on the second OK, once confirmed, writes that height into the station on the channel. Cancel
// puts back the station list as it was when the dialog opened.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "project/SorvikTransmitterParams.h"

#include <vector>

class CPositionSensor;
struct SensorObservation;

class CSorvikHeightCheckDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15070;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kControlPoint = 15253;
  static constexpr UINT kKnownPoint = 15961;
  static constexpr UINT kKnownElevation = 15963;
  static constexpr UINT kElevation = 15491;
  static constexpr UINT kDifference = 15475;
  static constexpr UINT kNewHeight = 15721;
  static constexpr UINT kPreviousHeight = 15732;
  static constexpr UINT kPreviousLabel = 16222;
  static constexpr UINT kNewLabel = 16196;
  static constexpr UINT kDifferenceLabel = 16048;
  static constexpr UINT kHeightGroup = 16136;

  // `stations` is the project's station list (not owned); `receiver` the rover that measures.
  CSorvikHeightCheckDlg(std::vector<CSorvikTransmitterParams>* stations, int channel, CPositionSensor* receiver,
                        CWnd* owner);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The transmitter height that removes `difference` (known − measured elevation) from a station
  // at `height`, measured vertically to its base or as a slant to its mark `markOffset` off the
  // centre. A slant height that is not longer than the mark offset has no vertical component to
  // scale: no height is proposed (the no-value marker).
  static double ProposedHeight(double height, bool slant, double markOffset, double difference);
  // Whether an observation passes the check: the laser-augmented receiver with an acceptable
  // position and a fix whose status holds the bits 0x08, 0x10 and 0x20.
  static bool AcceptableObservation(SensorObservation& observation);

  bool Measured() const { return m_bMeasured; }
  const CSorvikTransmitterParams& Station() const { return m_station; }

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnChoice();
  DECLARE_MESSAGE_MAP()

private:
  void ApplyChoice();
  bool Measure();
  void Commit();

  std::vector<CSorvikTransmitterParams>* m_pStations;
  std::vector<CSorvikTransmitterParams> m_savedStations;
  int m_nChannel;
  CPositionSensor* m_pReceiver;
  CSorvikTransmitterParams m_station;
  bool m_bMeasured = false;
  int m_nChoice = 0;
  double m_dPrevious = 2e-308;
  VU21ComboBox m_controlPoint;
  CVerticalDistanceEdit m_known;
  CVerticalDistanceEdit m_difference;
  CVerticalDistanceEdit m_newHeight;
  CVerticalDistanceEdit m_previous;
};
