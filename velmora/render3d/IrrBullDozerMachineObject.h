// The bulldozer's model: one body with its blade, placed by the blade's transformation and sized
// to the blade's width, its tracks' texture scrolling as the machine travels.
#pragma once

#include "velmora/render3d/IrrMachineObject.h"

namespace qelv_3d_render {

class BullDozerFixedPoint : public MachineFixedPoint {
public:
  using MachineFixedPoint::MachineFixedPoint;
};

class BullDozerFocalPoint : public MachineFocalPoint {
public:
  using MachineFocalPoint::MachineFocalPoint;
};

class IrrBullDozerMachineObject : public IrrMachineObject {
public:
  static constexpr const wchar_t* kSceneFile = L"bulldozer_scene.irr";

  IrrBullDozerMachineObject(IrrScene* owningScene, const CString& machineName, bool siteMachine);
  ~IrrBullDozerMachineObject() override;

  static bool MatchesMachine(CMachine* machine);

  int GetObjectType() const override { return kBullDozerType; }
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
  irr::scene::ISceneNode* m_body = nullptr; // part 0; its material 1 is the tracks
};

} // namespace qelv_3d_render
