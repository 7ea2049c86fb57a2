// CKordelDiagnosticsDlg: the control box's diagnostics tab page. It shows the live state of the
// box -- the sensor-data status bits, slopes, rotation, elevations and IMU values, which elevation
// sensors are in use, how often each switch was seen on and off, the last control data sent, the
// valve control mode and the serial number -- and lets the operator clear the switch counters
// and read the sensor offsets and set points again.
//
// Threads: the driver's read thread calls Update and its senders call NewSendControlDataA; both
// touch only the snapshot under the page's lock. Update counts the switches there and posts the
// new-data message to the page while it is ready and no message is waiting; the UI thread only
// shows what it takes. Everything else runs on the UI thread. The driver owns the page.
#pragma once

#include "dovrel/kordel/KordelPackets.h"
#include "pemrin/AngleEdit.h"
#include "pemrin/CheckBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "pemrin/TabbedDialogs.h"

#include <array>
#include <mutex>

class CKordel;
class VU21BitmapButton;

class CKordelDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15046;
  // Posted to the page when the driver reads a sensor-data packet and no such message is waiting.
  static constexpr UINT kNewDataMessage = 0x8316;
  static constexpr UINT kClear = 15021, kUpdateOffsets = 15141;
  static constexpr UINT kUpdates = 15444, kSends = 15793, kElevationSent = 15795, kSlopeSent = 15796;
  static constexpr UINT kLeftLabel = 15993, kRightLabel = 15994, kSerial = 16402;
  static constexpr UINT kLeftElevation = 15333, kLeftOffset = 15334, kLeftSetpoint = 15335;
  static constexpr UINT kRightElevation = 15336, kRightOffset = 15337, kRightSetpoint = 15338;
  static constexpr UINT kCrossSlope = 15445, kCrossOffset = 15448, kMainSlope = 15673, kMainOffset = 15675;
  static constexpr UINT kRotation = 15784, kRotationOffset = 15785;
  static constexpr UINT kMode = 15908, kStatus = 15534, kIMUStatus = 15614;
  static constexpr std::size_t kSwitchCount = 9;

  // One switch: its status bit and the controls of its on count, off count and check box.
  struct SwitchRow {
    unsigned bit;
    UINT on, off, check;
  };
  static const std::array<SwitchRow, kSwitchCount> kSwitches;

  // The driver outlives the page.
  CKordelDiagnosticsDlg(CKordel* driver, VU21GenericDlg* parent);
  ~CKordelDiagnosticsDlg() override;

  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // From the driver's read thread: one filtered sensor-data record and the valve control mode.
  void Update(const kordel_SensorData& data, DWORD valveControlMode);
  // From the driver's senders: the elevation and slope words of control data just sent.
  void NewSendControlDataA(unsigned short elevationWord, unsigned short slopeWord);

  bool Ready() const;
  VU21BitmapButton* Button(UINT id) const;
  // A control-data word as the signed number it carries: above 0x3FFF it is negative.
  static int DecodeWord(unsigned short word);

protected:
  afx_msg LRESULT OnUpdate(WPARAM, LPARAM);
  afx_msg void OnButtonClearOnOff();
  afx_msg void OnButtonUpdateOffsets();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  struct Counts {
    int on = 0, off = 0;
  };
  // What the driver's threads hand the page, under m_lock.
  struct Snapshot {
    kordel_SensorData data;
    DWORD mode = 0;
    int updates = 0;
    int sends = 0;
    unsigned short elevationWord = 0, slopeWord = 0;
    std::array<Counts, kSwitchCount> counts{};
  };
  Snapshot Take();
  void ShowSwitches(const Snapshot& s);
  void ShowValues(const Snapshot& s);
  void ShowStatus(const Snapshot& s);
  void ClearCounts();

  CKordel* m_driver;
  std::array<CIntegerEdit, 2 * kSwitchCount> m_switchCounts;
  CIntegerEdit m_updates, m_sends, m_elevationSent, m_slopeSent, m_imuWord;
  CRealEdit m_imuValue4;
  CGradeEdit m_crossSlope, m_crossOffset, m_mainSlope, m_mainOffset, m_perpCross, m_imuRoll, m_imuValue2;
  CBearingEdit m_rotation, m_rotationOffset, m_imuValue3;
  std::array<CVerticalDistanceEdit, 6> m_distances; // 15333 to 15338
  std::array<VU21CheckBox, 29> m_checks;
  CDescriptionEdit m_mode, m_status, m_imuStatus;
  VU21BitmapButton* m_clear = nullptr;
  VU21BitmapButton* m_updateOffsets = nullptr;

  mutable std::mutex m_lock;
  Snapshot m_snapshot;  // under m_lock
  HWND m_post = nullptr; // under m_lock: the window Update posts to, null while not ready
  bool m_pending = false; // under m_lock: a new-data message is posted and not yet taken
};
