// The range pole's model: the pole stretched to its height below the receiver on top, placed at
// the receiver's position and turned to face the pole's bearing.
#pragma once

#include "tessam/GeoPoint.h"
#include "velmora/render3d/IrrMachineObject.h"

namespace qelv_3d_render {

class RangePoleFixedPoint : public MachineFixedPoint {
public:
  using MachineFixedPoint::MachineFixedPoint;
};

class RangePoleFocalPoint : public MachineFocalPoint {
public:
  using MachineFocalPoint::MachineFocalPoint;
};

class IrrRangePoleMachineObject : public IrrMachineObject {
public:
  static constexpr const wchar_t* kSceneFile = L"rangepole_scene.irr";

  IrrRangePoleMachineObject(IrrScene* owningScene, const CString& machineName, bool siteMachine);
  ~IrrRangePoleMachineObject() override;

  static bool MatchesMachine(CMachine* machine);

  int GetObjectType() const override { return kRangePoleType; }
  CString GetMachineIdentifier() const override;
  bool Load() override;
  void Unload() override;
  void FitToMachine(CMachine* machine) override;
  // The position is the point the sensor's GetPosition leaves, whether or not it had one: a pole
  // without a position stays where it was last seen.
  void UpdateFromMachine(CMachine* machine) override;
  void Animate(float seconds) override;
  float GetHeight() const override;
  // The pole is carried facing away from its bearing: the pivot's heading turned half round.
  float GetCameraHeading() const override;

  irr::scene::ISceneNode* Pole() const { return m_pole; }
  irr::scene::ISceneNode* Top() const { return m_top; }

protected:
  void MakeCameraPoints() override;

private:
  irr::scene::ISceneNode* m_pole = nullptr; // part 0
  irr::scene::ISceneNode* m_top = nullptr;  // part 1, below the pole
  CGeoPoint m_point;                        // what the sensor last left
};

} // namespace qelv_3d_render
