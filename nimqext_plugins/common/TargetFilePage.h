// The parts of a report's own wizard pages that deal with the target file: the "Browse" link's
// save dialog and the choice of format it makes, and the results page's "Open" and "Explore"
// links. The pages themselves are the plug-in's (their dialogs, controls and texts).
#pragma once

#include "nimqext_plugins/common/ExportFormat.h"
#include "nimqext_plugins/common/PluginNamespace.h"
#include "platform/base/String.h"

#include <functional>
#include <vector>

class CWnd;

namespace NIMQ_PLUGIN_NS {

// After the file dialog's OK: the first format whose extension list holds the extension of
// `path` (ignoring case) becomes the chosen one and `path` the target. False, with nothing
// changed, when no format offers the extension.
bool TakeChosenFile(const std::vector<ExportFormat*>& formats, const CString& path, int& formatIndex,
                    CString& fileName);

// What the "Browse" link asks the save dialog for.
struct SaveFileRequest {
  CWnd* parent = nullptr;
  CString filter;           // every offered format's filter, in offering order
  CString defaultExtension; // empty: none
  CString initialName;      // the current target
  DWORD flags = 0;          // the overwrite prompt
};
// Shows the request's dialog; true with the chosen path after OK.
using SaveFileChooser = std::function<bool(const SaveFileRequest&, CString& chosen)>;
// The framework's save dialog.
bool ShowSaveFileDialog(const SaveFileRequest& request, CString& chosen);

// The "Browse" link, once the page has taken its controls' values and dropped the keyboard
// focus: the save dialog (`choose`, the framework's by default) with the overwrite prompt,
// parented to `wizard`; after OK the file is taken as above, or the plug-in's message
// `unsupportedMessageId` is shown in a message box and nothing changes. True when a file was
// taken (the page then shows it and updates its buttons as on activation).
bool BrowseForTargetFile(CWnd* wizard, const std::vector<ExportFormat*>& formats, int& formatIndex,
                         CString& fileName, UINT unsupportedMessageId,
                         const SaveFileChooser& choose = ShowSaveFileDialog);

// The folder of `path` (drive and folder; empty when the path names none).
CString FolderOfFile(const CString& path);
// The results page's links: the shell's "open" on the file, "explore" on its folder. True when
// the shell took the request.
bool OpenTargetFile(const CString& path);
bool ExploreTargetFolder(const CString& path);

} // namespace NIMQ_PLUGIN_NS
