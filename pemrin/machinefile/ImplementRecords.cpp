// Machine-file records of an implement: XMLImplement with its nested points of interest, road
// features and blade wear adjustments, and the XMLRoadFeature and XMLGradeSetPoint records.
#include "pemrin/XMLMachineFile.h"

namespace rm = machinefile_removal;

namespace {

// Mid and Right have texts of their own, and every other number, even one outside the three
// constants, is written as Left. MountedValue has to know the same words, or a stored side would
// read back as Left.
CString MountedText(int mounted)
{
  return mounted == XMLImplement::MountedMid     ? L"Mid"
         : mounted == XMLImplement::MountedRight ? L"Right"
                                                 : L"Left";
}

// CString compares with case, so only the exact words count: "right" or an empty text gives
// MountedLeft.
int MountedValue(const CString& text)
{
  return text == L"Right" ? XMLImplement::MountedRight
         : text == L"Mid" ? XMLImplement::MountedMid
                          : XMLImplement::MountedLeft;
}

} // namespace

// ---- XMLRoadFeature ----

bool CXMLMachineFile::CreateRecord(const XMLRoadFeature& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The chain stops at the first child that cannot be appended. r.Index is a value stored in the
  // record and is separate from the index parameter of the other methods, which is a position
  // under parent.
  return BeginCreate(parent, L"RoadFeature", L"CreateRecord (RoadFeature)", n) &&
         AppendXMLStringElement(n, L"ApplysTo", r.ApplysTo) && AppendXMLStringElement(n, L"Name", r.Name) &&
         AppendXMLIntElement(n, L"Index", r.Index) && AppendXMLIntElement(n, L"Side", r.Side) &&
         AppendXMLIntElement(n, L"Type", r.Type);
}

bool CXMLMachineFile::ExtractRecord(XMLRoadFeature& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"RoadFeature", L"RoadFeature", L"Extract Record", index, n))
    return false;
  // Each read stands to the left of && result, so the later children are still read after a
  // failure. With ApplysTo unreadable and the rest present, r holds the other four and the call
  // returns false, which ReadImplement takes as the end of its list.
  bool result = ExtractXMLStringElement(n, L"ApplysTo", r.ApplysTo);
  result = ExtractXMLStringElement(n, L"Name", r.Name) && result;
  result = ExtractXMLIntElement(n, L"Index", r.Index) && result;
  result = ExtractXMLIntElement(n, L"Side", r.Side) && result;
  return ExtractXMLIntElement(n, L"Type", r.Type) && result;
}

// There is no create flag: a missing feature gives false and nothing is added.
// ModifyImplementLists relies on that false to switch to removing and rewriting the whole list.
bool CXMLMachineFile::ModifyRecord(const XMLRoadFeature& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"RoadFeature", L"RoadFeature", L"Modify Record", index, n))
    return false;
  bool ok = ModifyXMLStringElement(n, L"ApplysTo", r.ApplysTo);
  ok = ModifyXMLStringElement(n, L"Name", r.Name) && ok;
  ok = ModifyXMLIntElement(n, L"Index", r.Index) && ok;
  ok = ModifyXMLIntElement(n, L"Side", r.Side) && ok;
  return ModifyXMLIntElement(n, L"Type", r.Type) && ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLRoadFeature&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::RoadFeature, index, parent);
}

// ---- XMLGradeSetPoint ----

bool CXMLMachineFile::CreateRecord(const XMLGradeSetPoint& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // No shared field list ties create, extract and modify together here, so the three have to agree
  // by hand on the name and type of each child, such as ComboID as a DWORD.
  return BeginCreate(parent, L"GradeSetPoint", L"CreateRecord (GradeSetPoint)", n) &&
         AppendXMLIntElement(n, L"Index", r.Index) && AppendXMLDWORDElement(n, L"ComboID", r.ComboID) &&
         AppendXMLDoubleElement(n, L"ElevationOffset2DLeft", r.ElevationOffset2DLeft) &&
         AppendXMLDoubleElement(n, L"ElevationOffset2DRight", r.ElevationOffset2DRight) &&
         AppendXMLDoubleElement(n, L"ElevationOffset3D", r.ElevationOffset3D) &&
         AppendXMLDoubleElement(n, L"Slope", r.Slope);
}

