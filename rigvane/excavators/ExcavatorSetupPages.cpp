/*
 * Turns an excavator's position sensor and the wizard's choices into the setup pages to show.
 * CExcavator::GetSetupPages gathers the choices, PlanSetupPages turns them into an ordered list of
 * page kinds without creating a dialog, and MakePage builds the dialog for each kind. The mount
 * point has no say in the plan and matters only in MakePage, for the antenna pages. The position
 * and sensor inputs are read from CRigvanePage's shared members, so they must be set before the
 * list is asked for.
 */
#include "rigvane/excavators/ExcavatorSetupPages.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/excavators/Excavator.h"
#include "rigvane/excavators/ExcavatorAntennaPages.h"
#include "rigvane/excavators/ExcavatorBoomAndSensorsDlg.h"
#include "rigvane/excavators/ExcavatorBucketSensorMountingDlg.h"
#include "rigvane/excavators/ExcavatorBucketsDlg.h"
#include "rigvane/excavators/ExcavatorMeasurePages.h"
#include "rigvane/excavators/ExcavatorOptionsDlg.h"
#include "rigvane/excavators/ExcavatorStickPages.h"
#include "rigvane/setup/AudibleGuidanceDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/MachineOptionsDlg.h"

namespace excavator_setup {

namespace {

// The record keys the pages get: the main sensor's record and the body it sits on.
const wchar_t* const kCab = L"Cab";
const wchar_t* const kBody = L"Body";
constexpr UINT kTotalStationRadioTitle = 14177;
constexpr UINT kNoneText = 13707;

} // namespace

const wchar_t* PageKindName(PageKind kind)
{
  // There is no default case: a kind without a line here comes out as "?", so a new enumerator
  // needs its own.
  switch (kind) {
  case PageKind::GPSComms: return L"GPSComms";
  case PageKind::LPSComms: return L"LPSComms";
  case PageKind::AntennaMounts: return L"AntennaMounts";
  case PageKind::AntennaHeights: return L"AntennaHeights";
  case PageKind::IMUMounts: return L"IMUMounts";
  case PageKind::LPSAntennaOffsets: return L"LPSAntennaOffsets";
  case PageKind::BoomAndSensors: return L"BoomAndSensors";
  case PageKind::Stick: return L"Stick";
  case PageKind::BucketSensorMounting: return L"BucketSensorMounting";
  case PageKind::Buckets: return L"Buckets";
  case PageKind::LPSRadio: return L"LPSRadio";
  case PageKind::LPSPrecision: return L"LPSPrecision";
  case PageKind::GPSPrecisions: return L"GPSPrecisions";
  case PageKind::GNSSRadio: return L"GNSSRadio";
  case PageKind::AudibleGuidance: return L"AudibleGuidance";
  }
  return L"?";
}

bool IsGNSS(const CString& sensorId) { return sensorId.Find(CGPS::StaticIdentifier()) >= 0; }

bool IsTotalStation(const CString& sensorId) { return sensorId.Find(CTotalStation::StaticIdentifier()) >= 0; }

// The whole text has to match: "Dostrel-SLR4" is accepted, "Dostrel" is not.
bool IsHubOrControlBoxInput(const CString& positionInput)
{
  return positionInput == L"Vendrak" || positionInput == L"Dostrel-SLR4" || positionInput == L"Pindlow";
}

// Without an options page, a receiver alone gives twelve pages, from GPSComms to AudibleGuidance.
// A sensor of neither kind gives six: IMUMounts, BoomAndSensors, Stick, BucketSensorMounting,
// Buckets and AudibleGuidance.
std::vector<PageKind> PlanSetupPages(const CString& sensorId, SensorMountPoint, const WizardChoices& choices)
{
  // Without an options page neither the Komatsu interface nor a hub input is chosen.
  const bool komatsu = choices.withOptionsPage && choices.sensorInput == L"Komatsu";
  const bool hubInput = choices.withOptionsPage && IsHubOrControlBoxInput(choices.positionInput);
  const bool gnss = IsGNSS(sensorId);
  const bool station = IsTotalStation(sensorId);

  std::vector<PageKind> plan;
  // At most one comms page is planned: for an identifier that holds both kinds the receiver wins.
  // With an options page it appears for the position input "Generic" alone.
  if (!choices.withOptionsPage || choices.positionInput == L"Generic") {
    if (gnss)
      plan.push_back(PageKind::GPSComms);
    else if (station)
      plan.push_back(PageKind::LPSComms);
  }
  if (gnss || station) {
    plan.push_back(PageKind::AntennaMounts);
    plan.push_back(PageKind::AntennaHeights);
  }
  plan.push_back(PageKind::IMUMounts);
  if (gnss || station)
    plan.push_back(PageKind::LPSAntennaOffsets);
  // The Komatsu sensor input drops these three arm pages, while Buckets below stays in every plan.
  if (!komatsu) {
    plan.push_back(PageKind::BoomAndSensors);
    plan.push_back(PageKind::Stick);
    plan.push_back(PageKind::BucketSensorMounting);
  }
  plan.push_back(PageKind::Buckets);
  // Unlike the comms choice above, the two blocks from here are independent: an identifier with
  // both kinds gets the total station's pages and then the receiver's. A hub or control box input
  // removes the radio page but keeps LPSPrecision.
  if (station) {
    if (!hubInput)
      plan.push_back(PageKind::LPSRadio);
    plan.push_back(PageKind::LPSPrecision);
  }
  if (gnss) {
    plan.push_back(PageKind::GPSPrecisions);
    plan.push_back(PageKind::GNSSRadio);
  }
  plan.push_back(PageKind::AudibleGuidance);
  return plan;
}

const std::array<ExcludedTriple, kExcludedTriples>& ExcludedTriples()
{
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The rows must agree in number with kExcludedTriples: a surplus row does not compile,
  // and a missing one would leave null texts in the array.
  static const std::array<ExcludedTriple, kExcludedTriples> triples{{
      {L"Dostrel-UHF/SS", L"", L"Vendrak"},
      {L"Dostrel-UHF/SS", L"", L"Pindlow"},
      {L"Hublen", L"", L"Vendrak"},
      {L"Hublen", L"", L"Pindlow"},
      {L"Dostrel", L"", L"Pindlow"},
      {L"Generic", L"", L"Pindlow"},
      {L"Dostrel-SLR4", L"", L"Pindlow"},
      {L"Pindlow", L"", L"Vendrak"},
      {L"Pindlow", L"", L"Dostrel-SLR4"},
      {L"Pindlow", L"", L"DO1"},
  }};
  return triples;
}

bool AddsTotalStationTriple(const CString& sensorId)
{
  const CString station = CTotalStation::StaticIdentifier();
  // Narrower than IsTotalStation: the identifier passes alone or wherever a "+" follows it, but
  // not when it comes last in a longer text.
  return sensorId == station || sensorId.Find(station + L"+") >= 0;
}

void FillOptionsPage(CMachineOptionsDlg& page, const CString& sensorId)
{
  page.AddControlInterface(gnss_page::Text(kNoneText), L"None", false, false, false);
  for (const ExcludedTriple& t : ExcludedTriples())
    page.AddValidCombination(t.positionInput, t.controlInterface, t.sensorInput);
  if (AddsTotalStationTriple(sensorId))
    page.AddValidCombination(kTotalStationTriple.positionInput, kTotalStationTriple.controlInterface,
                             kTotalStationTriple.sensorInput);
}

namespace {

CRigvanePage* MakePage(PageKind kind, const CString& sensorId, SensorMountPoint mountPoint)
{
  const bool gnss = IsGNSS(sensorId);
  const bool station = IsTotalStation(sensorId);
  // Dual needs a body mount and no total station in the identifier, so a combined identifier is
  // never dual.
  const bool dual = mountPoint == SMP_BODY && !station;
  switch (kind) {
  case PageKind::GPSComms: {
    auto* page = new CGPSCommsDlg();
    page->m_gpsName = kCab;
    page->m_gpsType = sensorId;
    return page;
  }
  // One dialog class serves both kinds. The comms page keeps the dialog's own title and station
  // setting; the radio page overrides them.
  case PageKind::LPSComms:
  case PageKind::LPSRadio: {
    auto* page = new CLPSCommsDlg();
    page->m_primaryName = kCab;
    page->m_primaryType = sensorId;
    page->m_primaryMount = kBody;
    if (kind == PageKind::LPSRadio) {
      page->m_singleStation = true;
      page->m_titleId = kTotalStationRadioTitle;
    }
    return page;
  }
  case PageKind::AntennaMounts: {
    using P = CExcavatorAntennaMounts;
    // Dual is tested first because a dual receiver also passes the gnss test and would get the
    // single-receiver picture.
    const int bitmap = dual ? P::kDualBitmap : gnss ? P::kGnssBitmap : P::kPrismBitmap;
    return new P(P::IDD, gnss ? P::kGnssTitle : P::kPrismTitle, P::kPicture, bitmap, false, station, dual);
  }
  case PageKind::AntennaHeights: {
    using P = CExcavatorAntennaHeights;
    const int bitmap = dual ? P::kDualBitmap : gnss ? P::kGnssBitmap : P::kPrismBitmap;
    auto* page = new P(P::IDD, gnss ? P::kGnssTitle : P::kPrismTitle, P::kPicture, bitmap, station, dual);
    page->SetRecordNames(kCab, kBody);
    return page;
  }
  case PageKind::IMUMounts:
    return new CExcavatorIMUMounts();
  case PageKind::LPSAntennaOffsets:
    return new CExcavatorLPSAntennaOffsets();
  case PageKind::Stick:
    return new CExcavatorStickDlg();
  case PageKind::LPSPrecision:
    return new CExcavatorLPSPrecision();
  case PageKind::BoomAndSensors:
    return new CExcavatorBoomAndSensorsDlg();
  case PageKind::BucketSensorMounting:
    return new CExcavatorBucketSensorMountingDlg();
  case PageKind::Buckets:
    return new CExcavatorBucketsDlg();
  case PageKind::GPSPrecisions: {
    auto* page = new CGPSPrecisionsDlg();
    page->m_gpsName = kCab;
    page->m_gpsType = sensorId;
    return page;
  }
  case PageKind::GNSSRadio: {
    auto* page = new CGNSSRadioDlg();
    page->m_gpsName = kCab;
    page->m_gpsType = sensorId;
    page->m_implementName = kBody;
    return page;
  }
  case PageKind::AudibleGuidance:
    return new CAudibleGuidanceDlg();
  default:
    return nullptr; // a page this library does not have
  }
}

} // namespace

} // namespace excavator_setup

// The pages are made with new and handed over as raw pointers in plan order. Emptying the vector
// does not delete pages from an earlier call, so their lifetime is the caller's concern. `options`
// is only tested for null.
void CExcavator::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId,
                               SensorMountPoint mountPoint, CMachineOptionsDlg* options)
{
  using namespace excavator_setup;
  pages.clear();
  WizardChoices choices;
  choices.withOptionsPage = options != nullptr;
  choices.positionInput = CRigvanePage::m_positionInput;
  choices.sensorInput = CRigvanePage::m_sensorInput;
  for (PageKind kind : PlanSetupPages(sensorId, mountPoint, choices))
    if (CRigvanePage* page = MakePage(kind, sensorId, mountPoint))
      pages.push_back(page);
}

CMachineOptionsDlg* CExcavator::GetOptionsPage(const CString& sensorId, SensorMountPoint)
{
  auto* page = new CExcavatorOptionsDlg();
  // Filled before it is returned, so the caller receives the page with its combinations in place.
  excavator_setup::FillOptionsPage(*page, sensorId);
  return page;
}
