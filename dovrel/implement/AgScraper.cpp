/*
 * Turns the position of one scraper bowl into an elevation error and passes it to the implement
 * controller. SetupPOIs places three points across the bowl; CalcControlData compares the middle
 * one with the design and stores the result, which SendControlData then forwards, so the
 * calculation has to come first. The bowl adds no menu entries and answers no menu requests.
 */
#include "dovrel/implement/AgScraper.h"

#include "dovrel/implement/ImplementControlInterface.h"
#include "project/SiteParameters.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTINIterator.h"
#include "tessam/GeoZGridIterator.h"
#include "zentha/Geodesy.h"

#include <numbers>

CAgScraper::CAgScraper(CString name, CXMLMachineFile& file, bool front) : CImplement(name, file), m_front(front)
{
  m_bitmapId = 15086;
  SetupPOIs();
}

CAgScraper::~CAgScraper() = default;

CString CAgScraper::Identifier() const
{
  return StaticIdentifier();
}

bool CAgScraper::SlopeFixed()
{
  return true;
}

bool CAgScraper::SingleEdge()
{
  return true;
}

bool CAgScraper::IllustrationLRSwap()
{
  return true;
}

int CAgScraper::GetControlMenuIDs(int firstId, std::vector<MenuTree>&)
{
  // No ids are used up, so the next free id is still the first one.
  return firstId;
}

bool CAgScraper::MenuRequest(UINT, CWnd**, CWnd*, UINT, UINT&)
{
  return false;
}

bool CAgScraper::EndMenuRequest(UINT, int, bool&)
{
  return false;
}

void CAgScraper::SetupPOIs()
{
  // The sensor offsets are measured from the bowl's right end, so negating them leads from the
  // sensor back to that end. With a width of 4 and no sideways offset the three points lie at
  // eastings 0, -2 and -4.
  const CGeoPoint p0(-m_sensorAhead, -m_sensorRight, -m_sensorAbove);
  const double left = geo_normalised_bearing(-std::numbers::pi / 2);
  CGeoLine toMiddle(p0, left, Width() / 2, 0.0);
  CGeoLine toLeft(p0, left, Width(), 0.0);
  m_pois.Set(kRight, kRightStringId, p0, &m_trans, false, true);
  m_pois.Set(kMiddle, kMiddleStringId, toMiddle.EndPt(), &m_trans, true, true);
  m_pois.Set(kLeft, kLeftStringId, toLeft.EndPt(), &m_trans, false, true);
}

bool CAgScraper::CalcControlData(CGeoSurfaceIterator* iterator)
{
  CGeoPoint p;
  m_pois.Get(kMiddle, p, true);
  const double offset = iterator ? iterator->AdditionalOffset() : 0.0;
  double e = GEO_UNSET;
  CSiteParameters* site = CSiteParameters::Instance();
  const ScraperDesignSet& set = m_front ? site->m_scraperFrontDesign : site->m_scraperRearDesign;
  if (CGeoZGridIterator* grid = set.grid) {
    if (grid->AdditionalOffset() != offset) {
      grid->SetAdditionalOffset(offset);
      if (set.tin)
        set.tin->SetAdditionalOffset(offset);
    }
    e = grid->Elevation(p);
    if (e == GEO_UNSET && set.tin)
      e = set.tin->Elevation(p);
  } else {
    // The first plane in list order that has an elevation here wins, so the order matters where
    // planes overlap.
    for (CGeoPlaneIterator* plane : set.planes) {
      if (!plane)
        continue;
      if (plane->AdditionalOffset() != offset)
        plane->SetAdditionalOffset(offset);
      e = plane->Elevation(p);
      if (e != GEO_UNSET)
        break;
    }
  }
  m_withinDesignArea = e != GEO_UNSET;
  // Design minus actual: a design of 100.25 over a middle at 100.20 gives +0.05, so a positive
  // error means the bowl is too low.
  StoreElevationError(m_withinDesignArea ? e - p.Elevation() : GEO_UNSET);
  return m_withinDesignArea;
}

bool CAgScraper::SendControlData()
{
  CImplementControlInterface* controller = ConnectedController();
  if (!controller || !m_withinDesignArea || !Sendable(ElevationError()))
    return false;
  controller->SetImplementElevation(m_front ? IMPLEMENT_CONTROL_LEFT : IMPLEMENT_CONTROL_RIGHT, ElevationError(),
                                    m_elevationSendFlag);
  return true;
}
