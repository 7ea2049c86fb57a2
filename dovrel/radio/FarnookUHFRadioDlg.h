// CFarnookUHFRadioDlg: the configuration dialog of the control box's UHF radio (`mc::CUhf` and
// its variants).
//
// Like the box's frequency-hopping dialog it sends nothing to the radio itself: protocol, forward
// error correction, scrambling and channel are read and written through the driver. The protocol
// list comes from one of two tables, by the radio's kind (the Vantrel kind or the plain radios);
// each entry's number in its table is the protocol number written and its item data. The chosen
// protocol fixes what FEC and scrambling may be. The channel list is the radio's own (read again
// whenever it drops down); on a Vantrel radio a GMSK protocol cannot use the 6.25 and 10.0 kHz
// channels, which are then left out. "Set" writes and saves; a rejected save says so and reads
// the radio again, so the dialog shows what the radio holds.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"

#include <cstddef>
#include <memory>

class CGNSSRadio;
class CProgressCtrl;
class VU21BitmapButton;

namespace mc {
class CUhf;
}

class CFarnookUHFRadioDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 15111;
  static constexpr UINT kChannel = 15250;
  static constexpr UINT kChannelLabel = 16026;
  static constexpr UINT kProtocol = 15298;
  static constexpr UINT kProtocolLabel = 16228;
  static constexpr UINT kFEC = 15267;
  static constexpr UINT kFECLabel = 16067;
  static constexpr UINT kScrambling = 16484;
  static constexpr UINT kScramblingLabel = 16264;
  static constexpr UINT kSet = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kTitle = 15139;
  // Posted to itself from OnInitDialog; reading the radio starts when it arrives.
  static constexpr UINT kConnectMessage = 0x8016;
  // Sent to the owner window (wParam 0) before the driver binds.
  static constexpr UINT kConnectingMessage = 0x8028;

  // One protocol the dialog offers: its name and two flags. In the plain radios' table the FEC
  // flag is the fixed FEC setting (the first entry leaves FEC to the user) and the scrambling flag
  // the fixed scrambling setting; in the Vantrel table they say whether the user may switch FEC
  // and scrambling on.
  struct ProtocolDescription {
    const wchar_t* name;
    bool fec;
    bool scrambling;
  };
  static constexpr std::size_t kPlainProtocolCount = 6;
  static constexpr std::size_t kVantrelProtocolCount = 15;
  static const ProtocolDescription kPlainProtocols[kPlainProtocolCount];
  static const ProtocolDescription kVantrelProtocols[kVantrelProtocolCount];

  // `radio` is the driver when it is an `mc::CUhf` (not owned); `progress` (not owned, may be
  // null) is set to 0 when the dialog closes.
  CFarnookUHFRadioDlg(CWnd* parent, CGNSSRadio* radio, CProgressCtrl* progress);
  ~CFarnookUHFRadioDlg() override;
  CFarnookUHFRadioDlg(const CFarnookUHFRadioDlg&) = delete;
  CFarnookUHFRadioDlg& operator=(const CFarnookUHFRadioDlg&) = delete;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  mc::CUhf* Driver() const { return m_driver; }
  bool IsVantrel() const { return m_vantrel; }
  CProgressCtrl* CallerProgress() const { return m_progress; }
  VU21BitmapButton* SetButton() const { return m_setBtn.get(); }
  VU21BitmapButton* CancelSetupButton() const { return m_cancelBtn.get(); }

  // Adds each entry's name with its number as item data.
  void LoadProtocolCombo(const ProtocolDescription* table, std::size_t count);
  // The FEC and scrambling lists as protocol `protocol` allows them.
  void validateFEC(int protocol);
  void validateScrambler(int protocol);
  // Reads the radio through the driver into the lists; false (nothing changed) when the read
  // fails.
  bool RefreshConfigurations();
  // Refills the channel list from the radio and selects the radio's current channel (or, with
  // `keepChoice`, the channel the user has selected while it is still listed; else the first).
  void RefreshChannelList(bool keepChoice = false);

protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg LRESULT OnUHFConnect(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCbnSelchangeComboProtocol();
  afx_msg void OnCbnDropdownComboChannel();
  DECLARE_MESSAGE_MAP()

private:
  mc::CUhf* m_driver = nullptr;
  CWnd* m_owner = nullptr;
  CProgressCtrl* m_progress = nullptr;
  std::unique_ptr<VU21BitmapButton> m_setBtn;
  std::unique_ptr<VU21BitmapButton> m_cancelBtn;
  bool m_vantrel = false;
  VU21ComboBox m_channel;
  VU21ComboBox m_protocol;
  VU21ComboBox m_fec;
  VU21ComboBox m_scrambling;
};
