// CRadioSetupDlg: the frame the SL-command radios' configuration dialogs share (the Satel
// 3AS/M3 dialog, the two channel-table dialogs and the Bolvarn dialog).
//
// The dialog opens a set-up link to the radio (through the receiver's pipes, or on a port of
// this computer by name), posts itself kConnectMessage from OnInitDialog so that it is painted
// before connecting, and on that message connects and reads the radio's settings into its
// combos (each read tried up to kReadTries times). "Set" writes every setting whose combo has a
// selection, asks the radio to store them and closes the link; a failed write shows its message
// and the next write still follows. Cancel closes the link without writing.
//
// A dialect derives from this class and gives its link, its title, its combos, its reads and its
// writes. The link's notify window is the dialog's parent, which hears of each baud rate tried.
#pragma once

#include "dovrel/radio/RadioSetupLink.h"
#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "platform/mfc/Controls.h"

#include <functional>
#include <memory>

class CGPS;
class CGNSSRadio;
class VU21BitmapButton;

// One fixed item of a set-up combo: its text and its item data.
struct RadioChoice {
  const wchar_t* text;
  int value;
};

class CRadioSetupDlg : public VU21GenericDlg {
public:
  static constexpr UINT kSet = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kOwnProgress = 15941;
  // Posted to itself from OnInitDialog; connecting starts when it arrives.
  static constexpr UINT kConnectMessage = 0x8017;
  static constexpr int kReadTries = 6;

  ~CRadioSetupDlg() override;
  CRadioSetupDlg(const CRadioSetupDlg&) = delete;
  CRadioSetupDlg& operator=(const CRadioSetupDlg&) = delete;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  bool Direct() const { return m_direct; }
  CGPS* Receiver() const { return m_receiver; }
  CGNSSRadio* Radio() const { return m_radio; }
  const CString& PortName() const { return m_portName; }
  CProgressCtrl* OutsideProgress() const { return m_outsideProgress; }
  CProgressCtrl& OwnProgress() { return m_ownProgress; }
  VU21BitmapButton* SetupSetButton() const { return m_setBtn; }
  VU21BitmapButton* SetupCancelButton() const { return m_cancelBtn; }
  // The set-up link while the dialog has one (made in OnInitDialog, deleted in OnDestroy).
  CRadioSetupLink* SetupLink() const { return m_link.get(); }

  // Applied to the set-up link when it is made (tests shorten the link's waits).
  void SetLinkWaits(const RadioSetupLinkWaits& waits);
  // Where the failure messages go instead of a message box (a test's record).
  void SetMessageSink(std::function<void(const CString&)> sink) { m_messageSink = std::move(sink); }

protected:
  // Pass-through: through the receiver's pipes.
  CRadioSetupDlg(UINT templateId, CWnd* parent, CGPS* receiver, CGNSSRadio* radio,
                 CProgressCtrl* outsideProgress);
  // Direct: on the named port of this computer.
  CRadioSetupDlg(UINT templateId, CWnd* parent, const CString& portName, CGNSSRadio* radio,
                 CProgressCtrl* outsideProgress);

  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  // Connects and reads the radio; uses neither argument and returns 0.
  afx_msg LRESULT OnRadioConnect(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // The dialect.
  virtual CString DialogTitle() const = 0;
  // The message shown when the set-up link cannot be made.
  virtual CString LinkFailureText() const = 0;
  virtual std::unique_ptr<CRadioSetupLink> CreateLink() = 0;
  // The caption labels (start of OnInitDialog) and the combos' fixed items (once the link is made).
  virtual void SetCaptions() = 0;
  virtual void FillCombos() = 0;
  // The message the dialog posts itself to connect (each dialect may name its own).
  virtual UINT ConnectMessage() const { return kConnectMessage; }
  // Whether the own progress bar is hidden until "Set" (the Satel dialogs).
  virtual bool HidesOwnProgress() const { return true; }
  // Reads the radio's settings after a successful connection.
  virtual void ReadSettings() = 0;
  // After a connection that failed (the SL-command dialogs stay open with their lists empty).
  virtual void ConnectFailed() {}
  // Writes the selected settings ("Set"), before the save.
  virtual void WriteSettings() = 0;
  // Closes the link after the save.
  virtual void CloseAfterSet() { m_link->CommsClose(); }

  // The set-up link of the dialect's class, in the dialog's mode.
  template <class Link> std::unique_ptr<CRadioSetupLink> MakeLink()
  {
    if (m_direct)
      return std::make_unique<Link>(m_portName, m_radio, m_parent);
    return std::make_unique<Link>(m_parent, m_receiver, m_radio);
  }
  template <class Link> Link& LinkAs() const { return static_cast<Link&>(*m_link); }
  // The parent the dialog was made with: the set-up link's notify window.
  CWnd* OwnerWindow() const { return m_parent; }

  // A failure message box (or the test's sink).
  void Message(const CString& text);
  // The own progress bar's position.
  void Progress(int position);
  // The caller's progress bar, when there is one.
  void SetOutsideProgress(int position);
  // A caption label's text.
  void Caption(UINT id, const wchar_t* text);
  // Appends the items of a choice table, each with its value as item data.
  template <std::size_t N> static void Fill(VU21ComboBox& combo, const RadioChoice (&choices)[N])
  {
    for (const RadioChoice& choice : choices)
      combo.SetItemData(combo.AddString(choice.text, 0, 0), static_cast<DWORD_PTR>(choice.value));
  }
  // Selects the first item, then the one whose item data is `value`, if any.
  static void SelectFirstThenValue(VU21ComboBox& combo, int value);
  // The item data of the selection; -1 without one.
  static int ItemValue(VU21ComboBox& combo);
  // Selects the item whose data is `value`; false (no change) when none has it.
  static bool SelectItemValue(VU21ComboBox& combo, int value);
  // Selects item `index` when the list has it (no change otherwise).
  static void SelectListed(VU21ComboBox& combo, int index);
  // The string-table text `id`.
  static CString LoadedText(UINT id);
  // Runs `read` up to kReadTries times; true at its first success.
  template <class Read> static bool Tried(Read&& read)
  {
    for (int attempt = 0; attempt < kReadTries; ++attempt)
      if (read())
        return true;
    return false;
  }

private:
  void MoveButtonsForWideDisplay();

  CProgressCtrl m_ownProgress;
  CGPS* m_receiver = nullptr;
  CGNSSRadio* m_radio = nullptr;
  CWnd* m_parent = nullptr;
  CProgressCtrl* m_outsideProgress = nullptr;
  bool m_direct = false;
  CString m_portName;
  VU21BitmapButton* m_setBtn = nullptr;
  VU21BitmapButton* m_cancelBtn = nullptr;
  std::unique_ptr<CRadioSetupLink> m_link;
  bool m_attached = false;
  bool m_hasLinkWaits = false;
  RadioSetupLinkWaits m_linkWaits;
  std::function<void(const CString&)> m_messageSink;
};
