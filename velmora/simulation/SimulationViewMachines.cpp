// The machines of the 3D simulation view's three modes: the local machine of a chosen kind, the
// machine replaying a position log, and the site machines with the five site messages.
#include "velmora/simulation/SimulationView.h"

#include "velmora/simulation/SimulationScene.h"
#include "velmora/simulation/UiTaskQueue.h"

#include "dovrel/implement/Implement.h"
#include "dovrel/sensor/PositionSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/XMLMachine.h"
#include "rigvane/dozers/BullDozer.h"
#include "rigvane/excavators/Excavator.h"
#include "rigvane/haul/DumpTruck.h"
#include "rigvane/haul/LightTruck.h"
#include "rigvane/machine/Machine.h"
#include "rigvane/machine/MachineFactory.h"
#include "rigvane/machine/MachinePositionLogFile.h"
#include "rigvane/machine/VirtualMachine.h"
#include "rigvane/site/SiteMachineClient.h"
#include "rigvane/smallmachines/RangePole.h"
#include "rigvane/smallmachines/SnowGroomer.h"
#include "rigvane/smallmachines/WheelLoader.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoSurface.h"
#include "velmora/VeskClientManager.h"
#include "velmora/render3d/IrrAsphaltPaverMachineObject.h"
#include "velmora/render3d/IrrCompactorMachineObject.h"
#include "velmora/render3d/IrrMotorGraderMachineObject.h"
#include "vesk/client/Vesk.h"
#include "zentha/GeoTypes.h"

#include <array>
#include <memory>
#include <vector>

using namespace qelv_3d_render;

namespace {

constexpr const wchar_t* kLocalMachineName = L"Local Machine";

// The machine record of a new local machine of that type.
XMLMachine LocalMachineRecord(const CString& type)
{
  XMLMachine header;
  header.Type = type;
  header.Name = kLocalMachineName;
  return header;
}

} // namespace

const CString& CSimulationView::MachineKind(int index)
{
  // The kinds whose machine classes are not part of the build are named as the scene's models
  // know them.
  static const std::array<CString, 9> kinds{
      CBullDozer::StaticIdentifier(),
      IrrMotorGraderMachineObject::kMachineIdentifier,
      CExcavator::StaticIdentifier(),
      CLightTruck::StaticIdentifier(),
      CWheelLoader::StaticIdentifier(),
      CRangePole::StaticIdentifier(),
      CSnowGroomer::StaticIdentifier(),
      IrrAsphaltPaverMachineObject::kMachineIdentifier,
      IrrCompactorMachineObject::kMachineIdentifier,
  };
  return kinds[static_cast<size_t>(index < 0 || index > 8 ? 0 : index)];
}

bool CSimulationView::MachineKindAvailable(const CString& type)
{
  const auto known = m_kindAvailable.find(type);
  if (known != m_kindAvailable.end())
    return known->second;
  // A type the factory does not register becomes the default machine.
  XMLMachine header = LocalMachineRecord(type);
  std::unique_ptr<CVirtualMachine> probe(CMachineFactory::Instance()->CreateVirtualMachine(header));
  const bool available = probe && probe->Identifier() == type;
  m_kindAvailable[type] = available;
  return available;
}

bool CSimulationView::LoadLocalMachine(const CString& type)
{
  if (m_machine && m_machine->Identifier() == type)
    return true;
  if (type.IsEmpty()) {
    if (!m_machine)
      return true;
    DropLocalMachine(KeepModel::No);
    if (m_scene)
      m_scene->SetCamera(kFreeCameraType, nullptr);
    return true;
  }
  XMLMachine header = LocalMachineRecord(type);
  CVirtualMachine* machine = CMachineFactory::Instance()->CreateVirtualMachine(header);
  if (!machine)
    return false;
  CMachine* wrapped = machine->Machine();
  if (type == IrrMotorGraderMachineObject::kMachineIdentifier) {
    if (CImplement* blade = wrapped->Implement())
      blade->SetWidth(4.2);
  } else if (type == CWheelLoader::StaticIdentifier()) {
    if (CImplement* bucket = wrapped->Implement())
      bucket->SetWidth(2.4);
    if (auto* loader = dynamic_cast<CWheelLoader*>(wrapped))
      loader->SetLoaderBoomPivotHeight(2.0);
  }
  return InstallLocalMachine(machine);
}

