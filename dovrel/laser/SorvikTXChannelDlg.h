// CSorvikTXChannelDlg: one transmitter channel (1 to 4) of the transmitter setup: which of the
// project's transmitter stations works on it, the control point it stands over, its height and
// how that height was measured, and its type. It edits the project's station list in place;
// Cancel puts back the list its opener saved. Whenever the channel's station changes it sends
// the setup to the receiver before a height check.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "project/SorvikTransmitterParams.h"

#include <vector>

class CpzGPS;
struct morvath_CalibrationPoint;
class CSorvikTXSetupDlg;
class VU21BitmapButton;

class CSorvikTXChannelDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15072;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kTransmitter = 15308;
  static constexpr UINT kControlPoint = 15292;
  static constexpr UINT kHeight = 15887;
  static constexpr UINT kMeasuredTo = 15284;
  static constexpr UINT kType = 15323;
  static constexpr UINT kResection = 15083;
  static constexpr UINT kBenchmark = 15049;
  static constexpr UINT kTransmitterLabel = 16279;
  static constexpr UINT kControlPointLabel = 16229;
  static constexpr UINT kHeightLabel = 16302;
  static constexpr UINT kMeasuredToLabel = 16174;
  static constexpr UINT kTypeLabel = 16304;

  CSorvikTXChannelDlg(CpzGPS* receiver, CSorvikTXSetupDlg* parent);
  ~CSorvikTXChannelDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Set by the opener before the dialog runs.
  int m_nChannel = 1;
  std::vector<CSorvikTransmitterParams> m_savedStations;

  int StationIndex() const { return m_nStationIndex; }
  bool UploadNeeded() const { return m_bUploadNeeded; }
  VU21BitmapButton* ResectionButton() const { return m_pResection; }
  VU21BitmapButton* BenchmarkButton() const { return m_pBenchmark; }

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnTransmitterChosen();
  afx_msg void OnResection();
  afx_msg void OnBenchmarkCheck();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void Fill();
  void TransmitterChosen();
  // Stores the channel's station from the controls; false when the channel is not stored.
  bool Apply();
  // Sends the setup to the receiver, opening its link when needed.
  bool Upload();
  std::vector<CSorvikTransmitterParams>& Stations();
  // Turns the resection's outcome into the channel's station: with three or more measurements
  // the point joins the site calibration (or replaces the channel's earlier one, at `earlier`)
  // and the station stands on its base; with fewer the earlier point goes and the channel is
  // left without a position.
  void Resected(morvath_CalibrationPoint& record, int earlier);

  CpzGPS* m_pReceiver;
  CSorvikTXSetupDlg* m_pSetup;
  int m_nStationIndex = -1;
  bool m_bUploadNeeded = false;
  VU21ComboBox m_transmitter;
  VU21ComboBox m_controlPoint;
  VU21ComboBox m_measuredTo;
  VU21ComboBox m_type;
  CVerticalDistanceEdit m_height;
  VU21BitmapButton* m_pResection = nullptr;
  VU21BitmapButton* m_pBenchmark = nullptr;
  std::vector<CSorvikTransmitterParams> m_none;
};
