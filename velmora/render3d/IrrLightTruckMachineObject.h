// The light truck's model: one body scaled per axis to the machine's body, placed by its
// implement's transformation, its wheel faces turning and treads scrolling as it travels.
#pragma once

#include "velmora/render3d/IrrMachineObject.h"

namespace qelv_3d_render {

class LightTruckFixedPoint : public MachineFixedPoint {
public:
  using MachineFixedPoint::MachineFixedPoint;
};

class LightTruckFocalPoint : public MachineFocalPoint {
public:
  using MachineFocalPoint::MachineFocalPoint;
};

class IrrLightTruckMachineObject : public IrrMachineObject {
public:
  static constexpr const wchar_t* kSceneFile = L"lighttruck_scene.irr";
  // The identifier of the light truck's machine class.
  static constexpr const wchar_t* kMachineIdentifier = L"Light Truck";
  // The body's materials that the wheels animate, in order: those at even places of the list
  // are wheel faces that turn, those at odd places treads that scroll. Material 4 is the body.
  static constexpr irr::u32 kWheelMaterials[6] = {0, 1, 2, 3, 5, 6};

  IrrLightTruckMachineObject(IrrScene* owningScene, const CString& machineName, bool siteMachine);
  ~IrrLightTruckMachineObject() override;

  static bool MatchesMachine(CMachine* machine);

  int GetObjectType() const override { return kLightTruckType; }
  CString GetMachineIdentifier() const override { return kMachineIdentifier; }
  bool Load() override;
  void Unload() override;
  // The sensor's offset from the body's front-right-bottom corner belongs to the light truck's
  // machine class, not in this build: the body is placed as if the sensor sat on that corner.
  void FitToMachine(CMachine* machine) override;
  void UpdateFromMachine(CMachine* machine) override;
  void Animate(float seconds) override;
  float GetHeight() const override;

  irr::scene::ISceneNode* Body() const { return m_body; }
  const TruckWheels& Wheels() const { return m_wheels; }

protected:
  void MakeCameraPoints() override;

private:
  irr::scene::ISceneNode* m_body = nullptr; // part 0
  TruckWheels m_wheels;
};

} // namespace qelv_3d_render
