// The scene's machine factory: the model of a machine is the first kind, in a fixed order, whose
// machine test accepts the machine's class identifier.
#include "velmora/render3d/IrrAsphaltPaverMachineObject.h"
#include "velmora/render3d/IrrBullDozerMachineObject.h"
#include "velmora/render3d/IrrCompactorMachineObject.h"
#include "velmora/render3d/IrrExcavatorMachineObject.h"
#include "velmora/render3d/IrrLightTruckMachineObject.h"
#include "velmora/render3d/IrrMotorGraderMachineObject.h"
#include "velmora/render3d/IrrRangePoleMachineObject.h"
#include "velmora/render3d/IrrScene.h"
#include "velmora/render3d/IrrSnowGroomerMachineObject.h"
#include "velmora/render3d/IrrWheelLoaderMachineObject.h"

#include <memory>

namespace qelv_3d_render {

namespace {

// Makes and loads one model. If Load fails, the unique_ptr destroys the half-made object, whose
// destructor then also runs; otherwise release() hands it to the caller, who must delete it.
template <class Kind> IrrMachineObject* MakeKind(IrrScene* scene, const CString& name, bool siteMachine)
{
  auto object = std::make_unique<Kind>(scene, name, siteMachine);
  if (!object->Load())
    return nullptr;
  return object.release();
}

} // namespace

// The machine serves only to choose the kind; the model comes back loaded but not yet fitted to
// the machine's sizes. The first match is final: if its Load fails the result is null, and no
// later kind is tried. A wheel loader, for example, is reached at the seventh test, after the six
// before it have refused the machine. A new kind must stand ahead of any kind whose test would
// also accept its machines.
IrrMachineObject* IrrScene::CreateMachineObject(const CString& name, CMachine* machine, bool siteMachine)
{
  if (IrrBullDozerMachineObject::MatchesMachine(machine))
    return MakeKind<IrrBullDozerMachineObject>(this, name, siteMachine);
  if (IrrMotorGraderMachineObject::MatchesMachine(machine))
    return MakeKind<IrrMotorGraderMachineObject>(this, name, siteMachine);
  if (IrrExcavatorMachineObject::MatchesMachine(machine))
    return MakeKind<IrrExcavatorMachineObject>(this, name, siteMachine);
  if (IrrRangePoleMachineObject::MatchesMachine(machine))
    return MakeKind<IrrRangePoleMachineObject>(this, name, siteMachine);
  if (IrrLightTruckMachineObject::MatchesMachine(machine))
    return MakeKind<IrrLightTruckMachineObject>(this, name, siteMachine);
  if (IrrSnowGroomerMachineObject::MatchesMachine(machine))
    return MakeKind<IrrSnowGroomerMachineObject>(this, name, siteMachine);
  if (IrrWheelLoaderMachineObject::MatchesMachine(machine))
    return MakeKind<IrrWheelLoaderMachineObject>(this, name, siteMachine);
  if (IrrAsphaltPaverMachineObject::MatchesMachine(machine))
    return MakeKind<IrrAsphaltPaverMachineObject>(this, name, siteMachine);
  if (IrrCompactorMachineObject::MatchesMachine(machine))
    return MakeKind<IrrCompactorMachineObject>(this, name, siteMachine);
  // No kind matched. The caller sees the same null as for a model that failed to load.
  return nullptr;
}

} // namespace qelv_3d_render
