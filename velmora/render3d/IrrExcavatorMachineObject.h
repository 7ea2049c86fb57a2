// The excavator's model: upper structure on its tracks, boom, an optional secondary boom (a copy
// of the stick), stick and attachment, each joint turned by the machine's angles, the tracks'
// texture scrolling as the machine travels.
#pragma once

#include "velmora/render3d/IrrMachineObject.h"

namespace qelv_3d_render {

class ExcavatorFixedPoint : public MachineFixedPoint {
public:
  using MachineFixedPoint::MachineFixedPoint;
};

class ExcavatorFocalPoint : public MachineFocalPoint {
public:
  using MachineFocalPoint::MachineFocalPoint;
};

class IrrExcavatorMachineObject : public IrrMachineObject {
public:
  static constexpr const wchar_t* kSceneFile = L"excavator_scene.irr";

  IrrExcavatorMachineObject(IrrScene* owningScene, const CString& machineName, bool siteMachine);
  ~IrrExcavatorMachineObject() override;

  static bool MatchesMachine(CMachine* machine);

  int GetObjectType() const override { return kExcavatorType; }
  CString GetMachineIdentifier() const override;
  bool Load() override;
  void Unload() override;
  void FitToMachine(CMachine* machine) override;
  void UpdateFromMachine(CMachine* machine) override;
  void Animate(float seconds) override;
  float GetHeight() const override;

  // The model's nodes (null when unloaded).
  irr::scene::ISceneNode* Body() const { return m_body; }
  irr::scene::ISceneNode* Tracks() const { return m_tracks; }
  irr::scene::ISceneNode* Boom() const { return m_boom; }
  irr::scene::ISceneNode* SecondaryBoom() const { return m_secondaryBoom; }
  irr::scene::ISceneNode* Stick() const { return m_stick; }
  irr::scene::ISceneNode* Attachment() const { return m_attachment; }
  irr::scene::ISceneNode* BoomJoint() const { return m_boomJoint; }
  irr::scene::ISceneNode* SecondaryBoomJoint() const { return m_secondaryBoomJoint; }
  irr::scene::ISceneNode* StickJoint() const { return m_stickJoint; }
  irr::scene::ISceneNode* AttachmentJoint() const { return m_attachmentJoint; }
  PivotSceneNode* AttachmentPivot() const { return m_attachmentPivot; }
  const ExcavatorAngles& Angles() const { return m_angles; }

protected:
  void MakeCameraPoints() override;

private:
  irr::scene::ISceneNode* m_body = nullptr;          // node 11
  irr::scene::ISceneNode* m_tracks = nullptr;        // node 12
  irr::scene::ISceneNode* m_boom = nullptr;          // node 13
  irr::scene::ISceneNode* m_secondaryBoom = nullptr; // copy of node 14
  irr::scene::ISceneNode* m_stick = nullptr;         // node 14
  irr::scene::ISceneNode* m_attachment = nullptr;    // node 15
  irr::scene::ISceneNode* m_boomJoint = nullptr;
  irr::scene::ISceneNode* m_secondaryBoomJoint = nullptr;
  irr::scene::ISceneNode* m_stickJoint = nullptr;
  irr::scene::ISceneNode* m_attachmentJoint = nullptr;
  PivotSceneNode* m_attachmentPivot = nullptr;
  ExcavatorAngles m_angles;
  float m_tiltLength = 0;
  std::vector<irr::scene::ISceneNode*> m_extras; // nodes 1 to 4, hidden
};

} // namespace qelv_3d_render
