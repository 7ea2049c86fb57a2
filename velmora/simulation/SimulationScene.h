// The scene of the 3D simulation view: the render scene (sky, terrain, local machine, camera)
// with the site machines' bookkeeping. In site mode the view shows one model per site client
// that is a machine, kept in the scene's map by client id and brought up to date from three kinds
// of news: a full list of the site's machine clients, a position message of one client and a
// configuration message of one client. The scene remembers the clients whose model it removed,
// so that a late position message does not bring back a machine the last full list dropped or
// that went away with the server; only a full list that names them does.
//
// User-interface thread only; the machines are read through their public operations while the
// site client's threads update them.
#pragma once

#include "velmora/render3d/IrrScene.h"

#include "platform/base/String.h"

#include <cstdint>
#include <functional>
#include <vector>

class CMachine;

namespace qelv_3d_render {

// One piece of news about a site client: its id, name and machine (the machine wrapped by the
// client's virtual machine; may be null).
struct SiteMachineNews {
  irr::u32 clientId = 0;
  CString name;
  CMachine* machine = nullptr;
};

class SimulationScene : public IrrScene {
public:
  // The system time in whole seconds that stamps a full list (a seam for the tests).
  using Clock = std::function<std::int64_t()>;

  SimulationScene();

  // A full list: every listed client with a machine gets or keeps its model, fitted to its
  // machine and placed; a listed client without a machine leaves the removed clients; every
  // client not stamped by this list (by this second) loses its model.
  void SyncSiteMachines(const std::vector<SiteMachineNews>& list);
  // One client's position: its model follows the machine (made when the client is new and was
  // not removed; renewed when the machine changed class).
  void UpdateSiteMachinePosition(const SiteMachineNews& news);
  // One client's configuration: as a position, with the model fitted to the machine instead.
  void UpdateSiteMachineConfiguration(const SiteMachineNews& news);
  // Removes every site machine's model; those clients come back only with a full list.
  void RemoveAllSiteMachines();
  // Selects the model of the client (0: the lowest client id) and puts the focus camera on the
  // selection; false (camera choices updated) when nothing is selected.
  bool FocusSiteMachine(irr::u32 clientId);

  void SetClock(Clock clock) { m_clock = std::move(clock); }

private:
  bool AddSiteMachine(irr::u32 clientId, CMachine* machine, const CString& name);
  void RemoveSiteMachine(irr::u32 clientId, bool erase);
  static bool MachineObjectMatches(CMachine* machine, IrrMachineObject* object);
  bool RecreateMachineObject(CMachine* machine, SiteMachineEntry& entry);
  // The position and configuration messages: `fit` chooses FitToMachine over UpdateFromMachine.
  void UpdateSiteMachine(const SiteMachineNews& news, bool fit);
  void ForgetRemoved(irr::u32 clientId);

  Clock m_clock;
};

} // namespace qelv_3d_render
