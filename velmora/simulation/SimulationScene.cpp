/*
 * Keeps one machine model per site client in step with incoming news. SyncSiteMachines takes a
 * whole list and drops the clients it does not confirm, while UpdateSiteMachine handles one client
 * between lists. A removed client's id is remembered, so a late update cannot bring its model back
 * before a list names the client again. The selection and the camera hold plain pointers to the
 * models and must let go before a model is deleted.
 */
#include "velmora/simulation/SimulationScene.h"

#include "velmora/render3d/IrrCameraObject.h"
#include "velmora/render3d/IrrMachineObject.h"

#include "rigvane/machine/Machine.h"

#include <chrono>

namespace qelv_3d_render {

namespace {

std::int64_t SystemSeconds()
{
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The position of a client id in the sorted array, or -1.
irr::s32 FindSorted(irr::core::array<irr::u32>& ids, irr::u32 id)
{
  // binary_search sorts the array first when it is not sorted already (heap sort).
  return ids.binary_search(id);
}

} // namespace

SimulationScene::SimulationScene() : m_clock(&SystemSeconds) {}

void SimulationScene::ForgetRemoved(irr::u32 clientId)
{
  const irr::s32 at = FindSorted(m_removedClients, clientId);
  if (at >= 0)
    m_removedClients.erase(static_cast<irr::u32>(at));
}

void SimulationScene::SyncSiteMachines(const std::vector<SiteMachineNews>& list)
{
  // Read once, so that every entry confirmed by this list gets the same stamp. If now is 100, an
  // entry still at 95 was not confirmed and is removed below.
  const std::int64_t now = m_clock();
  for (const SiteMachineNews& item : list) {
    if (!item.machine) {
      // The client is listed but has no machine yet: lifting the bar lets a later update add it. A
      // model it still has gets no stamp and is removed below.
      ForgetRemoved(item.clientId);
      continue;
    }
    auto* node = m_siteMachines.find(item.clientId);
    if (!node) {
      if (!AddSiteMachine(item.clientId, item.machine, item.name))
        continue;
      node = m_siteMachines.find(item.clientId);
    }
    SiteMachineEntry& entry = node->getValue();
    if (!MachineObjectMatches(item.machine, entry.object) && !RecreateMachineObject(item.machine, entry))
      continue; // kept without a model and without this list's stamp: removed below
    entry.lastSeen = now;
    entry.object->FitToMachine(item.machine);
    entry.object->UpdateFromMachine(item.machine);
  }
  // The ids are collected first, because removing a node while iterating would upset the iterator.
  std::vector<irr::u32> stale;
  for (auto it = m_siteMachines.getIterator(); !it.atEnd(); it++)
    if (it->getValue().lastSeen != now)
      stale.push_back(it->getKey());
  for (irr::u32 id : stale)
    RemoveSiteMachine(id, true);
}

void SimulationScene::UpdateSiteMachine(const SiteMachineNews& news, bool fit)
{
  if (!news.machine)
    return;
  IrrMachineObject* object = nullptr;
  if (auto* node = m_siteMachines.find(news.clientId)) {
    SiteMachineEntry& entry = node->getValue();
    if (!MachineObjectMatches(news.machine, entry.object) && !RecreateMachineObject(news.machine, entry)) {
      RemoveSiteMachine(news.clientId, true);
      return;
    }
    object = entry.object;
  } else {
    // Only a list may bring back a removed client; single updates for it are dropped here.
    if (FindSorted(m_removedClients, news.clientId) >= 0)
      return;
    if (!AddSiteMachine(news.clientId, news.machine, news.name))
      return;
    object = m_siteMachines.find(news.clientId)->getValue().object;
  }
  if (fit)
    object->FitToMachine(news.machine);
  else
    object->UpdateFromMachine(news.machine);
}

void SimulationScene::UpdateSiteMachinePosition(const SiteMachineNews& news)
{
  UpdateSiteMachine(news, false);
}

void SimulationScene::UpdateSiteMachineConfiguration(const SiteMachineNews& news)
{
  UpdateSiteMachine(news, true);
}

void SimulationScene::RemoveAllSiteMachines()
{
  std::vector<irr::u32> ids;
  for (auto it = m_siteMachines.getIterator(); !it.atEnd(); it++)
    ids.push_back(it->getKey());
  // The nodes stay in the map until the clear below, but each id is barred, so updates add nothing
  // until the next list.
  for (irr::u32 id : ids)
    RemoveSiteMachine(id, false);
  m_siteMachines.clear();
}

bool SimulationScene::FocusSiteMachine(irr::u32 clientId)
{
  // An id without a model leaves the selection alone: if machine 3 is selected and 7 is unknown,
  // the camera goes to machine 3 and the result is true.
  if (clientId != 0) {
    if (auto* node = m_siteMachines.find(clientId); node && node->getValue().object)
      m_selected = node->getValue().object;
  } else if (m_siteMachines.size() != 0) {
    auto it = m_siteMachines.getIterator(); // ascending client id: the first is the lowest
    m_selected = it->getValue().object;
  }
  if (m_selected) {
    SetCamera(kFocusCameraType, m_selected);
    return true;
  }
  UpdateCameraChoices();
  return false;
}

bool SimulationScene::AddSiteMachine(irr::u32 clientId, CMachine* machine, const CString& name)
{
  IrrMachineObject* object = CreateMachineObject(name, machine, true);
  if (!object)
    return false;
  // The model already held wins. The new one is not yet in the map, so it has to be deleted here.
  if (m_siteMachines.find(clientId)) {
    delete object;
    return false;
  }
  m_siteMachines.insert(clientId, SiteMachineEntry{object, 0});
  ForgetRemoved(clientId);
  return true;
}

void SimulationScene::RemoveSiteMachine(irr::u32 clientId, bool erase)
{
  auto* node = m_siteMachines.find(clientId);
  if (!node)
    return;
  SiteMachineEntry& entry = node->getValue();
  if (entry.object) {
    if (m_selected == entry.object)
      m_selected = nullptr;
    // The camera keeps its place as the free camera.
    if (m_camera && m_camera->GetSubject() == entry.object)
      SetCamera(kFreeCameraType, nullptr);
    delete entry.object;
    entry.object = nullptr;
  }
  if (erase)
    m_siteMachines.remove(clientId);
  // An id is stored once, since ForgetRemoved erases a single entry and a duplicate would keep the
  // client barred.
  if (m_removedClients.linear_search(clientId) < 0)
    m_removedClients.push_back(clientId);
}

bool SimulationScene::MachineObjectMatches(CMachine* machine, IrrMachineObject* object)
{
  // The client's machine file may name another machine class after a configuration change.
  return machine && object && object->GetMachineIdentifier().CompareNoCase(machine->Identifier()) == 0;
}

bool SimulationScene::RecreateMachineObject(CMachine* machine, SiteMachineEntry& entry)
{
  if (!machine || !entry.object)
    return false;
  IrrMachineObject* old = entry.object;
  const bool wasSelected = m_selected == old;
  const bool wasFollowed = m_camera && m_camera->GetSubject() == old;
  // Copied before the old model is deleted, as the new one is made under the same name.
  const CString name = old->MachineName();
  if (wasSelected)
    m_selected = nullptr;
  if (wasFollowed)
    m_camera->ClearSubject();
  delete old;
  // On failure the entry stays with a null object, which never matches a machine; both callers
  // then see to its removal.
  entry.object = CreateMachineObject(name, machine, true);
  if (wasSelected)
    m_selected = entry.object;
  if (wasFollowed) {
    if (entry.object)
      m_camera->SetSubject(entry.object);
    else
      SetCamera(kFreeCameraType, nullptr);
  }
  return entry.object != nullptr;
}

} // namespace qelv_3d_render
