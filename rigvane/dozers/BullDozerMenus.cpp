// The dozer's cab menu, its options page and its setup pages.
#include "rigvane/dozers/BullDozerMenus.h"

#include "dovrel/gnss/GPS.h"
#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/implement/DozerBlade.h"
#include "dovrel/implement/ImplementControlInterface.h"
#include "dovrel/implement/RotatingBlade.h"
#include "dovrel/implement/SteeringControlInterface.h"
#include "dovrel/sensor/MenuTree.h"
#include "platform/base/File.h"
#include "platform/base/Path.h"
#include "platform/base/WinTime.h"
#include "rigvane/calibration/BladeWearAdjustmentDlg.h"
#include "rigvane/dialogs/WorkingWindowsDlg.h"
#include "rigvane/dozers/BullDozer.h"
#include "rigvane/dozers/DozerOptionsDlg.h"
#include "rigvane/dozers/DozerOptionsTable.h"
#include "rigvane/setup/GNSSRadioDlg.h"
#include "rigvane/setup/GPSCommsDlg.h"
#include "rigvane/setup/GPSImplementDlg.h"
#include "rigvane/setup/GPSPrecisionsDlg.h"
#include "rigvane/setup/LPSCommsDlg.h"
#include "rigvane/setup/SorvikReceiverDlg.h"
#include "zentha/Paths.h"

#include <ctime>
#include <vector>

namespace dozer_menus {

namespace {

MenuTree Entry(unsigned id, UINT textId, UINT iconId)
{
  MenuTree entry;
  entry.commandId = id;
  entry.text.LoadString(textId);
  entry.bitmapId = iconId;
  return entry;
}

bool Measured(int value)
{
  return value != kNotMeasured;
}

// The machine name as one plain file name: no separator, nothing that leaves the folder.
bool PlainFileName(const CString& name)
{
  if (name.IsEmpty() || name.FindOneOf(L"\\/:") >= 0)
    return false;
  return platform::StaysInsideFolder(std::wstring_view(name.GetString()));
}

} // namespace

void ApplyValveCalibration(CGPS& gps, bool slope, const ValveCalibrationOutcome& o, int result)
{
  if (!o.completed)
    slope ? gps.StopSlopeValveCalibration() : gps.StopElevationValveCalibration();
  if (result != IDOK || !o.apply)
    return;
  if (!slope) {
    if (Measured(o.gains[0]) && Measured(o.gains[1])) {
      int lower = 0, raise = 0, slopeGain = 0;
      gps.GetValveGains(lower, raise, slopeGain);
      gps.SetValveGains(o.gains[0], o.gains[1], slopeGain);
    }
    if (Measured(o.offsets[0]) && Measured(o.offsets[1]))
      gps.SetValveOffsets(gps.SlopeRaiseValveOffset(), gps.SlopeLowerValveOffset(), o.offsets[0],
                          o.offsets[1]);
    return;
  }
  if (Measured(o.gains[0]))
    gps.SetSlopeValveGain(static_cast<WORD>(o.gains[0]));
  if (Measured(o.offsets[0]) && Measured(o.offsets[1]))
    gps.SetValveOffsets(o.offsets[0], o.offsets[1], gps.ElevationRaiseValveOffset(),
                        gps.ElevationLowerValveOffset());
}

ArchiveDate TodayUtc()
{
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return {now.wYear, now.wMonth, now.wDay};
}

std::optional<CString> ArchiveMachineFile(const CString& machineFile, const CString& machineName,
                                          const CString& dataFolder, const ArchiveDate& date, int lastCounter)
{
  if (!PlainFileName(machineName) || dataFolder.IsEmpty())
    return std::nullopt;
  wchar_t folder[MAX_PATH] = {};
  if (!PathCombineW(folder, dataFolder.GetString(), L"FOPDT"))
    return std::nullopt;
  if (!PathIsDirectoryW(folder) && !CreateDirectoryW(folder, nullptr) && !PathIsDirectoryW(folder))
    return std::nullopt;
  for (int counter = 0; counter <= lastCounter; ++counter) {
    CString name;
    name.Format(L"%s_%02d%02d%02d_%04d.mx3", machineName.GetString(), date.year % 100, date.month, date.day,
                counter);
    wchar_t target[MAX_PATH] = {};
    if (!PathCombineW(target, folder, name.GetString()))
      return std::nullopt;
    if (CopyFileW(machineFile.GetString(), target, TRUE))
      return CString(target);
    const DWORD error = GetLastError();
    // Only a taken name is worth the next counter; any other failure would fail again.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
      return std::nullopt;
  }
  return std::nullopt;
}

} // namespace dozer_menus

