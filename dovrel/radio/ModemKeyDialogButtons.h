// "OK" (15074) and "Cancel" (15020) of the internal radios' small set-up dialogs (country, GSM,
// direct port) as the framework's bitmap buttons, made at start-up and gone with the window.
#pragma once

#include "pemrin/BitmapButton.h"

#include <memory>

struct ModemKeyDialogButtons {
  void Create(CWnd* dialog, const wchar_t* okText)
  {
    constexpr COLORREF kDefault = static_cast<COLORREF>(-1);
    ok = std::make_unique<VU21BitmapButton>(dialog, 15074, okText, kDefault, kDefault, kDefault, nullptr, kDefault, 0,
                                            false);
    cancel = std::make_unique<VU21BitmapButton>(dialog, 15020, L"Cancel", kDefault, kDefault, kDefault, nullptr,
                                                kDefault, 0, false);
  }
  void Reset()
  {
    ok.reset();
    cancel.reset();
  }

  std::unique_ptr<VU21BitmapButton> ok;
  std::unique_ptr<VU21BitmapButton> cancel;
};
