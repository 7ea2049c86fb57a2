// The grader's cab menu and its setup pages.
#include "rigvane/graders/MotorGrader.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/GraderBlade.h"
#include "dovrel/implement/RotatingBlade.h"
#include "dovrel/sensor/MenuTree.h"
#include "dovrel/totalstation/TotalStation.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"

namespace motor_grader_menus {
namespace {

// The cab menu: the calibration node and its entries (command offsets from the first id, texts,
// bitmaps).
constexpr unsigned kCalibration = 0;
constexpr unsigned kTrim = 1;
constexpr unsigned kWear = 2;
constexpr unsigned kMenuIdCount = 5;
constexpr UINT kCalibrationText = 13141; // "Blade calibration"
constexpr UINT kCalibrationIcon = 13042;
constexpr UINT kTrimText = 13152; // "Blade trim..."
constexpr UINT kTrimIcon = 13026;
constexpr UINT kWearText = 14899; // "Blade wear..."
constexpr UINT kWearIcon = 13027;
constexpr UINT kCalibrateSensorsText = 13237; // "Calibrate sensors..."

// The setup pages: the blade page's defaults, its sheet titles and illustrations.
constexpr double kDefaultAbove = 3.277;
constexpr double kDefaultPageWidth = 4.267;
constexpr UINT kTitleGPS = 13676;   // "Motorgrader w/GPS"
constexpr UINT kTitleLPS = 13677;   // "Motorgrader w/LPS"
constexpr UINT kTitlePzGPS = 13678; // "Motorgrader w/pzGPS"
constexpr UINT kPictureLeft = 13188;
constexpr UINT kPictureRight = 13189;
constexpr UINT kPicturePzLeft = 13193;
constexpr UINT kPicturePzRight = 13194;
constexpr UINT kPictureLPSLeft = 13191;
constexpr UINT kPictureLPSRight = 13192;
constexpr UINT kLPSRadioTitle = 14177; // "LPS Radio Configuration"
// The page's side layouts: "Inside (2)" on the left, "Inside (2)" negated on the right.
constexpr int kSideLeft = 2;
constexpr int kSideRight = 3;

constexpr const wchar_t* kBlade = L"Blade";
constexpr const wchar_t* kLeft = L"Implement Left";
constexpr const wchar_t* kRight = L"Implement Right";
constexpr const wchar_t* kLeftAndRight = L"Implement Left and Right";

MenuTree Entry(unsigned id, UINT textId, UINT iconId)
{
  MenuTree entry;
  entry.commandId = id;
  entry.text.LoadString(textId);
  entry.bitmapId = iconId;
  return entry;
}

// A blade page with the grader's defaults: antenna 3.277 m above, 0 inside, 0 ahead, read from
// the implement record when the file has one; the third offset entered as "Behind (3)".
CGPSImplementDlg* BladePage(const CString& sensorId)
{
  auto* page = new CGPSImplementDlg();
  page->SetDefaults(kDefaultAbove, 0.0, 0.0, false);
  page->m_defaultWidth = kDefaultPageWidth;
  page->m_gpsType = sensorId;
  page->m_implementName = kBlade;
  page->m_mountedOn = kBlade;
  page->m_implementType = CRotatingBlade::StaticIdentifier();
  page->m_bitmapID = kPictureLeft;
  page->m_behindNegated = true;
  page->m_toRear = false;
  return page;
}

void SetMount(CGPSImplementDlg& page, const CString& text, int side, UINT picture)
{
  page.m_gpsName = text;
  page.m_antennaName = text;
  page.m_insideSign = side;
  page.m_bitmapID = picture;
}

} // namespace
} // namespace motor_grader_menus

using namespace motor_grader_menus;

// ---- Cab menu ----

int CMotorGrader::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  const int base = CMachine::GetControlMenuIDs(firstId, menus);
  m_firstMenuId = static_cast<unsigned>(base);
  m_menuBuilt = true;
  int highest = base;
  MenuTree node = Entry(m_firstMenuId, kCalibrationText, kCalibrationIcon);
  if (ControlType() != L"None") {
    node.children.push_back(Entry(m_firstMenuId + kTrim, kTrimText, kTrimIcon));
    highest = base + static_cast<int>(kTrim);
  }
  if (m_blade && m_blade->AdvancedWearSet()) {
    node.children.push_back(Entry(m_firstMenuId + kWear, kWearText, kWearIcon));
    highest = base + static_cast<int>(kWear);
  }
  // The calibration itself carries the node's own command.
  node.children.push_back(Entry(m_firstMenuId + kCalibration, kCalibrateSensorsText, kCalibrationIcon));
  menus.push_back(std::move(node));
  return highest + 1;
}

bool CMotorGrader::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  // The grader's five commands are its own; none of them opens a window here.
  return m_menuBuilt && id >= m_firstMenuId && id < m_firstMenuId + kMenuIdCount;
}

bool CMotorGrader::EndMenuRequest(unsigned id, int result, bool& save)
{
  if (CMachine::EndMenuRequest(id, result, save))
    return true;
  if (!m_menuBuilt || id < m_firstMenuId || id >= m_firstMenuId + kMenuIdCount)
    return false;
  const unsigned offset = id - m_firstMenuId;
  if (offset == kCalibration || offset == kTrim || offset == 4) {
    if (result == 1)
      SaveXML(true);
    EnableValveControls();
    // The trim and the fifth command ran with the control loop held: it runs again.
    if (offset != kCalibration)
      InhibitControlLoop(false);
  }
  return true;
}

