// The curber's options page and the setup pages behind it: which pages a sensor type and a mount
// point bring, in which order, with which titles, pictures and track layouts (the last follow the
// configuration chosen on the options page).
#include "rigvane/curbers/Curber.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/Mold.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/curbers/CurberMoldDlg.h"
#include "rigvane/curbers/CurberOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/LPSCommsLRBtDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"

#include <algorithm>
#include <array>

namespace curber_pages {

// Used twice: GetOptionsPage registers it as a position input, and GetSetupPages compares the
// saved choice with it to decide whether communications pages are listed.
constexpr const wchar_t* kGeneric = L"Generic";
constexpr const wchar_t* kBody = L"Body";
constexpr const wchar_t* kBothSides = L"Implement Left and Right";
constexpr const wchar_t* kHydraulicLeg = L"Hydraulic Leg";
// The text of the long-link control box's position input (its string id names another text).
constexpr const wchar_t* kLongLinkBoxText = L"Farnook (Tervasc)";

struct Sensors {
  CString gps = CGPS::StaticIdentifier();
  CString pz = CpzGPS::StaticIdentifier();
  CString station = CTotalStation::StaticIdentifier();
  // Members initialize in declaration order, so the single identifiers must stay above the two
  // joined ones.
  CString pzPlusGps = pz + L"+" + gps;
  CString stationPlusGps = station + L"+" + gps;
};

// A controller's configurations: (picture, mounting side, four tracks).
struct ConfigurationRow {
  UINT picture;
  int side;
  bool fourTrack;
};
// Row order is the order in which the page steps through the pictures, and the first row is the
// one shown at first. Three controllers share this table, so a change here reaches each of them.
const std::vector<ConfigurationRow> kVAra = {
    {13082, 0, false}, {13083, 2, false}, {13108, 0, true}, {13107, 1, true}, {13109, 2, true}};
const std::vector<ConfigurationRow> kWirtgen = {{13093, 0, true}, {13114, 1, true}, {13094, 2, true}};
const std::vector<ConfigurationRow> kPowerCurber = {{13276, 0, false}, {13277, 2, false}};
const std::vector<ConfigurationRow> kPowerCurber7700 = {{13056, 1, true}};
const std::vector<ConfigurationRow> kMiller = {{13372, 0, true}, {13373, 2, true}};
const std::vector<ConfigurationRow> kEasiPour = {{13372, 0, true}};

// The controllers in the order the page lists them: (name, first flag, configurations). Two
// names that share one row group are both listed before their configurations.
struct ControllerRow {
  const wchar_t* name;
  // Passed on as the first flag of AddControlInterface; the other two are false for each
  // controller.
  bool flag0;
  // Dereferenced without a check, so each row needs a table, and that table must outlive the row.
  const std::vector<ConfigurationRow>* configurations;
};
const std::vector<std::vector<ControllerRow>> kControllerGroups = {
    {{L"VAra", false, &kVAra}},
    {{L"Gomaco G+", true, &kVAra}},
    {{L"VAra J1939", false, &kVAra}},
    {{L"Wirtgen", false, &kWirtgen}, {L"Wirtgen SP", true, &kWirtgen}},
    {{L"Power Curber", false, &kPowerCurber}, {L"Power Curber 7700", true, &kPowerCurber7700}},
    {{L"Miller Formless", true, &kMiller}},
    {{L"EasiPour", false, &kEasiPour}},
};

// The track layout, its default dimensions and the pictures a configuration gives the pages.
struct Layout {
  // Handed to SetTrackLayout in this order. Where the fourth code is 0, the layouts below also
  // have 0 as their eighth dimension.
  std::array<int, 4> tracks;
  std::array<double, 8> dimensions;
  UINT moldStation, moldReceiver; // the mold receiver page's picture with and without a station
  UINT bodyReceiver, bodyOther;   // the body page's picture with and without a GNSS receiver
  // Non-zero only for the left-hand layouts, so mid and right keep the mold page's own picture.
  UINT moldPage;                  // 0: unchanged
  // With -1 the sign given by ReceiverPage stands: 0 for the mold, 1 for the body. Left therefore
  // ends as mold 0 and body 0, right as 1 and 1, and mid as 1 and 0, or 1 and 1 for a Wirtgen.
  int moldSide, bodySide;         // -1: unchanged
};

// The comparison is exact, so these literals must match the names in kControllerGroups.
bool IsWirtgen(const CString& type) { return type == L"Wirtgen" || type == L"Wirtgen SP"; }

// The first match wins: the side, then the controller's name, then the track count. fourTrack thus
// matters only to controllers without a case of their own, and not at all for side 1. Any side
// other than 1 and 2 is laid out as left.
Layout LayoutOf(int side, const CString& type, bool fourTrack)
{
  using A4 = std::array<int, 4>;
  using D8 = std::array<double, 8>;
  const D8 wide{4.0, 0.5, 2.0, 2.5, 0, 0.5, 0, 2.5};
  if (side == 1) {
    if (IsWirtgen(type))
      return {A4{1, 2, 5, 6}, wide, 13110, 13111, 13112, 13113, 0, 1, -1};
    return {A4{1, 2, 5, 6}, D8{3.0, -1.5, 3.0, 1.5, 0, -1.5, 0, 1.5}, 13095, 13096, 13097, 13098, 0, 1, 0};
  }
  if (side == 2) {
    if (type == L"Power Curber")
      return {A4{1, 5, 5, 0}, D8{4.0, -2.5, 0, -0.5, 0, -2.5, 0, 0}, 13273, 13275, 13272, 13274, 0, 1, -1};
    if (type == L"Power Curber 7700")
      return {A4{1, 2, 6, 6}, wide, 13061, 13069, 13073, 13073, 0, 1, -1};
    if (IsWirtgen(type))
      return {A4{1, 1, 5, 5}, wide, 13090, 13092, 13089, 13091, 0, 1, -1};
    if (type == L"Miller Formless")
      return {A4{1, 1, 5, 5}, wide, 13103, 13104, 13105, 13106, 0, 1, -1};
    // VAra's row {13109, 2, true} ends here with tracks 1, 1, 5, 5, while {13083, 2, false} falls
    // through to 1, 1, 5, 0.
    if (fourTrack)
      return {A4{1, 1, 5, 5}, D8{3.0, -3.0, 3.0, -0.5, 0, -3.0, 0, -0.5}, 13103, 13104, 13105, 13106, 0, 1, -1};
    return {A4{1, 1, 5, 0}, D8{4.0, -3.0, 2.0, -0.5, 0, -3.0, 0, 0}, 13079, 13081, 13078, 13080, 0, 1, -1};
  }
  if (type == L"Power Curber")
    return {A4{2, 6, 6, 0}, D8{4.0, 0.5, 0, 2.5, 0, 0.5, 0, 0}, 13268, 13270, 13267, 13269, 13271, -1, 0};
  if (type == L"Power Curber 7700")
    return {A4{1, 2, 6, 6}, wide, 13061, 13069, 13073, 13073, 13186, -1, 0};
  if (IsWirtgen(type))
    return {A4{1, 2, 6, 6}, wide, 13086, 13088, 13085, 13087, 13319, -1, 0};
  if (type == L"Miller Formless")
    return {A4{1, 2, 6, 6}, wide, 13099, 13100, 13101, 13102, 13186, -1, 0};
  // EasiPour has no case of its own: its single row {13372, 0, true} comes through here and gets
  // tracks 1, 2, 5, 6 and mold page picture 13186.
  if (fourTrack)
    return {A4{1, 2, 5, 6}, D8{4.0, -0.5, 4.0, 2.0, -0.5, -0.5, -0.5, 2.0}, 13099, 13100, 13101, 13102, 13186, -1, 0};
  return {A4{1, 2, 2, 0}, D8{4.0, -0.5, 2.0, 2.5, 0, 0.5, 0, 0}, 13075, 13077, 13074, 13076, 13185, -1, 0};
}

void SetLayout(CPaverTrackDlg& page, const std::array<int, 4>& t, const std::array<double, 8>& d)
{
  page.SetTrackLayout(t[0], t[1], t[2], t[3]);
  page.SetDefaultDimensions(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
}

// A receiver page of one side: the receiver and its three record names, the implement.
CGPSImplementDlg* ReceiverPage(const CString& name, const CString& type, const CString& implement, int side)
{
  // The caller takes the new page. One name fills the receiver, antenna, mount and implement
  // fields; GetSetupPages overwrites those that differ for a sensor type.
  auto* page = new CGPSImplementDlg();
  page->m_gpsName = name;
  page->m_gpsType = type;
  page->m_antennaName = name;
  page->m_mountedOn = name;
  page->m_implementName = name;
  page->m_implementType = implement;
  page->m_insideSign = side;
  page->m_firstAntenna = true;
  page->m_hideWidth = false;
  page->m_secondaryComms = false;
  return page;
}

// Copies the receiver's name and type as they are at the call. Rename the receiver first; a type
// changed afterwards has to be copied again, as GetSetupPages does for the body.
template <class Page> Page* Dependent(const CGPSImplementDlg& receiver, UINT title)
{
  auto* page = new Page();
  page->m_gpsName = receiver.m_gpsName;
  page->m_gpsType = receiver.m_gpsType;
  page->m_titleID = title;
  return page;
}

// The counterpart of Dependent for a page whose fields have other names, with the same snapshot of
// name and type.
CSorvikReceiverDlg* LaserPage(const CGPSImplementDlg& receiver, int title)
{
  auto* page = new CSorvikReceiverDlg();
  page->m_name = receiver.m_gpsName;
  page->m_receiverType = receiver.m_gpsType;
  page->m_titleId = title;
  return page;
}

} // namespace curber_pages

// Builds a new page for the caller and fills its lists before it is shown. The controllers are the
// same for each sensor type; the sensor decides only which position inputs come before the two
// common ones.
CMachineOptionsDlg* CCurber::GetOptionsPage(const CString& sensorId, SensorMountPoint mount)
{
  using namespace curber_pages;
  using gnss_page::Text;
  const Sensors s;
  auto* page = new CCurberOptionsDlg();
  for (const std::vector<ControllerRow>& group : kControllerGroups) {
    // Two passes keep a group's names together: Wirtgen and Wirtgen SP are both registered before
    // either gets its three configurations.
    for (const ControllerRow& controller : group)
      page->AddControlInterface(controller.name, controller.name, controller.flag0, false, false);
    for (const ControllerRow& controller : group)
      for (const ConfigurationRow& c : *controller.configurations)
        page->AddConfiguration(controller.name, c.picture, c.side, c.fourTrack);
  }
  if (mount == SMP_DUAL_SENSORS || mount == SMP_DUAL_CURBER)
    page->SetGPSMountPoints(IdentifierFromSensorMountPoint(SMP_MOLD), IdentifierFromSensorMountPoint(SMP_BODY));
  if (sensorId == s.gps || sensorId == s.pz || sensorId == s.stationPlusGps || sensorId == s.pzPlusGps)
    page->AddPositionInput(Text(13645), L"Kordel");
  // Only the plain station gets this input; a station beside a GPS receiver took the branch above.
  if (sensorId == s.station)
    page->AddPositionInput(kLongLinkBoxText, kLongLinkInput);
  page->AddPositionInput(Text(13319), kGeneric);
  page->AddPositionInput(Text(13643), L"DOSTREL");
  page->AddAuxiliarySystem(Text(13344), L"None");
  return page;
}

// Makes the pages for one sensor type, adjusts them to the chosen configuration, lists them in
// wizard order and deletes the unlisted ones. Clearing the list does not delete its former pages,
// and the page members are simply overwritten.
void CCurber::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                            CMachineOptionsDlg* options)
{
  using namespace curber_pages;
  const Sensors s;
  const CString mold = CMold::StaticIdentifier();
  const bool isStation = sensorId == s.station;
  const bool isStationPlusGps = sensorId == s.stationPlusGps;
  const bool isGps = sensorId == s.gps;
  const bool isPz = sensorId == s.pz;
  const bool isPzPlusGps = sensorId == s.pzPlusGps;
  // Null when there is no options page or it is of another class; the fixed layout and the generic
  // page set then apply.
  auto* curberOptions = dynamic_cast<CCurberOptionsDlg*>(options);
  pages.clear();
  // These five are made only in some of the branches below. Without the reset, add and drop would
  // meet a pointer from an earlier call.
  m_MoldPrecisionsPage = nullptr;
  m_MoldCommsPage = nullptr;
  m_MoldRadioPage = nullptr;
  m_MoldSorvikPage = nullptr;
  m_LPSCommsPage = nullptr;

  m_TrackPage = new CPaverTrackDlg();
  m_TrackPage->m_implementName = mold;
  m_TrackPage->m_titleId = kStringId;

  m_MoldReceiverPage = ReceiverPage(mold, isPzPlusGps ? s.pz : sensorId, mold, 0);
  CGPSImplementDlg& moldReceiver = *m_MoldReceiverPage;
  if (isStation || isStationPlusGps) {
    moldReceiver.m_titleID = 13312;
    moldReceiver.m_bitmapID = 13075;
    moldReceiver.m_totalStation = true;
    // A dual curber gets no single-station page, so m_LPSCommsPage stays null, which the listing
    // below allows for.
    if (mount != SMP_DUAL_CURBER) {
      m_LPSCommsPage = new CLPSCommsDlg();
      m_LPSCommsPage->m_singleStation = true;
      m_LPSCommsPage->m_primaryName = m_LPSCommsPage->m_primaryMount = mold;
      // The page edits a total-station record: its type is the station's, also beside a receiver.
      m_LPSCommsPage->m_primaryType = s.station;
      m_LPSCommsPage->m_titleId = 14165;
    }
  } else {
    if (isGps) {
      // This renaming must precede the Dependent calls below, which copy the name. The body page's
      // radio source picks it up later too.
      moldReceiver.m_gpsName = moldReceiver.m_antennaName = moldReceiver.m_mountedOn =
          moldReceiver.m_implementName = kBothSides;
      moldReceiver.m_titleID = 13311;
    } else {
      moldReceiver.m_titleID = 13313;
    }
    moldReceiver.m_bitmapID = 13077;
    m_MoldPrecisionsPage = Dependent<CGPSPrecisionsDlg>(moldReceiver, 14166);
    m_MoldCommsPage = Dependent<CGPSCommsDlg>(moldReceiver, 14165);
    m_MoldRadioPage = Dependent<CGNSSRadioDlg>(moldReceiver, 14167);
    m_MoldRadioPage->m_implementName = mold;
    m_MoldSorvikPage = LaserPage(moldReceiver, 14169);
  }

  m_MoldPage = new CCurberMoldDlg();

  // A first choice of receiver type, which stays when there is no curber options page; otherwise
  // the branch below sets it anew.
  m_BodyReceiverPage =
      ReceiverPage(kBody, isPz || isStation ? s.pz : s.gps, kHydraulicLeg, 1);
  CGPSImplementDlg& bodyReceiver = *m_BodyReceiverPage;
  bodyReceiver.m_titleID = 13313;
  bodyReceiver.m_bitmapID = 13076;
  // A plain station leaves no receiver at the mold to name as the radio source.
  if (!isStation)
    bodyReceiver.m_radioSourceName = moldReceiver.m_gpsName;
  m_BodyPrecisionsPage = Dependent<CGPSPrecisionsDlg>(bodyReceiver, 14199);
  m_BodyCommsPage = Dependent<CGPSCommsDlg>(bodyReceiver, 14198);
  m_BodyCommsPage->m_secondary = true;
  m_BodySorvikPage = LaserPage(bodyReceiver, 14202);

  if (curberOptions) {
    const CurberConfiguration configuration = curberOptions->GetCurrentConfiguration();
    m_TrackPage->m_bitmapId = configuration.picture;
    // These flags pick the pictures: station the mold's, receiver the body's. A station alone
    // gives moldStation and bodyOther, a station with GPS moldStation and bodyReceiver, plain GPS
    // moldReceiver and bodyReceiver, and plain pz moldReceiver and bodyOther.
    bool station = false, receiver = false;
    if (isStation) {
      bodyReceiver.m_gpsType = s.station;
      bodyReceiver.m_totalStation = true;
      moldReceiver.m_mountedOn = kBody;
      station = true;
    } else if (isStationPlusGps) {
      bodyReceiver.m_gpsType = s.gps;
      station = receiver = true;
    } else if (isGps || isPzPlusGps) {
      bodyReceiver.m_gpsType = s.gps;
      receiver = true;
    } else {
      bodyReceiver.m_gpsType = s.pz;
    }
    // The dependent pages name the receiver the body page now reads.
    for (CGPSPrecisionsDlg* page : {m_BodyPrecisionsPage})
      page->m_gpsType = bodyReceiver.m_gpsType;
    m_BodyCommsPage->m_gpsType = bodyReceiver.m_gpsType;
    m_BodySorvikPage->m_receiverType = bodyReceiver.m_gpsType;

    // The control type is static state shared by the wizard's pages, so it must already hold the
    // chosen controller when this runs.
    const Layout layout = LayoutOf(configuration.side, CRigvanePage::m_controlType, configuration.fourTrack);
    SetLayout(*m_TrackPage, layout.tracks, layout.dimensions);
    moldReceiver.m_bitmapID = station ? layout.moldStation : layout.moldReceiver;
    bodyReceiver.m_bitmapID = receiver ? layout.bodyReceiver : layout.bodyOther;
    if (layout.moldPage)
      m_MoldPage->m_bitmapId = layout.moldPage;
    if (layout.moldSide >= 0)
      moldReceiver.m_insideSign = layout.moldSide;
    if (layout.bodySide >= 0)
      bodyReceiver.m_insideSign = layout.bodySide;
  } else {
    SetLayout(*m_TrackPage, {2, 2, 6, 0}, {4.0, 0.5, 2.0, 2.5, 0, 0.5, 0, 0});
    moldReceiver.m_bitmapID = isPz ? 13077 : 13075;
  }

  // Without the curber options page the communications pages are listed whatever input is stored.
  const bool generic = !curberOptions || CRigvanePage::m_positionInput == kGeneric;
  const auto add = [&pages](CRigvanePage* page) {
    // Skipping null lets the sequence below name pages that this sensor type did not make, such as
    // the mold's radio page for a station.
    if (page)
      pages.push_back(page);
  };
  add(m_TrackPage);
  if (isStation && mount == SMP_DUAL_CURBER) {
    // No member keeps this page, so the list holds the sole pointer to it.
    add(new CLPSCommsLRBtDlg());
    moldReceiver.m_nameFromLPS = bodyReceiver.m_nameFromLPS = true;
  }
  if (isStationPlusGps) {
    add(&moldReceiver);
    if (m_LPSCommsPage) {
      m_LPSCommsPage->m_titleId = 13603;
      add(m_LPSCommsPage);
    }
    bodyReceiver.m_titleID = 13311;
    add(&bodyReceiver);
    if (generic)
      add(m_BodyCommsPage);
    add(m_BodyPrecisionsPage);
  } else {
    // Plain pz with the generic input gives eleven pages: track, mold receiver, radio,
    // communications, precisions, laser, body receiver, its communications, precisions and laser,
    // then mold. A single station gives five: track, mold receiver, station communications, body
    // receiver, mold.
    add(&moldReceiver);
    // A single total station's communications page stands where a receiver's pages would.
    if (isStation)
      add(m_LPSCommsPage);
    add(m_MoldRadioPage);
    if (generic)
      add(m_MoldCommsPage);
    add(m_MoldPrecisionsPage);
    if (isPz || isPzPlusGps)
      add(m_MoldSorvikPage);
    add(&bodyReceiver);
    if (!isGps && !isStation) {
      if (generic)
        add(m_BodyCommsPage);
      add(m_BodyPrecisionsPage);
      // With pz plus GPS the body reads GPS, so only the mold gets a laser page there.
      if (isPz)
        add(m_BodySorvikPage);
    }
  }
  add(m_MoldPage);

  // Pages made for another sensor or choice and not listed go now: the wizard owns only the list.
  const auto drop = [&pages](auto*& member) {
    // The member is taken by reference so that it becomes null with the deletion. This has to
    // follow the last add, or a page still to be listed would be deleted.
    if (member && std::find(pages.begin(), pages.end(), member) == pages.end()) {
      delete member;
      member = nullptr;
    }
  };
  // The track, receiver and mold pages are missing here because each path lists them. Plain GPS,
  // for example, drops the mold's laser page and the body's precisions, communications and laser
  // pages.
  drop(m_MoldPrecisionsPage);
  drop(m_BodyPrecisionsPage);
  drop(m_MoldCommsPage);
  drop(m_BodyCommsPage);
  drop(m_MoldRadioPage);
  drop(m_MoldSorvikPage);
  drop(m_BodySorvikPage);
  drop(m_LPSCommsPage);
}
