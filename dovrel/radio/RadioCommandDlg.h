// CRadioCommandDlg: what the set-up dialogs of the text-command radios (the two Alinco dialogs
// and the Arwest UHF dialog) share around their command channel.
//
// The dialog makes its channel when it opens (through the receiver's pipes after attaching to
// the receiver, or directly on the named port), posts itself its connect message from
// OnInitDialog so that it is painted first, and on that message connects: a radio that cannot
// be reached shows "Failed to connect to radio !" and cancels the dialog; otherwise the dialect
// reads the radio's settings into its combos and a keep-alive every 10 seconds keeps the radio
// in command mode. "Set" writes the settings in the dialect's order, each failure shown and the
// next write still run, then closes the channel. Cancel and destruction close it as well.
#pragma once

#include "dovrel/radio/RadioCommandChannel.h"
#include "dovrel/radio/RadioDlgFrame.h"

#include <functional>
#include <memory>

class CRadioCommandDlg : public CRadioDlgFrame {
public:
  static constexpr UINT kStatus = 15988;
  static constexpr UINT kArwestConnectMessage = 0x8016;
  static constexpr UINT kAlincoConnectMessage = 0x8017;
  static constexpr UINT_PTR kKeepAliveTimer = 1;
  static constexpr UINT kKeepAlivePeriod = 10000;

  ~CRadioCommandDlg() override;

  BOOL OnInitDialog() override;

  CRadioCommandChannel* Channel() const { return m_channel.get(); }

  void SetChannelWaits(const RadioCommandWaits& waits);
  void SetKeepAlivePeriod(UINT ms) { m_keepAlivePeriod = ms; }

protected:
  using CRadioDlgFrame::CRadioDlgFrame;

  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg LRESULT OnRadioConnect(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  virtual UINT ConnectMessage() const = 0;
  virtual CString DialogTitle() const = 0;
  virtual CString ChannelFailureText() const = 0;
  virtual std::unique_ptr<CRadioCommandChannel> CreateChannel() = 0;
  virtual void SetCaptions() = 0;
  virtual void FillCombos() = 0;
  virtual bool MovesButtonsOnWideDisplay() const { return false; }
  virtual void ReadSettings() = 0;
  virtual void WriteSettings() = 0;

  template <class Channel> std::unique_ptr<CRadioCommandChannel> MakeChannel() const
  {
    return MakeRadioLink<Channel, CRadioCommandChannel>();
  }
  template <class Channel> Channel& ChannelAs() const { return static_cast<Channel&>(*m_channel); }

  // Runs `write` after showing `progress` (when not negative); its failure shows `failure`.
  void Write(int progress, const std::function<int()>& write, const wchar_t* failure);

private:
  void StopKeepAlive();

  std::unique_ptr<CRadioCommandChannel> m_channel;
  bool m_hasWaits = false;
  bool m_timer = false;
  RadioCommandWaits m_waits;
  UINT m_keepAlivePeriod = kKeepAlivePeriod;
};