bool CXMLMachineFile::ExtractRecord(XMLGradeSetPoint& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"GradeSetPoint", L"GradeSetPoint", L"Extract Record", index, n))
    return false;
  bool result = ExtractXMLIntElement(n, L"Index", r.Index);
  result = ExtractXMLDWORDElement(n, L"ComboID", r.ComboID) && result;
  result = ExtractXMLDoubleElement(n, L"ElevationOffset2DLeft", r.ElevationOffset2DLeft) && result;
  result = ExtractXMLDoubleElement(n, L"ElevationOffset2DRight", r.ElevationOffset2DRight) && result;
  result = ExtractXMLDoubleElement(n, L"ElevationOffset3D", r.ElevationOffset3D) && result;
  return ExtractXMLDoubleElement(n, L"Slope", r.Slope) && result;
}

bool CXMLMachineFile::ModifyRecord(const XMLGradeSetPoint& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"GradeSetPoint", L"GradeSetPoint", L"Extract Record", index, n))
    return false;
  bool ok = ModifyXMLIntElement(n, L"Index", r.Index);
  ok = ModifyXMLDWORDElement(n, L"ComboID", r.ComboID) && ok;
  ok = ModifyXMLDoubleElement(n, L"ElevationOffset2DLeft", r.ElevationOffset2DLeft) && ok;
  ok = ModifyXMLDoubleElement(n, L"ElevationOffset2DRight", r.ElevationOffset2DRight) && ok;
  ok = ModifyXMLDoubleElement(n, L"ElevationOffset3D", r.ElevationOffset3D) && ok;
  return ModifyXMLDoubleElement(n, L"Slope", r.Slope) && ok;
}

bool CXMLMachineFile::RemoveRecord(const XMLGradeSetPoint&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::GradeSetPoint, index, parent);
}

// ---- XMLImplement ----

