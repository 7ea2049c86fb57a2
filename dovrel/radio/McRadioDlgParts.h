// What the control box's two radio dialogs share: texts of the library's string table for their
// labels and the framework's text buttons over their template controls.
#pragma once

#include "pemrin/BitmapButton.h"

#include <memory>

namespace mc_radio_dlg {

// String ids of the texts both dialogs show.
inline constexpr UINT kSetText = 15797;
inline constexpr UINT kCancelText = 15152;
inline constexpr UINT kChannelText = 15158;
inline constexpr UINT kProtocolText = 15671;
inline constexpr UINT kConnectFailedText = 15222;
inline constexpr UINT kSaveFailedText = 16096;

inline CString Text(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The label `id` of `dlg` shows string `textId`.
inline void SetLabel(CWnd& dlg, UINT id, UINT textId)
{
  if (CWnd* label = dlg.GetDlgItem(static_cast<int>(id)))
    label->SetWindowText(Text(textId));
}

// A text button of the framework over the template control `id`, showing string `textId`.
inline std::unique_ptr<VU21BitmapButton> TextButton(CWnd* dlg, UINT id, UINT textId)
{
  constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
  const CString text = Text(textId);
  return std::make_unique<VU21BitmapButton>(dlg, id, text.GetString(), kDefault, kDefault, kDefault, nullptr,
                                            kDefault, 0, false);
}

// Tells the owner window, when there is one, that the radio is being connected (`message`,
// wParam 0).
inline void NotifyConnecting(CWnd* owner, UINT message)
{
  if (owner && owner->GetSafeHwnd())
    owner->SendMessage(message, 0, 0);
}

} // namespace mc_radio_dlg
