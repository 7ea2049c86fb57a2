/*
 * Moves site connection settings between a project file and the connection record kept under the
 * project's key, and handles files that arrive in the site inbox. On opening, the file's settings
 * go into the record, the record becomes the current one and the main window is told by a posted
 * message; on storing, the record goes back into the file. An inbox file is either merged into the
 * open project and deleted, or left in place to be announced. The notice texts come from string
 * resources.
 */
#include "velmora/ProjectConnection.h"

#include "platform/base/File.h"
#include "platform/gui/WinUser.h"
#include "project/QJ3File.h"
#include "velmora/StringManager.h"
#include "velmora/VeskClientManager.h"
#include "velmora/resources/ProjectLinkResource.h"

void TakeConnectionFromProject(CQJ3File& file, TarvelloConnectionParams& record)
{
  const CString comment = file.GetComment();
  CString siteId, entry, user, server;
  std::int32_t port = 0, timeout = 0;
  // Entry 0 decides whether the file has settings at all. Without it the names and addresses are
  // emptied, while site id, comment, ports and time-out keep the record's values.
  if (file.GetTarvelloConnectionParams(siteId, entry, user, server, port, timeout, 0)) {
    record.siteId = siteId;
    record.vpnConnectionName = entry;
    record.vpnUserName = user;
    record.comment = comment;
    // The time-out is the last stored entry's. Only entries with a server address are kept in
    // a saved file (the others read back with the default time-out), so an entry without one
    // gives its time-out only when no entry has an address.
    record.timeout = timeout;
    // Stops at the first index that cannot be read; the record's later servers then stay. With
    // addresses A, none, B, none and time-outs 10, 30, 20, 30 the result is 20, from B.
    for (int i = 0; i < 4; ++i) {
      if (!file.GetTarvelloConnectionParams(siteId, entry, user, server, port, timeout, i))
        break;
      record.serverAddress[static_cast<std::size_t>(i)] = server;
      record.serverPort[static_cast<std::size_t>(i)] = port;
      if (!server.IsEmpty())
        record.timeout = timeout;
    }
  } else {
    record.vpnConnectionName.Empty();
    record.vpnUserName.Empty();
    for (CString& address : record.serverAddress)
      address.Empty();
  }
  record.UpdateValid();
}

void StoreConnectionInProject(const TarvelloConnectionParams& record, CQJ3File& file)
{
  // All four indices are written, empty ones too, so an address cleared in the record is passed on
  // to the file.
  for (int i = 0; i < 4; ++i)
    file.SetTarvelloConnectionParams(record.siteId, record.vpnConnectionName, record.vpnUserName,
                                     record.serverAddress[static_cast<std::size_t>(i)],
                                     record.serverPort[static_cast<std::size_t>(i)], record.timeout, i);
  file.SetComment(record.comment);
}

bool UpdateProjectConnection(CQJ3File& file, const CString& key, HWND mainWindow)
{
  if (IsCurrentTarvelloProject(key))
    return false;
  // The record is filled and made current before the message is posted, so its handler finds the
  // new settings in place.
  TakeConnectionFromProject(file, FindTarvelloConnectionParams(key));
  SetCurrentTarvelloProject(key);
  if (mainWindow)
    ::PostMessageW(mainWindow, WM_ZAVR_CONNECTION_UPDATE_FROM_PROJECT, 0, 0);
  return true;
}

bool StoreProjectConnection(const CString& key, CQJ3File& file)
{
  StoreConnectionInProject(FindTarvelloConnectionParams(key), file);
  return true;
}

bool IsInboxProjectToMerge(const InboxFileEntry& entry)
{
  CString extension = entry.fileName;
  // "site.qj3" gives "QJ3"; a name without a dot gives an empty extension and is not merged.
  const int dot = extension.ReverseFind(L'.');
  extension = dot >= 0 ? extension.Mid(dot + 1) : CString();
  extension.MakeUpper();
  // Find also accepts a longer extension such as "QJ3X". Flags 0x10808 pass, because further bits
  // are ignored; 0x800 alone does not.
  return extension.Find(L"QJ3") >= 0 && (entry.flags & kInboxMergeFlags) == kInboxMergeFlags;
}

InboxOutcome TakeInboxFile(CQJ3File& project, const InboxFileEntry& entry, const CString& inboxFolder)
{
  // Returns before the deletion below, so a file that is just announced stays in the folder.
  if (!IsInboxProjectToMerge(entry))
    return InboxOutcome::Announced;
  const CString path = inboxFolder + entry.fileName;
  InboxOutcome outcome = InboxOutcome::Unreadable;
  {
    // The inner block ends the received project's life before its file is deleted.
    CQJ3File received;
    qjfile_Error error{};
    if (received.Read(path, &error, nullptr)) {
      // What the received project holds is taken: its points, linework and surfaces, the points
      // of its layers replacing those of the same layers when the sender asks for it.
      std::uint32_t flags = qjfile_ImportPoints | qjfile_ImportLinework | qjfile_ImportSurfaces;
      if (entry.flags & 0x10000)
        flags |= qjfile_ImportReplaceLayerPoints;
      project.ImportData(&received, flags);
      outcome = InboxOutcome::Merged;
    }
  }
  ::DeleteFileW(path);
  return outcome;
}

CString InboxNoticeText(const CString& senderName, const CString& description)
{
  CString text;
  // The chosen string lives until the statement ends, so the pointer given to Format stays valid
  // throughout the call.
  text.Format(velmora::ResourceString(IDS_INBOX_FILE_NOTICE),
              static_cast<LPCWSTR>(senderName.IsEmpty() ? velmora::ResourceString(IDS_INBOX_UNKNOWN_SENDER)
                                                        : senderName),
              static_cast<LPCWSTR>(description));
  return text;
}

CString InboxUnreadableText(const CString& fileName)
{
  CString text;
  text.Format(velmora::ResourceString(IDS_INBOX_PROJECT_UNREADABLE), static_cast<LPCWSTR>(fileName));
  return text;
}