bool CXMLMachineFile::CreateRecord(const XMLImplement& r, IXMLDOMNodePtr parent)
{
  // The scalars precede the nested lists, in one chain that stops at the first failure. Its
  // ElevCalcPerpendicular child is a constant false: no member of r feeds it, ReadImplement does
  // not read it and ModifyImplementScalars leaves it alone.
  IXMLDOMNodePtr n;
  bool ok = BeginCreate(parent, L"Implement", L"CreateRecord (Implement)", n) &&
            AppendXMLStringElement(n, L"Name", r.Name) && AppendXMLStringElement(n, L"Type", r.Type) &&
            AppendXMLDoubleElement(n, L"Width", r.Width) && AppendXMLDoubleElement(n, L"Length", r.Length) &&
            AppendXMLDoubleElement(n, L"RightOffset", r.RightOffset) &&
            AppendXMLboolElement(n, L"BladeControlEnabled", r.BladeControlEnabled) &&
            AppendXMLboolElement(n, L"UseBestFit", r.UseBestFit) &&
            AppendXMLDoubleElement(n, L"ControlOffsetMid", r.ControlOffsetMid) &&
            AppendXMLDoubleElement(n, L"AdditionalOffsetLeft", r.AdditionalOffsetLeft) &&
            AppendXMLDoubleElement(n, L"AdditionalOffsetRight", r.AdditionalOffsetRight) &&
            AppendXMLDoubleElement(n, L"WearAdjustment", r.WearAdjustment) &&
            AppendXMLIntElement(n, L"ElevControlAxis", r.ElevControlAxis) &&
            AppendXMLIntElement(n, L"CrossControl", r.CrossControl) &&
            AppendXMLIntElement(n, L"MainControl", r.MainControl) &&
            AppendXMLIntElement(n, L"SecondaryMainControl", r.SecondaryMainControl) &&
            AppendXMLDoubleElement(n, L"CrossSlopeOffset", r.CrossSlopeOffset) &&
            AppendXMLDoubleElement(n, L"CrossHeightOffset", r.CrossHeightOffset) &&
            AppendXMLDoubleElement(n, L"CrossSlopeFixed", r.CrossSlopeFixed) &&
            AppendXMLDoubleElement(n, L"MainSlopeOffset", r.MainSlopeOffset) &&
            AppendXMLDoubleElement(n, L"MainHeightOffset", r.MainHeightOffset) &&
            AppendXMLDoubleElement(n, L"MainSlopeFixed", r.MainSlopeFixed) &&
            AppendXMLDoubleElement(n, L"BaseElevationOffset", r.BaseElevationOffset) &&
            AppendXMLDoubleElement(n, L"SecondaryMainSlopeOffset", r.SecondaryMainSlopeOffset) &&
            AppendXMLDoubleElement(n, L"SecondaryMainHeightOffset", r.SecondaryMainHeightOffset) &&
            AppendXMLDoubleElement(n, L"SecondaryMainSlopeFixed", r.SecondaryMainSlopeFixed) &&
            AppendXMLboolElement(n, L"LockElevationOffsets", r.LockElevationOffsets) &&
            AppendXMLboolElement(n, L"SideShiftEnabled", r.SideShiftEnabled) &&
            AppendXMLboolElement(n, L"ControlAtFront", r.ControlAtFront) &&
            AppendXMLboolElement(n, L"CrossSlopeFromSensor", r.CrossSlopeFromSensor) &&
            AppendXMLboolElement(n, L"MainSlopeFromSensor", r.MainSlopeFromSensor) &&
            AppendXMLboolElement(n, L"AveragingEnabled", r.AveragingEnabled) &&
            AppendXMLIntElement(n, L"LeftAveraging", r.LeftAveraging) &&
            AppendXMLIntElement(n, L"RightAveraging", r.RightAveraging) &&
            AppendXMLboolElement(n, L"AdvancedSlopePageActive", r.AdvancedSlopePageActive) &&
            AppendXMLDoubleElement(n, L"ThicknessPercentage", r.ThicknessPercentage) &&
            AppendXMLDoubleElement(n, L"SensorLagFactor", r.SensorLagFactor) &&
            AppendXMLboolElement(n, L"ElevCalcPerpendicular", false) &&
            AppendXMLStringElement(n, L"Mounted", MountedText(r.Mounted));
  if (!ok)
    return false;
  for (const auto& poi : r.PointsOfInterest)
    if (!CreateRecord(poi, n))
      return false;
  for (const auto& feature : r.RoadFeatures)
    if (!CreateRecord(feature, n))
      return false;
  // Both lists hold the same kind of record, so the additional points need a parent of their own;
  // placed directly under n they would be read back as ordinary points of interest. An empty list
  // writes no Additional element at all.
  if (!r.AdditionalPointsOfInterest.empty()) {
    IXMLDOMNodePtr additional;
    if (!AppendXMLElement(n, L"Additional", additional, L"CreateRecord (Implement)"))
      return false;
    for (const auto& poi : r.AdditionalPointsOfInterest)
      if (!CreateRecord(poi, additional))
        return false;
  }
  // The map key is not written. ReadImplement builds it again from the Name inside each entry, so
  // the key and wear.Name have to agree, or the entry comes back under another key.
  for (const auto& [name, wear] : r.WearAdjustments)
    if (!CreateRecord(wear, n))
      return false;
  return true;
}

bool CXMLMachineFile::ExtractRecord(XMLImplement& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // A set name overrides the position: with a name, an index of 2 is replaced by 0, and only an
  // empty name lets the 2 through. r.Name is thus an input, which ReadImplement then reads again
  // from the node.
  if (!FindNamedRecord(parent, L"Implement", L"Implement", r.Name, L"Extract Record",
                       r.Name.IsEmpty() ? index : 0, n))
    return false;
  return ReadImplement(n, r);
}

