// CNavitronicCANDiagnosticsDlg: the diagnostics tab page of the two CAN controllers of the
// Navitronic family (CNavitronicCAN, and CNiveltronic3D in the page's Niveltronic mode). Ten
// times a second it shows every data byte of the four frames sent and the three received as
// two hexadecimal digits, the values decoded from them (distances in the user's unit, slopes as
// percent grades), the frame counters and the status bits. Only what changed since the last
// tick is written again. In the Niveltronic mode the steering frame and the measured table
// extensions, which that controller has not, are hidden.
//
// The page runs on the UI thread and only reads the controller (its kept bytes and counters).
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "pemrin/TabbedDialogs.h"

#include <array>

class CNavitronicCAN;
class CNiveltronic3D;

class CNavitronicCANDiagnosticsDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15068;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kTimerPeriodMs = 100;
  static constexpr int kFrames = 7;
  // The byte fields of each frame, in the order 0x323, 0x223, 0x243, 0x263 (sent), 0x1C3,
  // 0x2C3, 0x3C3 (received); each frame's eight ids are consecutive.
  static constexpr UINT kFirstByteIds[kFrames] = {15643, 15845, 15830, 15511, 15865, 15678, 15628};
  // Counters in the same order.
  static constexpr UINT kCountIds[kFrames] = {15651, 15857, 15838, 15519, 15873, 15689, 15636};
  // Single bytes in hexadecimal: 0x263 bytes 0 and 2, 0x3C3 bytes 0 and 2.
  static constexpr UINT kHexIds[4] = {15596, 15534, 15346, 15348};
  // Distances: 0x323 bytes 0-1, 2-3, 6-7; 0x223 bytes 0-1, 2-3, 4-5; 0x243 bytes 2-5; 0x263
  // bytes 3-4, 5-6; 0x1C3 bytes 0-1, 2-3; 0x2C3 bytes 4-5, 6-7; 0x3C3 bytes 3, 4, 5, 6.
  static constexpr int kDistances = 17;
  static constexpr UINT kDistanceIds[kDistances] = {15495, 15507, 15747, 15750, 15663, 15781,
                                                    15829, 15812, 15813, 15626, 15627, 15618,
                                                    15619, 15349, 15350, 15351, 15352};
  // Integers: 0x323 bytes 4-5, 0x243 bytes 0-1, 0x263 byte 1, 0x3C3 bytes 1 and 7.
  static constexpr int kIntegers = 5;
  static constexpr UINT kIntegerIds[kIntegers] = {15909, 15905, 15510, 15347, 15353};
  // Slopes: 0x223 bytes 6-7, 0x1C3 bytes 4-5 and 6-7, 0x2C3 bytes 0-1 and 2-3.
  static constexpr int kSlopes = 5;
  static constexpr UINT kSlopeIds[kSlopes] = {15893, 15617, 15913, 15687, 15690};
  // Bits 0 to 6 of 0x3C3 byte 2; then 0x263 byte 2 AND 0x77 not 0, its bit 3, its bit 7.
  static constexpr int kChecks = 10;
  static constexpr UINT kCheckIds[kChecks] = {15209, 15215, 15196, 15197, 15241,
                                              15229, 15242, 15169, 15174, 15156};
  // What the Niveltronic mode hides besides the steering frame's bytes and counter.
  static constexpr UINT kNiveltronicHidden[6] = {15750, 15663, 15781, 15893, 15626, 15627};

  // The controller outlives the page (it owns it); a null controller leaves the page as it was
  // made.
  CNavitronicCANDiagnosticsDlg(CNavitronicCAN* controller, VU21GenericDlg* owner);
  CNavitronicCANDiagnosticsDlg(CNiveltronic3D* controller, VU21GenericDlg* owner);
  ~CNavitronicCANDiagnosticsDlg() override;

  BOOL OnInitDialog() override;
  std::wstring TabName() override;
  bool NiveltronicMode() const { return m_niveltronic != nullptr; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void Refresh();
  void ShowDistance(int index, double metres);
  void ShowInteger(int index, int value);
  void ShowSlope(int index, double radians);

  CNavitronicCAN* m_navitronic = nullptr;
  CNiveltronic3D* m_niveltronic = nullptr;
  std::array<CDescriptionEdit, 8 * kFrames> m_bytes;
  std::array<CDescriptionEdit, 4> m_hex;
  std::array<CHorizontalDistanceEdit, kDistances> m_distances;
  std::array<CIntegerEdit, kIntegers> m_integers;
  std::array<CPercentGradeEdit, kSlopes> m_slopes;
  std::array<CIntegerEdit, kFrames> m_counts;
  std::array<VU21CheckBox, kChecks> m_checks;
};
