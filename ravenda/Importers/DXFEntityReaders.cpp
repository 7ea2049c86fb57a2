#include "ravenda/Importers/DXFEntityReaders.h"

#include "orbisk/ieObjects/IEArc.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IESurface.h"
#include "orbisk/ieObjects/IEUtils.h"
#include "ravenda/Importers/DXFImporter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace DXFEntityReaders {

double ToMetres(const CDXFImporter& importer, double value)
{
  return IEUtils::ToMetersFactor(value, importer.Data().GetJobInfo().GetDistUnits()) * importer.UnitFactor();
}

double HorizontalToMetres(const CDXFImporter& importer, double value)
{
  return importer.Data().GetJobInfo().GetCSType() != TIEJobInfo::CS_AS_THEY_STAND ? ToMetres(importer, value)
                                                                                  : value;
}

Step NextGroup(CDXFImporter& importer, TDXFGroup& group)
{
  group = importer.Reader().ReadGroup();
  if (group.nCode < 0)
    return Step::Failed;
  return group.nCode == 0 ? Step::EntityEnd : Step::Value;
}

bool EqualNoCase(const Text& a, const wchar_t* b)
{
  return a.CompareNoCase(b) == 0;
}

namespace {

// A value truncated towards zero into the int range (not-a-number gives 0).
int Truncate(double value)
{
  if (!(value == value))
    return 0;
  if (value >= 2147483647.0)
    return 2147483647;
  if (value <= -2147483648.0)
    return -2147483647 - 1;
  return static_cast<int>(value);
}

// A width from groups 40, 41 and 43: truncated, 5 at most.
int CappedWidth(double value)
{
  const int width = Truncate(value);
  return width > 5 ? 5 : width;
}

// What the readers of linework share: the groups common to the entity kinds.
struct Common {
  CIELayer* layer = nullptr;
  bool dashSet = false;
  CIEDrawLineProperties::EDashStyleType dash = CIEDrawLineProperties::DASH_CONTINUOUS;
  bool colourSet = false;
  DWORD colour = 0;
  bool widthSet = false;
  int width = 0;
  double extrusion[3] = {0.0, 0.0, 0.0};
  bool skip = false;

  // Handles a common group; true when it was one. `invisibleSkips`: group 60 = 1 skips.
  bool Take(CDXFImporter& importer, const TDXFGroup& g, bool invisibleSkips)
  {
    switch (g.nCode) {
    case 6:
      dash = importer.AutoCADUtils().ConvertCustomLineTypeToPredefined(g.strValue);
      dashSet = true;
      return true;
    case 8:
      layer = importer.Data().GetIEDrawDictionary()->FindLayer(g.strValue);
      return true;
    case 60:
      if (invisibleSkips && g.nValue == 1)
        skip = true;
      return true;
    case 62:
      if (g.nValue >= 1 && g.nValue <= 255) {
        colour = importer.AutoCADUtils().Convert256ToRGB(g.nValue);
        colourSet = true;
      }
      return true;
    case 67:
      if (g.nValue == 1)
        skip = true;
      return true;
    case 210:
    case 220:
    case 230:
      extrusion[g.nCode / 10 - 21] = g.dValue;
      return true;
    case 370:
      if (g.nValue >= 1) {
        width = importer.AutoCADUtils().ConvertLineWeightFromMMtoPixels(
            importer.Data().GetSettings().m_hNotifyWnd, g.nValue);
        widthSet = true;
      }
      return true;
    default:
      return false;
    }
  }

  bool Extruded() const { return extrusion[0] != 0.0 || extrusion[1] != 0.0 || extrusion[2] != 0.0; }
  // The object plane faces down (0, 0, -1 or near it, as rounding writes it): the plan seen from
  // below, mirrored east to west, its turns reversed.
  bool Mirrored() const { return extrusion[2] < 0.0; }

  // Width fallback: the layer's line width, 1 without one.
  void FallBackWidth()
  {
    if (widthSet)
      return;
    width = 1;
    if (layer)
      if (const auto* line =
              dynamic_cast<const CIEDrawLineProperties*>(layer->GetDrawProperties(IIEDrawProperties::DRAW_LINE)))
        line->GetWidth(width);
    widthSet = true;
  }

  CIEDrawLineProperties* LineProperties() const
  {
    auto* properties = new CIEDrawLineProperties();
    if (colourSet)
      properties->SetColor(colour);
    if (dashSet)
      properties->SetDashStyle(dash);
    if (widthSet)
      properties->SetWidth(width);
    return properties;
  }