// Fills r from a node that has already been found, for ExtractRecord and for the stored copy in
// ModifyRecord. Eight children decide the result: Name, Type, Width, RightOffset, UseBestFit,
// ControlOffsetMid and the two additional offsets. The other reads drop their return value, so a
// file lacking those children can still read as true.
bool CXMLMachineFile::ReadImplement(const IXMLDOMNodePtr& n, XMLImplement& r)
{
  bool result = ExtractXMLStringElement(n, L"Name", r.Name);
  result = ExtractXMLStringElement(n, L"Type", r.Type) && result;
  result = ExtractXMLDoubleElement(n, L"Width", r.Width) && result;
  ExtractXMLDoubleElement(n, L"Length", r.Length);
  result = ExtractXMLDoubleElement(n, L"RightOffset", r.RightOffset) && result;
  ExtractXMLboolElement(n, L"BladeControlEnabled", r.BladeControlEnabled);
  result = ExtractXMLboolElement(n, L"UseBestFit", r.UseBestFit) && result;
  result = ExtractXMLDoubleElement(n, L"ControlOffsetMid", r.ControlOffsetMid) && result;
  result = ExtractXMLDoubleElement(n, L"AdditionalOffsetLeft", r.AdditionalOffsetLeft) && result;
  result = ExtractXMLDoubleElement(n, L"AdditionalOffsetRight", r.AdditionalOffsetRight) && result;
  ExtractXMLDoubleElement(n, L"WearAdjustment", r.WearAdjustment);
  ExtractXMLIntElement(n, L"ElevControlAxis", r.ElevControlAxis);
  ExtractXMLIntElement(n, L"CrossControl", r.CrossControl);
  ExtractXMLIntElement(n, L"MainControl", r.MainControl);
  ExtractXMLIntElement(n, L"SecondaryMainControl", r.SecondaryMainControl);
  ExtractXMLDoubleElement(n, L"CrossSlopeOffset", r.CrossSlopeOffset);
  ExtractXMLDoubleElement(n, L"CrossHeightOffset", r.CrossHeightOffset);
  ExtractXMLDoubleElement(n, L"CrossSlopeFixed", r.CrossSlopeFixed);
  ExtractXMLDoubleElement(n, L"MainSlopeOffset", r.MainSlopeOffset);
  ExtractXMLDoubleElement(n, L"MainHeightOffset", r.MainHeightOffset);
  ExtractXMLDoubleElement(n, L"MainSlopeFixed", r.MainSlopeFixed);
  ExtractXMLDoubleElement(n, L"BaseElevationOffset", r.BaseElevationOffset);
  ExtractXMLDoubleElement(n, L"SecondaryMainSlopeOffset", r.SecondaryMainSlopeOffset);
  ExtractXMLDoubleElement(n, L"SecondaryMainHeightOffset", r.SecondaryMainHeightOffset);
  ExtractXMLDoubleElement(n, L"SecondaryMainSlopeFixed", r.SecondaryMainSlopeFixed);
  ExtractXMLboolElement(n, L"LockElevationOffsets", r.LockElevationOffsets);
  ExtractXMLboolElement(n, L"SideShiftEnabled", r.SideShiftEnabled);
  ExtractXMLboolElement(n, L"ControlAtFront", r.ControlAtFront);
  ExtractXMLboolElement(n, L"CrossSlopeFromSensor", r.CrossSlopeFromSensor);
  ExtractXMLboolElement(n, L"MainSlopeFromSensor", r.MainSlopeFromSensor);
  ExtractXMLboolElement(n, L"AveragingEnabled", r.AveragingEnabled);
  ExtractXMLIntElement(n, L"LeftAveraging", r.LeftAveraging);
  ExtractXMLIntElement(n, L"RightAveraging", r.RightAveraging);
  ExtractXMLboolElement(n, L"AdvancedSlopePageActive", r.AdvancedSlopePageActive);
  ExtractXMLDoubleElement(n, L"ThicknessPercentage", r.ThicknessPercentage);
  ExtractXMLDoubleElement(n, L"SensorLagFactor", r.SensorLagFactor);
  CString mounted;
  ExtractXMLStringElement(n, L"Mounted", mounted);
  r.Mounted = MountedValue(mounted);

  // Collects records by counting the position up until one cannot be extracted: with three points,
  // i = 0, 1 and 2 succeed and i = 3 ends the loop. Reaching the end is therefore no error and
  // leaves result alone. poi is created anew on each pass, so nothing carries over from the record
  // before.
  auto readPoints = [this](const IXMLDOMNodePtr& from, std::vector<XMLOffset3D>& list) {
    list.clear();
    for (int i = 0;; ++i) {
      XMLOffset3D poi;
      if (!ExtractRecord(poi, i, from))
        break;
      list.push_back(poi);
    }
  };
  readPoints(n, r.PointsOfInterest);
  r.RoadFeatures.clear();
  for (int i = 0;; ++i) {
    XMLRoadFeature feature;
    if (!ExtractRecord(feature, i, n))
      break;
    r.RoadFeatures.push_back(feature);
  }
  if (IXMLDOMNodePtr additional = FindChild(n, L"Additional", 0))
    readPoints(additional, r.AdditionalPointsOfInterest);
  r.WearAdjustments.clear();
  for (int i = 0;; ++i) {
    BladeWearAdjustment2D wear;
    if (!ExtractRecord(wear, i, n))
      break;
    // Entries are keyed by name, so of two with the same name the later one wins: the map holds
    // one entry with the second's values.
    r.WearAdjustments[wear.Name] = wear;
  }
  return result;
}

