// The motor grader's model: the main frame with its moldboard, placed by the moldboard's
// transformation and sized to its width, and the front section, which points along the machine's
// bearing while the main frame follows the moldboard's heading; the front tyres' texture scrolls
// as the machine travels.
#pragma once

#include "velmora/render3d/IrrMachineObject.h"

namespace qelv_3d_render {

class MotorGraderFixedPoint : public MachineFixedPoint {
public:
  using MachineFixedPoint::MachineFixedPoint;
};

class MotorGraderFocalPoint : public MachineFocalPoint {
public:
  using MachineFocalPoint::MachineFocalPoint;
};

class IrrMotorGraderMachineObject : public IrrMachineObject {
public:
  static constexpr const wchar_t* kSceneFile = L"grader_scene.irr";
  // The identifier of the motor grader's machine class.
  static constexpr const wchar_t* kMachineIdentifier = L"Motor Grader";

  IrrMotorGraderMachineObject(IrrScene* owningScene, const CString& machineName, bool siteMachine);
  ~IrrMotorGraderMachineObject() override;

  static bool MatchesMachine(CMachine* machine);

  int GetObjectType() const override { return kMotorGraderType; }
  CString GetMachineIdentifier() const override { return kMachineIdentifier; }
  bool Load() override;
  void Unload() override;
  void FitToMachine(CMachine* machine) override;
  void UpdateFromMachine(CMachine* machine) override;
  void Animate(float seconds) override;
  float GetHeight() const override;
  // The machine's bearing in degrees: cameras follow the machine, not the moldboard.
  float GetCameraHeading() const override;

  irr::scene::ISceneNode* MainFrame() const { return m_mainFrame; }
  irr::scene::ISceneNode* FrontSection() const { return m_front; }
  irr::scene::ISceneNode* FrontJoint() const { return m_frontJoint; }

protected:
  void MakeCameraPoints() override;

private:
  irr::scene::ISceneNode* m_mainFrame = nullptr; // part 0
  irr::scene::ISceneNode* m_front = nullptr;     // part 1; material and mesh buffer 1 the tyres
  irr::scene::ISceneNode* m_frontJoint = nullptr;
  Vec3 m_loadedScale{1, 1, 1}; // part 0's scale as loaded
  float m_bearing = 0;         // radians
};

} // namespace qelv_3d_render
