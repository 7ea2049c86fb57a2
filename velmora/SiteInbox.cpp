#include "velmora/SiteInbox.h"

#include "velmora/ProjectConnection.h"
#include "vesk/client/Vesk.h"
#include "vesk/data/SiteClients.h"

namespace {

CString SenderName(qelv_vesk::CVesk& site, std::uint32_t senderId)
{
  qelv_vesk::CVeskListsLock lock(&site);
  const qelv_vesk::CVeskClient* sender = site.GetVeskMachineFromClientId(senderId);
  return sender ? CString(sender->GetName().c_str()) : CString();
}

} // namespace

SiteInboxPass TakeSiteInbox(qelv_vesk::CVesk& site, std::uint32_t firstId, CQJ3File& project,
                            const CString& inboxFolder)
{
  SiteInboxPass pass;
  std::uint32_t id = firstId;
  for (int n = 0; n < kMaxInboxFilesPerPass; ++n) {
    std::uint32_t senderId = 0, flags = 0;
    std::uint64_t time = 0;
    std::wstring name, description;
    if (site.GetInboxFileInfo(id, senderId, time, name, description, flags) != 0)
      break;
    InboxFileEntry entry;
    entry.senderId = senderId;
    entry.fileName = name.c_str();
    entry.description = description.c_str();
    entry.flags = flags;
    switch (TakeInboxFile(project, entry, inboxFolder)) {
    case InboxOutcome::Merged:
      ++pass.merged;
      break;
    case InboxOutcome::Unreadable:
      ++pass.unreadable;
      pass.failures.push_back(InboxUnreadableText(entry.fileName));
      break;
    case InboxOutcome::Announced:
      pass.notices.push_back(InboxNoticeText(SenderName(site, senderId), entry.description));
      break;
    }
    if (site.GetNextInboxFileId(id) != 0)
      break;
  }
  return pass;
}