  // A station (interchange order Y, X, Z) from the entity's object coordinates into world ones.
  // The station was read less the block's base point `base` (as a station, converted), which is
  // a world point: it is put back before the object plane is applied and taken off after.
  void ToWorld(CDXFImporter& importer, CIEStation& station, const CIEStation& base) const
  {
    double wx = 0.0, wy = 0.0, wz = 0.0;
    importer.AutoCADUtils().ConvertCPInOCSToWCS(station.y + base.y, station.x + base.x, station.z + base.z,
                                                extrusion[0], extrusion[1], extrusion[2], wx, wy, wz);
    station.x = wy - base.x;
    station.y = wx - base.y;
    station.z = wz - base.z;
  }

  // The plan direction (degrees anticlockwise from east, 0 up to 360) of the entity's own
  // direction `degrees`, anticlockwise from its object X axis.
  double ToWorldAngle(CDXFImporter& importer, double degrees) const
  {
    const double radians = degrees * std::numbers::pi / 180.0;
    double wx = 0.0, wy = 0.0, wz = 0.0;
    importer.AutoCADUtils().ConvertCPInOCSToWCS(std::cos(radians), std::sin(radians), 0.0, extrusion[0],
                                                extrusion[1], extrusion[2], wx, wy, wz);
    const double world = std::atan2(wy, wx) * 180.0 / std::numbers::pi;
    return world < 0.0 ? world + 360.0 : world;
  }

  void ExtrudeStations(CDXFImporter& importer, CIEPolyLine& line, bool negateBulges,
                       const CIEStation& base) const
  {
    if (!Extruded())
      return;
    for (int i = 0; i < line.GetNumberOfStations(); ++i) {
      CIEStation station = line.GetStation(i);
      ToWorld(importer, station, base);
      if (negateBulges)
        station.SetBulge(-station.GetBulge());
      line.ChangeStation(i, station);
    }
  }
};

// The block name on an object: its name and the state type 0 of a block member.
void Name(CIEObject& object, const Text& name)
{
  if (name.IsEmpty())
    return;
  object.SetName(name);
  object.SetStateType(IIEStateInterface::STATE_0);
}

struct Xyz {
  double v[3] = {0.0, 0.0, 0.0};
};

// A station from DXF values as read: base subtracted, (Y, X, Z), converted.
CIEStation Station(const CDXFImporter& importer, const Xyz& p, const CIEPosition3D& base)
{
  CIEStation station(2, CS_DEFAULT);
  station.SetPosition(HorizontalToMetres(importer, p.v[1] - base.y),
                      HorizontalToMetres(importer, p.v[0] - base.x), ToMetres(importer, p.v[2] - base.z),
                      0.0);
  return station;
}

// The block's base point as a station, converted as the stations read less it are.
CIEStation BaseStation(const CDXFImporter& importer, const CIEPosition3D& base)
{
  Xyz p;
  p.v[0] = base.x;
  p.v[1] = base.y;
  p.v[2] = base.z;
  return Station(importer, p, CIEPosition3D(0.0, 0.0, 0.0));
}

bool SameXY(const CIEStation& a, const CIEStation& b)
{
  return a.x == b.x && a.y == b.y;
}

CIEDataset& Dataset(CDXFImporter& importer)
{
  return *importer.Data().GetCurDataset(false);
}

// Start and end widths (groups 40, the first counting, and 41, the last counting) of a
// polyline or vertex: the smaller of the two gives the width when none was set.
struct EndWidths {
  double start = 0.0;
  double end = 0.0;
  bool startSeen = false;

  bool Take(const TDXFGroup& g)
  {
    if (g.nCode == 40) {
      if (!startSeen)
        start = g.dValue;
      startSeen = true;
      return true;
    }
    if (g.nCode == 41) {
      end = g.dValue;
      return true;
    }
    return false;
  }
  // True when it gave the width.
  bool Apply(Common& common) const
  {
    if (common.widthSet || (start == 0.0 && end == 0.0))
      return false;
    common.width = CappedWidth(std::min(start, end));
    common.widthSet = true;
    return true;
  }
};

} // namespace

