// The site-server settings a design project stores, moved between the project file and the
// project's connection record. The file holds four entries (VPN connection name, VPN user,
// server address, port, time-out) with one site id and a comment; the record holds the same
// with its own state. The VPN password never goes into the file.
#pragma once

#include "platform/base/WinTypes.h"
#include "velmora/TarvelloConnection.h"

#include <cstdint>

class CQJ3File;

// File to record: site id, VPN connection name and user from the first entry, the four
// servers and ports, the time-out of the last entry with a server address (of the first entry
// when none has one) and the comment; the record's validity is recomputed. The record's
// password, client name and states stay as they are.
void TakeConnectionFromProject(CQJ3File& file, TarvelloConnectionParams& record);
// Record to file: each of the four entries gets the site id, the VPN connection name and
// user, its server and port and the time-out; the file's comment becomes the record's.
void StoreConnectionInProject(const TarvelloConnectionParams& record, CQJ3File& file);

// The project's settings made the site connection's current ones (a project's key is its
// unsaved name, else its path name): nothing when the key's record is current already;
// otherwise the record takes the file's settings, becomes current, and "ZavrConnectionUpdateFromProject"
// is posted to `mainWindow` (when there is one). True when the record was updated.
bool UpdateProjectConnection(CQJ3File& file, const CString& key, HWND mainWindow);
// The key's record written into the project file. True.
bool StoreProjectConnection(const CString& key, CQJ3File& file);

// A file of the site inbox as the site client lists it.
struct InboxFileEntry {
  std::uint32_t senderId = 0;
  std::uint32_t size = 0;
  CString fileName;
  CString description;
  std::uint32_t flags = 0;
};
// What became of an inbox file.
enum class InboxOutcome {
  Merged,     // a project merged into the open one and deleted
  Unreadable, // a project that could not be read, deleted
  Announced,  // any other file: the user is told, the file stays
};
// The send flags of a project to merge into the receiver's open one: point data (0x800), silent
// (0x8).
constexpr std::uint32_t kInboxMergeFlags = 0x808;
// Whether an inbox file is a project to merge: its upper-cased extension holds "QJ3" and its flags
// both bits of kInboxMergeFlags.
bool IsInboxProjectToMerge(const InboxFileEntry& entry);
// Handles one inbox file (its path is `inboxFolder` + its name): a project to merge is read and
// merged into `project` (points, linework and surfaces; the points of layers it holds replace
// those of the same layers when the entry has bit 0x10000) and the file deleted, also when it
// cannot be read.
InboxOutcome TakeInboxFile(CQJ3File& project, const InboxFileEntry& entry, const CString& inboxFolder);
// "File sent by %s has been put in in-box. %s" with the sender's name ("Unknown" when empty).
CString InboxNoticeText(const CString& senderName, const CString& description);
// "The received project %s could not be read." with the in-box file's name.
CString InboxUnreadableText(const CString& fileName);
