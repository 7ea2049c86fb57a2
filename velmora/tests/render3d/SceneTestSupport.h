// What the scene and camera tests share: the program folder pointed at an archive, flat square
// TIN surfaces, the archive tool run into a folder of the test's own, and a scene object whose
// camera subject offers one fixed and focal point of chosen values.
#pragma once

#include "velmora/render3d/IrrObject.h"

#include "platform/base/Path.h"
#include "platform/base/String.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "testsupport/ChildProcess.h"
#include "zentha/Paths.h"

#include <irrlicht/ISceneNode.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/SColor.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace render3dtest {

// Points the program folder at `folder` for the test's time, then puts the previous one back.
class ProgramFolder {
public:
  explicit ProgramFolder(const std::filesystem::path& folder) : m_saved(_halvexExePath())
  {
    _setHalvexExePath(CString(platform::PathFromUtf8(folder.string() + "/").c_str()));
  }
  ~ProgramFolder() { _setHalvexExePath(m_saved); }

private:
  CString m_saved;
};

// The folder the build packed the content archive into.
inline std::filesystem::path ArchiveFolder()
{
  return std::filesystem::path(VELMORA_RENDER3D_ARCHIVE).parent_path();
}

// Runs the archive tool with `arguments`; its exit status.
inline int RunArchiveTool(const std::vector<std::string>& arguments)
{
  std::vector<std::string> argv{VELMORA_RENDER3D_ARCHIVE_TOOL};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  testsupport::ChildProcess tool(argv);
  return tool.Wait(std::chrono::minutes(1));
}

// The first texel of a texture as ARGB, in either of the formats the software renderer keeps
// textures in (0xDEADBEEF for another or when it cannot be read).
inline irr::u32 FirstTexel(irr::video::ITexture* texture)
{
  void* data = texture->lock(irr::video::ETLM_READ_ONLY);
  if (!data)
    return 0xDEADBEEF;
  irr::u32 argb = 0xDEADBEEF;
  if (texture->getColorFormat() == irr::video::ECF_A8R8G8B8)
    argb = *static_cast<irr::u32*>(data);
  else if (texture->getColorFormat() == irr::video::ECF_A1R5G5B5)
    argb = irr::video::A1R5G5B5toA8R8G8B8(*static_cast<irr::u16*>(data));
  texture->unlock();
  return argb;
}

// Two screen colours (0x00RRGGBB) within `tolerance` in every channel: the software renderer's
// texturing may take one off a channel.
inline bool ColourNear(irr::u32 a, irr::u32 b, int tolerance = 2)
{
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance)
      return false;
  }
  return true;
}

// A level square TIN from (north0, east0) to (north1, east1) at `elevation`, steps x steps cells.
inline std::unique_ptr<CGeoSurface> FlatSquare(double north0, double east0, double north1, double east1,
                                               double elevation, int steps = 2)
{
  auto* tin = new CGeoTIN;
  std::vector<geo_nee> points;
  for (int i = 0; i <= steps; ++i)
    for (int j = 0; j <= steps; ++j)
      points.push_back(
          geo_nee{north0 + (north1 - north0) * i / steps, east0 + (east1 - east0) * j / steps, elevation});
  tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
  geotin_Error error = geotin_NoError;
  EXPECT_EQ(tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error), 1) << error;
  return std::make_unique<CGeoSurface>(tin, geosurf_TIN);
}

// A node that draws nothing and has the box it is given, in its own space; with `ownPlacement`
// it is placed by its own transformation alone, whatever its parent's.
class BoxNode : public irr::scene::ISceneNode {
public:
  BoxNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager, const irr::core::aabbox3df& box)
      : ISceneNode(parent, manager, -1), m_box(box)
  {
  }
  void render() override {}
  const irr::core::aabbox3df& getBoundingBox() const override { return m_box; }
  void updateAbsolutePosition() override
  {
    if (ownPlacement)
      AbsoluteTransformation = getRelativeTransformation();
    else
      ISceneNode::updateAbsolutePosition();
  }
  bool ownPlacement = false;

private:
  irr::core::aabbox3df m_box;
};

// The values a followed point gives; one object answers as both a fixed and a focal point.
struct PointValues {
  irr::core::vector3df position;
  float heading = 0;
  float nearExtent = 2;
  float farExtent = 40;
  int zoomSteps = 10;
};

class TestPoint : public qelv_3d_render::IFixable::FixedPoint, public qelv_3d_render::IFocusable::FocalPoint {
public:
  explicit TestPoint(const PointValues& values) : v(values) {}
  irr::core::vector3df GetPosition() const override { return v.position; }
  float GetHeading() const override { return v.heading; }
  float GetNearExtent() const override { return v.nearExtent; }
  float GetFarExtent() const override { return v.farExtent; }
  int GetZoomStepCount() const override { return v.zoomSteps; }
  PointValues v;
};

// A scene object of a chosen type code whose camera subject offers `point` (either facet may be
// left out) and whose root node is the given node (one reference held), or none.
class TestSubject : public qelv_3d_render::IrrObject {
  class Fixable : public qelv_3d_render::IFixable {
  public:
    Fixable(IrrObject* o, TestPoint* p) : IFixable(o), point(p) {}
    FixedPoint* GetFixedPoint() override { return point; }
    TestPoint* point;
  };
  class Focusable : public qelv_3d_render::IFocusable {
  public:
    Focusable(IrrObject* o, TestPoint* p) : IFocusable(o), point(p) {}
    FocalPoint* GetFocalPoint() override { return point; }
    TestPoint* point;
  };

public:
  TestSubject(int type, const PointValues& values, bool fixable = true, bool focusable = true,
              irr::scene::ISceneNode* root = nullptr)
      : m_type(type), m_point(values), m_root(root)
  {
    subject = new qelv_3d_render::ICameraSubject(this, fixable ? new Fixable(this, &m_point) : nullptr,
                                                 focusable ? new Focusable(this, &m_point) : nullptr);
    pickable = new qelv_3d_render::IPickable(this);
    if (m_root)
      m_root->grab();
  }
  ~TestSubject() override
  {
    delete subject;
    delete pickable;
    if (m_root)
      m_root->drop();
  }
  int GetObjectType() const override { return m_type; }
  irr::scene::ISceneNode* GetRootNode() const override { return m_root; }
  TestPoint& Point() { return m_point; }

private:
  int m_type;
  TestPoint m_point;
  irr::scene::ISceneNode* m_root;
};

} // namespace render3dtest
