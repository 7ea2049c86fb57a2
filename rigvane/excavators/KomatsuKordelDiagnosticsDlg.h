// CKomatsuKordelDiagnosticsDlg ("Komatsu"): the diagnostics tab of the control box's advanced
// dozer data for the maker's machine: the record's words scaled as the controller sends them
// (hundredths, tenths, whole, the two 32-bit values times three), with the receiver's new-model
// switch, which the tab's check box sets.
//
// UI thread only; the control box and the receiver outlive the tab. Each refresh asks the control
// box for the record (its own request on the UI thread).
#pragma once

#include "dovrel/kordel/KordelPackets.h"
#include "pemrin/NumberEdits.h"
#include "rigvane/excavators/ExcavatorDiagnosticsDlg.h"

#include <array>

class CGPS;
class CKordel;

class CKomatsuKordelDiagnosticsDlg : public CExcavatorRefreshedTab {
  DECLARE_DYNCREATE(CKomatsuKordelDiagnosticsDlg)
public:
  static constexpr UINT IDD = 13143;
  static constexpr UINT_PTR kTimer = 69;
  static constexpr UINT kKeptCheck = 13229, kNewModel = 13259;
  // Fields and the record's byte offsets they show, by scaling.
  static constexpr std::array<UINT, 4> kHundredths = {13498, 13489, 13494, 13505};
  static constexpr std::array<std::size_t, 4> kHundredthsAt = {2, 4, 6, 8};
  static constexpr std::array<UINT, 6> kTenths = {13491, 13492, 13493, 13499, 13500, 13501};
  static constexpr std::array<std::size_t, 6> kTenthsAt = {18, 20, 22, 24, 26, 28};
  static constexpr std::array<UINT, 19> kWhole = {13736, 13734, 13735, 13737, 13710, 13711, 13712,
                                                  13714, 13715, 13716, 13943, 13944, 13945, 13949,
                                                  13950, 13951, 13557, 13558, 13559};
  static constexpr std::array<std::size_t, 19> kWholeAt = {10, 12, 14, 16, 30, 32, 34, 36, 38, 40,
                                                           42, 44, 46, 48, 50, 52, 64, 66, 68};
  static constexpr std::array<UINT, 2> kTripled = {13947, 13948};
  static constexpr std::array<std::size_t, 2> kTripledAt = {56, 60};

  CKomatsuKordelDiagnosticsDlg(CKordel* controlBox, CGPS* receiver, bool keptCheck, VU21GenericDlg* parent);
  CKomatsuKordelDiagnosticsDlg();
  ~CKomatsuKordelDiagnosticsDlg() override;

  std::wstring TabName() override { return L"Komatsu"; }
  BOOL OnInitDialog() override;
  void Tick() override;
  // The fields from one record (what Tick shows).
  void Show(const kordel_AdvDozerData& record);
  double Value(UINT id) const;
  bool KeptCheck() const { return m_keptCheck; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnNewModel();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CKordel* m_controlBox = nullptr;
  CGPS* m_receiver = nullptr;
  bool m_keptCheck = false;
  kordel_AdvDozerData m_record;
  std::array<CRealEdit, kHundredths.size() + kTenths.size()> m_reals;
  std::array<CIntegerEdit, kWhole.size() + kTripled.size()> m_integers;
};
