/*
 * Moves files between the PC and a handheld over a link object that the caller owns. Reading in
 * connects, lets the user pick a file, copies it to the temporary folder, runs the caller's
 * function on the copy and then deletes it; a step that fails ends the sequence. CopyToHandheld
 * makes no connection itself, so ConnectHandheld has to come first.
 */
#include "velmora/HandheldCommands.h"

#include "pemrin/FeedbackSounds.h"
#include "platform/base/Path.h"
#include "platform/mfc/WaitCursor.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/dialogs/FrellonFilesDlg.h"
#include "velmora/resources/HandheldFilesResource.h"
#include "velmora/resources/VelmoraResource.h"
#include "wendlo/LinkCE.h"

#include <filesystem>
#include <system_error>

namespace velmora {

namespace {

CString HandheldLabel(UINT format, const CString& name)
{
  CString text;
  text.Format(ResourceString(format), name.GetString());
  return text;
}

// Gives the part after the last backslash, or the whole text when there is none.
CString HandheldFileName(const CString& path)
{
  const int slash = path.ReverseFind(L'\\');
  return slash >= 0 ? path.Mid(slash + 1) : path;
}

} // namespace

bool ConnectHandheld(CLinkCE& link)
{
  CWaitCursor wait;
  if (link.Init(kHandheldBufferSize) == 1)
    return true;
  AfxMessageBox(ResourceString(IDS_HANDHELD_CONNECT_FAILED), MB_ICONSTOP);
  return false;
}

bool CopyFromHandheld(CLinkCE& link, const CString& extension, CWnd* parent, CString& localPath)
{
  CFrellonFilesDlg dialog(&link, extension, parent);
  if (dialog.DoModal() != IDOK || dialog.ChosenPath().IsEmpty())
    return false;
  const CString name = HandheldFileName(dialog.ChosenPath());
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, folder);
  bool copied = false;
  // GetTempPathW returns 0 on failure and the needed size when the buffer is too short; either way
  // nothing is copied and the failure message below appears.
  if (n > 0 && n <= MAX_PATH) {
    localPath = CString(folder) + name;
    CWaitCursor wait;
    // The label drops just the last extension: "Site.v2.QJ3" is shown as "Site.v2".
    const int dot = name.ReverseFind(L'.');
    CProgressBar bar(HandheldLabel(IDS_HF_OPENING, dot >= 0 ? name.Left(dot) : name), 50, 100);
    copied = link.CE2PC(dialog.ChosenPath(), localPath, &bar) == 1;
  }
  if (!copied)
    AfxMessageBox(ResourceString(IDS_HF_OPEN_FAILED), MB_ICONSTOP);
  return copied;
}

bool ReadFromHandheld(CLinkCE& link, const wchar_t* suffix, CWnd* parent,
                      const std::function<void(const CString& localPath)>& read)
{
  if (!ConnectHandheld(link))
    return false;
  CString local;
  if (!CopyFromHandheld(link, ResourceString(IDS_HANDHELD_PATTERN) + suffix, parent, local))
    return false;
  read(local);
  // The copy was only the way in. Named through UTF-8: the wide forms of std::filesystem::path
  // take no letter beyond ASCII and throw on one.
  std::error_code ignored;
  // With the error_code overload a copy that cannot be deleted is left behind without an
  // exception, and the result is still true.
  std::filesystem::remove(std::filesystem::path(platform::PathToUtf8(local.GetString())), ignored);
  return true;
}

bool CopyToHandheld(CLinkCE& link, const CString& pcPath, const CString& fileName)
{
  CWaitCursor wait;
  // A folder that refuses the file is passed over silently; the message comes once, after the last
  // one.
  for (int order = 0; order < CFrellonFilesDlg::kFolderCount; ++order) {
    CProgressBar bar(HandheldLabel(IDS_HF_SAVING, fileName), 40, 100);
    if (link.PC2CE(pcPath, CFrellonFilesDlg::SavingFolder(order, fileName), &bar) == 1) {
      _successbeep();
      return true;
    }
  }
  AfxMessageBox(ResourceString(IDS_HF_SAVE_FAILED), MB_ICONSTOP);
  return false;
}

} // namespace velmora