bool CXMLMachineFile::ModifyImplementScalars(const XMLImplement& r, const IXMLDOMNodePtr& n)
{
  // The two treatments differ in who deals with a failure. Counted leaves the element as it is and
  // makes the result false, which ModifyRecord passes on to RebuildIfNeeded; Replaced mends it
  // here. The split is not that of ReadImplement: CrossSlopeOffset, for example, is Counted here
  // although a failed read of it is ignored there.
  enum Treatment { Counted, Replaced };
  bool ok = true;
  // Replaced: an element that cannot be rewritten (child elements in place of a text) is
  // removed and a new one appended at the end; the result is unaffected.
  auto write = [&](const wchar_t* name, const auto& value, Treatment treatment) {
    if (ModifyXMLValue(n, name, value))
      return;
    if (treatment == Counted) {
      ok = false;
      return;
    }
    RemoveXMLElement(n, name, 0);
    AppendXMLValue(n, name, value);
  };
  // This assigns ok outright, so it has to stay ahead of the write calls; placed after them it
  // would wipe out a failure they recorded.
  ok = ModifyXMLStringElement(n, L"Name", r.Name);
  write(L"Type", r.Type, Counted);
  write(L"Width", r.Width, Counted);
  write(L"RightOffset", r.RightOffset, Counted);
  write(L"BladeControlEnabled", r.BladeControlEnabled, Replaced);
  write(L"UseBestFit", r.UseBestFit, Counted);
  write(L"ControlOffsetMid", r.ControlOffsetMid, Counted);
  write(L"AdditionalOffsetLeft", r.AdditionalOffsetLeft, Counted);
  write(L"AdditionalOffsetRight", r.AdditionalOffsetRight, Counted);
  write(L"LockElevationOffsets", r.LockElevationOffsets, Counted);
  write(L"SideShiftEnabled", r.SideShiftEnabled, Counted);
  write(L"ElevControlAxis", r.ElevControlAxis, Replaced);
  write(L"CrossControl", r.CrossControl, Replaced);
  write(L"MainControl", r.MainControl, Replaced);
  write(L"SecondaryMainControl", r.SecondaryMainControl, Replaced);
  write(L"CrossSlopeOffset", r.CrossSlopeOffset, Counted);
  write(L"CrossHeightOffset", r.CrossHeightOffset, Replaced);
  write(L"CrossSlopeFixed", r.CrossSlopeFixed, Counted);
  write(L"MainSlopeOffset", r.MainSlopeOffset, Counted);
  write(L"MainHeightOffset", r.MainHeightOffset, Replaced);
  write(L"MainSlopeFixed", r.MainSlopeFixed, Counted);
  write(L"BaseElevationOffset", r.BaseElevationOffset, Replaced);
  write(L"SecondaryMainSlopeOffset", r.SecondaryMainSlopeOffset, Counted);
  write(L"SecondaryMainHeightOffset", r.SecondaryMainHeightOffset, Replaced);
  write(L"SecondaryMainSlopeFixed", r.SecondaryMainSlopeFixed, Counted);
  write(L"ControlAtFront", r.ControlAtFront, Replaced);
  write(L"CrossSlopeFromSensor", r.CrossSlopeFromSensor, Replaced);
  write(L"MainSlopeFromSensor", r.MainSlopeFromSensor, Replaced);
  write(L"Length", r.Length, Replaced);
  write(L"WearAdjustment", r.WearAdjustment, Replaced);
  write(L"AveragingEnabled", r.AveragingEnabled, Replaced);
  write(L"LeftAveraging", r.LeftAveraging, Replaced);
  write(L"RightAveraging", r.RightAveraging, Replaced);
  write(L"AdvancedSlopePageActive", r.AdvancedSlopePageActive, Replaced);
  write(L"ThicknessPercentage", r.ThicknessPercentage, Replaced);
  write(L"SensorLagFactor", r.SensorLagFactor, Replaced);
  // The side is stored as a word. Passing r.Mounted itself would write a number, which
  // MountedValue would read as Left.
  write(L"Mounted", MountedText(r.Mounted), Replaced);
  return ok;
}