// ---- Setup pages ----

void CMotorGrader::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId,
                                 SensorMountPoint mountPoint, CMachineOptionsDlg* options)
{
  pages.clear();
  m_implementPage = m_secondImplementPage = nullptr;
  m_precisionsPage = nullptr;
  m_gpsCommsPage = nullptr;
  m_lpsCommsPage = nullptr;
  m_beamReceiverPage = nullptr;
  m_radioPage = nullptr;

  const bool pz = sensorId == CpzGPS::StaticIdentifier();
  const bool gnss = pz || sensorId == CGPS::StaticIdentifier();
  const bool station = sensorId == CTotalStation::StaticIdentifier();
  const CString& input = CRigvanePage::m_positionInput;

  m_implementPage = BladePage(sensorId);
  CGPSImplementDlg& first = *m_implementPage;
  bool firstAppended = false;

  if (gnss) {
    if (mountPoint == SMP_IMPLEMENT_LEFT || mountPoint == SMP_IMPLEMENT_LEFT_AND_RIGHT)
      SetMount(first, kLeft, kSideLeft, pz ? kPicturePzLeft : kPictureLeft);
    else if (mountPoint == SMP_IMPLEMENT_RIGHT)
      SetMount(first, kRight, kSideRight, pz ? kPicturePzRight : kPictureRight);
    pages.push_back(m_implementPage);
    firstAppended = true;

    if (mountPoint == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
      // Two receivers: the first page measures the left one, a second page the right one.
      first.m_gpsName = kLeftAndRight;
      first.m_antennaName = kLeft;
      first.m_listSecondAntennas = false;
      m_secondImplementPage = BladePage(sensorId);
      CGPSImplementDlg& second = *m_secondImplementPage;
      second.m_listSecondAntennas = false;
      second.m_gpsName = kLeftAndRight;
      second.m_antennaName = kRight;
      second.m_titleID = kTitleGPS;
      second.m_bitmapID = pz ? kPicturePzRight : kPictureRight;
      second.m_insideSign = kSideRight;
      // The page edits the receiver's second antenna; the width belongs to the first page.
      second.m_firstAntenna = false;
      second.m_hideWidth = true;
      pages.push_back(m_secondImplementPage);
    }

    m_precisionsPage = new CGPSPrecisionsDlg();
    m_precisionsPage->m_gpsName = first.m_gpsName;
    m_precisionsPage->m_gpsType = sensorId;
    pages.push_back(m_precisionsPage);
    if (!options || input == L"Generic") {
      m_gpsCommsPage = new CGPSCommsDlg();
      m_gpsCommsPage->m_gpsName = first.m_gpsName;
      m_gpsCommsPage->m_gpsType = sensorId;
      pages.push_back(m_gpsCommsPage);
    }
    m_radioPage = new CGNSSRadioDlg();
    m_radioPage->m_gpsName = first.m_gpsName;
    m_radioPage->m_gpsType = sensorId;
    m_radioPage->m_implementName = kBlade;
    pages.push_back(m_radioPage);
  }

  if (pz) {
    first.m_titleID = kTitlePzGPS;
    m_beamReceiverPage = new CSorvikReceiverDlg();
    m_beamReceiverPage->m_name = first.m_gpsName;
    m_beamReceiverPage->m_receiverType = sensorId;
    pages.push_back(m_beamReceiverPage);
  } else if (station) {
    first.m_titleID = kTitleLPS;
    first.m_totalStation = true;
    if (mountPoint == SMP_IMPLEMENT_LEFT)
      SetMount(first, kLeft, kSideLeft, kPictureLPSLeft);
    else if (mountPoint == SMP_IMPLEMENT_RIGHT)
      SetMount(first, kRight, kSideRight, kPictureLPSRight);
    pages.push_back(m_implementPage);
    firstAppended = true;
    if (options && input != L"Kordel" && input != L"Generic") {
      if (input == L"Vendrak" || input == L"Dostrel-SLR4" || input == L"Hublen-SLR4") {
        auto* box = new mc::CLPSCommsDlg();
        box->m_name = first.m_gpsName;
        box->m_type = sensorId;
        box->m_mount = kBlade;
        pages.push_back(box);
      }
    } else {
      m_lpsCommsPage = new CLPSCommsDlg();
      m_lpsCommsPage->m_singleStation = true;
      m_lpsCommsPage->m_primaryName = first.m_gpsName;
      m_lpsCommsPage->m_primaryType = sensorId;
      m_lpsCommsPage->m_primaryMount = kBlade;
      m_lpsCommsPage->m_titleId = kLPSRadioTitle;
      pages.push_back(m_lpsCommsPage);
    }
  } else {
    first.m_titleID = kTitleGPS;
  }

  // A sensor the grader offers no pages for leaves the blade page out: nobody would own it.
  if (!firstAppended) {
    delete m_implementPage;
    m_implementPage = nullptr;
  }
}
