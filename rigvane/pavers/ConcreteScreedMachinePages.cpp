// The concrete screed machine's options page and the setup pages behind it: the screed
// dimensions page first, then the pages of the position sensor or sensors (no track, slope or
// sensor-placement pages: the dimensions page places the sensors).
#include "rigvane/pavers/ConcreteScreedMachine.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/machine_controllers/Zuzizoru.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/pavers/ConcreteScreedDimensionsDlg.h"
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/LPSCommsLRBtDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"

namespace concrete_screed_pages {
namespace {

// Compared with CRigvanePage::m_positionInput in GetSetupPages to decide whether a receiver gets a
// communications page, so a change of this text changes the set of pages and not just a caption.
constexpr const wchar_t* kGeneric = L"Generic";
constexpr UINT kHublenText = 14042;

} // namespace
} // namespace concrete_screed_pages

using namespace concrete_screed_pages;

// GetPaverOptionsPage makes the page; this method switches off its length edit and body colour
// button, offers two more control interfaces on it and returns the same object.
CMachineOptionsDlg* CConcreteScreedMachine::GetOptionsPage(const CString& positionInput, SensorMountPoint mount)
{
  CPaverOptionsDlg* page = GetPaverOptionsPage(positionInput, mount);
  // The body colour is fixed and the length comes from the screed.
  page->m_showLengthEdit = false;
  page->m_showBodyColourButton = false;
  // The Zuzizoru controller is its own sensor input.
  page->AddControlInterface(CZuzizoru::StaticIdentifier(), CZuzizoru::StaticIdentifier(), false, true, false);
  page->AddControlInterface(gnss_page::Text(kHublenText), L"Kordel", true, false, false);
  return page;
}

// Rebuilds the page list for one sensor type and mount. The dimensions page comes first; a total
// station then adds its station pages and returns early, while any other input adds one radio page
// followed by the pages of each receiver. A dual generic pzGPS machine thus gets eight pages:
// dimensions, radio, then precisions, communications and receiver page twice. With null options
// the input counts as generic and not as Tervasc.
void CConcreteScreedMachine::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& positionInput,
                                           SensorMountPoint mount, CMachineOptionsDlg* options)
{
  pages.clear();
  const bool dual = mount == SMP_DUAL_SENSORS;
  const bool mountRight = mount == SMP_IMPLEMENT_RIGHT;

  m_dimensionsPage = new CConcreteScreedDimensionsDlg();
  CConcreteScreedDimensionsDlg& dims = *m_dimensionsPage;
  dims.m_leftRecord = kImplementLeft;
  dims.m_rightRecord = kImplementRight;
  dims.m_implementName = GetImplementName();
  // A right mount shows only the right side, a left mount only the left, and left-and-right or
  // dual shows both.
  dims.m_leftShown = mount == SMP_IMPLEMENT_LEFT || mount == SMP_IMPLEMENT_LEFT_AND_RIGHT || dual;
  dims.m_rightShown = mountRight || mount == SMP_IMPLEMENT_LEFT_AND_RIGHT || dual;
  // From here on the left record means the primary sensor's record. With a right mount it is
  // Implement Right, and the radio and receiver pages below take that name without testing the
  // mount again.
  if (mountRight)
    dims.m_leftRecord = kImplementRight;
  dims.m_antennaRecord = dims.m_leftRecord;

  // A call fills only the members its input needs; the others must be null and not point at pages
  // from an earlier call.
  m_radioPage = nullptr;
  m_firstPrecisionsPage = m_secondPrecisionsPage = nullptr;
  m_firstCommsPage = m_secondCommsPage = nullptr;
  m_firstSorvikPage = m_secondSorvikPage = nullptr;
  m_firstLPSCommsPage = m_secondLPSCommsPage = nullptr;

  pages.push_back(m_dimensionsPage);
  const CString station = CTotalStation::StaticIdentifier();
  if (positionInput == station) {
    dims.m_totalStation = true;
    const auto lpsPage = [&](const CString& record, const CString& secondary, int title, bool hideSecondary) {
      auto* page = new CLPSCommsDlg();
      page->m_primaryName = record;
      page->m_primaryType = positionInput;
      page->m_primaryMount = PSMountedOn();
      page->m_secondaryName = secondary;
      page->m_secondaryType = station;
      page->m_secondaryMount = PSMountedOn();
      page->m_titleId = title;
      page->m_singleStation = hideSecondary;
      return page;
    };
    const bool tervasc = options && IsTervasc(CRigvanePage::m_positionInput);
    if (tervasc) {
      pages.push_back(new CLPSCommsLRBtDlg());
    } else {
      // A right mount pairs Implement Right with its own secondary record and title and is marked
      // as a single station. Otherwise the left pair is used, marked single unless the machine is
      // dual.
      m_firstLPSCommsPage = mountRight ? lpsPage(dims.m_leftRecord, kImplementRightSecondary, 14201, true)
                                       : lpsPage(dims.m_leftRecord, kImplementLeftSecondary, 14168, !dual);
      pages.push_back(m_firstLPSCommsPage);
    }
    // A second station page only on a two-sensor machine: "Implement Left and Right" keeps the
    // left sensor's pages alone, as it does for a receiver.
    if (dual) {
      m_secondLPSCommsPage = lpsPage(dims.m_rightRecord, kImplementRightSecondary, 14201, false);
      pages.push_back(m_secondLPSCommsPage);
    }
    return;
  }

  const bool generic = !options || CRigvanePage::m_positionInput == kGeneric;
  const bool pz = positionInput == CpzGPS::StaticIdentifier();
  // Makes one receiver's pages in display order and stores them in the caller's members through
  // the reference parameters. When the input is not generic, or not pzGPS, the matching member
  // keeps the null set above.
  const auto receiverPages = [&](const CString& record, CGPSPrecisionsDlg*& precisions, CGPSCommsDlg*& comms,
                                 CSorvikReceiverDlg*& sorvik, UINT precisionsTitle, UINT commsTitle,
                                 UINT sorvikTitle, bool secondary) {
    precisions = new CGPSPrecisionsDlg();
    precisions->m_gpsName = record;
    precisions->m_gpsType = positionInput;
    precisions->m_titleID = precisionsTitle;
    pages.push_back(precisions);
    if (generic) {
      comms = new CGPSCommsDlg();
      comms->m_gpsName = record;
      comms->m_gpsType = positionInput;
      comms->m_titleID = commsTitle;
      comms->m_secondary = secondary;
      pages.push_back(comms);
    }
    if (pz) {
      sorvik = new CSorvikReceiverDlg();
      sorvik->m_name = record;
      sorvik->m_receiverType = positionInput;
      sorvik->m_titleId = static_cast<int>(sorvikTitle);
      pages.push_back(sorvik);
    }
  };
  // There is one radio page even with two receivers, and it works on the primary record.
  m_radioPage = new CGNSSRadioDlg();
  m_radioPage->m_gpsName = dims.m_leftRecord;
  m_radioPage->m_gpsType = positionInput;
  m_radioPage->m_implementName = PSMountedOn();
  m_radioPage->m_titleID = dual ? 14167 : 13484;
  pages.push_back(m_radioPage);
  receiverPages(dims.m_leftRecord, m_firstPrecisionsPage, m_firstCommsPage, m_firstSorvikPage, dual ? 14166 : 14158,
                dual ? 14165 : 13477, dual ? 14169 : 13693, false);
  if (dual)
    receiverPages(dims.m_rightRecord, m_secondPrecisionsPage, m_secondCommsPage, m_secondSorvikPage, 14199, 14198,
                  14202, true);
}
