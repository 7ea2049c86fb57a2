// The skid steer's options page and the setup pages behind it (the paver's pages with the skid
// steer's titles, track layout and pictures, after the slope system's pages for "Orvan
// Squared"), and its control menu.
#include "rigvane/smallmachines/SkidSteer.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/dozers/RazorivDlg.h"
#include "rigvane/dozers/RazorivTracksDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GnssPageSupport.h"
#include "rigvane/smallmachines/SkidSteerOptionsDlg.h"

namespace skid_steer_pages {

constexpr UINT kTrackPicture = 13415;

// The pictures of the first and second GPS-on-implement page for a sensor type; each pair holds
// the picture of a left mount and of a right ("Implement Right") mount.
struct PagePictures {
  UINT first[2];
  UINT second[2];
};

// Compares the whole id, so a combined one must match in its order too: station first, then "+",
// then GPS. Plain GPS and ids not listed here end at the last pair.
PagePictures PicturesFor(const CString& sensorId)
{
  const CString gps = CGPS::StaticIdentifier();
  const CString pz = CpzGPS::StaticIdentifier();
  const CString station = CTotalStation::StaticIdentifier();
  if (sensorId == pz)
    return {{13417, 13418}, {13417, 13418}};
  if (sensorId == station)
    return {{13421, 13422}, {13421, 13422}};
  // A combined id mixes the sets: the first page takes the station's two pictures in the opposite
  // order, the second page the GPS pair. A right mount therefore gets 13421 on the first page and
  // 13420 on the second.
  if (sensorId == station + L"+" + gps)
    return {{13422, 13421}, {13419, 13420}};
  if (sensorId == pz + L"+" + gps)
    return {{13418, 13417}, {13419, 13420}};
  return {{13419, 13420}, {13419, 13420}};
}

} // namespace skid_steer_pages

// Builds a new page and loads its lists for the given sensor type and mount. The identifiers are
// what the page stores and compares; the texts are for display. The page is not deleted here, so
// it passes to the caller.
CMachineOptionsDlg* CSkidSteer::GetOptionsPage(const CString& sensorId, SensorMountPoint mount)
{
  using gnss_page::Text;
  const CString gps = CGPS::StaticIdentifier();
  const CString pz = CpzGPS::StaticIdentifier();
  const CString station = CTotalStation::StaticIdentifier();
  auto* page = new CSkidSteerOptionsDlg();

  // These are whole-id matches, so a station combined with GPS gets neither entry.
  if (sensorId == gps || sensorId == pz || sensorId == pz + L"+" + gps || sensorId == kQuolvern) {
    page->AddPositionInput(Text(13645), L"Kordel");
    page->AddPositionInput(Text(13643), L"DOSTREL");
  }
  // A substring search, so a station combined with another sensor counts as well.
  if (sensorId.Find(station) >= 0) {
    page->AddPositionInput(Text(14382), L"HUBLEN-SLR4");
    // The Tervasc box's text: its string id names another text in this library's table.
    page->AddPositionInput(L"Farnook (Tervasc)", L"DOSTREL-SLR4");
    // A total station brings the receiver-assisted slope system as a sensor input.
    page->AddAuxiliarySystem(Text(14039), kOrvanSquared);
  } else {
    page->AddPositionInput(Text(13319), L"Generic");
  }

  page->AddControlInterface(Text(13707), L"None", false, false, false);
  // The first flag is the one the options page tests before it offers a control output as a sensor
  // input too.
  page->AddControlInterface(Text(14042), L"Kordel", true, false, false);

  page->AddAuxiliarySystem(Text(13344), L"None");
  if (mount == SMP_DUAL_SENSORS || mount == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
    CString text = Text(13372);
    // The suffix names the sensor type when it stands alone; a combined id keeps the bare text.
    if (sensorId == gps)
      text += L"(GPS)";
    else if (sensorId == pz)
      text += L"(mm)";
    else if (sensorId == station)
      text += L"(" + Text(13601) + L")";
    page->AddAuxiliarySystem(text, L"Dual Sensors");
  }
  // Ids holding the total station got this entry above, so it is offered here just for a lone GPS
  // or pz sensor.
  if ((sensorId == gps || sensorId == pz) && mount != SMP_DUAL_SENSORS)
    page->AddAuxiliarySystem(Text(14039), kOrvanSquared);
  // The text is the same as the Kordel control output's, so while this entry is in the combo
  // AddControlOutputAsSensorInput adds no second one.
  page->AddAuxiliarySystem(Text(14042), L"Kordel");

  page->AddValidCombination(L"DOSTREL", L"Kordel", L"");
  page->AddValidCombination(L"DOSTREL-SLR4", L"Kordel", L"");
  page->AddValidCombination(L"Kordel", L"", L"DOSTREL-SLR4");
  page->AddValidCombination(L"Kordel", L"", L"Vendrak");
  page->AddValidCombination(L"HUBLEN-SLR4", L"", L"DOSTREL-SLR4");
  page->AddValidCombination(L"DOSTREL", L"", L"Kordel");
  page->AddValidCombination(L"DOSTREL-SLR4", L"", L"Kordel");
  page->AddValidCombination(L"DOSTREL", L"", kOrvanSquared);
  page->AddValidCombination(L"DOSTREL-SLR4", L"", kOrvanSquared);
  page->AddValidCombination(L"", L"None", kOrvanSquared);
  return page;
}

