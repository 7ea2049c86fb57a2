// CKomatsuD51QelvtoWEDiagnosticsDlg ("QelvtoKMT"): the diagnostics tab of the fifteen values the
// maker's dozer keeps for the outside maker's slope system (CVodozoriDozer::D51QelvtoWEData),
// each in the field of its kind: angles (the eighth shown negated), distances, a real, grades and
// bearings; an unset value shows empty.
//
// UI thread only; the dozer outlives the tab.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GradeEdit.h"
#include "pemrin/NumberEdits.h"
#include "rigvane/dozers/VodozoriDozer.h"
#include "rigvane/excavators/ExcavatorDiagnosticsDlg.h"

#include <array>

class CKomatsuD51QelvtoWEDiagnosticsDlg : public CExcavatorRefreshedTab {
  DECLARE_DYNCREATE(CKomatsuD51QelvtoWEDiagnosticsDlg)
public:
  static constexpr UINT IDD = 13028;
  static constexpr UINT_PTR kTimer = 69;
  // The field of value n (from 1) at index n - 1.
  static constexpr std::array<UINT, 15> kFields = {13749, 13778, 13702, 13809, 13612, 13626, 13908, 13836,
                                                   13699, 14006, 13490, 13502, 13981, 13980, 13979};

  CKomatsuD51QelvtoWEDiagnosticsDlg(CVodozoriDozer* dozer, VU21GenericDlg* parent);
  CKomatsuD51QelvtoWEDiagnosticsDlg();
  ~CKomatsuD51QelvtoWEDiagnosticsDlg() override;

  std::wstring TabName() override { return L"QelvtoKMT"; }
  BOOL OnInitDialog() override;
  void Tick() override;
  // The fields from one record (what Tick shows).
  void Show(const CVodozoriDozer::D51QelvtoWEData& data);
  // The value field `id` holds (2e-308: empty).
  double Value(UINT id) const;

protected:
  void DoDataExchange(CDataExchange* pDX) override;

private:
  CVodozoriDozer* m_dozer = nullptr;
  // By value number: 1, 2, 7, 8, 12 angles; 3, 6, 11 vertical and 4, 5 horizontal distances;
  // 10 a real; 13, 14 grades; 9, 15 bearings.
  std::array<CVerticalAngleEdit, 5> m_angles;
  std::array<CVerticalDistanceEdit, 3> m_heights;
  std::array<CHorizontalDistanceEdit, 2> m_distances;
  CRealEdit m_real;
  std::array<CGradeEdit, 2> m_grades;
  std::array<CBearingEdit, 2> m_bearings;
  std::array<double, 15> m_shown{};
};
