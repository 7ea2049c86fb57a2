// CSorvikTransmittersDlg, "pzGPS Transmitters": a self-contained editor of the project's
// transmitter stations. It talks to neither the receiver nor the transmitters: it edits a copy
// of the station list and stores it in the project on OK. One tab per channel ("Ch-1" to "Ch-4")
// chooses the channel's transmitter, control point, height, measured-to mode and type; the
// fifth tab, "Transmitters", lists the stations and deletes them.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/TabbedDialogs.h"
#include "platform/mfc/CommonControls.h"
#include "project/SorvikTransmitterParams.h"

#include <vector>

class VU21BitmapButton;

class CSorvikTransmittersDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15039;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kTabs = 16337;
  static constexpr UINT kTransmitter = 15308;
  static constexpr UINT kControlPoint = 15292;
  static constexpr UINT kMeasuredTo = 15284;
  static constexpr UINT kType = 15323;
  static constexpr UINT kHeight = 15887;
  static constexpr UINT kSearch = 15091;
  static constexpr UINT kList = 15934;
  static constexpr UINT kCopy = 15025;
  static constexpr UINT kDelete = 15030;
  static constexpr int kTransmittersTab = 4;

  explicit CSorvikTransmittersDlg(CWnd* parent = nullptr);
  ~CSorvikTransmittersDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Runs over the template the setup dialog's "Transmitters" page shares, made a dialog of its
  // own (the page's template is a child window's).
  INT_PTR DoModal() override;

  const std::vector<CSorvikTransmitterParams>& WorkingList() const { return m_working; }
  CTabCtrl& Tabs() { return m_tabs; }
  CListCtrl& List() { return m_list; }

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnTransmitterChosen();
  afx_msg void OnControlPointChosen();
  afx_msg void OnTabChanging(NMHDR* header, LRESULT* result);
  afx_msg void OnTabChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnCopy();
  afx_msg void OnDelete();
  afx_msg void OnSearch();
  afx_msg void OnHeightChanged() {}
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  int Channel() const { return m_nTab + 1; }
  void Apply();
  void HideAll();
  void TabEntered();
  void TransmitterChosen();
  void FillLists();

  std::vector<CSorvikTransmitterParams> m_working;
  int m_nStationIndex = 0;
  int m_nTab = 0;
  CTabCtrl m_tabs;
  VU21ComboBox m_transmitter;
  VU21ComboBox m_controlPoint;
  VU21ComboBox m_measuredTo;
  VU21ComboBox m_type;
  CVerticalDistanceEdit m_height;
  CListCtrl m_list;
  VU21BitmapButton* m_pCopy = nullptr;
  VU21BitmapButton* m_pDelete = nullptr;
  VU21BitmapButton* m_pSearch = nullptr;
};
