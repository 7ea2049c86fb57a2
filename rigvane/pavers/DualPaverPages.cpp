// The two-sided paver's options page and the setup pages behind it: which pages a sensor and a
// mount point bring, in which order, with which titles and settings.
#include "rigvane/pavers/DualPaver.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/pavers/PaverQuolvernDlgs.h"
#include "rigvane/pavers/PaverSlopeOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/pavers/WirtgenSPOptionsDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/LPSCommsLRBtDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"

#include <algorithm>

namespace dual_paver_pages {

// These names are keys, not display text: they go to the pages as identifiers, and kGeneric,
// kKordel and kWirtgenSP are compared with the page class's static position input or control type,
// so a changed spelling silently stops a match.
constexpr const wchar_t* kGeneric = L"Generic";
constexpr const wchar_t* kKordel = L"Kordel";
// GetPaverOptionsPage adds an auxiliary entry under this identifier, and GetSetupPages looks for
// the same one to keep it out of the main slope choices.
constexpr const wchar_t* kDualSensors = L"Dual Sensors";
// The slipform paver controller, whose chassis-to-mould offset has a page of its own.
constexpr const wchar_t* kWirtgenSP = L"Wirtgen SP";
// The text of the Tervasc control box's position input (its string id names another text).
constexpr const wchar_t* kTervascBoxText = L"Farnook (Tervasc)";

// Members are initialised in the order they are declared, so the two combined identifiers must
// stay below the three they are built from. The order inside a combination counts too: the
// receiver always comes after the plus sign.
struct Sensors {
  CString gps = CGPS::StaticIdentifier();
  CString pz = CpzGPS::StaticIdentifier();
  CString station = CTotalStation::StaticIdentifier();
  CString pzPlusGps = pz + L"+" + gps;
  CString stationPlusGps = station + L"+" + gps;
};

} // namespace dual_paver_pages

// Answering true makes GetSetupPages build the full slope page for every sensor and mount. With
// false it would build one only when the chosen control interface has flags[2] set, holding
// nothing but the 2D sources.
bool CDualPaver::ShowSlopeControlDlg(const CString&, SensorMountPoint, CMachineOptionsDlg*)
{
  return true;
}

CMachineOptionsDlg* CDualPaver::GetOptionsPage(const CString& sensorId, SensorMountPoint mount)
{
  return GetPaverOptionsPage(sensorId, mount);
}

// The choices offered depend on the sensor and the mount. The new page is kept in no member here,
// so the caller receives the pointer and the duty to release it.
CPaverOptionsDlg* CDualPaver::GetPaverOptionsPage(const CString& sensorId, SensorMountPoint mount)
{
  using namespace dual_paver_pages;
  using gnss_page::Text;
  const Sensors s;
  auto* page = new CPaverOptionsDlg();
  page->m_titleId = StringID();
  page->m_implementName = GetImplementName();
  // The page starts on the colour the body is filled with; the file's colour, when it has one,
  // replaces it on activation.
  page->m_bodyColour = BodyFillColour();
  // These are exact comparisons, so a station combined with a receiver does not match; it gets its
  // inputs from the station branch below, and no input is added twice.
  if (sensorId == s.gps || sensorId == s.pz || sensorId == s.pzPlusGps || sensorId == kQuolvern) {
    page->AddPositionInput(Text(13645), kKordel);
    page->AddPositionInput(kTervascBoxText, L"Dostrel-SLR4");
  }
  // Find gives -1 when the text is absent, so this holds for the station alone and for the station
  // plus receiver. Text 13645 stands here for the generic input but above for Kordel: the
  // identifier, not the text, tells entries apart.
  if (sensorId.Find(s.station) >= 0) {
    page->AddPositionInput(Text(14382), L"Hublen-SLR4");
    page->AddPositionInput(kTervascBoxText, L"Dostrel-SLR4");
    page->AddPositionInput(Text(13645), kGeneric);
  } else {
    page->AddPositionInput(Text(13319), kGeneric);
  }
  page->AddAuxiliarySystem(Text(13344), L"None");
  // Only mounts with a sensor on both sides offer the dual-sensor slope. The suffix names the
  // sensor type when both sides share it, for example "(GPS)"; combined sensors keep the plain
  // text.
  if (mount == SMP_DUAL_SENSORS || mount == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
    CString text = Text(13372);
    if (sensorId == s.gps)
      text += L"(GPS)";
    else if (sensorId == s.pz)
      text += L"(pz)";
    else if (sensorId == s.station)
      text += L"(" + Text(13601) + L")";
    page->AddAuxiliarySystem(text, kDualSensors);
  }
  // A one-sided mount forces the sensor input unless the sensor is a combination. The
  // left-and-right mount gets neither setting.
  if (mount == SMP_DUAL_SENSORS)
    page->SetGPSMountPoints(kImplementLeft, kImplementRight);
  else if (mount != SMP_IMPLEMENT_LEFT_AND_RIGHT)
    page->m_sensorInputForced = sensorId != s.stationPlusGps && sensorId != s.pzPlusGps;
  return page;
}

