// CKomatsuDiagnosticsDlg ("Komatsu"): the diagnostics tab of the machine interface's blade data
// that the GNSS receiver holds: the body antenna's phase centre, the cutting edge's ends, the
// body geometry (thousandths, cut toward zero), the error and cylinder states with their texts,
// the blade type, the five machine-data flags and one entry of the blade calibration table
// (thousandths). An integer field given the largest int shows empty.
//
// UI thread only; the receiver copies its values under its own lock and outlives the tab.
#pragma once

#include "pemrin/CheckBox.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "rigvane/excavators/ExcavatorDiagnosticsDlg.h"

#include <array>
#include <map>
#include <mutex>

class CGPS;

// What one refresh reads of the receiver.
struct KomatsuReceiverReadout {
  std::array<double, 3> apc{}, left{}, right{};
  // Idler left and right, sprocket left and right (each a triple), then their four ground
  // distances and the shoe width.
  std::array<std::array<double, 3>, 4> body{};
  std::array<double, 5> scalars{};
  std::array<bool, 5> flags{};
  int errorStatus = 0, cylinder = 0, alarm = 0, bladeType = 0;
};

namespace komatsu_diagnostics {

inline constexpr int kNoValue = 2147483647;
// Thousandths cut toward zero; kNoValue for 2e-308 or a value beyond the integers.
int Thousandths(double value);
// The texts of the error states and cylinders (empty for other values).
const wchar_t* ErrorText(int status);
const wchar_t* CylinderText(int cylinder);

} // namespace komatsu_diagnostics

class CKomatsuDiagnosticsDlg : public CExcavatorRefreshedTab {
  DECLARE_DYNCREATE(CKomatsuDiagnosticsDlg)
public:
  static constexpr UINT IDD = 13063;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr std::array<UINT, 9> kReals = {13512, 13513, 13514, 13491, 13492,
                                                 13493, 13499, 13500, 13501};
  // Idler left, idler right, sprocket left, sprocket right: the triple's three, then the scalar.
  static constexpr std::array<UINT, 16> kBody = {13710, 13711, 13712, 13713, 13714, 13715, 13716, 13717,
                                                 13943, 13944, 13945, 13946, 13949, 13950, 13951, 13952};
  static constexpr UINT kErrorCode = 13976, kErrorText = 13977, kCylinderCode = 13585, kCylinderText = 13586;
  static constexpr UINT kAlarm = 13467, kBladeType = 13506, kTableIndex = 13546, kTableValue = 13549;
  static constexpr std::array<UINT, 5> kFlags = {13230, 13251, 13237, 13261, 13231};

  CKomatsuDiagnosticsDlg(CGPS* receiver, VU21GenericDlg* parent);
  CKomatsuDiagnosticsDlg();
  ~CKomatsuDiagnosticsDlg() override;

  std::wstring TabName() override { return L"Komatsu"; }
  BOOL OnInitDialog() override;
  void Tick() override;
  // The fields from one readout (what Tick shows).
  void Show(const KomatsuReceiverReadout& readout);
  // The shown values, for the tests: a real, an integer, a text, a check.
  double Real(UINT id) const;
  int Integer(UINT id) const;
  CString Description(UINT id) const;
  bool Checked(UINT id) const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;

private:
  void ShowTableEntry();

  CGPS* m_receiver = nullptr;
  std::mutex m_tableLock;
  std::map<int, double> m_table; // under m_tableLock
  int m_tableIndex = 0;
  std::array<CRealEdit, kReals.size()> m_reals;
  std::array<CIntegerEdit, kBody.size()> m_body;
  CIntegerEdit m_errorCode, m_cylinderCode, m_alarm, m_bladeType, m_index, m_value;
  CDescriptionEdit m_errorText, m_cylinderText;
  std::array<bool, kFlags.size()> m_flags{};
};
