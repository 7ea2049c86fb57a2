// CHalvexTervascDiscoveryDlg: picks the base station a receiver's long-range Bluetooth link
// connects to. The receiver searches for bases and posts the end of each search; the dialog
// lists what it found (name, identifier, taken rover slots, signal, RSSI, position, address),
// draws the base the receiver is connected to in red and a full base in grey, and connects to
// the chosen base with the dialog's PIN or disconnects from the connected one.
//
// The dialog runs on the thread that owns it; the discovery list is only read there, after the
// receiver's posted end-of-search message.
#pragma once

#include "dovrel/gnss/JDiscoveryMessages.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"

#include <climits>
#include <memory>
#include <vector>

class CGNSSRadio;
class CGPS;
class VU21WaitCursor;

// One base found by the receiver's search, as the dialog shows it.
struct TervascDevice {
  int FirstWord = 0;
  CString Address;
  double Values[3] = {0.0, 0.0, 0.0};
  int Word = 0;
  int FreeRoverSlots = 0; // of three
  double Latitude = 0.0;  // radians
  double Longitude = 0.0; // radians
  double Height = 0.0;    // metres
  int Words[2] = {0, 0};
  CString Identifier;
  CString Name;
  BYTE Signal = 0; // percent
  BYTE RSSI = 0;
  int LastWord = 0;
};

// The receiver's record of a found service as a base: the service record carries the address,
// the three values, the flag, the free rover slots and the position; the device record the name
// and the two status bytes, which are the signal and the RSSI; the comment is the identifier.
TervascDevice TervascDeviceFromDiscovery(const gps_BTServiceDiscovery& found);

class CHalvexTervascDiscoveryDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15091;
  static constexpr UINT kList = 15931;
  static constexpr UINT kTitle = 16301;
  static constexpr UINT kStatus = 16177;
  static constexpr UINT kOk = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kRefresh = 15082;
  static constexpr UINT kCoords = 15024;
  static constexpr UINT kPin = 15076;
  static constexpr int kNone = INT_MAX;
  // Sent to the notify window when the dialog goes.
  static constexpr UINT kClosedMessage = 0x0402;

  // The receiver and the radio belong to the caller; `notify` may be null.
  CHalvexTervascDiscoveryDlg(CGPS* receiver, CWnd* parent, CGNSSRadio* radio, CWnd* notify);
  ~CHalvexTervascDiscoveryDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  VU21ListCtrl& List() { return m_list; }
  const std::vector<TervascDevice>& Devices() const { return m_devices; }
  int Selected() const { return m_selected; }
  const CString& Pin() const { return m_pin; }
  VU21BitmapButton* RefreshButton() const { return m_refresh; }
  VU21BitmapButton* PinButton() const { return m_pinButton; }
  VU21BitmapButton* CoordsButton() const { return m_coords; }
  bool Waiting() const { return m_wait != nullptr; }
  // The column widths kept from the last closing (empty before).
  static const std::vector<int>& SavedColumnWidths();

  // The sort value of a base for a column kind (1 name ... 8 height) and the comparison of two
  // values of a kind, as the list control sorts with them.
  static CString SortValue(const TervascDevice& device, int kind);
  static int CompareValues(int kind, const CString* a, const CString* b);

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnDiscoveryEnded(WPARAM, LPARAM);
  afx_msg void OnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnCustomDraw(NMHDR* header, LRESULT* result);
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnCoords() {}
  afx_msg void OnRefresh();
  afx_msg void OnPinButton();
  DECLARE_MESSAGE_MAP()

private:
  static CString SortValueOf(const void* dialog, int item, int kind);
  CString CellText(int record, int column) const;
  bool IsConnectedBase(int record) const;
  void SetStatus(UINT textId);
  void SetChooseStatus();
  void SaveColumnWidths();
  void Detach();
  bool AskPin(CString& pin);

  CGPS* m_receiver;
  CGNSSRadio* m_radio;
  CWnd* m_notify;
  VU21ListCtrl m_list;
  std::unique_ptr<VU21WaitCursor> m_wait;
  VU21BitmapButton* m_refresh = nullptr;
  VU21BitmapButton* m_coords = nullptr;
  VU21BitmapButton* m_pinButton = nullptr;
  int m_selected = kNone;
  std::vector<TervascDevice> m_devices;
  CString m_pin;
  bool m_attached = false;
};
