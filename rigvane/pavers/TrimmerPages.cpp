// The trimmer's options page (its controllers on the two-leg layout) and the dual paver's setup
// pages with the trimmer's title, track layout, antenna sides and pictures.
#include "rigvane/pavers/Trimmer.h"

#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GnssPageSupport.h"

#include <algorithm>

namespace trimmer_pages {

// The antenna pictures of the combined position inputs: the main antenna's on a left and on a
// right mount, and the auxiliary receiver's.
constexpr UINT kStationLeft = 13308, kStationRight = 13309;
constexpr UINT kPzLeft = 13310, kPzRight = 13311;
constexpr UINT kGnssLeft = 13306, kGnssRight = 13307;
// The lateral offset's label: "Inside (2)", shown negated on a right mount.
constexpr int kInside = 2, kInsideNegated = 3;
// The layouts the trimmer's controllers write: two legs, the control point not at the front.
constexpr bool kFourTrack = false;
constexpr int kControlPosition = 2;

} // namespace trimmer_pages

CMachineOptionsDlg* CTrimmer::GetOptionsPage(const CString& sensorId, SensorMountPoint mount)
{
  using namespace trimmer_pages;
  using gnss_page::Text;
  CPaverOptionsDlg* page = GetPaverOptionsPage(sensorId, mount);
  struct Controller {
    CString text;
    const wchar_t* name;
    bool sensorInput; // the controller is also offered as the sensor input
  };
  const Controller controllers[] = {
      {L"VAra", L"VAra", false},
      {L"Gomaco G+", L"Gomaco G+", false},
      {Text(14042), L"Kordel", true},
  };
  for (const Controller& c : controllers) {
    // A controller already on the page keeps its entry and its layouts.
    const auto& listed = page->ControlInterfaces();
    const bool known = std::any_of(listed.begin(), listed.end(), [&](const ControlInterfaceOption& entry) {
      return entry.text == c.text || entry.identifier == c.name;
    });
    if (known)
      continue;
    page->AddControlInterface(c.text, c.name, c.sensorInput, false, false);
    page->AddConfiguration(c.name, kLayoutPicture, kFourTrack, kControlPosition);
  }
  return page;
}

void CTrimmer::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                             CMachineOptionsDlg* options)
{
  using namespace trimmer_pages;
  CDualPaver::GetSetupPages(pages, sensorId, mount, options);
  const bool onRight = mount == SMP_IMPLEMENT_RIGHT;

  if (m_trackPage) {
    m_trackPage->m_titleId = kStringId;
    m_trackPage->m_bitmapId = kLayoutPicture;
    m_trackPage->SetTrackLayout(6, 5, 0, 0);
    m_trackPage->SetDefaultDimensions(-2, 0, -2, 0, 0, 0, 0, 0);
  }
  for (CGPSImplementDlg* page : {m_firstSensorPage, m_secondSensorPage}) {
    if (!page)
      continue;
    page->m_titleID = kStringId;
    page->m_behindNegated = true;
  }
  if (!options)
    return;

  SetAntennaPictures(sensorId, mount, {{kStationLeft, kStationRight}, {kPzLeft, kPzRight}, {kGnssLeft, kGnssRight}});
  if (m_firstSensorPage)
    m_firstSensorPage->m_insideSign = onRight ? kInsideNegated : kInside;
}
