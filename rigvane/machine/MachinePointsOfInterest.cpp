// The machine's points of interest: which point each kind of guidance is computed for, where
// that point is now, and which points may be selected. Points on the implement belong to the
// implement; points on the machine body are kept here, in the body frame.
#include "rigvane/machine/Machine.h"

#include "dovrel/implement/Implement.h"
#include "rigvane/machine/PointOfInterestName.h"

namespace {

// The first two names stand for a pair of edges and are accepted only by POICheck; the last two
// are derived points that GetPOINames reports as a plain edge.
constexpr const wchar_t* kPoiBothEdges = L"Left and Right Edge";
constexpr const wchar_t* kPoiBothSonicEdges = L"Left Right Sonic Edge";
constexpr const wchar_t* kPoiRightFromLeft = L"Right from Left";
constexpr const wchar_t* kPoiLeftFromRight = L"Left from Right";

// The selection slot of a kind: 0, 2 and 3 have their own, 1 and 4 share the primary one; -1 for
// a kind that has none.
int PoiSlot(PointOfInterestType type)
{
  switch (static_cast<int>(type)) {
  case 0:
  case 2:
  case 3:
    return static_cast<int>(type);
  case 1:
  case 4:
    return 1;
  default:
    return -1;
  }
}

} // namespace

// A non-empty implement name sends the lookup to the one implement held here, without comparing
// the name with that implement's own. With both names empty the implement's primary point answers;
// a name alone is looked up among the body points, and an unknown one leaves `point` untouched.
bool CMachine::GetPointOfInterest(const CString& implement, const CString& name, CGeoPoint& point, bool grid)
{
  if (!implement.IsEmpty())
    return m_implement->GetPOI(name, point, grid);
  if (name.IsEmpty())
    return m_implement->GetPrimaryPOI(point, grid);
  auto found = m_bodyPOIs.find(name);
  if (found == m_bodyPOIs.end())
    return false;
  // The transform works on the caller's copy, so the stored point stays in the body frame and can
  // be placed again after the machine moves.
  point = found->second;
  if (grid)
    point.GridTransform(m_bodyTrans);
  return true;
}

bool CMachine::PrimaryPointOfInterest(CGeoPoint& point, bool grid)
{
  return PrimaryPointOfInterest(POI_TYPE_GUIDANCE, point, grid);
}

bool CMachine::PrimaryPointOfInterest(PointOfInterestType type, CGeoPoint& point, bool grid)
{
  const int slot = PoiSlot(type);
  if (slot < 0)
    return false;
  // A selection that no longer resolves, such as a body point missing from the map, falls back to
  // the implement's primary point instead of failing.
  if (GetPointOfInterest(m_poiImplement[slot], m_poiName[slot], point, grid))
    return true;
  return m_implement->GetPrimaryPOI(point, grid);
}

// Gives the grid position without reporting failure: an unknown body point yields a
// default-constructed point. Unlike GetPointOfInterest, two empty names do not lead to the
// implement's primary point.
CGeoPoint CMachine::CalculatePOIPosition(const CString& implement, const CString& name)
{
  CGeoPoint point;
  if (implement.IsEmpty()) {
    auto found = m_bodyPOIs.find(name);
    if (found != m_bodyPOIs.end()) {
      point = found->second;
      point.GridTransform(m_bodyTrans);
    }
    return point;
  }
  m_implement->GetPOI(name, point, true);
  return point;
}

CGeo7PTrans* CMachine::GetTransForPOI(CString name) { return m_implement->GetTransForPOI(name); }

CString CMachine::GetPrimaryPOIName() { return m_implement->GetPrimaryPOIName(); }

// An empty or unknown point is ignored silently and the previous selection stays. The lookups come
// before the locks are taken.
void CMachine::SetPrimaryPOI(PointOfInterestType type, const CString& point, const CString& implement)
{
  if (point.IsEmpty())
    return;
  if (implement.IsEmpty()) {
    if (m_bodyPOIs.find(point) == m_bodyPOIs.end())
      return;
  } else {
    CGeoPoint p;
    if (!m_implement->GetPOI(point, p, false))
      return;
  }
  // A kind without a slot is stored in slot 0 here, whereas SelectImplementEdge ignores it.
  int slot = PoiSlot(type);
  if (slot < 0)
    slot = 0;
  // The event passes and the guidance workers read the selection: it changes between two passes
  // and under the lock the workers read it under (the machine's lock order).
  CSingleLock wakeUp(&m_eventProcessingLock, TRUE);
  CSingleLock pass(&m_machineLock, TRUE);
  // Name and implement form one key, so both change under the same locks; a reader between the two
  // writes would look up the new name on the old owner.
  m_poiName[slot] = point;
  m_poiImplement[slot] = implement;
}

