// The wheel loader's model: a body on two wheel sets, the boom and the bucket on a chain of
// joints (boom, bucket, tilt, roll, tilt bucket), the wheels turning as the machine travels.
#pragma once

#include "velmora/render3d/IrrMachineObject.h"

#include <array>

namespace qelv_3d_render {

class WheelLoaderFixedPoint : public MachineFixedPoint {
public:
  using MachineFixedPoint::MachineFixedPoint;
};

class WheelLoaderFocalPoint : public MachineFocalPoint {
public:
  using MachineFocalPoint::MachineFocalPoint;
};

class IrrWheelLoaderMachineObject : public IrrMachineObject {
public:
  static constexpr const wchar_t* kSceneFile = L"WheelLoader_Scene.irr";
  static constexpr int kPartCount = 7;

  IrrWheelLoaderMachineObject(IrrScene* owningScene, const CString& machineName, bool siteMachine);
  ~IrrWheelLoaderMachineObject() override;

  static bool MatchesMachine(CMachine* machine);

  int GetObjectType() const override { return kWheelLoaderType; }
  CString GetMachineIdentifier() const override;
  bool Load() override;
  void Unload() override;
  void FitToMachine(CMachine* machine) override;
  // The bucket angle is not read: the wheel loader's machine class does not give it yet, so the
  // bucket rests at the model's angle.
  void UpdateFromMachine(CMachine* machine) override;
  void Animate(float seconds) override;
  float GetHeight() const override;

  irr::scene::ISceneNode* Part(int index) const { return m_parts[index]; }
  irr::scene::ISceneNode* BodyJoint() const { return m_bodyJoint; }
  irr::scene::ISceneNode* BoomJoint() const { return m_boomJoint; }
  irr::scene::ISceneNode* BucketJoint() const { return m_bucketJoint; }
  irr::scene::ISceneNode* TiltJoint() const { return m_tiltJoint; }
  irr::scene::ISceneNode* RollJoint() const { return m_rollJoint; }
  irr::scene::ISceneNode* TiltBucketJoint() const { return m_tiltBucketJoint; }
  irr::scene::ISceneNode* WheelJointA() const { return m_wheelA; }
  irr::scene::ISceneNode* WheelJointB() const { return m_wheelB; }

protected:
  void MakeCameraPoints() override;

private:
  irr::scene::ISceneNode* m_bodyJoint = nullptr;
  std::array<irr::scene::ISceneNode*, kPartCount> m_parts{};
  irr::scene::ISceneNode* m_boomJoint = nullptr;
  irr::scene::ISceneNode* m_bucketJoint = nullptr;
  irr::scene::ISceneNode* m_tiltJoint = nullptr;
  irr::scene::ISceneNode* m_rollJoint = nullptr;
  irr::scene::ISceneNode* m_tiltBucketJoint = nullptr;
  irr::scene::ISceneNode* m_wheelA = nullptr;
  irr::scene::ISceneNode* m_wheelB = nullptr;
  float m_boomAngle = 0;   // radians
  float m_bucketAngle = 0; // radians
  float m_bucketRoll = 0;  // radians
};

} // namespace qelv_3d_render
