// The snow groomer's model: one body on tracks, placed by its blade's transformation and sized
// to the blade's width, its tracks' texture scrolling as the machine travels.
#pragma once

#include "velmora/render3d/IrrMachineObject.h"

namespace qelv_3d_render {

class SnowGroomerFixedPoint : public MachineFixedPoint {
public:
  using MachineFixedPoint::MachineFixedPoint;
};

class SnowGroomerFocalPoint : public MachineFocalPoint {
public:
  using MachineFocalPoint::MachineFocalPoint;
};

class IrrSnowGroomerMachineObject : public IrrMachineObject {
public:
  static constexpr const wchar_t* kSceneFile = L"SnowGroomer_scene.irr";

  IrrSnowGroomerMachineObject(IrrScene* owningScene, const CString& machineName, bool siteMachine);
  ~IrrSnowGroomerMachineObject() override;

  static bool MatchesMachine(CMachine* machine);

  int GetObjectType() const override { return kSnowGroomerType; }
  CString GetMachineIdentifier() const override;
  bool Load() override;
  void Unload() override;
  void FitToMachine(CMachine* machine) override;
  void UpdateFromMachine(CMachine* machine) override;
  void Animate(float seconds) override;
  float GetHeight() const override;

  irr::scene::ISceneNode* Body() const { return m_body; }

protected:
  void MakeCameraPoints() override;

private:
  irr::scene::ISceneNode* m_body = nullptr; // part 0; its material 0 and mesh buffer 0 are the tracks
};

} // namespace qelv_3d_render
