// CLightBarWizardDlg: the setup page on which the user configures the machine's light bars. Each
// light bar is one "LightBar" record of the machine file, chosen by its numeric ID; the page shows
// what it displays (one of the guidance sources the machine family added), how finely, its colour
// pattern, centred and inverted display and, where the family offers them, its 2D and
// automatic-mode sides. The page re-reads the records on every activation and writes the shown
// light bar back on leaving, before "Search" and before another ID is shown.
#pragma once

#include "rigvane/setup/LightBarControls.h"
#include "rigvane/setup/RigvanePage.h"

#include <array>
#include <vector>

class CLightBarWizardDlg : public CRigvanePage {
  DECLARE_DYNCREATE(CLightBarWizardDlg)

public:
  static constexpr UINT IDD = 13167;

  CLightBarWizardDlg();
  ~CLightBarWizardDlg() override;

  // Appends a guidance source: its Name, its text id and ten values (step 1 deadband, step 1
  // extents, ..., step 5 deadband, step 5 extents). Call before the page is shown.
  void AddGuidanceSource(const CString& name, UINT textId, const std::array<double, 10>& steps);

  // ---- Set by the machine family ----
  CString m_implementName; // ImplementName of every record written (the fixed blade's identifier)
  bool m_hide2D = true;    // hide the 2D group; store the 2D sides false and keep the 2D values
  bool m_hideAuto = true;  // hide the automatic-mode sides and store them false

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  // ---- For the tests ----
  CLightBarControls& Controls() { return m_controls; }
  const CString& CurrentId() const { return m_currentId; }

protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelendokId();
  afx_msg void OnBoxClicked(UINT id);
  afx_msg void OnSearch();
  afx_msg void OnIdentify() {}
  afx_msg void OnDeltaPosPattern(NMHDR* header, LRESULT* result);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void FillIdList();
  void LoadSelected();
  void SaveCurrent();

  std::vector<LightBarGuidanceSource> m_sources;
  CLightBarControls m_controls;
  CString m_currentId;
};