// stored is what the file held before the lists are touched, and read tells whether it can be
// relied on. Each of the first three lists is updated in place if the sizes match and no single
// change fails; otherwise it is cleared and written again from r. With read false, all three are
// written again.
bool CXMLMachineFile::ModifyImplementLists(const XMLImplement& r, const IXMLDOMNodePtr& n,
                                           const XMLImplement& stored, bool read)
{
  bool ok = true;
  // Only the count is compared, not the contents. Two empty lists match, the loop does not run and
  // nothing is changed.
  bool inPlace = read && stored.PointsOfInterest.size() == r.PointsOfInterest.size();
  // The first failure ends the attempt: if the second of three points fails, the third is not
  // tried and the rewrite below replaces all three, including the one already changed. A failed
  // attempt does not lower ok, as only the rewrite counts.
  for (std::size_t i = 0; inPlace && i < r.PointsOfInterest.size(); ++i)
    inPlace = ModifyRecord(r.PointsOfInterest[i], 0, n);
  if (!inPlace) {
    while (RemoveRecord(XMLOffset3D{}, 0, n)) {
    }
    for (const auto& poi : r.PointsOfInterest)
      ok = CreateRecord(poi, n) && ok;
  }

  inPlace = read && stored.RoadFeatures.size() == r.RoadFeatures.size();
  for (std::size_t i = 0; inPlace && i < r.RoadFeatures.size(); ++i)
    inPlace = ModifyRecord(r.RoadFeatures[i], static_cast<int>(i), n);
  if (!inPlace) {
    // Position 0 stays right on each pass, because the next feature moves up to the front; a
    // rising index would skip every second one.
    while (RemoveRecord(XMLRoadFeature{}, 0, n)) {
    }
    for (const auto& feature : r.RoadFeatures)
      ok = CreateRecord(feature, n) && ok;
  }

  inPlace = read && stored.AdditionalPointsOfInterest.size() == r.AdditionalPointsOfInterest.size();
  if (inPlace) {
    if (IXMLDOMNodePtr additional = FindChild(n, L"Additional", 0))
      for (std::size_t i = 0; inPlace && i < r.AdditionalPointsOfInterest.size(); ++i)
        inPlace = ModifyRecord(r.AdditionalPointsOfInterest[i], 0, additional);
  }
  if (!inPlace) {
    // Removing the container drops its points along with it. A new one is added only if r has
    // additional points, so going from two points to none leaves no Additional element, as in a
    // fresh record.
    RemoveAllChildren(n, L"Additional");
    IXMLDOMNodePtr additional;
    if (!r.AdditionalPointsOfInterest.empty()) {
      if (!AppendXMLElement(n, L"Additional", additional, L"CreateRecord (Implement)"))
        ok = false;
      else
        for (const auto& poi : r.AdditionalPointsOfInterest)
          ok = CreateRecord(poi, additional) && ok;
    }
  }

  // Wear adjustments have no update in place; they are removed and written again on each call,
  // even with read true. The name has to be the one CreateRecord gives these records, or the old
  // entries would stay beside the new.
  RemoveAllChildren(n, L"TwoDimensionalWearAdjustment");
  for (const auto& [name, wear] : r.WearAdjustments)
    ok = CreateRecord(wear, n) && ok;
  return ok;
}

// The name is the search key, so this cannot rename an implement: a record with a new name is not
// found, and with create set it is added as another implement.
bool CXMLMachineFile::ModifyRecord(const XMLImplement& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindNamedRecord(parent, L"Implement", L"Implement", r.Name, L"Modify Record",
                       r.Name.IsEmpty() ? index : 0, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyImplementScalars(r, n);
  // The stored copy tells whether the nested lists can be updated in place.
  XMLImplement stored;
  // Reading comes after the scalars and before the lists: the lists it returns are still the old
  // ones, while read reflects the scalars as just written. If one of the eight deciding children
  // is unreadable, read is false and the lists are written afresh.
  bool read = ReadImplement(n, stored);
  // The call stands left of && ok, so the lists are brought up to date even when a scalar failed;
  // either failure then reaches RebuildIfNeeded.
  ok = ModifyImplementLists(r, n, stored, read) && ok;
  return RebuildIfNeeded(ok, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLImplement& r, int index, IXMLDOMNodePtr parent)
{
  // Found by name whenever the name is set, always scanning from the first implement.
  return RemoveByKey(rm::Implement, L"Name", r.Name, r.Name.IsEmpty() ? index : 0, parent);
}
