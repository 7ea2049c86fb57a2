// CExcavatorCalibrationDiagnosticsDlg ("Calibration"): the diagnostics tab of the distances from
// the boom pivot to the middle of the attachment's edge (horizontal, vertical, slope) and, on a
// site with slew, the excavator's slew record (its first integer, the next four as two hex
// digits each, and its five values). On a site without slew only the three distances show.
//
// UI thread only; the excavator outlives the tab.
#pragma once

#include "pemrin/AngleEdit.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/NumberEdits.h"
#include "pemrin/StringEdit.h"
#include "rigvane/excavators/ExcavatorDiagnosticsDlg.h"
#include "rigvane/excavators/ExcavatorPagePicture.h"

#include <array>
#include <optional>

class CExcavator;

class CExcavatorCalibrationDiagnosticsDlg : public CExcavatorRefreshedTab {
  DECLARE_DYNCREATE(CExcavatorCalibrationDiagnosticsDlg)
public:
  static constexpr UINT IDD = 13114;
  static constexpr UINT_PTR kTimer = 70;
  static constexpr UINT kTitle = 13238;
  static constexpr std::array<UINT, 3> kDistances = {13709, 14007, 13594}; // horizontal, vertical, slope
  static constexpr UINT kFirst = 14010;
  static constexpr std::array<UINT, 4> kHex = {14009, 14008, 14016, 14017}; // integers 3, 2, 4, 5
  static constexpr std::array<UINT, 5> kValues = {14013, 14015, 14012, 14011,
                                                  14014}; // bearing, height, bearings
  static constexpr int kPicture = 14022, kBitmap = 13032;

  CExcavatorCalibrationDiagnosticsDlg(CExcavator* excavator, VU21GenericDlg* parent);
  CExcavatorCalibrationDiagnosticsDlg();
  ~CExcavatorCalibrationDiagnosticsDlg() override;

  // The site's slew setting in place of the site's (a test's seam; unset: the site's).
  void SetSlewForTest(std::optional<bool> slew) { m_slewForTest = slew; }

  std::wstring TabName() override;
  BOOL OnInitDialog() override;
  void Tick() override;
  double Distance(int index) const { return m_shownDistances[static_cast<std::size_t>(index)]; }
  CString Hex(int index) const { return m_hex[static_cast<std::size_t>(index)].Value(); }
  int First() const { return m_first.Value(); }
  double SlewValue(int index) const { return m_shownValues[static_cast<std::size_t>(index)]; }
  bool Slew() const { return m_slew; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CExcavator* m_excavator = nullptr;
  std::optional<bool> m_slewForTest;
  bool m_slew = false;
  std::array<CVerticalDistanceEdit, 3> m_distances;
  CIntegerEdit m_first;
  std::array<CDescriptionEdit, 4> m_hex;
  std::array<CBearingEdit, 4> m_bearings;
  CVerticalDistanceEdit m_height;
  std::array<double, 3> m_shownDistances{};
  std::array<double, 5> m_shownValues{};
  excavator_pages::PagePicture m_picture{kPicture, kBitmap};
};
