// The asphalt paver's model: a body with its screed and, below it, the tracks, placed by the
// screed's transformation and sized to the screed's width, the tracks' texture scrolling as the
// machine travels.
#pragma once

#include "velmora/render3d/IrrMachineObject.h"

namespace qelv_3d_render {

class AsphaltPaverFixedPoint : public MachineFixedPoint {
public:
  using MachineFixedPoint::MachineFixedPoint;
};

class AsphaltPaverFocalPoint : public MachineFocalPoint {
public:
  using MachineFocalPoint::MachineFocalPoint;
};

class IrrAsphaltPaverMachineObject : public IrrMachineObject {
public:
  static constexpr const wchar_t* kSceneFile = L"AsphaltPaver_scene.irr";
  // The identifier of the asphalt paver's machine class.
  static constexpr const wchar_t* kMachineIdentifier = L"Asphalt Paver";

  IrrAsphaltPaverMachineObject(IrrScene* owningScene, const CString& machineName, bool siteMachine);
  ~IrrAsphaltPaverMachineObject() override;

  static bool MatchesMachine(CMachine* machine);

  int GetObjectType() const override { return kAsphaltPaverType; }
  CString GetMachineIdentifier() const override { return kMachineIdentifier; }
  bool Load() override;
  void Unload() override;
  void FitToMachine(CMachine* machine) override;
  void UpdateFromMachine(CMachine* machine) override;
  void Animate(float seconds) override;
  float GetHeight() const override;

  irr::scene::ISceneNode* Body() const { return m_body; }
  irr::scene::ISceneNode* Tracks() const { return m_tracks; }

protected:
  void MakeCameraPoints() override;

private:
  irr::scene::ISceneNode* m_body = nullptr;   // part 0
  irr::scene::ISceneNode* m_tracks = nullptr; // part 1; its material 0 and mesh buffer 0
};

} // namespace qelv_3d_render