void CMachine::SelectImplementEdge(PointOfInterestType type, const wchar_t* edge, double offsetInWidths)
{
  const int slot = PoiSlot(type);
  if (slot < 0)
    return;
  // As SetPrimaryPOI: between two passes and under the lock the workers read the selection under.
  CSingleLock wakeUp(&m_eventProcessingLock, TRUE);
  CSingleLock pass(&m_machineLock, TRUE);
  // Only kind 0 moves the elevation control point. The offset is a fraction of the width: -0.5 on
  // an implement 4 wide gives -2, the left edge.
  if (static_cast<int>(type) == 0)
    m_implement->SetElevControlOffsetFromMidPoint(offsetInWidths * m_implement->Width());
  m_poiImplement[slot] = m_implement->Name();
  m_poiName[slot] = edge;
}

// The implement is told first, even for a kind that has no slot; the machine's own selection then
// changes only if there is one.
void CMachine::SetLeftEdgeAsPrimary(PointOfInterestType type)
{
  m_implement->SetLeftEdgeAsPrimary(type);
  SelectImplementEdge(type, CImplement::kLeft, -0.5);
}

void CMachine::SetMidEdgeAsPrimary(PointOfInterestType type)
{
  m_implement->SetMidEdgeAsPrimary(type);
  SelectImplementEdge(type, CImplement::kMiddle, 0.0);
}

void CMachine::SetRightEdgeAsPrimary(PointOfInterestType type)
{
  m_implement->SetRightEdgeAsPrimary(type);
  SelectImplementEdge(type, CImplement::kRight, 0.5);
}

// Appends without clearing. Body points carry an empty implement name, the same mark by which
// GetPointOfInterest recognises them.
void CMachine::GetPOINames(std::vector<PointOfInterestName>& list)
{
  std::vector<CString> names;
  m_implement->GetPOINames(names);
  const CString implementName = m_implement->Name();
  for (const CString& name : names)
    list.push_back({implementName, name});
  for (const auto& body : m_bodyPOIs)
    list.push_back({CString(), body.first});
}

PointOfInterestName CMachine::GetPOINames(PointOfInterestType type, std::vector<PointOfInterestName>& list)
{
  list.clear();
  GetPOINames(list);
  const int kind = static_cast<int>(type);
  if (kind == 2 || kind == 3)
    return {m_poiImplement[kind], m_poiName[kind]};
  // Kinds other than 2 and 3 report slot 1. A derived name is replaced in this copy only, so the
  // slot keeps "Right from Left" while the caller sees the right edge.
  PointOfInterestName selection{m_poiImplement[1], m_poiName[1]};
  if (selection.poiName == kPoiRightFromLeft)
    selection.poiName = CImplement::kRight;
  else if (selection.poiName == kPoiLeftFromRight)
    selection.poiName = CImplement::kLeft;
  return selection;
}

// Owners are dropped, so a body point and an implement point of the same name appear as two equal
// entries.
CString CMachine::GetPOINames(std::vector<CString>& names)
{
  std::vector<PointOfInterestName> list;
  const PointOfInterestName selection = GetPOINames(POI_TYPE_GUIDANCE, list);
  for (const PointOfInterestName& entry : list)
    names.push_back(entry.poiName);
  return selection.poiName;
}

// An empty implement name selects the body points and returns no primary name.
CString CMachine::GetPOINames(const CString& implement, std::vector<CString>& names)
{
  std::vector<PointOfInterestName> list;
  GetPOINames(list);
  for (const PointOfInterestName& entry : list)
    if (entry.implementName == implement)
      names.push_back(entry.poiName);
  return implement.IsEmpty() ? CString() : m_implement->GetPrimaryPOIName();
}

bool CMachine::POICheck(PointOfInterestType type, const CString& implementName, const CString& poiName)
{
  std::vector<PointOfInterestName> list;
  GetPOINames(type, list);
  const PointOfInterestName wanted{implementName, poiName};
  for (const PointOfInterestName& entry : list)
    if (entry == wanted)
      return true;
  // The pair names are in no list, so they pass only here: for kind 3 and without an implement
  // name.
  return static_cast<int>(type) == 3 && implementName.IsEmpty() &&
         (poiName == kPoiBothEdges || poiName == kPoiBothSonicEdges);
}

PointOfInterestName CMachine::DefaultPOIName() { return {m_implement->Name(), CImplement::kMiddle}; }

CString CMachine::DefaultPOIName(PointOfInterestType) { return DefaultPOIName().poiName; }
