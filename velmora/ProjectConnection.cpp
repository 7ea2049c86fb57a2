#include "velmora/ProjectConnection.h"

#include "project/QJ3File.h"

void TakeConnectionFromProject(CQJ3File& file, TarvelloConnectionParams& record)
{
  const CString comment = file.GetComment();
  CString siteId, entry, user, server;
  std::int32_t port = 0, timeout = 0;
  if (file.GetTarvelloConnectionParams(siteId, entry, user, server, port, timeout, 0)) {
    record.siteId = siteId;
    record.vpnConnectionName = entry;
    record.vpnUserName = user;
    record.comment = comment;
    // The time-out is the last stored entry's. Only entries with a server address are kept in
    // a saved file (the others read back with the default time-out), so an entry without one
    // gives its time-out only when no entry has an address.
    record.timeout = timeout;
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
  for (int i = 0; i < 4; ++i)
    file.SetTarvelloConnectionParams(record.siteId, record.vpnConnectionName, record.vpnUserName,
                                     record.serverAddress[static_cast<std::size_t>(i)],
                                     record.serverPort[static_cast<std::size_t>(i)], record.timeout, i);
  file.SetComment(record.comment);
}
