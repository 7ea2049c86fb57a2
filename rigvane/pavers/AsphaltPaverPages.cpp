// The asphalt paver's options page and setup pages: the dual paver's, with the control outputs
// an asphalt paver can drive (the maker's control-box system and the outside leveling and
// steering controllers), the track page and the two screed-sensor pages under its own name with
// its pictures and default positions, and the slope page held back for the control-box system
// unless its slope sensors are in use.
#include "rigvane/pavers/AsphaltPaver.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/pavers/PaverOptionsDlg.h"
#include "rigvane/pavers/PaverTrackDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GnssPageSupport.h"

namespace asphalt_paver_pages {

constexpr UINT kTitle = 13113;        // "Asphalt Paver"
constexpr UINT kHublenText = 14042;   // "Hublen", the control-box system's display text
constexpr UINT kLayout2D = 13001;     // the 2D layout picture
constexpr UINT kLayoutNavitronic = 13009;
constexpr const wchar_t* kKordel = L"Kordel";
constexpr const wchar_t* kNavitronic = L"Navitronic";
constexpr const wchar_t* kDO1 = L"DO1";

// The screed sensors' default distances: the height, and how far each side's sensor sits from
// the screed's middle.
constexpr double kSensorHeight = 3.25;
constexpr double kSensorSide = 1.25;

// The side code of an implement-sensor page: its offset measured to the right, or to the left.
constexpr int kMeasuredRight = 0;
constexpr int kMeasuredLeft = 1;

struct Sensors {
  CString gps = CGPS::StaticIdentifier();
  CString pz = CpzGPS::StaticIdentifier();
  CString station = CTotalStation::StaticIdentifier();
  CString pzPlusGps = pz + L"+" + gps;
  CString stationPlusGps = station + L"+" + gps;
};

// One control output of the options page: its texts, its three flags and its one layout.
struct ControlOutput {
  CString text;
  const wchar_t* identifier;
  bool flags[3];
  UINT bitmap;
  bool fourTrack;
  bool withQuolvern; // also offered with the "Quolvern" sensors
};

// The two pictures of the implement-sensor pages: the first page's, then the second's, each for
// the other mount points and for mount point 6 "Implement Right".
struct SensorPictures {
  UINT first, firstOnRight, second, secondOnRight;
};

SensorPictures PicturesFor(const Sensors& s, const CString& sensorId, bool navitronic)
{
  if (sensorId == s.pz)
    return navitronic ? SensorPictures{13317, 13317, 13318, 13318} : SensorPictures{13007, 13007, 13008, 13008};
  if (sensorId == s.station)
    return navitronic ? SensorPictures{13315, 13315, 13316, 13316} : SensorPictures{13005, 13005, 13006, 13006};
  if (sensorId == s.stationPlusGps)
    return navitronic ? SensorPictures{13315, 13316, 13314, 13313} : SensorPictures{13005, 13006, 13003, 13002};
  if (sensorId == s.pzPlusGps)
    return navitronic ? SensorPictures{13317, 13318, 13314, 13313} : SensorPictures{13007, 13008, 13003, 13002};
  return navitronic ? SensorPictures{13313, 13313, 13314, 13314} : SensorPictures{13002, 13002, 13003, 13003};
}

} // namespace asphalt_paver_pages

CMachineOptionsDlg* CAsphaltPaver::GetOptionsPage(const CString& sensorId, SensorMountPoint mount)
{
  using namespace asphalt_paver_pages;
  using gnss_page::Text;
  const Sensors s;
  CPaverOptionsDlg* page = GetPaverOptionsPage(sensorId, mount);
  const bool quolvern = sensorId == kQuolvern;
  const ControlOutput outputs[] = {
      {Text(kHublenText), kKordel, {true, mount != SMP_DUAL_SENSORS, false}, kLayout2D, false, true},
      {L"Navitronic", L"Navitronic", {true, false, false}, kLayoutNavitronic, false, false},
      {L"NavitronicCAN", L"NavitronicCAN", {true, false, true}, kLayoutNavitronic, false, true},
      {L"Niveltronic3D", L"Niveltronic3D", {true, false, true}, kLayoutNavitronic, false, true},
      {L"VAra", L"VAra", {false, false, false}, kLayout2D, false, false},
      {L"Volvo", L"Volvo", {false, false, false}, kLayout2D, false, true},
      {L"VAra J1939", L"VAra J1939", {false, false, false}, kLayout2D, false, false},
      {L"Roadtec", L"Roadtec", {false, false, false}, kLayout2D, true, true},
  };
  for (const ControlOutput& output : outputs) {
    const CString identifier = output.identifier;
    // The control-box system is also a sensor input, offered after the first six outputs
    // unless the sensors are a single receiver or the thickness sensors.
    if (identifier == L"VAra J1939" && sensorId != s.gps && sensorId != s.pz && !quolvern)
      page->AddAuxiliarySystem(Text(kHublenText), kKordel);
    if (quolvern && !output.withQuolvern)
      continue;
    page->AddControlInterface(output.text, identifier, output.flags[0], output.flags[1], output.flags[2]);
    page->AddConfiguration(identifier, output.bitmap, output.fourTrack, 2);
  }
  // The page offers an entry only where a combination lets it through: every position input goes
  // with every control output and with every sensor input but the control box's, which goes with
  // the VAra output (on any position input) and with the Dostrel-SLR4 position input.
  for (const MachineOption& position : page->PositionInputs()) {
    for (const ControlInterfaceOption& output : page->ControlInterfaces())
      page->AddValidCombination(position.identifier, output.identifier, L"");
    for (const MachineOption& input : page->AuxiliarySystems())
      if (input.identifier != kKordel)
        page->AddValidCombination(position.identifier, L"", input.identifier);
  }
  page->AddValidCombination(L"", L"VAra", kKordel);
  page->AddValidCombination(L"Dostrel-SLR4", L"", kKordel);
  return page;
}

