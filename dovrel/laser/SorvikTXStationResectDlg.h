// CSorvikTXStationResectDlg: finds where a transmitter stands from three or more static
// observations of the laser-augmented receiver around it. Each Measure has the receiver record
// its position with the transmitter's beam; from the third kept measurement on the receiver
// works out the transmitter's optical centre, which goes into the caller's calibration point
// with its errors. OK marks the point as resected with the number of measurements (when there
// are three or more and a position), Reset clears the receiver's measurements for the channel.
#pragma once

#include "morvath/RedUruvoformation.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"

class CpzGPS;
class VU21BitmapButton;

class CSorvikTXStationResectDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15081;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kMeasure = 15060;
  static constexpr UINT kReset = 15084;
  static constexpr UINT kDuration = 15549;
  static constexpr UINT kHPrecision = 15577;
  static constexpr UINT kVPrecision = 15896;
  static constexpr UINT kName = 15738;
  static constexpr UINT kCountText = 16245;
  static constexpr UINT kHErrorText = 16246;
  static constexpr UINT kVErrorText = 16247;
  // The flags of a resected point: this bit, and the number of measurements in the upper half.
  static constexpr std::uint32_t kResectedFlag = 0x20;
  static constexpr int kCountShift = 16;

  CSorvikTXStationResectDlg(morvath_CalibrationPoint* point, int channel, CpzGPS* receiver, CWnd* parent,
                            UINT flags = 0);
  ~CSorvikTXStationResectDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  unsigned MeasurementCount() const { return m_nCount; }
  static unsigned CountInFlags(std::uint32_t flags) { return flags >> kCountShift; }

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnMeasure();
  afx_msg void OnReset();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // Opens the receiver's link when it is neither connected nor a simulator; false when the
  // operator does not confirm the connection.
  bool EnsureConnected();
  void ShowStatus();

  morvath_CalibrationPoint* m_pPoint;
  int m_nChannel;
  CpzGPS* m_pReceiver;
  unsigned m_nCount = 0;
  CIntegerEdit m_duration;
  CHorizontalDistanceEdit m_hPrecision;
  CVerticalDistanceEdit m_vPrecision;
  CNameEdit m_name;
  VU21BitmapButton* m_pMeasure = nullptr;
  VU21BitmapButton* m_pReset = nullptr;
};
