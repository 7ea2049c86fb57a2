// CLightBarDlg: the modal counterpart of the light-bar setup page. It offers the same choices for
// each light bar but works on a list of light-bar entries its owner hands in (SetLightBars) and
// takes back after the run (GetLightBars) instead of on the machine file. The list holds at most
// one entry per ID, in ordinal order of the ID text; entries whose ID does not read as a non-zero
// number are never shown and come back unchanged. A light bar is saved into the list when another
// ID is chosen, before "Search" and on OK; Cancel loses only the shown light bar's changes.
#pragma once

#include "pemrin/GenericDlg.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/setup/LightBarControls.h"

#include <array>
#include <cwchar>
#include <map>
#include <vector>

class CLightBarDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13144;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;

  explicit CLightBarDlg(CWnd* parent = nullptr, UINT option = 0);
  ~CLightBarDlg() override;

  // Appends a guidance source: its Name, its text id and ten values (step 1 deadband, step 1
  // extents, ..., step 5 deadband, step 5 extents). Call before the run.
  void AddGuidanceSource(const CString& name, UINT textId, const std::array<double, 10>& steps);
  // Empties the list and stores a copy of each entry under its ID (the last of equal IDs stays).
  void SetLightBars(const std::vector<LightBarEntry>& entries);
  // Empties `entries` and appends a copy of every entry of the list, in ID order.
  void GetLightBars(std::vector<LightBarEntry>& entries) const;

  // A light bar the dialog starts for an ID it has no entry for: every number 0, Centred true.
  static LightBarEntry FreshEntry();

  // ---- Set by the owner ----
  CString m_implementName;       // ImplementName of every saved entry (the fixed blade's identifier)
  bool m_hide2D = true;          // hide the 2D group; save the 2D sides false and keep the 2D values
  bool m_hideAuto = true;        // hide the automatic-mode sides and save them false
  bool m_hideExtraLabel = false; // hide label 14114

  BOOL OnInitDialog() override;

  // ---- For the tests ----
  CLightBarControls& Controls() { return m_controls; }
  const CString& CurrentId() const { return m_currentId; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnSelendokId();
  afx_msg void OnBoxClicked(UINT id);
  afx_msg void OnSearch();
  afx_msg void OnIdentify() {}
  afx_msg void OnDeltaPosPattern(NMHDR* header, LRESULT* result);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  // Ordinal, case-sensitive order of the ID texts ("10" before "2").
  struct OrdinalLess {
    bool operator()(const CString& a, const CString& b) const
    {
      return std::wcscmp(a.GetString(), b.GetString()) < 0;
    }
  };

  void FillIdList();
  void LoadShown();
  void SaveCurrent();

  std::vector<LightBarGuidanceSource> m_sources;
  std::map<CString, LightBarEntry, OrdinalLess> m_lightBars;
  CLightBarControls m_controls;
  CString m_currentId;
};