void CSimulationView::BindMachineSeams(CMachine* machine)
{
  auto* truck = dynamic_cast<CDumpTruck*>(machine);
  if (!truck || !GetSafeHwnd())
    return;
  if (!m_uiTasks)
    m_uiTasks = std::make_shared<UiTaskQueue>(GetSafeHwnd());
  // The queue outlives the view in the truck's seam; once closed it drops what it is given.
  std::weak_ptr<UiTaskQueue> tasks = m_uiTasks;
  truck->SetQuestionSeams(
      [tasks](std::function<void()> task) {
        auto queue = tasks.lock();
        return queue && queue->Post(std::move(task));
      },
      &CDumpTruck::AskOnMainWindow, CDumpTruck::kQuestionTimeout);
}

void CSimulationView::DropLocalMachine(KeepModel keep)
{
  if (!m_machine)
    return;
  WrappedMachine()->EndSimulatorPlayback();
  if (keep == KeepModel::No && m_scene)
    m_scene->SetLocalMachine(nullptr);
  delete m_machine;
  m_machine = nullptr;
}

bool CSimulationView::InstallLocalMachine(CVirtualMachine* machine)
{
  if (!machine)
    return false;
  CGeoPoint remembered;
  bool placed = false;
  if (m_machine) {
    if (CPositionSensor* sensor = WrappedMachine()->PrimarySensor();
        sensor && sensor->GetPosition(remembered)) {
      const geo_nee at = remembered.Grid();
      placed = at.north != GEO_UNSET && at.east != GEO_UNSET && at.elev != GEO_UNSET;
    }
    // The scene keeps or replaces its model below, when the new machine is shown.
    DropLocalMachine(KeepModel::Yes);
  }
  m_machine = machine;
  BindMachineSeams(WrappedMachine());
  m_machine->SetElevationSurface(m_surface, false);
  if (placed) {
    m_machine->ChangePosition(remembered);
  } else if (m_surface) {
    CGeoPoint start;
    m_surface->DefaultPositionOnSurface(start, WrappedMachine()->PrimaryElevationIterator());
    m_machine->ChangePosition(start);
  }
  return m_scene && m_scene->SetLocalMachine(WrappedMachine());
}

void CSimulationView::StartPlayback(const CString& path)
{
  CString fallback = CBullDozer::StaticIdentifier();
  if (m_machine) {
    fallback = m_machine->Identifier();
    DropLocalMachine(KeepModel::No);
  }
  std::unique_ptr<CVirtualMachine> played;
  bool shown = false;
  {
    CMachinePositionLogFile log;
    CXMLMachineFile file;
    XMLMachine header;
    if (log.Open(path, CFile::modeRead | CFile::shareDenyWrite, nullptr) && log.GetMachineXML(file) &&
        file.ExtractHeader(header, 0))
      played.reset(CMachineFactory::Instance()->CreateVirtualMachine(header.Name, &file));
    if (played) {
      CMachine* wrapped = played->Machine();
      BindMachineSeams(wrapped);
      wrapped->SetSimulatorPlaybackFile(path, 0, 0);
      wrapped->SetElevationSurface(m_surface, false);
      shown = m_scene && m_scene->SetLocalMachine(wrapped);
      if (shown)
        wrapped->BeginSimulatorPlayback();
    }
  }
  if (shown) {
    m_machine = played.release();
    return;
  }
  // A log that cannot be read or shown restores the previous kind, silently.
  played.reset();
  if (!LoadLocalMachine(fallback))
    CloseFrame();
}

