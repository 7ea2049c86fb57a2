// The configurable question a run asks before an export overwrites a file: a text (which may
// hold one "%s"), a caption, the platform's message-box style, a value, two flags, and an
// optional callback that answers instead of the platform's message box.
#pragma once

#include "orbisk/ieObjects/IEInterfaces.h"
#include "platform/base/WinTypes.h"

class CIEMessageBox {
public:
  IE_DECLARE_ALLOCATION
  using Callback = int (*)(HWND window, const qelv_text::CQelvStringT<wchar_t>& text,
                           const qelv_text::CQelvStringT<wchar_t>& caption, unsigned style, int value, bool flag1,
                           bool flag2);

  CIEMessageBox(const qelv_text::CQelvStringT<wchar_t>& text, const qelv_text::CQelvStringT<wchar_t>& caption,
                unsigned style, int value, bool flag1, bool flag2);
  CIEMessageBox(const CIEMessageBox& other) = default;
  CIEMessageBox& operator=(const CIEMessageBox& other) = default;
  virtual ~CIEMessageBox() = default;

  void SetCallback(Callback callback) { m_callback = callback; }
  // The text, formatted with the argument when there is one; the callback answers when it is
  // set and there is a window, else the platform's message box captioned with the program's
  // name. The platform's button identifiers (6 yes, 7 no).
  int ShowMessage(HWND window, const wchar_t* argument) const;

private:
  qelv_text::CQelvStringT<wchar_t> m_text;
  qelv_text::CQelvStringT<wchar_t> m_caption;
  unsigned m_style;
  int m_value;
  bool m_flag1;
  bool m_flag2;
  Callback m_callback = nullptr;
};

namespace IEUtils {
// True when no file exists at the path, else when the question is answered Yes: by the message
// box object when there is one, else by the platform's Yes/No box "File %s already exists.
// Overwrite?".
bool IsExportFileWithSameName(const qelv_text::CQelvStringT<wchar_t>& path, const CIEMessageBox* messageBox,
                              HWND window);
} // namespace IEUtils
