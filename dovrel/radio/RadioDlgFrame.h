// What the receiver radios' set-up dialogs share: the receiver or port they reach the radio
// through, the "Set" and "Cancel" buttons (moved to the foot of a wide display where the dialog
// asks for it), the receiver's window list while the dialog is up, the dialog's own progress bar
// and the caller's, the messages to the user, and the lists of values the dialogs fill and read.
// The two families built on it differ in the link they hold: CRadioSetupDlg a set-up link,
// CRadioCommandDlg a text-command channel with its keep-alive.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/GenericDlg.h"
#include "platform/mfc/Controls.h"

#include <cstddef>
#include <functional>
#include <memory>

class CGPS;
class CGNSSRadio;
class VU21BitmapButton;

struct RadioChoice {
  const wchar_t* text;
  int value;
};

class CRadioDlgFrame : public VU21GenericDlg {
public:
  static constexpr UINT kSet = 15074;
  static constexpr UINT kCancel = 15020;
  static constexpr UINT kTitle = 15139;
  static constexpr UINT kOwnProgress = 15941;

  ~CRadioDlgFrame() override;
  CRadioDlgFrame(const CRadioDlgFrame&) = delete;
  CRadioDlgFrame& operator=(const CRadioDlgFrame&) = delete;

  void DoDataExchange(CDataExchange* pDX) override;

  bool Direct() const { return m_direct; }
  CGPS* Receiver() const { return m_receiver; }
  CGNSSRadio* Radio() const { return m_radio; }
  const CString& PortName() const { return m_portName; }
  CProgressCtrl* OutsideProgress() const { return m_outsideProgress; }
  CProgressCtrl& OwnProgress() { return m_ownProgress; }
  VU21BitmapButton* SetButton() const { return m_setBtn; }
  VU21BitmapButton* CancelButton() const { return m_cancelBtn; }

  // Where the messages to the user go instead of a message box (tests read them).
  void SetMessageSink(std::function<void(const CString&)> sink) { m_messageSink = std::move(sink); }

protected:
  // Through the receiver's pipe to the radio on its port, or straight on the named serial port.
  CRadioDlgFrame(UINT templateId, CWnd* parent, CGPS* receiver, CGNSSRadio* radio, CProgressCtrl* outsideProgress);
  CRadioDlgFrame(UINT templateId, CWnd* parent, const CString& portName, CGNSSRadio* radio,
                 CProgressCtrl* outsideProgress);

  // The buttons (moved down on a wide display when `moveOnWideDisplay`), and the dialog on the
  // receiver's window list when it talks through the receiver.
  void OpenFrame(bool moveOnWideDisplay);
  // Undoes OpenFrame and gives the caller's progress bar back at 0.
  void CloseFrame();

  // The link of type `Link` for the way this dialog reaches the radio.
  template <class Link, class Base = Link> std::unique_ptr<Base> MakeRadioLink() const
  {
    if (m_direct)
      return std::make_unique<Link>(m_portName, m_radio, m_parent);
    return std::make_unique<Link>(m_parent, m_receiver, m_radio);
  }
  CWnd* OwnerWindow() const { return m_parent; }

  void Message(const CString& text);
  void Progress(int position);
  void SetOutsideProgress(int position);
  void Caption(UINT id, const wchar_t* text);

  template <std::size_t N> static void Fill(VU21ComboBox& combo, const RadioChoice (&choices)[N])
  {
    for (const RadioChoice& choice : choices)
      Add(combo, choice.text, choice.value);
  }
  static void Add(VU21ComboBox& combo, const wchar_t* text, int value);
  // Selects the entry holding `value`; false (selection unchanged) when none does.
  static bool SelectValue(VU21ComboBox& combo, int value);
  // The first entry, then the one holding `value` if there is one.
  static void SelectFirstThenValue(VU21ComboBox& combo, int value);
  // The value of the selected entry, `fallback` when none is selected.
  static int SelectedValue(VU21ComboBox& combo, int fallback = 0);
  // Selects entry `index` when the list has it.
  static void SelectListed(VU21ComboBox& combo, int index);
  static CString LoadedText(UINT id);
  // `read` up to `tries` times, until it succeeds.
  template <class Read> static bool Tried(Read&& read, int tries = 6)
  {
    for (int attempt = 0; attempt < tries; ++attempt)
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
  bool m_attached = false;
  std::function<void(const CString&)> m_messageSink;
};
