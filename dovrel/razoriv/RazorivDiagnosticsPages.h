// The Razoriv system's diagnostics pages, for service work: the raw blade record with the
// receiver's position and the system's logging (CRazorivDiagnosticsDlg), the body record with
// the hydraulics controller data (CRazorivBodyDiagnosticsDlg) and the frame IMU
// (CRazorivFrameDiagnosticsDlg). The GNSS receiver makes them when its diagnostics pages are
// asked for and deletes them when diagnostics end.
//
// Each page attaches itself to the receiver as a position-sensor window and refreshes from the
// receiver's copies of the records on the receiver's 10 Hz position message and on its
// no-position message; it detaches when its window is destroyed. The pages run on the UI thread;
// the receiver copies a record under its own lock, so a refresh never sees a half-written one.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/TabbedDialogs.h"

#include <cstdint>
#include <memory>

class CGPS;
class CImplement;
class VU21BitmapButton;
struct GPSBladeValues;

// What the three pages share: the receiver, the attachment and the refresh on both position
// messages, and the code-to-text tables of the records.
class CRazorivPage : public VU21TabDialog {
public:
  ~CRazorivPage() override;

  // The text of a blade record's system status code; null for a code that has none (the page
  // then keeps the text it shows).
  static const wchar_t* SystemStatusText(int code);
  // The text of a blade record's solution type; null for other values.
  static const wchar_t* SolutionText(int solution);
  // The text of a body record's controller status; null for other values.
  static const wchar_t* ControllerStatusText(int status);

  BOOL OnInitDialog() override;
  // Both position messages: reads the records again and shows them. Returns 0.
  afx_msg LRESULT On10HzPositionUpdate(WPARAM, LPARAM);

  bool Attached() const { return m_attached; }

  // The controls every page has, at the same ids: the record's time tag and first three angles,
  // the receiver's count of records, and the IMU's firmware and board versions.
  enum : int {
    kTimeTag = 15786,
    kCross = 15782,
    kMain = 15729,
    kHeading = 15591,
    kCount = 15444,
    kFirmware = 15365,
    kBoard = 15366,
  };
  CIntegerEdit m_timeTag, m_count, m_firmware, m_board;
  CGradeEdit m_cross, m_main;
  CBearingEdit m_heading;

protected:
  CRazorivPage(UINT templateId, CGPS* receiver, VU21GenericDlg* parent);
  void OnOK() override {}
  void OnCancel() override {}
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // The page's own start-up after the attachment, and its refresh from a fresh copy of the
  // records.
  virtual void StartUp() = 0;
  virtual void Refresh(const GPSBladeValues& values) = 0;
  // Sets the shared controls (not the versions).
  void SetShared(std::uint32_t timeTag, double cross, double main, double heading, int count);
  void RefreshShared();
  // Sets a text control, or leaves it when `text` is null.
  void ShowText(int id, const wchar_t* text);
  bool Connected() const;
  // A copy of the receiver's records.
  GPSBladeValues Records() const;
  // The tab name: `mastless` when the receiver is in mastless mode, else `other`.
  std::wstring NameFor(UINT mastless, UINT other) const;

  CGPS* m_pReceiver;

private:
  bool m_attached = false;
};

// The blade record, the receiver's position, the site calibration's rotation, the machine's
// desired antenna values and the implement's mid edge point, and the system's logging.
class CRazorivDiagnosticsDlg : public CRazorivPage {
public:
  static constexpr UINT IDD = 15009;
  enum : int {
    kPositionX = 15487,
    kPositionY = 15488,
    kPositionZ = 15489,
    kValue4 = 15783,
    kValue5 = 15730,
    kValue6 = 15594,
    kSolution = 15532,
    kStatus = 15839,
    kStatusWord = 15614,
    kSiteRotation = 15592,
    kDesiredA = 15344,
    kDesiredB = 15343,
    kDesiredC = 15345,
    kMidNorth = 15367,
    kMidEast = 15364,
    kMidElevation = 15373,
    kMachineHeading = 15552,
    kBladeAngle = 15363,
    kLogging = 15055,
    kLoggingState = 16053,
  };