bool ReadArc(CDXFImporter& importer, const Text& name, const CIEPosition3D& base, TDXFGroup& group, bool circle)
{
  Common common;
  Xyz centre;
  double radius = 0.0, start = 0.0, end = 0.0;
  for (Step step; (step = NextGroup(importer, group)) != Step::EntityEnd;) {
    if (step == Step::Failed)
      return false;
    if (group.nCode == 60)
      continue; // invisible arcs and circles are imported
    if (common.Take(importer, group, false)) {
      if (common.skip)
        return true;
      continue;
    }
    switch (group.nCode) {
    case 10:
    case 20:
    case 30:
      centre.v[group.nCode / 10 - 1] = group.dValue;
      break;
    case 40:
      radius = group.dValue;
      break;
    case 41:
    case 43:
      common.width = Truncate(group.dValue * 10.0);
      common.widthSet = true;
      break;
    case 50:
      start = group.dValue;
      break;
    case 51:
      end = group.dValue;
      break;
    default:
      break;
    }
  }
  auto arc = std::make_unique<CIEArc>();
  CIEStation station = Station(importer, centre, base);
  station.SetCSType(static_cast<EIECSType>(5));
  arc->SetStation(station);
  Name(*arc, name);
  arc->SetLayer(common.layer);
  arc->SetData(CIEArc::ARC_RADIUS, ToMetres(importer, radius));
  if (!circle && common.Extruded() &&
      !(common.extrusion[0] == 0.0 && common.extrusion[1] == 0.0 && common.extrusion[2] > 0.0)) {
    // The angles run anticlockwise about the extrusion: an arc in a plane that faces down (a
    // mirrored one) runs clockwise in plan, so its plan start is the end's direction.
    const double from = common.ToWorldAngle(importer, start);
    const double to = common.ToWorldAngle(importer, end);
    start = common.extrusion[2] < 0.0 ? to : from;
    end = common.extrusion[2] < 0.0 ? from : to;
  }
  if (!circle) {
    arc->SetData(CIEArc::ARC_START_ANGLE, start);
    arc->SetData(CIEArc::ARC_END_ANGLE, end);
  }
  common.FallBackWidth();
  arc->SetDrawProperties(common.LineProperties());
  if (common.Extruded()) {
    CIEStation moved = arc->GetStation();
    common.ToWorld(importer, moved, BaseStation(importer, base));
    arc->SetStation(moved);
  }
  Dataset(importer).Add(arc.release());
  return true;
}

bool ReadLine(CDXFImporter& importer, const Text& name, const CIEPosition3D& base, TDXFGroup& group)
{
  Common common;
  Xyz from, to;
  for (Step step; (step = NextGroup(importer, group)) != Step::EntityEnd;) {
    if (step == Step::Failed)
      return false;
    if (common.Take(importer, group, true)) {
      if (common.skip)
        return true;
      continue;
    }
    switch (group.nCode) {
    case 10:
    case 20:
    case 30:
      from.v[group.nCode / 10 - 1] = group.dValue;
      break;
    case 11:
    case 21:
    case 31:
      to.v[group.nCode / 10 - 1] = group.dValue;
      break;
    case 40:
    case 41:
    case 43:
      common.width = CappedWidth(group.dValue);
      common.widthSet = true;
      break;
    default:
      break;
    }
  }
  auto line = std::make_unique<CIEPolyLine>(false);
  Name(*line, name);
  line->SetLayer(common.layer);
  line->AddStation(Station(importer, from, base));
  line->AddStation(Station(importer, to, base));
  common.FallBackWidth();
  line->SetDrawProperties(common.LineProperties());
  // A line's ends are world coordinates: its extrusion is only the direction of its thickness.
  Dataset(importer).Add(line.release());
  return true;
}

bool ReadPoint(CDXFImporter& importer, const Text& name, const CIEPosition3D& base, TDXFGroup& group)
{
  Common common;
  Xyz at;
  for (Step step; (step = NextGroup(importer, group)) != Step::EntityEnd;) {
    if (step == Step::Failed)
      return false;
    switch (group.nCode) {
    case 8:
    case 62:
    case 67:
    case 210:
    case 220:
    case 230:
      common.Take(importer, group, false);
      if (common.skip)
        return true;
      break;
    case 10:
    case 20:
    case 30:
      at.v[group.nCode / 10 - 1] = group.dValue;
      break;
    default:
      break;
    }
  }
  auto point = std::make_unique<CIEDesignPoint>();
  Name(*point, name);
  point->SetLayer(common.layer);
  const CIEStation station = Station(importer, at, base);
  point->SetCoords(station.x, station.y, station.z, 0.0);
  auto* properties = new CIEDrawPointProperties();
  if (common.colourSet)
    properties->SetColor(common.colour);
  point->SetDrawProperties(properties);
  // A point is in world coordinates whatever its extrusion (the direction of its thickness).
  Dataset(importer).Add(point.release());
  return true;
}