void CSimulationView::StopPlayback()
{
  if (!InPlayback())
    return;
  const CString type = m_machine->Identifier();
  // The new machine of the same kind stands at the surface's default position; the model stays
  // for it.
  DropLocalMachine(KeepModel::Yes);
  if (!LoadLocalMachine(type)) {
    // No model may stay behind on the freed machine until the frame is gone.
    if (m_scene)
      m_scene->SetLocalMachine(nullptr);
    CloseFrame();
  }
}

bool CSimulationView::EnterSiteMode()
{
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  if (!site || !site->IsConnectedToServer())
    return false;
  if (m_siteMode)
    return true;
  m_siteMode = true;
  LoadLocalMachine(CString());
  if (VeskClientManagerBase* manager = SiteManager())
    manager->AddInterestedWindow(this);
  RefreshSiteMachines();
  return m_scene && m_scene->FocusSiteMachine(0);
}

void CSimulationView::LeaveSiteMode()
{
  if (!m_siteMode)
    return;
  if (VeskClientManagerBase* manager = SiteManager())
    manager->RemoveInterestedWindow(this);
  if (m_scene)
    m_scene->RemoveAllSiteMachines();
  m_siteMode = false;
  LoadLocalMachine(CBullDozer::StaticIdentifier());
}

CMachine* CSimulationView::SiteClientMachine(const VeskClientRecord& record) const
{
  CSiteMachineClient* site = CSiteMachineClient::Instance();
  if (!site || !record.HasVirtualMachine)
    return nullptr;
  qelv_vesk::CVeskListsLock lock(site);
  CVirtualMachine* machine = site->GetClientVirtualMachine(site->GetVeskMachineFromClientId(record.ClientId));
  return machine ? machine->Machine() : nullptr;
}

void CSimulationView::RefreshSiteMachines()
{
  VeskClientManagerBase* manager = SiteManager();
  if (!manager || !m_scene)
    return;
  std::vector<SiteMachineNews> list;
  for (const auto& [id, record] : manager->Clients())
    if (CMachine* machine = SiteClientMachine(record))
      list.push_back({id, record.Name, machine});
  // An empty list is a list too: the last machine that left goes with it.
  m_scene->SyncSiteMachines(list);
}

LRESULT CSimulationView::OnServerConnected(WPARAM, LPARAM)
{
  RefreshSiteMachines();
  return 0;
}

LRESULT CSimulationView::OnServerDisconnected(WPARAM, LPARAM)
{
  // Site mode stays on and the view stays registered: the next connection brings them back.
  if (m_scene)
    m_scene->RemoveAllSiteMachines();
  return 0;
}

LRESULT CSimulationView::OnClientListUpdated(WPARAM, LPARAM)
{
  RefreshSiteMachines();
  return 0;
}

void CSimulationView::UpdateSiteMachine(LPARAM clientId, bool configuration)
{
  // The manager has handed the news to the client's virtual machine before it sends the message.
  VeskClientManagerBase* manager = SiteManager();
  const VeskClientRecord* record = manager ? manager->FindClient(static_cast<uint32_t>(clientId)) : nullptr;
  CMachine* machine = record && m_scene ? SiteClientMachine(*record) : nullptr;
  if (!machine)
    return;
  const SiteMachineNews news{record->ClientId, record->Name, machine};
  if (configuration)
    m_scene->UpdateSiteMachineConfiguration(news);
  else
    m_scene->UpdateSiteMachinePosition(news);
}

LRESULT CSimulationView::OnMachinePositionUpdated(WPARAM, LPARAM clientId)
{
  UpdateSiteMachine(clientId, false);
  return 0;
}

LRESULT CSimulationView::OnMachineConfigurationUpdated(WPARAM, LPARAM clientId)
{
  UpdateSiteMachine(clientId, true);
  return 0;
}
