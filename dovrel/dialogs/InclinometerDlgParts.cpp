/*
 * Holds the controls of the calibration dialog and the operations that label, fill, enable and
 * paint them. Exchange must bind the controls to their windows before the other operations use
 * them. The two Set buttons are separate heap objects owned here, made after binding and deleted
 * with the dialog's window or, at the latest, by the destructor.
 */
#include "dovrel/dialogs/InclinometerDlgParts.h"

#include "dovrel/dialogs/DialogParts.h"
#include "pemrin/BitmapButton.h"
#include "platform/mfc/DataExchange.h"

namespace inclinometerdlg {

CalibrationControls::CalibrationControls()
{
  for (CalibrationAngleEdit* edit : {&pitch, &roll, &pitchOffset, &rollOffset})
    edit->m_value = kEmpty;
}

CalibrationControls::~CalibrationControls()
{
  DeleteSetButtons();
}

void CalibrationControls::Exchange(CDataExchange* pDX)
{
  DDX_SignedDegreesControl(pDX, kPitch, pitch);
  DDX_SignedDegreesControl(pDX, kRoll, roll);
  DDX_SignedDegreesControl(pDX, kPitchOffset, pitchOffset);
  DDX_SignedDegreesControl(pDX, kRollOffset, rollOffset);
  DDX_NameControl(pDX, kSerial, serial);
  DDX_NameControl(pDX, kName, name);
  DDX_Control(pDX, kOrientation, orientation);
  DDX_Control(pDX, kFilter, filter);
  DDX_Control(pDX, kCheck, check);
}

void CalibrationControls::SetLabels(CWnd& dlg)
{
  dlg.SetDlgItemText(16191, L"Attached To:");
  dlg.SetDlgItemText(16144, L"Serial #:");
  dlg.SetDlgItemText(16209, L"Orientation:");
  dlg.SetDlgItemText(16069, L"Filtering:");
  dlg.SetDlgItemText(16214, L"Pitch:");
  dlg.SetDlgItemText(16252, L"Roll:");
  dlg.SetDlgItemText(16216, L"Offset:");
  dlg.SetDlgItemText(16255, L"Offset:");
  dlg.SetDlgItemText(kCheck, L"Terminate:");
}

// Both scales start at 0 for off but then run in opposite directions: towards heavier filtering
// the hub values rise from 50 to 250, while the others fall from 10 to 1. With onlyOff the list
// holds just the first entry.
void CalibrationControls::FillFilter(bool hubLevels, bool onlyOff)
{
  const OrientationItem levels[5] = {{L"0 (Off)", 0},
                                     {L"1 (Light)", hubLevels ? 50u : 10u},
                                     {L"2", hubLevels ? 130u : 5u},
                                     {L"3", hubLevels ? 190u : 2u},
                                     {L"4 (Heavy)", hubLevels ? 250u : 1u}};
  Fill(filter, std::span<const OrientationItem>(levels, onlyOff ? 1 : 5));
}

void CalibrationControls::MakeSetButtons(CWnd* dlg)
{
  // A repeated call replaces the earlier pair instead of leaking it.
  DeleteSetButtons();
  setPitch = sensordlg::MakeTextButton(dlg, kSetPitch, L"Set");
  setRoll = sensordlg::MakeTextButton(dlg, kSetRoll, L"Set");
}

void CalibrationControls::DeleteSetButtons()
{
  delete setPitch;
  delete setRoll;
  // Null pointers make a second call harmless, as when the destructor follows OnDestroy.
  setPitch = setRoll = nullptr;
}

void CalibrationControls::ShowSetButtons()
{
  for (VU21BitmapButton* button : {setPitch, setRoll})
    if (button && button->GetSafeHwnd())
      button->ShowWindow(SW_SHOW);
}

void CalibrationControls::PaintSetButtons(bool pitchPressed, bool rollPressed)
{
  using sensordlg::kDefaultColour;
  auto paint = [](VU21BitmapButton* button, bool pressed) {
    // The two states differ only in the caption colour. A button without a window is skipped.
    if (button && button->GetSafeHwnd())
      button->Update(L"Set", kDefaultColour, kDefaultColour, kDefaultColour, nullptr,
                     pressed ? kPressedCaption : kDefaultColour, TRUE);
  };
  paint(setPitch, pitchPressed);
  paint(setRoll, rollPressed);
}

// With Set pressed, the axis takes a typed angle and its offset is read-only, because it is
// calculated; released, the roles swap. The other axis goes back to a read-only angle and an
// editable offset.
void CalibrationControls::SetEditModes(bool pitchAxis, bool pressed)
{
  CalibrationAngleEdit& value = pitchAxis ? pitch : roll;
  CalibrationAngleEdit& offset = pitchAxis ? pitchOffset : rollOffset;
  (pitchAxis ? roll : pitch).SetReadOnly(TRUE);
  (pitchAxis ? rollOffset : pitchOffset).SetReadOnly(FALSE);
  value.SetReadOnly(pressed ? FALSE : TRUE);
  offset.SetReadOnly(pressed ? TRUE : FALSE);
}

void CalibrationControls::Enable(CWnd& dlg, VU21BitmapButton* ok, bool on)
{
  const BOOL enable = on ? TRUE : FALSE;
  for (CWnd* control : std::initializer_list<CWnd*>{&pitchOffset, &rollOffset, &serial, &name, &pitch, &roll})
    control->EnableWindow(enable);
  orientation.EnableWindow(enable);
  for (VU21BitmapButton* button : {setPitch, setRoll})
    if (button && button->GetSafeHwnd())
      button->EnableWindow(enable);
  for (UINT label : kLabels)
    if (CWnd* item = dlg.GetDlgItem(label))
      item->EnableWindow(enable);
  if (CWnd* title = dlg.GetDlgItem(kTitle))
    title->EnableWindow(enable);
  // OK is hidden rather than greyed. The bitmap button is used if it has a window, otherwise the
  // plain dialog item.
  if (ok && ok->GetSafeHwnd())
    ok->ShowWindow(on ? SW_SHOW : SW_HIDE);
  else if (CWnd* item = dlg.GetDlgItem(kOk))
    item->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

// Empty text becomes kEmpty without being parsed, so callers can tell a cleared edit from a typed
// zero.
double CalibrationControls::Typed(CalibrationAngleEdit& edit)
{
  CString text;
  edit.GetWindowText(text);
  return text.IsEmpty() ? kEmpty : edit.Parse(text);
}

void CalibrationControls::ShowValues(bool& writing)
{
  for (CalibrationAngleEdit* edit : {&pitch, &roll, &pitchOffset, &rollOffset})
    sensordlg::Redisplay(*edit, writing);
}

} // namespace inclinometerdlg