// Works in three stages: build the pages into members, list the ones that apply in display order,
// then delete the rest. The static position input and control type must already hold the user's
// choice. A null options page is allowed and counts as the generic position input.
void CDualPaver::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                               CMachineOptionsDlg* options)
{
  using namespace dual_paver_pages;
  using gnss_page::Text;
  const Sensors s;
  const bool dualMount = mount == SMP_DUAL_SENSORS || mount == SMP_IMPLEMENT_LEFT_AND_RIGHT;
  const bool quolvern = sensorId == kQuolvern;
  const bool isStation = sensorId == s.station;
  const bool isStationPlusGps = sensorId == s.stationPlusGps;
  const bool isPz = sensorId == s.pz;
  const bool isPzPlusGps = sensorId == s.pzPlusGps;
  // The static position input may hold a value when no options page is given, so options is tested
  // first and the Tervasc pages are then left out.
  const bool tervasc = options && IsTervasc(CRigvanePage::m_positionInput);
  const bool generic = !options || CRigvanePage::m_positionInput == kGeneric;
  // Quolvern is set up with the plain GPS receiver's pages, so its sensor pages carry the GPS
  // type.
  const CString gnssId = quolvern ? s.gps : sensorId;
  // The list holds raw pointers, so clearing it deletes no page.
  pages.clear();

  // Slope page: the options page's sensor inputs, and the control output's own entries.
  m_slopeOptionsPage = nullptr;
  // Both branches below offer the same pair of 2D sources: Kordel first, then the chosen control
  // interface itself.
  const auto add2DSources = [&](CPaverSlopeOptionsDlg& page, const ControlInterfaceOption& entry) {
    page.Add2DControl(Text(13645), kKordel);
    page.Add2DControl(entry.text, entry.identifier);
  };
  if (ShowSlopeControlDlg(sensorId, mount, options)) {
    m_slopeOptionsPage = new CPaverSlopeOptionsDlg();
    if (options) {
      for (const MachineOption& entry : options->AuxiliarySystems()) {
        m_slopeOptionsPage->AddCrossSlopeSensor(entry.text, entry.identifier);
        // The dual-sensor entry can serve as a cross slope sensor only; all other auxiliary
        // entries are offered for the main slope as well.
        if (entry.identifier != kDualSensors)
          m_slopeOptionsPage->AddMainSlopeSensor(entry.text, entry.identifier);
      }
      for (const ControlInterfaceOption& entry : options->ControlInterfaces()) {
        if (entry.identifier != CRigvanePage::m_controlType)
          continue;
        // The two flags are independent: flags[0] offers the control interface as a slope sensor
        // for both slopes, while flags[2] retitles the page and adds the 2D sources. An entry with
        // both gets both.
        if (entry.flags[0]) {
          m_slopeOptionsPage->AddCrossSlopeSensor(entry.text, entry.identifier);
          m_slopeOptionsPage->AddMainSlopeSensor(entry.text, entry.identifier);
        }
        if (entry.flags[2]) {
          m_slopeOptionsPage->m_titleId = 14448;
          add2DSources(*m_slopeOptionsPage, entry);
        }
      }
    }
  } else if (options) {
    // Without a full slope page, one is made only for a matching interface with flags[2]. The
    // break keeps a second match from replacing the pointer and losing the first page. With no
    // match the member stays null.
    for (const ControlInterfaceOption& entry : options->ControlInterfaces())
      if (entry.identifier == CRigvanePage::m_controlType && entry.flags[2]) {
        m_slopeOptionsPage = new CPaverSlopeOptionsDlg();
        m_slopeOptionsPage->m_titleId = 14449;
        add2DSources(*m_slopeOptionsPage, entry);
        break;
      }
  }

  // Track page.
  m_trackPage = new CPaverTrackDlg();
  m_trackPage->m_titleId = StringID();
  m_trackPage->m_bitmapId = 0;
  auto* paverOptions = dynamic_cast<CPaverOptionsDlg*>(options);
  // A null options page, or one of another class, makes the cast null and is treated as a
  // four-track machine. Only a paver options page can choose the two-track layout.
  if (!paverOptions || paverOptions->GetCurrentConfiguration().fourTrack) {
    m_trackPage->SetTrackLayout(1, 2, 5, 6);
    m_trackPage->SetDefaultDimensions(2, 0, 2, 0, -2, 0, -2, 0);
  } else {
    m_trackPage->SetTrackLayout(1, 2, 0, 0);
    m_trackPage->SetDefaultDimensions(1, 0, 1, 0, 0, 0, 0, 0);
  }

  // Made for every sensor but listed only for Quolvern; otherwise the drop step at the end deletes
  // it.
  m_quolvernSonicPage = new CQuolvernSonicDlg();

  // The sensor page of each side.
  const auto sensorPage = [&](double inside, const CString& mountName, const CString& type, int side) {
    // Builds one side's page with the settings both sides share. The side value is 2 for the left
    // page and 3 for a page moved to the right by setRight.
    auto* page = new CGPSImplementDlg();
    page->SetDefaults(3.277, inside, 0, false);
    page->m_titleID = StringID();
    page->m_gpsName = mountName;
    page->m_gpsType = type;
    page->m_mountedOn = PSMountedOn();
    page->m_implementName = GetImplementName();
    page->m_implementType = GetImplementName();
    page->m_insideSign = side;
    return page;
  };
  // The first page starts as the left side and is moved to the right below when the mount is on
  // the right. With two sides it stays the left one.
  m_firstSensorPage = sensorPage(0, kImplementLeft, gnssId, 2);
  m_secondSensorPage = nullptr;
  const bool mountRight = mount == SMP_IMPLEMENT_RIGHT;
  const auto setRight = [&](CGPSImplementDlg* page) {
    page->m_gpsName = kImplementRight;
    page->m_insideSign = 3;
  };
  // Each pair of pictures is left, then right: a GPS on the right mount shows 13003. A station
  // plus receiver matches no branch here and keeps the picture the page was constructed with.
  if (sensorId == s.gps || quolvern) {
    m_firstSensorPage->m_bitmapID = mountRight ? 13003 : 13002;
  } else if (isPz || isPzPlusGps) {
    m_firstSensorPage->m_bitmapID = mountRight ? 13008 : 13007;
  } else if (isStation) {
    m_firstSensorPage->m_bitmapID = mountRight ? 13006 : 13005;
  }
  if (mountRight)
    setRight(m_firstSensorPage);

  // A total station on one side and a receiver on the other.
  m_firstLPSCommsPage = m_secondLPSCommsPage = nullptr;
  const auto lpsPage = [&](const CString& mountName, const CString& secondary, int title, bool single) {
    auto* page = new CLPSCommsDlg();
    page->m_primaryName = mountName;
    page->m_primaryType = s.station;
    page->m_primaryMount = PSMountedOn();
    page->m_secondaryName = secondary;
    page->m_secondaryType = s.station;
    page->m_secondaryMount = PSMountedOn();
    page->m_titleId = title;
    page->m_singleStation = single;
    return page;
  };
  // The station takes the mounted side and the receiver the opposite one. With the mount on the
  // right, the station page is named for the right and the receiver page for the left.
  if (isStationPlusGps) {
    m_firstSensorPage->m_gpsType = s.station;
    m_firstSensorPage->m_totalStation = true;
    m_secondSensorPage = sensorPage(1.5, mountRight ? kImplementLeft : kImplementRight, s.gps, mountRight ? 3 : 2);
    m_secondSensorPage->m_hideWidth = true;
    m_secondSensorPage->m_secondaryComms = true;
    m_firstLPSCommsPage = mountRight ? lpsPage(kImplementRight, kImplementRightSecondary, 14201, false)
                                     : lpsPage(kImplementLeft, kImplementLeftSecondary, 14168, false);
  }

  // The second side.
  if (dualMount || isPzPlusGps) {
    m_secondSensorPage = sensorPage(0, kImplementRight, gnssId, 3);
    m_secondSensorPage->m_hideWidth = true;
    m_secondSensorPage->m_secondaryComms = true;
    // Here gnssId is the combined identifier, which names no single receiver, so each page is
    // given its own type: pz on the first side and GPS on the second.
    if (isPzPlusGps) {
      m_firstSensorPage->m_gpsType = s.pz;
      m_secondSensorPage->m_gpsType = s.gps;
    }
    m_secondSensorPage->m_bitmapID = isPz ? 13008 : isStation ? 13006 : 13003;
    if (mount == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
      m_firstSensorPage->m_gpsName = kImplementLeft;
      m_secondSensorPage->m_gpsName = kImplementRight;
    }
  }

  // The receivers' own pages.
  m_radioPage = nullptr;
  // Each page member needs a fresh value before the drop step. A pointer kept from an earlier call
  // would not be in the new list, and drop would delete a page this object no longer owns.
  m_firstPrecisionsPage = m_secondPrecisionsPage = nullptr;
  m_firstCommsPage = m_secondCommsPage = nullptr;
  m_firstSorvikPage = m_secondSorvikPage = nullptr;
  // The name and type are copied from the sensor page at the time of the call. Later changes to
  // that page do not reach these pages, so the side must be named before the call or the copies
  // set again.
  const auto receiverPages = [&](CGPSImplementDlg& side, CGPSPrecisionsDlg*& precisions, CGPSCommsDlg*& comms,
                                 CSorvikReceiverDlg*& sorvik, UINT precisionsTitle, UINT commsTitle,
                                 UINT sorvikTitle, bool secondary) {
    precisions = new CGPSPrecisionsDlg();
    precisions->m_gpsName = side.m_gpsName;
    precisions->m_gpsType = side.m_gpsType;
    precisions->m_titleID = precisionsTitle;
    comms = new CGPSCommsDlg();
    comms->m_gpsName = side.m_gpsName;
    comms->m_gpsType = side.m_gpsType;
    comms->m_titleID = commsTitle;
    comms->m_secondary = secondary;
    sorvik = new CSorvikReceiverDlg();
    sorvik->m_name = side.m_gpsName;
    sorvik->m_receiverType = side.m_gpsType;
    sorvik->m_titleId = static_cast<int>(sorvikTitle);
  };
  // A station plus receiver comes through here too. Its pages first copy the station side's name
  // and type, and are pointed at the receiver's side when they are listed.
  if (!isStation) {
    m_radioPage = new CGNSSRadioDlg();
    m_radioPage->m_gpsName = m_firstSensorPage->m_gpsName;
    m_radioPage->m_gpsType = m_firstSensorPage->m_gpsType;
    m_radioPage->m_implementName = PSMountedOn();
    m_radioPage->m_titleID = 13484;
    receiverPages(*m_firstSensorPage, m_firstPrecisionsPage, m_firstCommsPage, m_firstSorvikPage, 14158, 13477,
                  13693, false);
    if ((mount == SMP_DUAL_SENSORS || isPzPlusGps) && m_secondSensorPage) {
      m_firstSensorPage->m_gpsName = kImplementLeft;
      m_secondSensorPage->m_gpsName = kImplementRight;
      receiverPages(*m_secondSensorPage, m_secondPrecisionsPage, m_secondCommsPage, m_secondSorvikPage, 14199,
                    14198, 14202, true);
    }
  } else {
    m_firstSensorPage->m_totalStation = true;
    if (m_secondSensorPage)
      m_secondSensorPage->m_totalStation = true;
    // Only the dual-sensor mount gets a station page for each side. Other mounts, left-and-right
    // among them, get one page marked as a single station, with title 14201 on the right and 14168
    // otherwise.
    const bool dual = mount == SMP_DUAL_SENSORS;
    if (dual) {
      m_firstLPSCommsPage = lpsPage(m_firstSensorPage->m_gpsName, kImplementLeftSecondary, 14168, false);
      if (m_secondSensorPage)
        m_secondLPSCommsPage = lpsPage(m_secondSensorPage->m_gpsName, kImplementRightSecondary, 14201, false);
    } else if (mountRight) {
      m_firstLPSCommsPage = lpsPage(m_firstSensorPage->m_gpsName, kImplementRightSecondary, 14201, true);
    } else {
      m_firstLPSCommsPage = lpsPage(m_firstSensorPage->m_gpsName, kImplementLeftSecondary, 14168, true);
    }
  }

  // Each sensor page writes its antenna as the screed's point of its side, named as the side: the
  // screed takes each side's sensor offsets from the point of that name.
  for (CGPSImplementDlg* page : {m_firstSensorPage, m_secondSensorPage})
    if (page)
      page->m_antennaName = page->m_gpsName;

  // The order.
  if (m_slopeOptionsPage)
    pages.push_back(m_slopeOptionsPage);
  // Quolvern gets the track page whatever the control type. Other sensors need an options page and
  // a control other than Kordel.
  if ((options && CRigvanePage::m_controlType != kKordel) || quolvern)
    pages.push_back(m_trackPage);
  // The slipform controller steers by the mould: its offset from the chassis follows the
  // machine's layout. The page is held by the list alone.
  if (CRigvanePage::m_controlType == kWirtgenSP)
    pages.push_back(new CWirtgenSPOptionsDlg());
  if (quolvern)
    pages.push_back(m_quolvernSonicPage);
  // With the Tervasc box this one page stands in for the station communication pages, which the
  // tests on tervasc below leave out. It has no member, so only the list refers to it.
  if (tervasc && (isStation || isStationPlusGps))
    pages.push_back(new CLPSCommsLRBtDlg());
  // Listed for every sensor and mount, which is why the drop step has no call for this member.
  pages.push_back(m_firstSensorPage);
  // False for a station plus receiver as well: its receiver pages must come after the station's
  // and after the receiver's own sensor page, so they are listed further down.
  const bool receiverSide = !isStation && !isStationPlusGps;
  if (receiverSide) {
    pages.push_back(m_radioPage);
    pages.push_back(m_firstPrecisionsPage);
    if (generic)
      pages.push_back(m_firstCommsPage);
  }
  if (isPz || isPzPlusGps)
    pages.push_back(m_firstSorvikPage);
  if (isStation && !tervasc && m_firstLPSCommsPage)
    pages.push_back(m_firstLPSCommsPage);
  if (isStationPlusGps) {
    if (!tervasc && m_firstLPSCommsPage)
      pages.push_back(m_firstLPSCommsPage);
    // The receiver's pages follow the receiver's side.
    const bool left = mount == SMP_IMPLEMENT_LEFT;
    // The first-side members are reused for the receiver here. For a left mount the receiver is on
    // the right, and its radio, precision and communication pages take the titles 14200, 14199 and
    // 14198.
    m_radioPage->m_gpsName = m_firstPrecisionsPage->m_gpsName = m_firstCommsPage->m_gpsName =
        m_secondSensorPage->m_gpsName;
    m_radioPage->m_gpsType = m_firstPrecisionsPage->m_gpsType = m_firstCommsPage->m_gpsType =
        m_secondSensorPage->m_gpsType;
    m_radioPage->m_titleID = left ? 14200 : 14167;
    m_firstPrecisionsPage->m_titleID = left ? 14199 : 14166;
    m_firstCommsPage->m_titleID = left ? 14198 : 14165;
    pages.push_back(m_secondSensorPage);
    pages.push_back(m_radioPage);
    pages.push_back(m_firstPrecisionsPage);
    if (generic)
      pages.push_back(m_firstCommsPage);
  }
  if (dualMount || isPzPlusGps) {
    // The station plus receiver has already listed its second sensor page, and listing it again
    // would put one pointer in the list twice.
    if (m_secondSensorPage && !isStationPlusGps)
      pages.push_back(m_secondSensorPage);
    if (isStation) {
      if (!tervasc && m_secondLPSCommsPage)
        pages.push_back(m_secondLPSCommsPage);
    } else if ((mount == SMP_DUAL_SENSORS || isPzPlusGps) && m_secondPrecisionsPage) {
      // With receiver pages for both sides listed, the first set swaps its one-sided titles for
      // first-side ones, so the user can tell the two sets apart.
      m_radioPage->m_titleID = 14167;
      m_firstPrecisionsPage->m_titleID = 14166;
      m_firstCommsPage->m_titleID = 14165;
      pages.push_back(m_secondPrecisionsPage);
      if (generic)
        pages.push_back(m_secondCommsPage);
      // For pz plus GPS the second side is a plain GPS, so its Sorvik page is not listed and is
      // deleted below.
      if (isPz) {
        m_firstSorvikPage->m_titleId = 14169;
        pages.push_back(m_secondSorvikPage);
      }
    }
  }
  // Pages made for another sensor or mount and not listed go now: the wizard owns only the list.
  const auto drop = [&pages](auto*& member) {
    // The member is taken by reference so that it becomes null after the delete; later methods
    // test these members before use. A null member is skipped, and a listed page is left to the
    // list's owner.
    if (member && std::find(pages.begin(), pages.end(), member) == pages.end()) {
      delete member;
      member = nullptr;
    }
  };
  drop(m_slopeOptionsPage);
  drop(m_trackPage);
  drop(m_quolvernSonicPage);
  drop(m_secondSensorPage);
  drop(m_radioPage);
  drop(m_firstPrecisionsPage);
  drop(m_secondPrecisionsPage);
  drop(m_firstCommsPage);
  drop(m_secondCommsPage);
  drop(m_firstSorvikPage);
  drop(m_secondSorvikPage);
  drop(m_firstLPSCommsPage);
  drop(m_secondLPSCommsPage);
}

