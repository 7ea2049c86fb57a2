// The design document's side of the as-built client view: the document's project in the client
// view, named after the design file, its design surface drawn from the current TIN, its rename
// with the file and its closing when the contents go.
#include "velmora/QJ3Doc.h"

#include "AsBuiltClientView/ClientView.h"
#include "AsBuiltClientView/DesignMesh.h"
#include "velmora/AsBuiltProjectHandle.h"
#include "tessam/GeoTIN.h"
#include "velmora/VelmoraApp.h"
#include "zentha/GeoTypes.h"
#include "project/QJ3File.h"

#include <algorithm>

namespace {

// The project key of a path: its file name without folder and extension, in lower case.
std::wstring AsBuiltKeyOf(const CString& path)
{
  const int start = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/')) + 1;
  CString name = path.Mid(start);
  const int dot = name.ReverseFind(L'.');
  if (dot >= 0)
    name = name.Left(dot);
  name.MakeLower();
  return std::wstring(static_cast<LPCWSTR>(name));
}

std::shared_ptr<asbuilt_client_view::ClientView> ClientViewOfApp()
{
  return ProgramClientView();
}

} // namespace

std::function<std::shared_ptr<asbuilt_client_view::ClientView>()> g_clientViewOverride;

std::shared_ptr<asbuilt_client_view::ClientView> ProgramClientView()
{
  if (g_clientViewOverride)
    return g_clientViewOverride();
  CMyVelmoraApp* app = GetTheApp();
  return app ? app->GetClientView() : nullptr;
}

void CQJ3Doc::CreateAsBuiltProject()
{
  const auto view = ClientViewOfApp();
  if (!view)
    return;
  auto handle = std::make_shared<AsBuiltProjectHandle>();
  handle->project = view->OpenProject(AsBuiltKeyOf(LoggedName()), true);
  m_asBuiltProject = handle;
}

void CQJ3Doc::UpdateAsBuiltDesignSurface()
{
  const auto view = ClientViewOfApp();
  if (!m_asBuiltProject || !m_asBuiltProject->project || !view)
    return;
  auto& project = *m_asBuiltProject->project;
  CGeoTIN* tin = m_pQJ3File ? m_pQJ3File->CurrentTin() : nullptr;
  CString surface = tin ? tin->Name() : CString();
  surface.MakeLower();
  project.SetDesignSurfaceName(std::wstring(static_cast<LPCWSTR>(surface)));
  const std::string layerName = project.GetDefaultLayerName();
  // The layer is drawn from this mesh alone: one with no triangles left draws nothing, and
  // triangles deleted since the last mesh are not drawn again.
  auto mesh = std::make_shared<asbuilt_client_view::DesignMesh>();
  if (tin)
    tin->ApplyTriangleDeletions();
  if (!tin || tin->NumberOfTriangles() == 0) {
    view->tinLayers.PostReplaceMesh(mesh, layerName);
    return;
  }
  mesh->vertices.reserve(tin->NumberOfPoints());
  for (std::uint32_t i = 0; i < tin->NumberOfPoints(); ++i) {
    const geo_nee& point = tin->NthPoint(i)->nee;
    // x is the easting, y the northing.
    mesh->vertices.push_back({point.east, point.north, point.elev});
  }
  mesh->triangles.reserve(tin->NumberOfTriangles());
  for (std::uint32_t i = 0; i < tin->NumberOfTriangles(); ++i) {
    const geotin_Triangle& triangle = *tin->NthTriangle(i);
    mesh->triangles.push_back({triangle.point[0], triangle.point[1], triangle.point[2]});
  }
  view->tinLayers.PostReplaceMesh(mesh, layerName);
}

void CQJ3Doc::RenameAsBuiltProject(const CString& newPath)
{
  const auto view = ClientViewOfApp();
  if (m_asBuiltProject && m_asBuiltProject->project && view) {
    const std::wstring oldKey = AsBuiltKeyOf(LoggedName());
    const std::wstring newKey = AsBuiltKeyOf(newPath);
    if (oldKey != newKey) {
      auto renamed = std::make_shared<AsBuiltProjectHandle>();
      renamed->project = m_asBuiltProject->project->CopyToProject(newKey);
      view->CloseProject(m_asBuiltProject->project, false);
      m_asBuiltProject = renamed;
    }
  }
  UpdateAsBuiltDesignSurface();
}

void CQJ3Doc::CloseAsBuiltProject()
{
  const auto view = ClientViewOfApp();
  if (m_asBuiltProject && m_asBuiltProject->project && view)
    view->CloseProject(m_asBuiltProject->project, false);
  m_asBuiltProject.reset();
}
