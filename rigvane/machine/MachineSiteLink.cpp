/*
 * Holds one process-wide link pointer, not owned here; the latest registration replaces it.
 */
#include "rigvane/machine/MachineSiteLink.h"

#include <atomic>

namespace {
std::atomic<CMachineSiteLink*> g_link{nullptr};
}

CMachineSiteLink::~CMachineSiteLink() { Unregister(this); }

CMachineSiteLink* CMachineSiteLink::Instance() { return g_link.load(); }

void CMachineSiteLink::Register(CMachineSiteLink* link) { g_link.store(link); }

void CMachineSiteLink::Unregister(CMachineSiteLink* link)
{
  CMachineSiteLink* expected = link;
  // Clears only the link's own registration: if B replaced A, destroying A leaves B.
  g_link.compare_exchange_strong(expected, nullptr);
}