void CAsphaltPaver::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId,
                                  SensorMountPoint mount, CMachineOptionsDlg* options)
{
  using namespace asphalt_paver_pages;
  const Sensors s;
  CDualPaver::GetSetupPages(pages, sensorId, mount, options);

  // The track page (not listed, and so gone, for the control-box system).
  if (m_trackPage) {
    m_trackPage->m_titleId = kTitle;
    m_trackPage->m_bitmapId = kLayout2D;
    m_trackPage->SetTrackLayout(1, 2, 0, 0);
    m_trackPage->SetDefaultDimensions(4.0, -2.5, 4.0, 2.5, 0.0, 0.0, 0.0, 0.0);
  }
  if (!m_firstSensorPage)
    return;
  m_firstSensorPage->m_titleID = kTitle;
  if (m_secondSensorPage)
    m_secondSensorPage->m_titleID = kTitle;

  // The pictures, by the sensors and by whether an outside controller of the Navitronic family
  // drives the screed.
  const bool onRight = mount == SMP_IMPLEMENT_RIGHT;
  if (options) {
    const bool navitronic = CRigvanePage::m_controlType.Find(kNavitronic) >= 0;
    if (navitronic && m_trackPage)
      m_trackPage->m_bitmapId = kLayoutNavitronic;
    const SensorPictures pictures = PicturesFor(s, sensorId, navitronic);
    if (sensorId == s.stationPlusGps || sensorId == s.pzPlusGps) {
      m_firstSensorPage->m_bitmapID = onRight ? pictures.firstOnRight : pictures.first;
      if (m_secondSensorPage)
        m_secondSensorPage->m_bitmapID = onRight ? pictures.secondOnRight : pictures.second;
    } else if (onRight) {
      // A single sensor on the right side shows the right side's picture.
      m_firstSensorPage->m_bitmapID = pictures.second;
    } else {
      m_firstSensorPage->m_bitmapID = pictures.first;
      if (m_secondSensorPage)
        m_secondSensorPage->m_bitmapID = pictures.second;
    }
  }

  // The sides the offsets are measured to, and the default positions.
  if (onRight) {
    m_firstSensorPage->m_insideSign = kMeasuredRight;
    if (m_secondSensorPage)
      m_secondSensorPage->m_insideSign = kMeasuredLeft;
    m_firstSensorPage->SetDefaults(kSensorHeight, kSensorSide, 0.0, false);
  } else {
    m_firstSensorPage->m_insideSign = kMeasuredLeft;
    if (m_secondSensorPage) {
      m_secondSensorPage->m_insideSign = kMeasuredRight;
      m_secondSensorPage->SetDefaults(kSensorHeight, kSensorSide, 0.0, false);
    }
    m_firstSensorPage->SetDefaults(kSensorHeight, -kSensorSide, 0.0, false);
  }
}

bool CAsphaltPaver::ShowSlopeControlDlg(const CString& sensorId, SensorMountPoint mount, CMachineOptionsDlg* options)
{
  using namespace asphalt_paver_pages;
  if (!options)
    return false;
  if (CRigvanePage::m_controlType != kKordel)
    return true;
  // The control-box system's slope sensors: both sides measured, or its slope input in use.
  const Sensors s;
  if (mount == SMP_DUAL_SENSORS || mount == SMP_IMPLEMENT_LEFT_AND_RIGHT || sensorId == s.stationPlusGps ||
      sensorId == s.pzPlusGps)
    return true;
  return CRigvanePage::m_sensorInput == kDO1;
}
