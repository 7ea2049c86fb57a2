// The compactor's model: one animated body whose frames turn the drum once from the first to the
// last, placed at the machine's sensor and sized to the drum's width; the drum rolls by frames as
// the machine travels.
#pragma once

#include "velmora/render3d/IrrMachineObject.h"

namespace irr::scene {
class IAnimatedMeshSceneNode;
}

namespace qelv_3d_render {

class CompactorFixedPoint : public MachineFixedPoint {
public:
  using MachineFixedPoint::MachineFixedPoint;
};

class CompactorFocalPoint : public MachineFocalPoint {
public:
  using MachineFocalPoint::MachineFocalPoint;
};

class IrrCompactorMachineObject : public IrrMachineObject {
public:
  static constexpr const wchar_t* kSceneFile = L"Compactor_Scene.irr";
  // The identifier of the compactor's machine class.
  static constexpr const wchar_t* kMachineIdentifier = L"Compactor";

  IrrCompactorMachineObject(IrrScene* owningScene, const CString& machineName, bool siteMachine);
  ~IrrCompactorMachineObject() override;

  static bool MatchesMachine(CMachine* machine);

  int GetObjectType() const override { return kCompactorType; }
  CString GetMachineIdentifier() const override { return kMachineIdentifier; }
  // Besides the common steps: part 0 must be an animated mesh node; its animation is stopped
  // (the drum turns only by travel) and the camera mount hangs under it.
  bool Load() override;
  void Unload() override;
  void FitToMachine(CMachine* machine) override;
  void UpdateFromMachine(CMachine* machine) override;
  void Animate(float seconds) override;
  float GetHeight() const override;

  irr::scene::IAnimatedMeshSceneNode* Body() const { return m_body; }

protected:
  void MakeCameraPoints() override;

private:
  irr::scene::IAnimatedMeshSceneNode* m_body = nullptr; // part 0
};

} // namespace qelv_3d_render
