// Writes a site client's lists directly (clients, operators and the other named lists), as the
// site-client interface does when the server's lists arrive: for tests and benchmarks that need
// site clients without a server.
#pragma once

#include "vesk/data/SiteClients.h"
#include "vesk/data/SiteList.h"

#include <cstdint>

namespace sitetest {

// The site lists are written by the site-client interface only; the tests write them through
// pointers to those members, formed in a derived class's context.
struct ListWriter : qelv_vesk::CVeskClients {
  static long Add(qelv_vesk::CVeskClients& list, const qelv_vesk::CVeskClient& client)
  {
    long (qelv_vesk::CVeskClients::*add)(const qelv_vesk::CVeskClient&) = &ListWriter::AddUpdate;
    return (list.*add)(client);
  }
  static long Add(qelv_vesk::CVeskCollection& list, std::uint32_t id, const wchar_t* name)
  {
    long (qelv_vesk::CVeskCollection::*add)(const qelv_vesk::CVeskCollectionElement*) = &ListWriter::AddUpdate;
    const qelv_vesk::CVeskCollectionElement element(id, name);
    return (list.*add)(&element);
  }
  static long Remove(qelv_vesk::CVeskCollection& list, std::uint32_t id)
  {
    long (qelv_vesk::CVeskCollection::*remove)(std::uint32_t) = &ListWriter::Delete;
    return (list.*remove)(id);
  }
};

} // namespace sitetest
