// Importing a whole second source into a project under a mask of import flags: another project,
// a point file, a linework file, a control project or one surface. Each overload reads only its
// own flags; what same-named content the flags replace is removed for good first.
#include "project/QJ3File.h"

#include "project/LN3File.h"
#include "project/PointFile.h"
#include "project/Project.h"
#include "project/QJ3Surface.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"

#include <algorithm>
#include <memory>

namespace {

// Takes a layer's points out of every selection before the layer is emptied: the selections list
// points by number, and those numbers would name the points copied onto the layer next.
void DeselectPointsOfLayer(CQJ3File& project, std::uint16_t layer)
{
  for (qjfile_eSelectionSet set :
       {qjfile_MainSelection, qjfile_SelectionSet0, qjfile_SelectionSet1, qjfile_SelectionSet2})
    project.ClearPointSelection(layer, set);
}

template <class Surface> CGeoSurfaceImpl* Clone(CGeoSurfaceImpl* surface)
{
  auto* copy = new Surface();
  *copy = *static_cast<Surface*>(surface);
  return copy;
}

// A copy of a surface of the kinds a project keeps (TIN, plane, alignment, grid); null for
// other kinds.
CGeoSurfaceImpl* CopyOf(CGeoSurfaceImpl* surface, int kind)
{
  switch (kind) {
  case geosurf_TIN:
    return Clone<CGeoTIN>(surface);
  case geosurf_Plane:
    return Clone<CGeoPlane>(surface);
  case geosurf_Road:
    return Clone<CGeoRoad>(surface);
  case geosurf_Grid:
    return Clone<CGeoZGrid>(surface);
  default:
    return nullptr;
  }
}

bool Copied(int kind)
{
  return kind == geosurf_TIN || kind == geosurf_Plane || kind == geosurf_Road || kind == geosurf_Grid;
}

// Stations: replaced wholesale, or appended after the same-named ones were removed when asked.
void TakeStations(std::vector<CSorvikTransmitterParams>& to, const std::vector<CSorvikTransmitterParams>& from,
                  std::uint32_t flags)
{
  if (flags & qjfile_ImportReplaceStations) {
    to = from;
    return;
  }
  if (flags & qjfile_ImportRemoveNamedStations)
    std::erase_if(to, [&](const CSorvikTransmitterParams& s) {
      return std::any_of(from.begin(), from.end(),
                         [&](const CSorvikTransmitterParams& f) { return f.m_name == s.m_name; });
    });
  to.insert(to.end(), from.begin(), from.end());
}

// Source calibration points join the destination's, the localisation marks of the source's
// points dropped first when both are calibrated without a projection.
void MergeCalibration(CRedUruvoformation& to, CRedUruvoformation& from)
{
  if (from.IsProjectionUsed())
    return;
  if (from.IsCalibrated() && !to.IsProjectionUsed() && to.IsCalibrated())
    from.RemoveLocalizationflagsOnPoints();
  to.AddPoints(&from);
}

void TakeGeoid(CRedUruvoformation& to, CRedUruvoformation& from)
{
  if (from.GetGeoidFileName().IsEmpty())
    to.ResetGeoid(1);
  else
    to.SetGeoidFile(from.GetGeoidFileName(), from.IsGeoidUsed());
}

} // namespace

void CQJ3File::ImportSurface(CGeoSurfaceImpl* surface, int kind, const CString& name, std::uint32_t flags)
{
  if (flags & qjfile_ImportReplaceSurface) {
    const std::uint16_t same = IsSurfaceNameUnique(name, kind);
    if (same != qjfile_None16)
      RemoveSurface(same);
  }
  if (surface && Copied(kind))
    AddSurface(static_cast<geosurf_SurfaceType>(kind), CopyOf(surface, kind), qjfile_None16, qjfile_Visible, 0, 0);
}