void CSkidSteer::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId, SensorMountPoint mount,
                               CMachineOptionsDlg* options)
{
  using namespace skid_steer_pages;
  std::vector<CRigvanePage*> paverPages;
  // The paver's pages go into a list of their own, so the slope system's pages can be put ahead of
  // them. The adjustments to the member pages further down come after this call.
  CDualPaver::GetSetupPages(paverPages, sensorId, mount, options);
  pages.clear();
  // The slope pages depend on the sensor input picked on the options page; without that page they
  // are left out.
  if (options && CRigvanePage::m_sensorInput == kOrvanSquared) {
    auto* razoriv = new CRazorivDlg();
    // This holds for a total station alone; a combined id leaves the receiver name as the page
    // made it.
    if (sensorId == CTotalStation::StaticIdentifier())
      razoriv->m_receiverName = kSecondReceiverName;
    pages.push_back(razoriv);
    pages.push_back(new CRazorivTracksDlg());
  }
  pages.insert(pages.end(), paverPages.begin(), paverPages.end());

  if (m_trackPage) {
    m_trackPage->m_titleId = kStringId;
    m_trackPage->m_bitmapId = kTrackPicture;
    m_trackPage->SetTrackLayout(6, 5, 0, 0);
    m_trackPage->SetDefaultDimensions(-2, 0, -2, 0, 0, 0, 0, 0);
  }
  for (CGPSImplementDlg* page : {m_firstSensorPage, m_secondSensorPage})
    if (page)
      page->m_titleID = kStringId;

  if (options) {
    const PagePictures pictures = PicturesFor(sensorId);
    // Mounts other than the right one take the left picture. Plain GPS on the right gives 13420 on
    // both pages, on the left 13419.
    const int right = mount == SMP_IMPLEMENT_RIGHT ? 1 : 0;
    if (m_firstSensorPage) {
      m_firstSensorPage->m_bitmapID = pictures.first[right];
      m_firstSensorPage->m_insideSign = right ? 3 : 2;
    }
    if (m_secondSensorPage)
      m_secondSensorPage->m_bitmapID = pictures.second[right];
  }
}

int CSkidSteer::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  m_menuBase = CMachine::GetControlMenuIDs(firstId, menus);
  return m_menuBase + 1;
}

// The paver gets the first chance at the id. Otherwise the two ids after the menu base are
// claimed, with neither the dialog nor the result set: base 500 claims 501 and 502. A base of zero
// claims nothing.
bool CSkidSteer::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  if (CDualPaver::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  const int command = static_cast<int>(id);
  return m_menuBase != 0 && (command == m_menuBase + 1 || command == m_menuBase + 2);
}

bool CSkidSteer::EndMenuRequest(unsigned id, int result, bool& save)
{
  if (CDualPaver::EndMenuRequest(id, result, save))
    return true;
  // Accepts the same two ids as MenuRequest and leaves the save flag as it was.
  const int command = static_cast<int>(id);
  return m_menuBase != 0 && (command == m_menuBase + 1 || command == m_menuBase + 2);
}
