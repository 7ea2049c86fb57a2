/*
 * Turns a surface (TIN, plane or road) into triangle and line meshes and draws the part near the
 * camera's view. BuildRenderGeometry comes first: it reduces the surface to a TIN, fills the
 * terrain tree from it, adds contours or design lines and ends with the picking selector. After
 * that, OnRegisterSceneNode refreshes the tree's visible mesh lists from the camera, and render
 * draws from those lists. Plane and road lines are kept outside the tree and drawn whole. The
 * flags the build sets for them decide which branch render takes.
 */
#include "velmora/render3d/TerrainSceneNode.h"

#include "tessam/GeoLine.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoPolyLine.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/ITriangleSelector.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/SMesh.h>
#include <irrlicht/SViewFrustum.h>
#include <irrlicht/plane3d.h>

#include <memory>

namespace qelv_3d_render {

namespace {

using irr::core::vector3df;

constexpr irr::u32 kCentrelineColour = 0xFFFFFF00u;   // yellow
constexpr irr::u32 kTemplateLineColour = 0xFF00FFFFu; // cyan
// Half the side of the square a plane without a perimeter is drawn over.
constexpr double kHalfDefaultPerimeter = 5000.0;
// How far the selection reaches beyond the ground under the view, so that small camera moves
// need no new query.
constexpr float kSelectionMargin = 3.0f;

} // namespace

TerrainSceneNode::TerrainSceneNode(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* manager)
    : irr::scene::ISceneNode(parent, manager, -1), m_box(-1, -1, -1, 1, 1, 1),
      m_tree(std::make_unique<TerrainTree>())
{
  // The node chooses its visible meshes itself in UpdateVisibleMeshes, so the engine must not cull
  // it as a whole by its box.
  setAutomaticCulling(irr::scene::EAC_OFF);
  for (auto& material : m_materials)
    material.Lighting = false;
  m_materials[kWireframe].Wireframe = true;
  // The wireframe draws the surface's own triangles again; without culling, their edges also show
  // from below.
  m_materials[kWireframe].BackfaceCulling = false;
  m_materials[kContour].Thickness = 2.0f;
}

TerrainSceneNode::~TerrainSceneNode() = default;

irr::video::SMaterial& TerrainSceneNode::getMaterial(irr::u32 index)
{
  // An index other than these three answers with the wireframe material, so the array is never
  // read out of range.
  if (index == kSurface || index == kContour || index == kDesignLine)
    return m_materials[index];
  return m_materials[kWireframe];
}

// Releases one reference on the texture it replaces and takes none on the new one, so the caller
// hands over a reference with each call. A null texture also hides the filled surface, and a later
// one shows it again whatever SurfaceVisible was set to in between.
void TerrainSceneNode::SetTexture(irr::video::ITexture* texture)
{
  if (irr::video::ITexture* held = m_materials[kSurface].getTexture(0))
    held->drop();
  m_materials[kSurface].setTexture(0, texture);
  SurfaceVisible = texture != nullptr;
}

irr::video::ITexture* TerrainSceneNode::Texture() const
{
  return m_materials[kSurface].getTexture(0);
}

// Windows keeps red in the lowest byte, the engine's ARGB keeps blue there, so the two swap places
// and alpha is made opaque: 0x00204080 becomes 0xFF804020.
void TerrainSceneNode::SetLineColor(irr::u32 windowsColour)
{
  const irr::u32 red = windowsColour & 0xFFu;
  const irr::u32 green = (windowsColour >> 8) & 0xFFu;
  const irr::u32 blue = (windowsColour >> 16) & 0xFFu;
  const irr::u32 argb = 0xFF000000u | (red << 16) | (green << 8) | blue;
  if (argb == m_tree->LineColor)
    return;
  // The tree's SetLineColor takes no colour argument, so the field is stored before the call.
  m_tree->LineColor = argb;
  m_tree->SetLineColor();
}

bool TerrainSceneNode::BuildRenderGeometry(CGeoSurface* surface)
{
  if (!surface || !surface->Child())
    return false;
  m_planeLines.AcrossFall.clear();
  m_planeLines.AlongFall.clear();
  m_planeLines.Outline.clear();

  CGeoTIN* tin = nullptr;
  // Declared outside the switch because tin points into it and is read until the end of the build.
  std::unique_ptr<CGeoTIN> made; // the TIN of a plane or road, for this build only
  switch (surface->Type()) {
  case geosurf_TIN:
    // A child of another type gives null here, which the check after the switch turns into a
    // failed build.
    tin = dynamic_cast<CGeoTIN*>(surface->Child());
    break;
  case geosurf_Plane: {
    auto* plane = dynamic_cast<CGeoPlane*>(surface->Child());
    if (!plane)
      return false;
    const bool stand_in = plane->Perimeter().GetSize() == 0;
    // The square has sides of 10,000 around the plane's point. Its corners run clockwise from the
    // north-west, and the modulo joins the last one back to the first.
    if (stand_in) {
      const geo_nee p = plane->PointOnSurface();
      const geo_nee corners[4] = {{p.north + kHalfDefaultPerimeter, p.east - kHalfDefaultPerimeter, p.elev},
                                  {p.north + kHalfDefaultPerimeter, p.east + kHalfDefaultPerimeter, p.elev},
                                  {p.north - kHalfDefaultPerimeter, p.east + kHalfDefaultPerimeter, p.elev},
                                  {p.north - kHalfDefaultPerimeter, p.east - kHalfDefaultPerimeter, p.elev}};
      CGeoPolyLine square;
      for (int i = 0; i < 4; ++i) {
        CGeoLine side(corners[i], corners[(i + 1) % 4]);
        square.AddSegment(side);
      }
      plane->SetPerimeter(square);
    }
    made = std::make_unique<CGeoTIN>();
    CGeoSurface::ConvertPlaneToTin(plane, made.get());
    BuildPlaneRenderGeometry(*plane, *made);
    // The square was set on the caller's own plane, so it is taken off again once the TIN and the
    // grid are made, leaving the plane without a perimeter as it was found.
    if (stand_in)
      plane->Perimeter().RemoveAll();
    // The grid lies in the same plane as the triangles, so a depth test would let the surface
    // break up or hide its lines. Not writing depth keeps the surface's own values in the buffer.
    m_materials[kDesignLine].ZBuffer = irr::video::ECFN_NEVER; // no depth test
    m_materials[kDesignLine].ZWriteEnable = false;
    m_planeLinesBuilt = true;
    tin = made.get();
    break;
  }
  case geosurf_Road: {
    auto* road = dynamic_cast<CGeoRoad*>(surface->Child());
    if (!road)
      return false;
    made = std::make_unique<CGeoTIN>();
    CGeoSurface::ConvertRoadToTin(road, made.get());
    // Road lines are raised by kLineLift when they are built, so the normal depth test can stay on
    // and nearer terrain hides them. Both settings are made here because planes use the same
    // material with other values.
    m_materials[kDesignLine].ZBuffer = irr::video::ECFN_LESSEQUAL;
    m_materials[kDesignLine].ZWriteEnable = true;
    m_roadLinesBuilt = true;
    tin = made.get();
    break;
  }
  default:
    return false;
  }
  if (!tin)
    return false;

  const geo_nee& centroid = tin->Centroid();
  // The centroid becomes the origin before any point is converted. BuildPlaneGridLines measures
  // east and north from the same centroid.
  Origin = SiteOrigin{centroid.east, centroid.elev, centroid.north};
  BuildTriangles(*tin);
  m_tree->Split();
  // Only a surface that came as a TIN gets contours. They go into the tree, so they have to be
  // added before BuildMeshes; road and plane lines have lists of their own.
  if (m_roadLinesBuilt)
    BuildRoadLines(*tin);
  else if (!m_planeLinesBuilt)
    BuildContourLines(*tin);
  m_tree->BuildMeshes();
  m_tree->FreeBuildLists();
  // The selector is built from the tree's meshes and therefore has to follow BuildMeshes.
  CreateTriangleSelector();
  return true;
}

bool TerrainSceneNode::BuildPlaneRenderGeometry(CGeoPlane& plane, CGeoTIN& tin)
{
  return BuildPlaneGridLines(plane, tin, m_planeLines);
}

void TerrainSceneNode::BuildTriangles(CGeoTIN& tin)
{
  const std::uint32_t points = tin.NumberOfPoints();
  const std::uint32_t triangles = tin.NumberOfTriangles();
  m_tree->Reserve(triangles, points);
  // The box starts as the single point at the origin and grows from there, so it contains the
  // origin whatever the points are.
  m_box.reset(0, 0, 0);
  // Every point is added, in TIN order and even if no triangle uses it, so that a TIN point number
  // is also the vertex number passed to AddTriangle.
  for (std::uint32_t i = 0; i < points; ++i) {
    const geo_nee& p = tin.NthPoint(i)->nee;
    const vector3df v = ToScene(p.north, p.east, p.elev);
    m_tree->AddVertex(v);
    m_box.addInternalPoint(v);
  }
  for (std::uint32_t t = 0; t < triangles; ++t) {
    const geotin_Triangle* tri = tin.NthTriangle(t);
    const std::uint32_t a = tri->point[0], b = tri->point[1], c = tri->point[2];
    // A corner out of range (a damaged file) is skipped as a missing one is.
    if ((tri->flags & 1u) != 0 || a >= points || b >= points || c >= points || (a == b && b == c))
      continue;
    // The turn of the corners in map view, east to the right and north up, in double precision.
    const geo_nee& pa = tin.NthPoint(a)->nee;
    const geo_nee& pb = tin.NthPoint(b)->nee;
    const geo_nee& pc = tin.NthPoint(c)->nee;
    // Positive for corners that run clockwise seen from above. With a at the origin, b one unit
    // north and c one unit east, it is 1 * 1 - 0 * 0 = 1 and the order stays; a negative turn
    // reverses it. The engine takes clockwise triangles as front faces, so with mixed orders
    // back-face culling would leave holes in the surface seen from above.
    const double turn =
        (pb.north - pa.north) * (pc.east - pa.east) - (pb.east - pa.east) * (pc.north - pa.north);
    if (turn >= 0)
      m_tree->AddTriangle(a, b, c);
    else
      m_tree->AddTriangle(c, b, a);
  }
}

void TerrainSceneNode::BuildRoadLines(CGeoTIN& tin)
{
  const std::uint32_t points = tin.NumberOfPoints();
  const vector3df normal(0, 0, 0);
  const irr::core::vector2df tc(0, 0);
  for (std::uint32_t i = 0; i < tin.NumberOfLineSegments(); ++i) {
    const geotin_LineSegment* s = tin.NthSegment(i);
    TerrainTree::MeshList* list = nullptr;
    irr::u32 colour = 0;
    if (s->marker == geotin_BreakLine) {
      list = &m_roadLines[kCentreline];
      colour = kCentrelineColour;
    } else if (s->marker == geotin_PlainLine) {
      list = &m_roadLines[kTemplateLines];
      colour = kTemplateLineColour;
    }
    // Segments with any other marker have no list and are left out, as are those that name a point
    // beyond the TIN's.
    if (!list || s->point0 >= points || s->point1 >= points)
      continue;
    const geo_nee& p0 = tin.NthPoint(s->point0)->nee;
    const geo_nee& p1 = tin.NthPoint(s->point1)->nee;
    TerrainTree::AppendLine(
        *list, irr::video::S3DVertex(ToScene(p0.north, p0.east, p0.elev + kLineLift), normal, colour, tc),
        irr::video::S3DVertex(ToScene(p1.north, p1.east, p1.elev + kLineLift), normal, colour, tc));
  }
}

void TerrainSceneNode::BuildContourLines(CGeoTIN& tin)
{
  const CGeoTIN::SegmentedPoints* points = tin.GetContourPoints();
  const CGeoTIN::SegmentedSegments* segments = tin.GetContourSegments();
  if (!points || !segments || points->GetCount() == 0 || segments->GetCount() == 0)
    return;
  const std::uint32_t triangles = tin.NumberOfTriangles();
  // The walk starts at handle 0 and ends at the first handle for which Get returns null.
  for (DWORD h = 0; segments->Get(h); h = segments->NextHandle(h)) {
    const geotin_contourSegment* s = segments->Get(h);
    // Triangles with this flag are not drawn by BuildTriangles either, so no contour hangs over a
    // gap in the surface.
    if (s->triangle >= triangles || (tin.NthTriangle(s->triangle)->flags & 1u) != 0)
      continue;
    const geotin_contourPoint* p0 = points->Get(s->point0);
    const geotin_contourPoint* p1 = points->Get(s->point1);
    if (!p0 || !p1)
      continue;
    // Contours keep their true elevation here, unlike road lines; render lifts them through the
    // world transformation.
    m_tree->AddLine(ToScene(p0->north, p0->east, p0->elevation), ToScene(p1->north, p1->east, p1->elevation));
  }
}

void TerrainSceneNode::CreateTriangleSelector()
{
  auto* mesh = new irr::scene::SMesh();
  m_tree->AddMeshBuffers(*mesh);
  // The octree stops dividing a cell once it holds 128 triangles or fewer. The node takes its own
  // reference to the selector, so the one from creation is dropped, and the temporary mesh is
  // released as well.
  if (irr::scene::ITriangleSelector* selector = SceneManager->createOctreeTriangleSelector(mesh, this, 128)) {
    setTriangleSelector(selector);
    selector->drop();
  }
  mesh->drop();
}

void TerrainSceneNode::OnRegisterSceneNode()
{
  if (!IsVisible)
    return;
  // The selection is refreshed before the node is queued, so render finds the lists that fit the
  // current camera.
  UpdateVisibleMeshes();
  SceneManager->registerNodeForRendering(this, irr::scene::ESNRP_AUTOMATIC);
  ISceneNode::OnRegisterSceneNode();
}

// Estimates the ground in view as a rectangle in X and Z, on a level plane at the height of the
// camera's target. It spans the point below or above the eye and one point for each far corner of
// the view frustum.
void TerrainSceneNode::UpdateVisibleMeshes()
{
  irr::scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
  if (!camera)
    return;
  const vector3df target = camera->getTarget();
  const irr::core::plane3df ground(vector3df(0, target.Y, 0), vector3df(0, 1, 0));
  const vector3df eye = camera->getAbsolutePosition();
  irr::core::aabbox3df box(vector3df(eye.X, target.Y, eye.Z));
  const irr::scene::SViewFrustum* frustum = camera->getViewFrustum();
  const vector3df corners[4] = {frustum->getFarLeftUp(), frustum->getFarRightUp(), frustum->getFarLeftDown(),
                                frustum->getFarRightDown()};
  for (const vector3df& corner : corners) {
    const float reach = eye.getDistanceFrom(corner);
    vector3df hit;
    // The intersection is with an endless line, so both distances must be shorter than the ray for
    // the hit to lie between eye and corner. With the eye 10 above the ground and a corner 20
    // below the eye, the hit is halfway and counts; with a corner 5 below, it lies past the
    // corner, and the corner itself is used, as it is for rays above the horizon.
    if (ground.getIntersectionWithLine(eye, corner - eye, hit) && hit.getDistanceFrom(eye) < reach &&
        hit.getDistanceFrom(corner) < reach)
      box.addInternalPoint(hit);
    else
      box.addInternalPoint(corner);
  }
  const TerrainTree::Rect view{box.MaxEdge.Z, box.MinEdge.Z, box.MinEdge.X, box.MaxEdge.X};
  const TerrainTree::Rect& kept = m_visibleRect;
  // A view still inside the last widened rectangle needs no query. After a query for X from 0 to
  // 100 the kept range is -3 to 103: a view of 2 to 102 reuses it, one of 4 to 104 does not. A
  // view that merely shrinks also keeps the wider selection.
  if (kept.MaxZ >= view.MaxZ && kept.MinX <= view.MinX && kept.MinZ <= view.MinZ && kept.MaxX >= view.MaxX)
    return;
  m_tree->ClearVisible();
  const TerrainTree::Rect widened{view.MaxZ + kSelectionMargin, view.MinZ - kSelectionMargin,
                                  view.MinX - kSelectionMargin, view.MaxX + kSelectionMargin};
  m_tree->CollectVisible(widened);
  m_visibleRect = widened;
}

namespace {

// The engine's software renderer draws no indexed line lists and depth-tests every single 3D
// line: there the lines are drawn one by one, and those of a material without depth test as 2D
// lines between their projected ends (clipped at the eye's plane), which nothing can hide.
void DrawLinesInSoftware(irr::video::IVideoDriver* driver, const TerrainTree::Mesh& mesh,
                         const irr::video::SMaterial& material)
{
  const bool overAll = material.ZBuffer == irr::video::ECFN_NEVER;
  // The product applies world, then view, then projection to a point, so render must have set the
  // world transformation before the lines are drawn.
  irr::core::matrix4 toClip = driver->getTransform(irr::video::ETS_PROJECTION);
  toClip *= driver->getTransform(irr::video::ETS_VIEW);
  toClip *= driver->getTransform(irr::video::ETS_WORLD);
  const irr::core::rect<irr::s32> view = driver->getViewPort();
  constexpr float kNearest = 1e-4f;
  for (std::size_t i = 0; i + 1 < mesh.Indices.size(); i += 2) {
    const irr::video::S3DVertex& from = mesh.Vertices[mesh.Indices[i]];
    const irr::video::S3DVertex& to = mesh.Vertices[mesh.Indices[i + 1]];
    if (!overAll) {
      driver->draw3DLine(from.Pos, to.Pos, from.Color);
      continue;
    }
    float a[4] = {from.Pos.X, from.Pos.Y, from.Pos.Z, 1.0f};
    float b[4] = {to.Pos.X, to.Pos.Y, to.Pos.Z, 1.0f};
    toClip.multiplyWith1x4Matrix(a);
    toClip.multiplyWith1x4Matrix(b);
    // A line with both ends behind the eye's plane is dropped. This also guarantees that clip
    // below has one end in front, so its divisor cannot be zero.
    if (a[3] < kNearest && b[3] < kNearest)
      continue;
    auto clip = [&](float* p, const float* q) {
      if (p[3] >= kNearest)
        return;
      // Moves the end behind the eye along the line to where w is kNearest, which keeps the later
      // division by w finite. For w of -1 and 3, t is about 0.25.
      const float t = (kNearest - p[3]) / (q[3] - p[3]);
      for (int k = 0; k < 4; ++k)
        p[k] += (q[k] - p[k]) * t;
    };
    clip(a, b);
    clip(b, a);
    // Maps -1 to 1 onto the viewport, with Y reversed because pixel rows count downwards. In a
    // viewport of 800 by 600, 0.5 in both axes gives 600 across and 150 down from its corner.
    auto screen = [&](const float* p) {
      return irr::core::position2di(
          view.UpperLeftCorner.X + static_cast<irr::s32>((p[0] / p[3] + 1.0f) * 0.5f * view.getWidth()),
          view.UpperLeftCorner.Y + static_cast<irr::s32>((1.0f - p[1] / p[3]) * 0.5f * view.getHeight()));
    };
    driver->draw2DLine(screen(a), screen(b), from.Color);
  }
}

// Draws one mesh in the material already set (passed again for the software renderer's lines).
void DrawMesh(irr::video::IVideoDriver* driver, const TerrainTree::Mesh& mesh,
              irr::scene::E_PRIMITIVE_TYPE kind, const irr::video::SMaterial& material)
{
  const irr::u32 perPrimitive = kind == irr::scene::EPT_TRIANGLES ? 3 : 2;
  // The whole-number division drops indices left over from an incomplete primitive.
  const auto primitives = static_cast<irr::u32>(mesh.Indices.size() / perPrimitive);
  if (primitives == 0)
    return;
  if (kind == irr::scene::EPT_LINES && driver->getDriverType() == irr::video::EDT_BURNINGSVIDEO) {
    DrawLinesInSoftware(driver, mesh, material);
    return;
  }
  driver->drawVertexPrimitiveList(mesh.Vertices.data(), static_cast<irr::u32>(mesh.Vertices.size()),
                                  mesh.Indices.data(), primitives, irr::video::EVT_STANDARD, kind,
                                  irr::video::EIT_16BIT);
}

void DrawMeshes(irr::video::IVideoDriver* driver, const std::vector<TerrainTree::Mesh*>& meshes,
                irr::scene::E_PRIMITIVE_TYPE kind, const irr::video::SMaterial& material)
{
  driver->setMaterial(material);
  for (const TerrainTree::Mesh* mesh : meshes)
    DrawMesh(driver, *mesh, kind, material);
}

} // namespace

// Does not set the material: the caller must have set the design line material on the driver. It
// goes through the whole list, without the selection by view that the tree's meshes get.
void TerrainSceneNode::DrawLines(const TerrainTree::MeshList& list) const
{
  for (const auto& mesh : list)
    DrawMesh(SceneManager->getVideoDriver(), *mesh, irr::scene::EPT_LINES, m_materials[kDesignLine]);
}

// The surface is drawn first so that the lines come out on top of it. For planes and roads,
// WireframeVisible switches the design lines instead of the triangle edges, and ContoursVisible
// has no effect.
void TerrainSceneNode::render()
{
  irr::video::IVideoDriver* driver = SceneManager->getVideoDriver();
  driver->setTransform(irr::video::ETS_WORLD, AbsoluteTransformation);
  if (SurfaceVisible) {
    DrawMeshes(driver, m_tree->VisibleTriangleMeshes, irr::scene::EPT_TRIANGLES, m_materials[kSurface]);
  }
  if (m_planeLinesBuilt) {
    if (WireframeVisible) {
      driver->setMaterial(m_materials[kDesignLine]);
      // With no depth test the order alone decides what covers what, so the outline ends up over
      // both sets of grid lines.
      DrawLines(m_planeLines.AcrossFall);
      DrawLines(m_planeLines.AlongFall);
      DrawLines(m_planeLines.Outline);
    }
  } else if (m_roadLinesBuilt) {
    if (WireframeVisible) {
      driver->setMaterial(m_materials[kDesignLine]);
      DrawLines(m_roadLines[kTemplateLines]);
      // Drawn last, the centreline wins over template lines at equal depth, which the
      // less-or-equal test lets through.
      DrawLines(m_roadLines[kCentreline]);
    }
  } else if (WireframeVisible || ContoursVisible) {
    // What follows floats a little above the surface, until the engine next recomputes the
    // node's absolute transformation.
    AbsoluteTransformation.setTranslation(vector3df(0, kLineLift, 0));
    // The driver still holds the transformation set at the start of render, so the raised one has
    // to be passed again.
    driver->setTransform(irr::video::ETS_WORLD, AbsoluteTransformation);
    if (WireframeVisible) {
      DrawMeshes(driver, m_tree->VisibleTriangleMeshes, irr::scene::EPT_TRIANGLES, m_materials[kWireframe]);
    }
    if (ContoursVisible) {
      DrawMeshes(driver, m_tree->VisibleLineMeshes, irr::scene::EPT_LINES, m_materials[kContour]);
    }
  }
}

} // namespace qelv_3d_render
