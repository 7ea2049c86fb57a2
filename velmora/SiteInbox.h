// The site client's in-box taken into the open project: from a notified file on, every listed
// file is handled in turn (a project sent to be merged is merged and deleted; any other file
// stays and the user is told who sent it).
#pragma once

#include "platform/base/String.h"

#include <cstdint>
#include <vector>

class CQJ3File;
namespace qelv_vesk {
class CVesk;
}

struct SiteInboxPass {
  int merged = 0;
  int unreadable = 0;
  // "The received project %s could not be read.", one per project that could not be read: its
  // file is gone, so this is all the user learns of it.
  std::vector<CString> failures;
  // "File sent by %s has been put in in-box. %s", one per file that stays.
  std::vector<CString> notices;
};

// At most this many files in one pass (the in-box list is the peer's to fill).
constexpr int kMaxInboxFilesPerPass = 1000;

// The files from `firstId` on (`inboxFolder` ends with a separator); the site's lists are read
// under their lock.
SiteInboxPass TakeSiteInbox(qelv_vesk::CVesk& site, std::uint32_t firstId, CQJ3File& project,
                            const CString& inboxFolder);
