// Machine-file records of navigation along a road design and of the polygons drawn per view.
#include "pemrin/machinefile/RecordFields.h"

namespace rm = machinefile_removal;

namespace {

// Only the first three drawings below a parent are ever searched for a view.
constexpr int kSearchedDrawings = 3;

} // namespace

// ---- XMLNavigation ----

bool CXMLMachineFile::CreateRecord(const XMLNavigation& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The two modes are stored as text through converter functions whose counterparts the reader
  // uses. The feature is a nested record, created last with this element as its parent; a failure
  // in the chain leaves out what follows.
  return BeginCreate(parent, L"Navigation", L"CreateRecord (Navigation)", n) &&
         AppendXMLStringElement(n, L"Mode", NavigationModeToString(r.Mode)) &&
         AppendXMLDoubleElement(n, L"TargetStation", r.TargetStation) &&
         AppendXMLboolElement(n, L"SteeringEqualsStationing", r.SteeringEqualsStationing) &&
         AppendXMLStringElement(n, L"ElevationMode", NavigationElevationModeToString(r.ElevationMode)) &&
         AppendXMLDoubleElement(n, L"FeatureVOffset", r.FeatureVOffset) &&
         AppendXMLDoubleElement(n, L"UserdefinedGrade", r.UserdefinedGrade) &&
         AppendXMLboolElement(n, L"AddUserdefinedGradeToCL", r.AddUserdefinedGradeToCL) &&
         AppendXMLDoubleElement(n, L"ExtendFeatureOffset", r.ExtendFeatureOffset) &&
         CreateRecord(r.Feature, n);
}

bool CXMLMachineFile::ExtractRecord(XMLNavigation& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Navigation", L"Navigation", L"Extract Record", index, n))
    return false;
  CString text;
  bool result = ExtractXMLStringElement(n, L"Mode", text);
  // The mode is assigned only after a successful read, so a missing child leaves the caller's
  // value and makes the result false. The same holds for the elevation mode below.
  if (result)
    r.Mode = StringToNavigationMode(text);
  result = ExtractXMLDoubleElement(n, L"TargetStation", r.TargetStation) && result;
  result = ExtractXMLboolElement(n, L"SteeringEqualsStationing", r.SteeringEqualsStationing) && result;
  if (ExtractXMLStringElement(n, L"ElevationMode", text))
    r.ElevationMode = StringToNavigationElevationMode(text);
  else
    result = false;
  result = ExtractXMLDoubleElement(n, L"FeatureVOffset", r.FeatureVOffset) && result;
  result = ExtractXMLDoubleElement(n, L"UserdefinedGrade", r.UserdefinedGrade) && result;
  result = ExtractXMLboolElement(n, L"AddUserdefinedGradeToCL", r.AddUserdefinedGradeToCL) && result;
  result = ExtractXMLDoubleElement(n, L"ExtendFeatureOffset", r.ExtendFeatureOffset) && result;
  return ExtractRecord(r.Feature, 0, n) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLNavigation& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Navigation", L"Navigation", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyXMLStringElement(n, L"Mode", NavigationModeToString(r.Mode));
  // Each call from here on stands left of && ok, so one failing child does not stop the others;
  // RebuildIfNeeded then gets the combined outcome.
  ok = ModifyXMLDoubleElement(n, L"TargetStation", r.TargetStation) && ok;
  ok = ModifyXMLboolElement(n, L"SteeringEqualsStationing", r.SteeringEqualsStationing) && ok;
  ok = ModifyXMLStringElement(n, L"ElevationMode", NavigationElevationModeToString(r.ElevationMode)) && ok;
  ok = ModifyXMLDoubleElement(n, L"FeatureVOffset", r.FeatureVOffset) && ok;
  ok = ModifyXMLDoubleElement(n, L"UserdefinedGrade", r.UserdefinedGrade) && ok;
  ok = ModifyXMLboolElement(n, L"AddUserdefinedGradeToCL", r.AddUserdefinedGradeToCL) && ok;
  ok = ModifyXMLDoubleElement(n, L"ExtendFeatureOffset", r.ExtendFeatureOffset) && ok;
  ok = ModifyRecord(r.Feature, 0, n) && ok;
  return RebuildIfNeeded(ok, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLNavigation&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Navigation, index, parent);
}

// ---- XMLPolygon2D ----