bool ReadLWPolyline(CDXFImporter& importer, const Text& name, const CIEPosition3D& base, TDXFGroup& group)
{
  Common common;
  std::unique_ptr<CIEPolyLine> line;
  bool closed = false;
  double x = 0.0, elevation = 0.0;
  EndWidths widths;
  bool bulgeSet = false, bulgeInVertex = false;
  for (Step step; (step = NextGroup(importer, group)) != Step::EntityEnd;) {
    if (step == Step::Failed)
      return false;
    if (common.Take(importer, group, true)) {
      if (common.skip)
        return true;
      continue;
    }
    switch (group.nCode) {
    case 10:
      x = group.dValue;
      break;
    case 20: {
      if (!line) {
        line = std::make_unique<CIEPolyLine>(false);
        line->SetCloseStatus(closed);
      }
      const int before = line->GetNumberOfStations();
      Xyz p;
      p.v[0] = x;
      p.v[1] = group.dValue;
      p.v[2] = elevation;
      const CIEStation station = Station(importer, p, base);
      if (before == 0 || !SameXY(line->GetStation(before - 1), station))
        line->AddStation(station);
      // A vertex merged into the last station whose bulge groups changed nothing sets that
      // station's bulge back to 0.
      if (!bulgeInVertex && bulgeSet && before > 0) {
        CIEStation reset = line->GetStation(before - 1);
        reset.SetBulge(0.0);
        line->ChangeStation(before - 1, reset);
        bulgeSet = false;
      }
      bulgeInVertex = false;
      break;
    }
    case 38:
      elevation = group.dValue;
      break;
    case 40:
    case 41:
      widths.Take(group);
      break;
    case 43:
      common.width = CappedWidth(group.dValue);
      common.widthSet = true;
      break;
    case 42:
      if (line && line->GetNumberOfStations() > 0) {
        const int last = line->GetNumberOfStations() - 1;
        if (group.dValue != line->GetStation(last).GetBulge()) {
          CIEStation bulged = line->GetStation(last);
          bulged.SetBulge(group.dValue);
          line->ChangeStation(last, bulged);
          bulgeSet = bulgeInVertex = true;
        }
      }
      break;
    case 70:
      closed = (group.nValue & 1) != 0;
      break;
    default:
      break;
    }
  }
  if (!line)
    return true;
  Name(*line, name);
  line->SetLayer(common.layer);
  widths.Apply(common);
  common.FallBackWidth();
  line->SetDrawProperties(common.LineProperties());
  common.ExtrudeStations(importer, *line, common.Mirrored(), BaseStation(importer, base));
  Dataset(importer).Add(line.release());
  return true;
}

namespace {

// One VERTEX of a polyline, from the group after its group 0. `elevation`: the height of a 2D
// polyline's vertices, which give none of their own (no 30, or 0); 0 for world vertices.
bool ReadVertex(CDXFImporter& importer, const CIEPosition3D& base, TDXFGroup& group, CIEPolyLine& line,
                Common& common, double elevation)
{
  Xyz at;
  EndWidths widths;
  double bulge = 0.0;
  bool dropped = false;
  for (Step step; (step = NextGroup(importer, group)) != Step::EntityEnd;) {
    if (step == Step::Failed)
      return false;
    switch (group.nCode) {
    case 10:
    case 20:
    case 30:
      at.v[group.nCode / 10 - 1] = group.dValue;
      break;
    case 40:
    case 41:
      widths.Take(group);
      break;
    case 42:
      bulge = group.dValue;
      break;
    case 60:
    case 67:
      if (group.nValue == 1)
        return true;
      break;
    case 70:
      if (group.nValue & 16) // a spline frame point is no vertex of the line
        dropped = true;
      if ((group.nValue & (64 | 128)) == 128) // nor is a polyface mesh's face record
        dropped = true;
      break;
    default:
      break;
    }
  }
  if (dropped)
    return true;
  if (at.v[2] == 0.0)
    at.v[2] = elevation;
  if (widths.Apply(common))
    line.SetDrawProperties(common.LineProperties());
  // The bulge belongs to the segment that leaves this vertex, as in a light-weight polyline; a
  // vertex merged into the last station gives that station its bulge.
  CIEStation station = Station(importer, at, base);
  station.SetBulge(bulge);
  const int count = line.GetNumberOfStations();
  if (count == 0 || !SameXY(line.GetStation(count - 1), station)) {
    line.AddStation(station);
  } else if (bulge != 0.0) {
    CIEStation last = line.GetStation(count - 1);
    last.SetBulge(bulge);
    line.ChangeStation(count - 1, last);
  }
  return true;
}

} // namespace

