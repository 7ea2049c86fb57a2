/*
 * Lets the user pick a report's target file and later opens that file or its folder through the
 * shell. Browsing builds a request from the offered formats and the current target, passes it to a
 * replaceable chooser, and matches the chosen path to a format. The caller's format index and file
 * name change together, and only after a match.
 */
#include "nimqext_plugins/common/TargetFilePage.h"

#include "nimqext_plugins/common/FormatChoice.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "platform/base/Shell.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/WinApp.h"

#include <algorithm>

namespace NIMQ_PLUGIN_NS {

bool TakeChosenFile(const std::vector<ExportFormat*>& formats, const CString& path, int& formatIndex,
                    CString& fileName)
{
  const int index = FormatOfFile(formats, path);
  if (index < 0)
    return false;
  formatIndex = index;
  fileName = path;
  return true;
}

bool ShowSaveFileDialog(const SaveFileRequest& request, CString& chosen)
{
  // FALSE selects a save dialog. Empty texts are passed as null, so the dialog sees "none given"
  // and not an empty string.
  CFileDialog dialog(FALSE,
                     request.defaultExtension.IsEmpty() ? nullptr : request.defaultExtension.GetString(),
                     request.initialName.IsEmpty() ? nullptr : request.initialName.GetString(), request.flags,
                     request.filter.IsEmpty() ? nullptr : request.filter.GetString(), request.parent);
  if (dialog.DoModal() != IDOK)
    return false;
  chosen = dialog.GetPathName();
  return true;
}

bool BrowseForTargetFile(CWnd* wizard, const std::vector<ExportFormat*>& formats, int& formatIndex,
                         CString& fileName, UINT unsupportedMessageId, const SaveFileChooser& choose)
{
  SaveFileRequest request;
  request.parent = wizard;
  request.filter = FileDialogFilter(formats);
  request.defaultExtension = DefaultExtension(formats, formatIndex, fileName);
  request.initialName = fileName;
  request.flags = OFN_OVERWRITEPROMPT;
  CString chosen;
  // A cancelled dialog and a missing chooser both end here quietly; the message below is for a
  // file of an unsupported type.
  if (!choose || !choose(request, chosen))
    return false;
  if (TakeChosenFile(formats, chosen, formatIndex, fileName))
    return true;
  AfxMessageBox(LoadPluginString(unsupportedMessageId).GetString(), MB_OK);
  return false;
}

// Cuts the path at its last separator: "C:\out\x.xml" has it at index 6 and gives "C:\out", while
// "C:\x.xml" has it at 2 and gives "C:\", because "C:" alone would mean the drive's current
// folder.
CString FolderOfFile(const CString& path)
{
  // ReverseFind gives -1 for a missing character, so the maximum is the last separator of either
  // kind, or -1 when there is none.
  const int slash = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  if (slash < 0)
    return CString();
  // The root keeps its separator.
  return path.Left(slash == 0 || (slash == 2 && path[1] == L':') ? slash + 1 : slash);
}

bool OpenTargetFile(const CString& path)
{
  // ShellExecuteW returns a number dressed as a handle: values above 32 mean success, lower ones
  // are error codes.
  return reinterpret_cast<INT_PTR>(
             ::ShellExecuteW(nullptr, L"open", path.GetString(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

bool ExploreTargetFolder(const CString& path)
{
  const CString folder = FolderOfFile(path);
  if (folder.IsEmpty())
    return false;
  return reinterpret_cast<INT_PTR>(
             ::ShellExecuteW(nullptr, L"explore", folder.GetString(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

} // namespace NIMQ_PLUGIN_NS
