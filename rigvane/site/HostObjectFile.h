// The host object of another site client as this program reads it: the file "<client id>.mx3" the
// site-client library keeps in its site folder, read as a machine file and turned into a virtual
// machine.
//
// The file is outside input (another client wrote it): its name is joined to the folder with the
// platform's path rules after a check that it is one plain file name; it is read through a buffer
// bounded in bytes; a file that is not a machine file (no machine header), truncated or hostile
// gives no machine and never a fault.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <cstddef>
#include <string>

class CVirtualMachine;

namespace host_object {

// Host objects larger than this are refused unread (a machine file is some tens of kilobytes).
constexpr std::size_t kMaxHostObjectBytes = 8u * 1024u * 1024u;

// The file name of a client's host object: the id as unsigned decimal and ".mx3".
CString FileName(DWORD clientId);
// Whether a name is one plain file name: not empty, no separator, no drive, no NUL, not "." or "..".
bool IsPlainFileName(const CString& name);
// `name` joined to `folder` with the platform's path rules (the Linux path); empty when the name is
// not a plain file name or the folder is empty.
std::string JoinedPath(const CString& folder, const CString& name);
// Reads at most `limit` bytes of the file; false when it is missing, unreadable or larger.
bool ReadBounded(const std::string& path, std::size_t limit, std::string& bytes);
// A virtual machine from the bytes of a host object (UTF-8 machine XML); null when they hold no
// machine file with a machine header. The caller owns the result.
CVirtualMachine* MachineFromBytes(const std::string& bytes);
// The host object of the client in the folder as a virtual machine; null when there is none.
CVirtualMachine* LoadMachine(const CString& siteFolder, DWORD clientId);

} // namespace host_object