// Takes the left picture first and the right picture second. On a right mount the first page
// stands for the right side, so it gets the second picture: 13002 and 13003 would give it 13003.
// The second page is then left alone.
void CDualPaver::SetPrimarySecondaryBitmaps(UINT first, UINT second, SensorMountPoint mount)
{
  if (mount == SMP_IMPLEMENT_RIGHT) {
    if (m_firstSensorPage)
      m_firstSensorPage->m_bitmapID = second;
    return;
  }
  if (m_firstSensorPage)
    m_firstSensorPage->m_bitmapID = first;
  if (m_secondSensorPage)
    m_secondSensorPage->m_bitmapID = second;
}

// Each picture array holds left at index 0 and right at index 1. Pages that GetSetupPages has
// dropped are null and are skipped.
void CDualPaver::SetAntennaPictures(const CString& sensorId, SensorMountPoint mount, const AntennaPictures& pictures)
{
  const dual_paver_pages::Sensors s;
  const int right = mount == SMP_IMPLEMENT_RIGHT ? 1 : 0;
  if (sensorId == s.stationPlusGps || sensorId == s.pzPlusGps) {
    const UINT* own = sensorId == s.stationPlusGps ? pictures.station : pictures.pz;
    if (m_firstSensorPage)
      m_firstSensorPage->m_bitmapID = own[right];
    // The receiver sits opposite the first sensor, hence 1 - right: on a right mount the first
    // page takes index 1 of its own pictures and the receiver index 0.
    if (m_secondSensorPage)
      m_secondSensorPage->m_bitmapID = pictures.gnss[1 - right];
    return;
  }
  // Any sensor that is neither pz nor a station, Quolvern included, uses the receiver pictures.
  const UINT* pair = sensorId == s.pz ? pictures.pz : sensorId == s.station ? pictures.station : pictures.gnss;
  SetPrimarySecondaryBitmaps(pair[0], pair[1], mount);
}
