/*
 * Puts a message to the user and turns the answer into a decision on whether an export may write
 * to a path. The decision first looks for an existing file and asks nothing when there is none.
 * Otherwise a configured message box asks, through its callback or the platform, and without one a
 * fixed question is shown.
 */
#include "orbisk/ieObjects/IEMessageBox.h"

#include "platform/base/File.h"
#include "platform/base/Module.h"
#include "platform/gui/Controls.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>

namespace {

// The program's name: its file name without folder and extension.
qelv_text::CQelvStringT<wchar_t> ProgramName()
{
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  qelv_text::CQelvStringT<wchar_t> name(path);
  // ReverseFind gives -1 for a separator that is absent, so a bare name is taken from 0.
  // "C:\tools\road.exe" becomes "road.exe" and then "road".
  name = name.Mid(std::max(name.ReverseFind(L'\\'), name.ReverseFind(L'/')) + 1);
  const int point = name.ReverseFind(L'.');
  return point < 0 ? name : qelv_text::CQelvStringT<wchar_t>(name.Left(point));
}

} // namespace

CIEMessageBox::CIEMessageBox(const qelv_text::CQelvStringT<wchar_t>& text,
                             const qelv_text::CQelvStringT<wchar_t>& caption, unsigned style, int value, bool flag1,
                             bool flag2)
    : m_text(text), m_caption(caption), m_style(style), m_value(value), m_flag1(flag1), m_flag2(flag2)
{
}

int CIEMessageBox::ShowMessage(HWND window, const wchar_t* argument) const
{
  qelv_text::CQelvStringT<wchar_t> text = m_text;
  // Formats into the local copy, so m_text keeps its placeholder for the next call. Without an
  // argument the text is shown as it stands, a "%s" included.
  if (argument)
    text.Format(m_text.GetString(), argument);
  // Without a window the callback is passed over even when set. m_caption reaches the callback
  // alone.
  if (m_callback && window)
    return m_callback(window, text, m_caption, m_style, m_value, m_flag1, m_flag2);
  return MessageBoxW(window, text.GetString(), ProgramName().GetString(), m_style);
}

namespace IEUtils {

bool IsExportFileWithSameName(const qelv_text::CQelvStringT<wchar_t>& path, const CIEMessageBox* messageBox,
                              HWND window)
{
  if (GetFileAttributesW(path.GetString()) == INVALID_FILE_ATTRIBUTES)
    return true;
  // Any answer other than IDYES refuses the overwrite, so a callback must return that value to
  // allow it.
  if (messageBox)
    return messageBox->ShowMessage(window, path.GetString()) == IDYES;
  qelv_text::CQelvStringT<wchar_t> question;
  question.Format(L"File %s already exists. Overwrite?", path.GetString());
  return MessageBoxW(window, question.GetString(), ProgramName().GetString(), MB_ICONQUESTION | MB_YESNO) == IDYES;
}

} // namespace IEUtils
