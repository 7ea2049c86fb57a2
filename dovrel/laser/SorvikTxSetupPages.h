// The two pages of the transmitter setup dialog. "Transmitters" (CSorvikTxSetupTabDlg) keeps the
// project's list of laser transmitters: it adds and deletes them, downloads a transmitter's
// calibration table over the serial port chosen on the page, and copies transmitter data from
// another project. "Channel" (CSorvikChannelSetupTabDlg) shows the four channels with their
// transmitter, control point and height, and opens the channel dialog for one of them. Both work
// directly on the project's station list, which the setup dialog saved when it opened.
#pragma once

#include "dovrel/laser/SorvikTransmitter.h"
#include "pemrin/TabbedDialogs.h"
#include "pemvis/COMPortCombo.h"
#include "platform/mfc/CommonControls.h"

class CpzGPS;
class CSorvikTXSetupDlg;
class VU21BitmapButton;

class CSorvikTxSetupTabDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15039;
  static constexpr UINT kList = 15934;
  static constexpr UINT kPort = 15252;
  static constexpr UINT kAdd = 15003;
  static constexpr UINT kDelete = 15030;
  static constexpr UINT kDownload = 15032;
  static constexpr UINT kCalibration = 15005;
  static constexpr UINT kCopy = 15025;

  explicit CSorvikTxSetupTabDlg(CSorvikTXSetupDlg* setup);
  ~CSorvikTxSetupTabDlg() override;

  void SetReceiver(CpzGPS* receiver) { m_pReceiver = receiver; }
  // The link waits of the calibration download and of the level calibration's transmitter
  // exchanges (the system's by default).
  void SetTransmitterWaits(const SorvikTransmitterWaits& waits) { m_waits = waits; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int OnSetActive() override;
  int OnKillActive() override { return 1; }

  void Refill();
  CListCtrl& List() { return m_list; }
  CCOMPortCombo& PortCombo() { return m_port; }
  VU21BitmapButton* Button(UINT id) const;

protected:
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnDownload();
  afx_msg void OnCalibration();
  afx_msg void OnCopy();
  afx_msg void OnPortChosen();
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  int SelectedRow() const;
  void ShowRowButtons();
  bool Download(int row);

  CSorvikTXSetupDlg* m_pSetup;
  CpzGPS* m_pReceiver = nullptr;
  CListCtrl m_list;
  CCOMPortCombo m_port;
  int m_nSelected = 0;
  int m_nPending = -1; // a row to select at the next refill in place of the selected one
  VU21BitmapButton* m_buttons[5] = {};
  SorvikTransmitterWaits m_waits;
};

class CSorvikChannelSetupTabDlg : public VU21TabDialog {
public:
  static constexpr UINT IDD = 15034;
  static constexpr UINT kList = 15934;
  static constexpr UINT kEdit = 15035;

  explicit CSorvikChannelSetupTabDlg(CSorvikTXSetupDlg* setup);
  ~CSorvikChannelSetupTabDlg() override;

  void SetReceiver(CpzGPS* receiver) { m_pReceiver = receiver; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  int OnSetActive() override;
  int OnKillActive() override { return 1; }

  void Refill();
  CListCtrl& List() { return m_list; }
  VU21BitmapButton* EditButton() const { return m_pEdit; }

protected:
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnEditChannel();
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

private:
  CSorvikTXSetupDlg* m_pSetup;
  CpzGPS* m_pReceiver = nullptr;
  CListCtrl m_list;
  int m_nSelected = 0;
  VU21BitmapButton* m_pEdit = nullptr;
};
