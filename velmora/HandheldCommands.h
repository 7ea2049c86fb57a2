// What the handheld commands of the program share: connecting the handheld link, copying a file
// the user picks on the handheld to the PC's temporary folder, and copying a PC file to the first
// of the handheld's folders that takes it. Failures are told in a stop-icon message box and the
// caller gets false.
#pragma once

#include "platform/mfc/Afx.h"

#include <functional>

class CLinkCE;

namespace velmora {

// The buffer size the commands give the link.
inline constexpr int kHandheldBufferSize = 8192;

// Connects the link; false after the message that no handheld answered.
bool ConnectHandheld(CLinkCE& link);
// The handheld files dialog in open mode for `extension` (".QJ3", ...); after OK the file is
// copied to the temporary folder under its own name and `localPath` names the copy. False when
// the user cancelled or the copy failed (after its message).
bool CopyFromHandheld(CLinkCE& link, const CString& extension, CWnd* parent, CString& localPath);
// The whole way in of a design file from the handheld: connects `link`, copies the file the user
// picks for the kind `suffix` ("PT3", "TN3", ...) to the temporary folder, hands the copy's path to
// `read` and deletes the copy afterwards, whatever `read` made of it. False when nothing was
// copied (no handheld, Cancel or a failed copy, each after its message).
bool ReadFromHandheld(CLinkCE& link, const wchar_t* suffix, CWnd* parent,
                      const std::function<void(const CString& localPath)>& read);
// Copies `pcPath` to the handheld as `fileName`, trying the card folder first and then the
// others; the success sound after the first copy, the failure message when none took it.
bool CopyToHandheld(CLinkCE& link, const CString& pcPath, const CString& fileName);

} // namespace velmora