  CRazorivDiagnosticsDlg(CGPS* receiver, VU21GenericDlg* parent);
  ~CRazorivDiagnosticsDlg() override;

  std::wstring TabName() override;

  // Given by the machine; the implement is not owned.
  void SetImplement(CImplement* implement) { m_pImplement = implement; }
  void SetMachineHeading(double heading) { m_dMachineHeading = heading; }
  void SetBladeAngle(double angle) { m_dBladeAngle = angle; }
  void SetGPSHeading(double heading) { m_dGPSHeading = heading; }
  void SetDesiredAPC(double a, double b, double c);
  // The page has nothing to do with a flash drive.
  void FlashDriveFound(bool) {}

  VU21BitmapButton* LoggingButton() const { return m_pLogging.get(); }
  double GPSHeading() const { return m_dGPSHeading; }

  CHorizontalDistanceEdit m_position[3];
  CBearingEdit m_siteRotation, m_machineHeading, m_bladeAngle;
  CRealEdit m_values[3];
  CHorizontalDistanceEdit m_desiredA, m_desiredB, m_midNorth, m_midEast;
  CVerticalDistanceEdit m_desiredC, m_midElevation;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnButtonLogging();
  DECLARE_MESSAGE_MAP()

  void StartUp() override;
  void Refresh(const GPSBladeValues& values) override;

private:
  // The record's values, the count and the machine's values (not the start-up-only ones).
  void Fill(const GPSBladeValues& values);
  void ShowLoggingState();
  void SetLoggingCaption(UINT id);

  CImplement* m_pImplement = nullptr;
  double m_dMachineHeading = 2e-308;
  double m_dBladeAngle = 2e-308;
  double m_dGPSHeading = 2e-308;
  double m_desired[3] = {2e-308, 2e-308, 2e-308};
  bool m_bLoggingFailed = false;
  std::unique_ptr<VU21BitmapButton> m_pLogging;
};

// The body record and, at start-up, the receiver's hydraulics controller data.
class CRazorivBodyDiagnosticsDlg : public CRazorivPage {
public:
  static constexpr UINT IDD = 15052;
  enum : int {
    kPositionX = 15487,
    kPositionY = 15488,
    kPositionZ = 15489,
    kValue4 = 15783,
    kValue5 = 15730,
    kValue6 = 15594,
    kValue7 = 15784,
    kValue8 = 15731,
    kValue9 = 15592,
    kStatusByte = 15532,
    kControllerStatus = 15839,
    kVAVOResult = 15490,
    kVAVO2 = 15498,
    kVAVO3 = 15493,
    kVAVO4 = 15494,
    kVAVO5 = 15495,
    kVAVO6 = 15492,
    kVAVO7 = 15607,
    kVAVO8 = 15497,
    kVAVO9 = 15499,
    kVAVO10 = 15341,
  };

  CRazorivBodyDiagnosticsDlg(CGPS* receiver, VU21GenericDlg* parent);
  ~CRazorivBodyDiagnosticsDlg() override;

  std::wstring TabName() override;

  CIntegerEdit m_statusByte;
  CHorizontalDistanceEdit m_positionX, m_positionY;
  CVerticalDistanceEdit m_positionZ;
  CGradeEdit m_value7, m_value8;
  CBearingEdit m_value9;
  CRealEdit m_values[3];
  // The hydraulics data: the result, then the second to tenth outputs.
  CIntegerEdit m_vavoResult, m_vavo[9];

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void StartUp() override;
  void Refresh(const GPSBladeValues& values) override;

private:
  void Fill(const GPSBladeValues& values);
};

// The frame IMU: the frame angles of the body record, the system status of the blade record.
class CRazorivFrameDiagnosticsDlg : public CRazorivPage {
public:
  static constexpr UINT IDD = 16407;
  static constexpr int kStatus = 15839;

  CRazorivFrameDiagnosticsDlg(CGPS* receiver, VU21GenericDlg* parent);
  ~CRazorivFrameDiagnosticsDlg() override;

  std::wstring TabName() override;

protected:
  void StartUp() override;
  void Refresh(const GPSBladeValues& values) override;

private:
  void Fill(const GPSBladeValues& values);
};