using namespace dozer_menus;

namespace {

// The cab-menu dialog slots the dozer's ids use (of its fourteen).
constexpr std::size_t SlotOf(MenuOffset offset)
{
  return static_cast<std::size_t>(offset);
}

constexpr const wchar_t* kBlade = L"Blade";

} // namespace

int CBullDozer::GetControlMenuIDs(int firstId, std::vector<MenuTree>& menus)
{
  const int base = CMachine::GetControlMenuIDs(firstId, menus);
  m_cabMenuBaseId = static_cast<unsigned>(base);
  int highest = base;
  MenuTree node =
      Entry(static_cast<unsigned>(base + kBladeCalibration), kBladeCalibrationText, kBladeCalibrationIcon);
  if (m_blade && m_blade->AdvancedWearSet()) {
    highest = base + kBladeWear;
    if (!In2DMode())
      node.children.push_back(
          Entry(static_cast<unsigned>(base + kBladeWear), kBladeWearText, kBladeWearIcon));
  }
  if (ControlType() == L"Kordel" && m_positionSensor && m_positionSensor->HasElevationValveControl() &&
      !In2DMode()) {
    node.children.push_back(
        Entry(static_cast<unsigned>(base + kWorkingWindow), kWorkingWindowText, kWorkingWindowIcon));
    highest = base + kWorkingWindow;
  }
  if (node.children.empty())
    return highest + 1;
  highest = GetCalibrateSubMenuIDs(highest + 1, node.children);
  menus.push_back(std::move(node));
  return highest + 1;
}

bool CBullDozer::MenuRequest(unsigned id, CWnd** dialogOut, CWnd* parent, unsigned dialogId, unsigned& result)
{
  if (CMachine::MenuRequest(id, dialogOut, parent, dialogId, result))
    return true;
  const unsigned base = m_cabMenuBaseId;
  if (base == 0 || id < base || id >= base + kMenuIdCount)
    return false;
  std::unique_ptr<CWnd>& slot = m_cabMenuDialogs[id - base];
  switch (id - base) {
  case kBladeWear:
    // The blade's wear sets, measured again at the worn edge.
    if (m_blade && m_blade->AdvancedWearSet())
      slot = std::make_unique<CBladeWearAdjustmentDlg>(this, parent);
    break;
  case kWorkingWindow: {
    // The machine's implement and steering controllers' windows, where it has them.
    CImplementControlInterface* implement = nullptr;
    CSteeringControlInterface* steering = nullptr;
    for (CControlInterface* controller : ControlInterfaces()) {
      if (!implement)
        implement = dynamic_cast<CImplementControlInterface*>(controller);
      if (!steering)
        steering = dynamic_cast<CSteeringControlInterface*>(controller);
    }
    slot = std::make_unique<CWorkingWindowsDlg>(implement, steering, parent);
    break;
  }
  default:
    break; // the calibration node and the valve calibrations' ends open nothing
  }
  if (dialogOut && slot)
    *dialogOut = slot.get();
  return true;
}

bool CBullDozer::EndMenuRequest(unsigned id, int result, bool& save)
{
  if (CMachine::EndMenuRequest(id, result, save))
    return true;
  const unsigned base = m_cabMenuBaseId;
  if (base == 0 || id < base || id >= base + kMenuIdCount)
    return false;
  const unsigned offset = id - base;
  std::unique_ptr<CWnd> dialog = std::move(m_cabMenuDialogs[offset]);
  switch (offset) {
  case kBladeCalibration:
    if (result == IDOK)
      SaveXML(true);
    EnableValveControls();
    break;
  case kElevationValves:
  case kSlopeValves: {
    auto* gps = dynamic_cast<CGPS*>(m_positionSensor);
    auto* page = dynamic_cast<IValveCalibrationPage*>(dialog.get());
    if (!gps || !page)
      break; // no calibration page open: nothing changes
    ApplyValveCalibration(*gps, offset == kSlopeValves, page->Outcome(), result);
    SaveXML(true);
    ArchiveMachineFile(MachineFilePath(), Name(), _halvexOrvanPath(), TodayUtc());
    break;
  }
  case kBladeWear:
    // The dialog's OK stored the wear sets in the blade: the machine file keeps them.
    if (dialog && result == IDOK)
      save = true;
    break;
  default:
    break;
  }
  if (save)
    SaveXML(true);
  return true;
}

