// CCopySorvikDataDlg: brings the transmitter stations of another project into the station list
// the caller edits. The operator picks a folder (the internal disk, a drive or the inbox) and a
// project file in it; the dialog lists that project's transmitters and on OK merges them by
// serial number: a transmitter already in the list takes the other project's firmware text,
// calibration table and adjustment time, any other is appended unassigned.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "project/SorvikTransmitterParams.h"

#include <vector>

class CCopySorvikDataDlg : public VU21GenericDlg {
  DECLARE_DYNCREATE(CCopySorvikDataDlg)
public:
  static constexpr UINT IDD = 15008;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kList = 15935;
  static constexpr UINT kProject = 15296;
  static constexpr UINT kFolder = 15309;
  static constexpr UINT kCopyFromLabel = 16037;
  static constexpr UINT kExplanation = 16068;

  CCopySorvikDataDlg(std::vector<CSorvikTransmitterParams>* target, CWnd* parent, UINT id = IDD);
  CCopySorvikDataDlg();

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Merges `source` into `target` by serial number (case-sensitive), in order: the first
  // matching station takes the firmware text, calibration table and adjustment time; a station
  // without a match is appended with its assignment cleared.
  static void Merge(const std::vector<CSorvikTransmitterParams>& source,
                    std::vector<CSorvikTransmitterParams>& target);

  const std::vector<CSorvikTransmitterParams>& Source() const { return m_source; }

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnProjectChosen();
  afx_msg void OnFolderChosen();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  void FillFolders();
  void FillProjects();
  void LoadProject();
  static void FreeTexts(CComboBox& combo);
  CString SelectedText(CComboBox& combo) const;

  VU21ListCtrl m_list;
  VU21ComboBox m_project;
  VU21ComboBox m_folder;
  std::vector<CSorvikTransmitterParams> m_source;
  int m_nSelectedFolder = 0;
  int m_nFolderCount = 0;
  std::vector<CSorvikTransmitterParams>* m_pTarget = nullptr;
};
