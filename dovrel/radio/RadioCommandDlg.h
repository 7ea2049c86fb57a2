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
#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "platform/mfc/Controls.h"

#include <functional>
#include <memory>

class CGPS;
class CGNSSRadio;
class VU21BitmapButton;

class CRadioCommandDlg : public VU21GenericDlg {
public:
  static constexpr UINT kSet = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kStatus = 15988;
  static constexpr UINT kOwnProgress = 15941;
  static constexpr UINT kArwestConnectMessage = 0x8016;
  static constexpr UINT kAlincoConnectMessage = 0x8017;
  static constexpr UINT_PTR kKeepAliveTimer = 1;
  static constexpr UINT kKeepAlivePeriod = 10000;
  static constexpr int kQueryTries = 6;

  ~CRadioCommandDlg() override;
  CRadioCommandDlg(const CRadioCommandDlg&) = delete;
  CRadioCommandDlg& operator=(const CRadioCommandDlg&) = delete;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  bool Direct() const { return m_direct; }
  CGNSSRadio* Radio() const { return m_radio; }
  const CString& PortName() const { return m_portName; }
  CProgressCtrl& OwnProgress() { return m_ownProgress; }
  VU21BitmapButton* SetButton() const { return m_setBtn; }
  VU21BitmapButton* CancelButton() const { return m_cancelBtn; }
  CRadioCommandChannel* Channel() const { return m_channel.get(); }

  // Applied to the channel when it is made (tests shorten its waits).
  void SetChannelWaits(const RadioCommandWaits& waits);
  // The keep-alive period in ms (10 s; tests shorten it).
  void SetKeepAlivePeriod(UINT ms) { m_keepAlivePeriod = ms; }
  // Where the messages go instead of a message box (a test's record).
  void SetMessageSink(std::function<void(const CString&)> sink) { m_messageSink = std::move(sink); }

protected:
  CRadioCommandDlg(UINT templateId, CWnd* parent, CGPS* receiver, CGNSSRadio* radio,
                   CProgressCtrl* outsideProgress);
  CRadioCommandDlg(UINT templateId, CWnd* parent, const CString& portName, CGNSSRadio* radio,
                   CProgressCtrl* outsideProgress);

  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  // Connects and reads the radio; uses neither argument and returns 0.
  afx_msg LRESULT OnRadioConnect(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // The dialect.
  virtual UINT ConnectMessage() const = 0;
  virtual CString DialogTitle() const = 0;
  // The message shown when the channel object cannot be made.
  virtual CString ChannelFailureText() const = 0;
  virtual std::unique_ptr<CRadioCommandChannel> CreateChannel() = 0;
  virtual void SetCaptions() = 0;
  virtual void FillCombos() = 0;
  // Whether the buttons move to the bottom edge on a wide display.
  virtual bool MovesButtonsOnWideDisplay() const { return false; }
  // After a successful connect: the radio's settings into the combos.
  virtual void ReadSettings() = 0;
  // "Set": the writes in order, before the save.
  virtual void WriteSettings() = 0;

  // The channel of the dialect's class in the dialog's mode, the parent told of the rates tried.
  template <class Channel> std::unique_ptr<CRadioCommandChannel> MakeChannel()
  {
    if (m_direct)
      return std::make_unique<Channel>(m_portName, m_radio, m_parent);
    return std::make_unique<Channel>(m_parent, m_receiver, m_radio);
  }
  template <class Channel> Channel& ChannelAs() const { return static_cast<Channel&>(*m_channel); }

  void Message(const CString& text);
  // A write: runs it after moving the own progress bar, shows `failure` when it fails.
  void Write(int progress, const std::function<int()>& write, const wchar_t* failure);
  void Progress(int position);
  void Caption(UINT id, const wchar_t* text);
  // Runs `query` up to kQueryTries times; true at its first success.
  template <class Query> static bool Tried(Query&& query)
  {
    for (int attempt = 0; attempt < kQueryTries; ++attempt)
      if (query())
        return true;
    return false;
  }

  // One fixed combo item: its text and its item data.
  struct Choice {
    const wchar_t* text;
    int value;
  };
  template <std::size_t N> static void Fill(VU21ComboBox& combo, const Choice (&choices)[N])
  {
    for (const Choice& choice : choices)
      Add(combo, choice.text, choice.value);
  }
  static void Add(VU21ComboBox& combo, const wchar_t* text, int value);
  // Selects the item whose item data is `value`; false (selection untouched) when none has it.
  static bool SelectValue(VU21ComboBox& combo, int value);
  // The selected item's data (`fallback` without a selection).
  static int SelectedValue(VU21ComboBox& combo, int fallback = 0);

private:
  void MoveButtonsForWideDisplay();
  void StopKeepAlive();

  CProgressCtrl m_ownProgress;
  CGPS* m_receiver = nullptr;
  CGNSSRadio* m_radio = nullptr;
  CWnd* m_parent = nullptr;
  CProgressCtrl* m_outsideProgress = nullptr;
  bool m_direct = false;
  CString m_portName;
  VU21BitmapButton* m_setBtn = nullptr;
  VU21BitmapButton* m_cancelBtn = nullptr;
  std::unique_ptr<CRadioCommandChannel> m_channel;
  bool m_attached = false;
  bool m_hasWaits = false;
  bool m_timer = false;
  RadioCommandWaits m_waits;
  UINT m_keepAlivePeriod = kKeepAlivePeriod;
  std::function<void(const CString&)> m_messageSink;
};