bool ReadPolyline(CDXFImporter& importer, const Text& name, const CIEPosition3D& base, TDXFGroup& group)
{
  Common common;
  bool closed = false;
  bool world = false;
  double elevation = 0.0;
  EndWidths widths;
  for (Step step; (step = NextGroup(importer, group)) != Step::EntityEnd;) {
    if (step == Step::Failed)
      return false;
    if (common.Take(importer, group, true)) {
      if (common.skip)
        return true;
      continue;
    }
    switch (group.nCode) {
    case 30:
      elevation = group.dValue; // a 2D polyline's height (its 10 and 20 are 0)
      break;
    case 40:
    case 41:
      widths.Take(group);
      break;
    case 43:
      common.width = CappedWidth(group.dValue);
      common.widthSet = true;
      break;
    case 70:
      closed = (group.nValue & 1) != 0;
      // A 3D polyline (8), polygon mesh (16) or polyface mesh (64) has world vertices.
      world = (group.nValue & (8 | 16 | 64)) != 0;
      break;
    default:
      break;
    }
  }
  auto* line = new CIEPolyLine(false);
  line->SetCloseStatus(closed);
  Name(*line, name);
  line->SetLayer(common.layer);
  widths.Apply(common);
  line->SetDrawProperties(common.LineProperties());
  Dataset(importer).Add(line); // the dataset owns it from here
  for (;;) {
    if (group.nCode != 0) {
      group = importer.Reader().ReadGroup();
      if (group.nCode < 0)
        return false;
      continue;
    }
    if (group.eToken == TToken::VERTEX) {
      if (!ReadVertex(importer, base, group, *line, common, world ? 0.0 : elevation))
        return false;
      continue;
    }
    if (group.eToken == TToken::SEQEND) {
      const int count = line->GetNumberOfStations();
      if (!line->IsClosed() && count > 0) {
        const CIEStation& first = line->GetStation(0);
        const CIEStation& last = line->GetStation(count - 1);
        if (first.x == last.x && first.y == last.y && first.z == last.z)
          line->SetCloseStatus(true);
      }
      group.nCode = -1; // used up
    }
    // Any other entity ends the vertex list too; the polyline read so far stays.
    break;
  }
  common.FallBackWidth();
  line->SetDrawProperties(common.LineProperties());
  if (!world)
    common.ExtrudeStations(importer, *line, common.Mirrored(), BaseStation(importer, base));
  return true;
}

bool Read3DFace(CDXFImporter& importer, TDXFGroup& group)
{
  double corner[4][3] = {};
  for (Step step; (step = NextGroup(importer, group)) != Step::EntityEnd;) {
    if (step == Step::Failed)
      return false;
    const int code = group.nCode;
    if ((code == 60 || code == 67) && group.nValue == 1)
      return true;
    if (code >= 10 && code <= 33 && code % 10 <= 3)
      corner[code % 10][code / 10 - 1] = group.dValue;
  }
  CIEDataset& dataset = Dataset(importer);
  CIESurface* surface = dataset.GetSurfaceAt(0);
  if (!surface) {
    surface = new CIESurface();
    dataset.Add(surface);
  }
  CIEPosition3D positions[4];
  for (int i = 0; i < 4; ++i)
    positions[i] = CIEPosition3D(ToMetres(importer, corner[i][1]), ToMetres(importer, corner[i][0]),
                                 ToMetres(importer, corner[i][2]));
  int leftOut = -1;
  for (int a = 0; a < 4 && leftOut < 0; ++a)
    for (int b = 0; b < 4 && leftOut < 0; ++b)
      if (b != a && positions[a].x == positions[b].x && positions[a].y == positions[b].y)
        leftOut = b;
  if (leftOut < 0)
    leftOut = 3;
  auto* triangle = new CIETriangle();
  int slot = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == leftOut)
      continue;
    surface->AddPosition(positions[i]);
    triangle->SetPosition(static_cast<CIETriangle::EPositionNumber>(slot++), surface->GetNumberOfPositions() - 1);
  }
  surface->AddTriangle(triangle);
  return true;
}

} // namespace DXFEntityReaders
