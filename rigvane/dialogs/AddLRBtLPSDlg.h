// CAddLRBtLPSDlg: the small modal dialog in which the user enters or edits one total station
// reached over the long-range Bluetooth link: its name, its Bluetooth device address (six
// two-character groups joined by ":"), an optional pairing passkey, where on the machine it is
// used and whether it is in use. The caller fills the members before DoModal and reads them after
// OK; the dialog neither reads nor writes the machine file.
//
// An address of fewer than six groups shows the missing groups as "00" and writes them back as
// "00"; a location other than 1 or 2 shows the first item ("Idle") and is saved as 0. The passkey
// edit is masked.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/StringEdit.h"

#include <array>

class CAddLRBtLPSDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13199;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kName = 13800;
  static constexpr UINT kFirstGroup = 14762; // 14762..14767 the address groups
  static constexpr UINT kPasskey = 14768;
  static constexpr UINT kLocation = 13388;
  static constexpr UINT kInUse = 14881;
  static constexpr UINT kNameLabel = 14475;
  static constexpr UINT kAddressLabel = 14769;
  static constexpr UINT kPasskeyLabel = 14770;
  static constexpr UINT kLocationLabel = 14471;
  static constexpr UINT kInUseLabel = 14880;
  static constexpr int kGroups = 6;
  // The in-use button's text colours.
  static constexpr COLORREF kInUseColour = 65280;  // green
  static constexpr COLORREF kIdleColour = 255;     // red

  CAddLRBtLPSDlg(CWnd* parent, int flags);
  ~CAddLRBtLPSDlg() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // ---- The values edited (filled by the caller, read after OK) ----
  CString m_name;
  CString m_address;
  CString m_passkey;
  int m_location = 0; // 0 idle, 1 the first location, 2 the second
  bool m_inUse = false;
  bool m_singleLocation = false; // the machine has one location only
  bool m_mainAux = false;        // the locations are called main and auxiliary

  // ---- Views for tests and callers ----
  CNameEdit& NameEdit() { return m_nameEdit; }
  // 0..5 the address groups, 6 the passkey.
  CDescriptionEdit& DescriptionEdit(int index) { return m_edits[static_cast<size_t>(index)]; }
  VU21ComboBox& LocationCombo() { return m_locationCombo; }
  VU21BitmapButton* InUseButton() const { return m_inUseButton; }

  // The six groups an address shows: the text before each ":" in turn, the rest in the next
  // group, "00" for every group no text is left for.
  static std::array<CString, kGroups> SplitAddress(const CString& address);
  // The address written back: the groups joined by ":", an empty group after the first as "00".
  static CString JoinAddress(const std::array<CString, kGroups>& groups);

protected:
  afx_msg void OnInUse();
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

private:
  void SetLabels();
  void FillLocations();
  void ShowInUse();

  CNameEdit m_nameEdit;
  std::array<CDescriptionEdit, kGroups + 1> m_edits;
  VU21ComboBox m_locationCombo;
  VU21BitmapButton* m_inUseButton = nullptr;
};