void CQJ3File::ImportData(CQJ3File* source, std::uint32_t flags)
{
  if (!source)
    return;
  Lock mine(*this);
  Lock theirs(*source);
  jp_Calvoro::CStdTransform& to = m_transformation;
  jp_Calvoro::CStdTransform& from = source->m_transformation;
  if (flags & qjfile_ImportCalibration) {
    const bool replaced =
        (flags & qjfile_ImportReplaceCalibration) ||
        (!from.IsProjectionUsed() && !from.IsCalibrated() && (flags & qjfile_ImportResetCalibration));
    if (flags & qjfile_ImportReplaceCalibration) {
      to = from;
    } else {
      if (replaced)
        to.Reset();
      MergeCalibration(to, from);
      TakeGeoid(to, from);
      to.SetSnakeGridDataFileName(from.GetSnakeGridDataFileName());
    }
    // The selected control points are held by number: other points now stand at those numbers.
    if (replaced)
      ClearControlPointSelection();
  }
  if ((flags & qjfile_ImportStations) && !source->m_stations.empty())
    TakeStations(m_stations, source->m_stations, flags);
  if ((flags & qjfile_ImportPoints) && (flags & qjfile_ImportReplaceLayerPoints) &&
      source->NumberOfPoints(qjfile_AllLayers, 1) > 0)
    for (std::uint16_t sl = 0; sl < source->NumberOfLayers(); ++sl) {
      const std::uint16_t l = NamedLayerIndex(source->LayerName(sl));
      if (source->NumberOfPoints(sl, 1) > 0 && l != qjfile_None16) {
        DeselectPointsOfLayer(*this, l);
        DeletePoints(l, true);
      }
    }
  if ((flags & qjfile_ImportLinework) && (flags & qjfile_ImportReplaceLayerLinework)) {
    if (source->NumberOfPLines(qjfile_AllLayers, 0) > 0)
      for (std::uint16_t sl = 0; sl < source->NumberOfLayers(); ++sl) {
        const std::uint16_t l = NamedLayerIndex(source->LayerName(sl));
        if (source->NumberOfPLines(sl, 0) > 0 && l != qjfile_None16)
          DeletePLines(l, true);
      }
    if (source->NumberOfLabels(qjfile_AllLayers) > 0)
      for (std::uint16_t sl = 0; sl < source->NumberOfLayers(); ++sl) {
        const std::uint16_t l = NamedLayerIndex(source->LayerName(sl));
        if (source->NumberOfLabels(sl) > 0 && l != qjfile_None16)
          DeleteLabels(l, true);
      }
  }
  if (flags & qjfile_ImportPoints)
    CopyPoints(*source, nullptr, qjfile_AllLayers, 0, qjfile_AllLayers);
  if (flags & qjfile_ImportLinework) {
    CopyPolylines(*source, nullptr, qjfile_AllLayers, qjfile_AllLayers);
    CopyLabels(*source, nullptr);
  }
  if (flags & qjfile_ImportSurfaces)
    for (CQJ3Surface* entry : source->m_surfaces) {
      CGeoSurfaceImpl* surface = entry->Child();
      const int kind = surface ? surface->GetSurfaceType() : geosurf_None;
      const CString name = surface ? surface->Name() : entry->Name();
      if (flags & qjfile_ImportReplaceSurface) {
        const std::uint16_t same = IsSurfaceNameUnique(name, kind);
        if (same != qjfile_None16)
          RemoveSurface(same);
      }
      if (!surface || !Copied(kind))
        continue;
      // The entry's layer is a number in the source: the layer of that name here takes the
      // surface, made when missing as the copied points' layers are.
      std::uint16_t layer = qjfile_None16;
      if (entry->Layer() < source->NumberOfLayers()) {
        bool created = false;
        layer = CopyTargetLayer(source->LayerName(entry->Layer()), source->LayerColorIdx(entry->Layer()),
                                created);
      }
      if (AddSurface(static_cast<geosurf_SurfaceType>(kind), CopyOf(surface, kind), layer, entry->Flags(),
                     entry->CreationTime(), entry->Id()) &&
          (flags & qjfile_ImportMakeCurrent))
        SetCurrentSurfaceIndex(static_cast<std::uint16_t>(m_surfaces.size() - 1), geosurf_None);
    }
  if (flags & qjfile_ImportSiteConnection) {
    std::copy(std::begin(source->m_connections), std::end(source->m_connections), std::begin(m_connections));
    m_tarvelloId = source->m_tarvelloId;
  }
  m_modified = 1;
}