bool CXMLMachineFile::CreateRecord(const XMLPolygon2D& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!BeginCreate(parent, L"Polygon2D", L"CreateRecord (Polygon2D)", n))
    return false;
  // Only the polygon's own element decides the result; its colour and corners are written as far
  // as they go.
  CreateRecord(r.Color, n);
  // Corners are not wrapped in an element of their own; X and Y lie side by side below the polygon
  // and belong together by order. Corners (1, 2) and (3, 4) are written as X 1, Y 2, X 3, Y 4, and
  // the reader pairs the second X with the second Y.
  for (const auto& point : r.Points) {
    AppendXMLDoubleElement(n, L"X", point.X);
    AppendXMLDoubleElement(n, L"Y", point.Y);
  }
  return true;
}

bool CXMLMachineFile::ExtractRecord(XMLPolygon2D& r, int index, IXMLDOMNodePtr parent)
{
  // Cleared before the look-up, so a polygon that is not found leaves no old corners behind.
  r.Points.clear();
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Polygon2D", L"Polygon2D", L"Extract Record", index, n))
    return false;
  bool result = ExtractRecord(r.Color, 0, n);
  for (int i = 0;; ++i) {
    XMLPolygon2D::Point point;
    // The first position lacking an X or a Y ends the list, and the result stays that of the
    // colour: a polygon without corners is no failure.
    if (!ExtractXMLDoubleElement(n, L"X", point.X, i) || !ExtractXMLDoubleElement(n, L"Y", point.Y, i))
      break;
    r.Points.push_back(point);
  }
  return result;
}

// ---- XMLPolygonDrawing ----

bool CXMLMachineFile::FindPolygonDrawing(const IXMLDOMNodePtr& scope, int view, const CString& context,
                                         IXMLDOMNodePtr& node)
{
  // A drawing that cannot be read is passed over, not taken as the end of the list. The first
  // match wins, and node is set only then.
  for (int i = 0; i < kSearchedDrawings; ++i) {
    IXMLDOMNodePtr candidate;
    int stored = 0;
    // View is compared only after it was read; otherwise the initial 0 would match a search for
    // view 0.
    if (ExtractXMLElement(scope, L"PolygonDrawing", candidate, context, i) &&
        ExtractXMLIntElement(candidate, L"View", stored) && stored == view) {
      node = candidate;
      return true;
    }
  }
  return false;
}

bool CXMLMachineFile::CreateRecord(const XMLPolygonDrawing& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!BeginCreate(parent, L"PolygonDrawing", L"CreateRecord (PolygonDrawing)", n))
    return false;
  // Only the drawing's own element decides the result.
  AppendXMLIntElement(n, L"View", r.View);
  for (const auto& polygon : r.Polygons)
    CreateRecord(polygon, n);
  return true;
}

bool CXMLMachineFile::ExtractRecord(XMLPolygonDrawing& r, int, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"PolygonDrawing");
  IXMLDOMNodePtr n;
  // r.View chooses the drawing and must be set by the caller; the index is ignored.
  if (!FindPolygonDrawing(ResolveParent(parent), r.View, L"Extract Record", n))
    return false;
  r.Polygons.clear();
  for (int i = 0;; ++i) {
    XMLPolygon2D polygon;
    if (!ExtractRecord(polygon, i, n))
      break;
    r.Polygons.push_back(std::move(polygon));
  }
  return true;
}

bool CXMLMachineFile::ModifyRecord(const XMLPolygonDrawing& r, int, IXMLDOMNodePtr parent)
{
  if (!m_bOpen)
    return DocNotOpenError(L"PolygonDrawing");
  // The resolved scope serves the search, the removal and the new drawing, so the drawing stays
  // below the same parent. With views 1, 2 and 3 stored, modifying view 1 leaves the order 2, 3,
  // 1.
  IXMLDOMNodePtr scope = ResolveParent(parent);
  IXMLDOMNodePtr n;
  if (!FindPolygonDrawing(scope, r.View, L"Modify Record", n))
    return false;
  // The drawing is written anew, so it moves to the end of the parent's children.
  return Detach(scope, n) && CreateRecord(r, scope);
}

bool CXMLMachineFile::RemoveRecord(const XMLPolygonDrawing&, int index, IXMLDOMNodePtr parent)
{
  // Removal goes by position, not by view, so an index noted before a modify may point to another
  // drawing afterwards.
  return RemoveByPosition(rm::PolygonDrawing, index, parent);
}
