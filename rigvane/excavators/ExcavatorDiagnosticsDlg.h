// The excavator's tabs of the machine diagnostics dialog. Each refreshes its read-only fields ten
// times a second from a window timer that runs while its window is up, and shows an empty field
// for a value it does not have.
//
// CExcavatorDiagnosticsDlg: the attitude sensors' angles with the record's offsets (rolls shown
// with the sign reversed), the compass heading, the joint angles and the laser receiver's
// offsets. The creator hands in the excavator and its body, boom, secondary boom, stick,
// attachment and tilt sensors (any may be null; the secondary boom's has no fields).
// CExcavatorJointDiagnosticsDlg: the boom, stick and attachment pivots and the attachment's middle
// edge in the machine frame and in grid, and the body and arm angles.
// CExcavatorKomatsuDiagnosticsDlg: the machine interface's fields; nothing feeds them, so every
// refresh blanks them and clears the second check box, whose state is kept while the window is
// closed and given back when it opens again.
//
// UI thread only. The excavator's values are read between two of its event passes; the tabs own
// neither the excavator nor the sensors, which outlive them.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/CheckBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/TabbedDialogs.h"

#include <array>
#include <string>

class CExcavator;
namespace vendrak {
class CAttitudeSensor;
}

// A tab refreshed from its window timer while its window is up.
class CExcavatorRefreshedTab : public VU21TabDialog {
  DECLARE_DYNAMIC(CExcavatorRefreshedTab)
public:
  static constexpr UINT kRefreshPeriodMs = 100;

  CExcavatorRefreshedTab(UINT templateId, UINT_PTR timer, VU21GenericDlg* parent);
  // One refresh: the values read and shown.
  virtual void Tick() = 0;
  // The timer's period (a test's seam; kRefreshPeriodMs unless set), taken when the window opens.
  void SetRefreshPeriod(UINT milliseconds) { m_period = milliseconds; }
  UINT RefreshPeriod() const { return m_period; }

protected:
  // From OnInitDialog, once the controls are filled: a first refresh (unless not `now`), then the
  // timer.
  void StartRefresh(bool now = true);
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  UINT_PTR m_timer;
  UINT m_period = kRefreshPeriodMs;
};

class CExcavatorDiagnosticsDlg : public CExcavatorRefreshedTab {
  DECLARE_DYNCREATE(CExcavatorDiagnosticsDlg)
public:
  static constexpr UINT IDD = 13058;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kOrientation = 13640, kCompass = 13560;
  static constexpr UINT kBodyPitch = 13628, kBodyRoll = 13629;
  static constexpr UINT kBoomPitch = 13631, kBoomRoll = 13632, kBoomJoint = 13630;
  static constexpr UINT kStickPitch = 13642, kStickRoll = 13643, kStickJoint = 13641;
  static constexpr UINT kBucketPitch = 13636, kBucketRoll = 13637, kBucketJoint = 13634;
  static constexpr UINT kTiltPitch = 13645, kTiltRoll = 13646, kTiltJoint = 13644;
  static constexpr UINT kLaserRaw = 13639, kLaserPlumb = 13638;
  static constexpr std::array<UINT, 14> kAngles = {
      kBodyPitch,  kBodyRoll,    kBoomPitch,  kBoomRoll,    kBoomJoint, kStickPitch, kStickRoll,
      kStickJoint, kBucketPitch, kBucketRoll, kBucketJoint, kTiltPitch, kTiltRoll,   kTiltJoint};
  // The sensors in the order the creator hands them over.
  enum SensorRole { Body, Boom, SecondaryBoom, Stick, Bucket, Tilt, kRoles };

  CExcavatorDiagnosticsDlg(CExcavator* excavator,
                           const std::array<vendrak::CAttitudeSensor*, kRoles>& sensors,
                           VU21GenericDlg* parent);
  CExcavatorDiagnosticsDlg();
  ~CExcavatorDiagnosticsDlg() override;

  // The text of the machine's display string.
  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  void Tick() override;
  // The value a field shows (2e-308: empty).
  double Value(UINT id) const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;

private:
  CExcavator* m_excavator = nullptr;
  std::array<vendrak::CAttitudeSensor*, kRoles> m_sensors{};
  CBearingEdit m_orientation, m_compass;
  std::array<CVerticalAngleEdit, kAngles.size()> m_angles;
  CVerticalDistanceEdit m_laserRaw, m_laserPlumb;
};

class CExcavatorJointDiagnosticsDlg : public CExcavatorRefreshedTab {
  DECLARE_DYNCREATE(CExcavatorJointDiagnosticsDlg)
public:
  static constexpr UINT IDD = 13120;
  static constexpr UINT_PTR kTimer = 69;
  // North, east, elevation of each point: the three pivots and the middle edge, machine frame
  // then grid.
  static constexpr std::array<std::array<UINT, 3>, 8> kPoints = {{{13522, 13517, 13519},
                                                                  {13523, 13518, 13520},
                                                                  {13528, 13524, 13526},
                                                                  {13529, 13525, 13527},
                                                                  {13970, 13966, 13968},
                                                                  {13971, 13967, 13969},
                                                                  {13795, 13791, 13793},
                                                                  {13796, 13792, 13794}}};
  // Body pitch and roll, boom, secondary boom, stick and attachment angles.
  static constexpr std::array<UINT, 6> kAngles = {13550, 13551, 13552, 13554, 13555, 13553};

  CExcavatorJointDiagnosticsDlg(CExcavator* excavator, VU21GenericDlg* parent);
  CExcavatorJointDiagnosticsDlg();
  ~CExcavatorJointDiagnosticsDlg() override;

  std::wstring TabName() override { return L"Joint"; }
  BOOL OnInitDialog() override;
  void Tick() override;
  double Value(UINT id) const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;

private:
  CExcavator* m_excavator = nullptr;
  std::array<CHorizontalDistanceEdit, 16> m_plan;    // north and east of the eight points
  std::array<CVerticalDistanceEdit, 8> m_elevations; // their elevations
  std::array<CVerticalAngleEdit, 6> m_angles;
};

class CExcavatorKomatsuDiagnosticsDlg : public CExcavatorRefreshedTab {
  DECLARE_DYNCREATE(CExcavatorKomatsuDiagnosticsDlg)
public:
  static constexpr UINT IDD = 13121;
  static constexpr UINT_PTR kTimer = 77;
  static constexpr UINT kFirstCheck = 13260, kSecondCheck = 13279, kHeading = 13699;
  static constexpr std::array<UINT, 7> kAngles = {13509, 13510, 13630, 13920, 13641, 13634, 13537};
  static constexpr std::array<UINT, 10> kDistances = {13515, 13921, 13972, 13635, 13542,
                                                      13633, 13821, 13822, 13823, 13841};

  CExcavatorKomatsuDiagnosticsDlg(CExcavator* excavator, VU21GenericDlg* parent);
  CExcavatorKomatsuDiagnosticsDlg();
  ~CExcavatorKomatsuDiagnosticsDlg() override;

  std::wstring TabName() override { return L"Komatsu"; }
  BOOL OnInitDialog() override;
  void Tick() override;
  double Value(UINT id) const;
  // The second check box's state kept from the last time the window closed.
  bool KeptSecondCheck() const { return m_keptSecondCheck; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  [[maybe_unused]] CExcavator* m_excavator = nullptr; // for what the interface will show
  bool m_keptSecondCheck = false;
  CBearingEdit m_heading;
  std::array<CVerticalAngleEdit, kAngles.size()> m_angles;
  std::array<CVerticalDistanceEdit, kDistances.size()> m_distances;
};
