// CBTDeviceDiscoveryDlg: the modal dialog in which the user picks the Bluetooth device the RFCOMM
// transport connects to, each time that transport opens. It lists the devices remembered in the
// site parameters, searches for devices in range on Refresh (remembering what it found), and on
// OK looks up the chosen device's serial-port channels; the transport then reads the chosen
// address and the channels from the dialog.
#pragma once

#include "dovrel/comms/BluetoothSearch.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class CBTDeviceDiscoveryDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15004;
  static constexpr UINT kList = 15928;
  static constexpr UINT kHeading = 16301;
  static constexpr UINT kStatus = 16177;
  static constexpr UINT kRefresh = 15082;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT_PTR kTimer = 31;
  static constexpr UINT kTimerPeriodMs = 200;
  static constexpr int kNone = INT_MAX;
  // Texts.
  static constexpr UINT IDS_HEADING = 15089;
  static constexpr UINT IDS_CHOOSE = 16066;
  static constexpr UINT IDS_SEARCHING = 15768;
  static constexpr UINT IDS_SEARCH_FAILED = 16065;
  static constexpr UINT IDS_REFRESH = 15712;
  static constexpr UINT IDS_NAME = 15776;
  static constexpr UINT IDS_ID = 15343;
  static constexpr UINT IDS_NO_SELECTION = 15627;
  static constexpr UINT IDS_CANNOT_CONNECT = 15153;
  static constexpr UINT kWaitCursorMessage = 16443;

  // The search is the platform's (unbound until it exists) unless a test gives another.
  explicit CBTDeviceDiscoveryDlg(CWnd* parent, CBluetoothSearch& search = CBluetoothSearch::Default());
  ~CBTDeviceDiscoveryDlg() override;

  BOOL OnInitDialog() override;

  // After OK: the chosen device and its serial-port channels, as the service search gave them.
  std::uint64_t ChosenAddress() const { return m_chosenAddress; }
  const std::vector<int>& Channels() const { return m_channels; }
  const CString& ChosenAddressText() const { return m_chosenAddressText; }
  int SelectedIndex() const { return m_selectedIndex; }
  const std::vector<gps_BTDevice>& Devices() const { return m_devices; }
  VU21ListCtrl& List() { return m_list; }
  VU21BitmapButton* RefreshButton() const { return m_refreshButton.get(); }

  // The "ID" column's text of an address: six upper-case hexadecimal bytes, most significant first.
  static CString AddressText(std::uint64_t address);
  // The text an address is remembered by: the decimal number.
  static CString RememberedText(std::uint64_t address);

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();
  afx_msg void OnRefresh();
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

private:
  static CString CellText(const void* dialog, int item, int column);
  static int CompareCells(int column, const CString* a, const CString* b);
  // Gives the list its rows and marks the preselected row (or the only one).
  void FillList();
  void SetStatus(UINT textId);

  CBluetoothSearch& m_search;
  std::uint64_t m_chosenAddress = 0;
  std::vector<int> m_channels;
  CString m_chosenAddressText;
  VU21ListCtrl m_list;
  std::vector<int> m_columnWidths;
  std::unique_ptr<VU21BitmapButton> m_refreshButton;
  int m_selectedIndex = kNone;
  std::vector<gps_BTDevice> m_devices;
  int m_preselectedRow = kNone;
  bool m_timerRunning = false;
};