void CQJ3File::ImportData(CPointFile* source, std::uint32_t flags)
{
  if (!source)
    return;
  Lock lock(*this);
  if (flags & qjfile_ImportRemoveAllPoints) {
    for (std::uint16_t l = 0; l < m_layers.size(); ++l)
      DeletePoints(l, true);
  } else if ((flags & qjfile_ImportReplaceLayerPoints) && source->TotalNumberOfPoints() > 0) {
    for (std::uint16_t sl = 0; sl < source->NumberOfLayers(); ++sl) {
      const std::uint16_t l = NamedLayerIndex(source->LayerName(sl).GetString());
      if (source->NumberOfPoints(sl, 1) > 0 && l != qjfile_None16)
        DeletePoints(l, true);
    }
  }
  CopyPT3Points(*source, nullptr);
  m_modified = 1;
}

void CQJ3File::ImportData(CLN3File* source, std::uint32_t flags)
{
  if (!source)
    return;
  Lock lock(*this);
  if (flags & qjfile_ImportRemoveAllLinework) {
    for (std::uint16_t l = 0; l < m_layers.size(); ++l) {
      DeletePLines(l, true);
      DeleteLabels(l, true);
    }
  } else if (flags & qjfile_ImportReplaceLayerLinework) {
    if (source->TotalNumberOfPLines() > 0)
      for (std::uint16_t sl = 0; sl < source->NumberOfLayers(); ++sl) {
        const std::uint16_t l = NamedLayerIndex(source->LayerName(sl));
        if (source->NumberOfPLines(sl) > 0 && l != qjfile_None16)
          DeletePLines(l, true);
      }
    if (source->TotalNumberOfLabels() > 0)
      for (std::uint16_t sl = 0; sl < source->NumberOfLayers(); ++sl) {
        const std::uint16_t l = NamedLayerIndex(source->LayerName(sl));
        if (source->NumberOfLabels(sl) > 0 && l != qjfile_None16)
          DeleteLabels(l, true);
      }
  }
  CopyLN3Linework(*source, nullptr);
  CopyLN3Labels(*source, nullptr);
  m_modified = 1;
}

void CQJ3File::ImportData(CProject* source, std::uint32_t flags)
{
  if (!source)
    return;
  Lock lock(*this);
  CRedUruvoformation* from = source->Transformation();
  if (from) {
    // The selected control points are held by number: other points now stand at those numbers,
    // so a replaced or reset calibration has none selected.
    if (flags & qjfile_ImportReplaceCalibration) {
      m_transformation = *from;
      ClearControlPointSelection();
    } else if (flags & qjfile_ImportResetCalibration) {
      m_transformation.Reset();
      m_transformation.AddPoints(from);
      ClearControlPointSelection();
    } else {
      CString projection, datum;
      if (from->IsProjectionUsed() && from->GetProjectionName(projection, datum))
        m_transformation.SetProjection(projection, datum);
      else
        MergeCalibration(m_transformation, *from);
      TakeGeoid(m_transformation, *from);
    }
  }
  const std::vector<CSorvikTransmitterParams>& stations = source->SorvikStationData();
  TakeStations(m_stations, stations, flags);
  m_modified = 1;
}

void CQJ3File::ImportData(CGeoSurface* source, std::uint32_t flags)
{
  if (!source)
    return;
  Lock lock(*this);
  CGeoSurfaceImpl* surface = source->Child();
  ImportSurface(surface, surface ? surface->GetSurfaceType() : geosurf_None,
                surface ? surface->Name() : source->Name(), flags);
  m_modified = 1;
}

void CQJ3File::ImportData(CGeoTIN* source, std::uint32_t flags)
{
  ImportOne(source, geosurf_TIN, flags);
}

void CQJ3File::ImportData(CGeoRoad* source, std::uint32_t flags)
{
  ImportOne(source, geosurf_Road, flags);
}

void CQJ3File::ImportData(CGeoPlane* source, std::uint32_t flags)
{
  ImportOne(source, geosurf_Plane, flags);
}

void CQJ3File::ImportData(CGeoZGrid* source, std::uint32_t flags)
{
  ImportOne(source, geosurf_Grid, flags);
}

void CQJ3File::ImportOne(CGeoSurfaceImpl* source, int kind, std::uint32_t flags)
{
  if (!source)
    return;
  Lock lock(*this);
  ImportSurface(source, kind, source->Name(), flags);
  m_modified = 1;
}