int CBullDozer::GetCalibrateSubMenuIDs(int firstId, std::vector<MenuTree>&)
{
  return firstId;
}

CMachineOptionsDlg* CBullDozer::GetOptionsPage(const CString& sensorId, SensorMountPoint mountPoint)
{
  auto* page = new CDozerOptionsDlg();
  page->m_implementName = kBlade;
  dozer_options::Fill(*page, sensorId, mountPoint);
  return page;
}

void CBullDozer::GetSetupPages(std::vector<CRigvanePage*>& pages, const CString& sensorId,
                               SensorMountPoint mountPoint, CMachineOptionsDlg* options)
{
  pages.clear();
  const CString mount = IdentifierFromSensorMountPoint(mountPoint);
  const bool pz = sensorId == CpzGPS::StaticIdentifier();
  const bool station = dozer_options::IsTotalStation(sensorId);
  const auto implementPage = [&](const CString& antenna, UINT machinePicture, UINT implementPicture,
                                 double inside) {
    auto* page = new CGPSImplementDlg();
    page->m_gpsName = mount;
    page->m_gpsType = sensorId;
    page->m_implementName = kBlade;
    page->m_implementType = CRotatingBlade::StaticIdentifier();
    page->m_antennaName = antenna;
    page->m_mountedOn = kBlade;
    page->m_defaultWidth = 3.048;
    page->m_titleID = machinePicture;
    page->m_bitmapID = implementPicture;
    page->m_totalStation = station;
    page->SetDefaults(kDefaultBladeWidth, inside, 0.0, false);
    pages.push_back(page);
    return page;
  };
  const UINT machinePicture = pz ? 13198 : station ? 13197 : 13196;
  if (mountPoint == SMP_IMPLEMENT_LEFT_AND_RIGHT) {
    implementPage(L"Implement Left", machinePicture, 13141, 0.0);
    CGPSImplementDlg* right = implementPage(L"Implement Right", 13196, 13142, 0.0);
    right->m_firstAntenna = false;
  } else {
    implementPage(mount, machinePicture, pz ? 13145 : station ? 13144 : 13140, -kDefaultBladeWidth / 2);
  }

  const bool sbas = sensorId == CHalvexSBASGPS::StaticIdentifier();
  const bool gnss = sensorId == CGPS::StaticIdentifier() || pz || sbas ||
                    sensorId == CHalvexCodeDifferentialGPS::StaticIdentifier();
  if (gnss) {
    if (!options || CRigvanePage::m_positionInput == L"Generic") {
      auto* comms = new CGPSCommsDlg();
      comms->m_gpsName = mount;
      comms->m_gpsType = sensorId;
      pages.push_back(comms);
    }
    auto* precisions = new CGPSPrecisionsDlg();
    precisions->m_gpsName = mount;
    precisions->m_gpsType = sensorId;
    pages.push_back(precisions);
    if (!sbas) {
      auto* radio = new CGNSSRadioDlg();
      radio->m_gpsName = mount;
      radio->m_gpsType = sensorId;
      radio->m_implementName = kBlade;
      pages.push_back(radio);
    }
    if (pz) {
      auto* laser = new CSorvikReceiverDlg();
      laser->m_name = mount;
      laser->m_receiverType = sensorId;
      pages.push_back(laser);
    }
  } else if (station) {
    const CString& input = CRigvanePage::m_positionInput;
    if (input == L"Vendrak" || input == L"Dostrel-SLR4" || input == L"Hublen-SLR4") {
      auto* box = new mc::CLPSCommsDlg();
      box->m_name = mount;
      box->m_type = sensorId;
      box->m_mount = kBlade;
      pages.push_back(box);
    } else {
      auto* radio = new CLPSCommsDlg();
      radio->m_primaryName = mount;
      radio->m_primaryType = sensorId;
      radio->m_primaryMount = kBlade;
      radio->m_singleStation = true;
      radio->m_titleId = 14177;
      pages.push_back(radio);
    }
  }
}

void CBullDozer::GetVAVOSetupPages(std::vector<CRigvanePage*>& pages, const CString&,
                                   const CString& mountName, const CString& sensorId)
{
  auto* precisions = new CGPSPrecisionsDlg();
  precisions->m_gpsName = mountName;
  precisions->m_gpsType = sensorId;
  pages.push_back(precisions);
  auto* radio = new CGNSSRadioDlg();
  radio->m_gpsName = mountName;
  radio->m_gpsType = sensorId;
  radio->m_implementName = kBlade;
  pages.push_back(radio);
}
