// The site's per-surface iterator table, built from the site's project with the machine's start
// values for design surfaces.
#include "rigvane/machine/SiteSurfaceIterators.h"

#include "project/QJ3File.h"
#include "project/QJ3Surface.h"
#include "project/SiteParameters.h"
#include "rigvane/machine/GuidanceWorker.h"
#include "tessam/GeoSurfaceImpl.h"

CSiteSurfaceIterators::~CSiteSurfaceIterators()
{
  Withdraw();
}

bool CSiteSurfaceIterators::Install(CSiteParameters& site)
{
  // Without this, a repeated install would append to the old entries and could leave an earlier
  // site pointing at them.
  Withdraw();
  CQJ3File* project = site.m_pProject;
  const std::uint16_t surfaces = project ? project->NumberOfSurfaces(geosurf_None) : 0;
  if (surfaces == 0)
    return false;
  m_iterators.reserve(surfaces);
  for (std::uint16_t i = 0; i < surfaces; ++i)
    m_iterators.push_back(MakeGuidanceSurfaceIterator(project->Surface(i)));
  // The site gets a bare pointer into the vector's storage, so nothing may be added while it is
  // installed.
  m_site = &site;
  site.m_pSurfaceIterators = m_iterators.data();
  return true;
}

void CSiteSurfaceIterators::Withdraw()
{
  // The site is read and written here, so it must still exist when the table is withdrawn or
  // destroyed.
  if (m_site && m_site->m_pSurfaceIterators == m_iterators.data())
    m_site->m_pSurfaceIterators = nullptr;
  m_site = nullptr;
  m_iterators.clear();
}
