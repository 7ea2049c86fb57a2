// Machine-file records of machine bodies without bus sensors: the propulsion of a steered
// machine, the haul truck with the removal of its older haul list, and the mastless dozer.
#include "pemrin/XMLMachineFile.h"
#include "pemrin/machinefile/RecordFields.h"
#include "zentha/EpochTime.h"

#include <utility>

namespace rm = machinefile_removal;
using machinefile_fields::Read;

// ---- XMLDumpTruck ----

XMLDumpTruck::XMLDumpTruck()
{
  // The time stamps start at the file time of 4294967295 ms after 1970-01-01 (UTC): the epoch
  // time that marks "not set" in 32 bits.
  SYSTEMTIME st{};
  FILETIME start{};
  // The three stamps change only when both conversions succeed; otherwise they keep their earlier
  // values. All three get the same start, so a new truck shows no difference between its load and
  // dump times.
  if (_javatime2systemtime(4294967295ull, &st) && SystemTimeToFileTime(&st, &start))
    FirstLoadTime = LastLoadTime = LastDumpTime = start;
}

namespace {

// The one list of the truck's plain elements, used for creating, reading and modifying alike, so
// an element added here takes part in all three. The record parameter is generic because writing
// passes a const record and reading a mutable one.
constexpr auto kDumpTruckFields = [](auto& r, auto&& f) {
  f(L"CheckForStopped", r.CheckForStopped, Read::Required);
  f(L"CheckForAutoHaulCount", r.CheckForAutoHaulCount, Read::Required);
  f(L"CheckForPreviousArea", r.CheckForPreviousArea, Read::Required);
  f(L"CheckForInsidePolygon", r.CheckForInsidePolygon, Read::Required);
  f(L"SaveHaulTracks", r.SaveHaulTracks, Read::Required);
  f(L"SaveDumpLoadSpots", r.SaveDumpLoadSpots, Read::Required);
  f(L"ShowAllHaulTracks", r.ShowAllHaulTracks, Read::Required);
  f(L"StoppingDistanceTolerance", r.StoppingDistanceTolerance, Read::Required);
  f(L"StoppingTimeTolerance", r.StoppingTimeTolerance, Read::Optional);
  f(L"PreviousAreaDistanceTolerance", r.PreviousAreaDistanceTolerance, Read::Required);
  f(L"MinimumHaulTrackDistance", r.MinimumHaulTrackDistance, Read::Required);
  f(L"MinimumLoadDumpSpotSeparation", r.MinimumLoadDumpSpotSeparation, Read::Required);
  f(L"MinimumHaulTrackDuration", r.MinimumHaulTrackDuration, Read::Optional);
  f(L"LoadCount", r.LoadCount, Read::Optional);
  f(L"LastLoadDumpCycle", r.LastLoadDumpCycle, Read::Optional);
  f(L"LastDumpLoadCycle", r.LastDumpLoadCycle, Read::Optional);
  // A FILETIME is 64 bits held as two 32-bit halves, and each half gets its own element. The time
  // is High * 4294967296 + Low, so High 1 with Low 5 means 4294967301 units of 100 ns; the halves
  // belong together and neither is a time by itself.
  f(L"FirstLoadTimeHigh", r.FirstLoadTime.dwHighDateTime, Read::Optional);
  f(L"FirstLoadTimeLow", r.FirstLoadTime.dwLowDateTime, Read::Optional);
  f(L"LastLoadTimeHigh", r.LastLoadTime.dwHighDateTime, Read::Optional);
  f(L"LastLoadTimeLow", r.LastLoadTime.dwLowDateTime, Read::Optional);
  f(L"LastDumpTimeHigh", r.LastDumpTime.dwHighDateTime, Read::Optional);
  f(L"LastDumpTimeLow", r.LastDumpTime.dwLowDateTime, Read::Optional);
  f(L"HasLoad", r.HasLoad, Read::Required);
  f(L"NewStart", r.NewStart, Read::Required);
  f(L"NewPosLogged", r.NewPosLogged, Read::Required);
  f(L"TotalTravelDistance", r.TotalTravelDistance, Read::Required);
  f(L"LastLoadDumpDistance", r.LastLoadDumpDistance, Read::Required);
  f(L"LastDumpLoadDistance", r.LastDumpLoadDistance, Read::Required);
  // Positions are flattened into three elements each, with the suffixes N, E and Elev, instead of
  // a nested record.
  f(L"LastLoadPositionN", r.LastLoadPosition.N, Read::Required);
  f(L"LastLoadPositionE", r.LastLoadPosition.E, Read::Required);
  f(L"LastLoadPositionElev", r.LastLoadPosition.Elev, Read::Required);
  f(L"LastDumpPositionN", r.LastDumpPosition.N, Read::Required);
  f(L"LastDumpPositionE", r.LastDumpPosition.E, Read::Required);
  f(L"LastDumpPositionElev", r.LastDumpPosition.Elev, Read::Required);
  f(L"LastPositionN", r.LastPosition.N, Read::Required);
  f(L"LastPositionE", r.LastPosition.E, Read::Required);
  f(L"LastPositionElev", r.LastPosition.Elev, Read::Required);
  f(L"LastLoggedPositionN", r.LastLoggedPosition.N, Read::Required);
  f(L"LastLoggedPositionE", r.LastLoggedPosition.E, Read::Required);
  f(L"LastLoggedPositionElev", r.LastLoggedPosition.Elev, Read::Required);
  f(L"CurPLLayer", r.CurPLLayer, Read::Required);
  f(L"PrevPLLayer", r.PrevPLLayer, Read::Required);
};

// The dozer's plain elements, shared by its create, read and modify members. The calibration times
// are not among them: they need narrowing on writing and a substitute value on reading, so they go
// through kDozerTimes.
constexpr auto kMastlessDozerFields = [](auto& r, auto&& f) {
  f(L"LeftSlantHeight", r.LeftSlantHeight, Read::Required);
  f(L"RightSlantHeight", r.RightSlantHeight, Read::Required);
  f(L"TrackHeightLeft", r.TrackHeightLeft, Read::Required);
  f(L"TrackHeightRight", r.TrackHeightRight, Read::Required);
  f(L"TrackToTrack", r.TrackToTrack, Read::Required);
  f(L"LeftBladeOffset", r.LeftBladeOffset, Read::Required);
  f(L"RightBladeOffset", r.RightBladeOffset, Read::Required);
  f(L"MeasureSlant", r.MeasureSlant, Read::Optional);
  f(L"Ahead", r.Ahead, Read::Optional);
  f(L"Above", r.Above, Read::Optional);
  f(L"Right", r.Right, Read::Optional);
  f(L"RearAhead", r.RearAhead, Read::Optional);
  f(L"RearAbove", r.RearAbove, Read::Optional);
  f(L"RearRight", r.RearRight, Read::Optional);
  f(L"FrameSensorMainfallOffset", r.FrameSensorMainfallOffset, Read::Optional);
  f(L"DynamicPerformance", r.DynamicPerformance, Read::Optional);
  f(L"CalibrateRequested", r.CalibrateRequested, Read::Optional);
  f(L"LeftBladeWearActual", r.LeftBladeWearActual, Read::Optional);
  f(L"LeftBladeWearSlant", r.LeftBladeWearSlant, Read::Optional);
  f(L"LeftBladeWearAbove", r.LeftBladeWearAbove, Read::Optional);
  f(L"LeftBladeWearBehind", r.LeftBladeWearBehind, Read::Optional);
  f(L"LeftBladeWearApplied", r.LeftBladeWearApplied, Read::Optional);
  f(L"RightBladeWearActual", r.RightBladeWearActual, Read::Optional);
  f(L"RightBladeWearSlant", r.RightBladeWearSlant, Read::Optional);
  f(L"RightBladeWearAbove", r.RightBladeWearAbove, Read::Optional);
  f(L"RightBladeWearBehind", r.RightBladeWearBehind, Read::Optional);
  f(L"RightBladeWearApplied", r.RightBladeWearApplied, Read::Optional);
  f(L"BladeBoltDistance", r.BladeBoltDistance, Read::Optional);
  f(L"BladeBoltEdgeDistance", r.BladeBoltEdgeDistance, Read::Optional);
};

// The calibration times of the mastless dozer, stored as the low 32 bits of each.
constexpr std::pair<const wchar_t*, ULONGLONG XMLMastlessDozer::*> kDozerTimes[] = {
    {L"EbriskPlusCalibrationTime", &XMLMastlessDozer::EbriskPlusCalibrationTime},
    {L"BladeSensorCalibrationTime", &XMLMastlessDozer::BladeSensorCalibrationTime},
    {L"BladeRotationCalibrationTime", &XMLMastlessDozer::BladeRotationCalibrationTime},
    {L"PitchCompensationCalibrationTime", &XMLMastlessDozer::PitchCompensationCalibrationTime},
    {L"BodySensorCalibrationTime", &XMLMastlessDozer::BodySensorCalibrationTime},
    {L"FrameSensorCalibrationTime", &XMLMastlessDozer::FrameSensorCalibrationTime},
    {L"EbriskPlusCalibrationClearedTime", &XMLMastlessDozer::EbriskPlusCalibrationClearedTime},
    {L"BladeSensorCalibrationClearedTime", &XMLMastlessDozer::BladeSensorCalibrationClearedTime},
    {L"BladeRotationCalibrationClearedTime", &XMLMastlessDozer::BladeRotationCalibrationClearedTime},
    {L"PitchCompensationCalibrationClearedTime", &XMLMastlessDozer::PitchCompensationCalibrationClearedTime},
    {L"BodySensorCalibrationClearedTime", &XMLMastlessDozer::BodySensorCalibrationClearedTime},
    {L"FrameSensorCalibrationClearedTime", &XMLMastlessDozer::FrameSensorCalibrationClearedTime},
};

// Cuts a 64-bit time to what a DWORD element can hold. Values up to 4294967295 pass unchanged;
// above that the upper half is dropped, so 0x100000005 becomes 5.
DWORD Low32(ULONGLONG time)
{
  return static_cast<DWORD>(time & 0xFFFFFFFFull);
}

} // namespace

bool CXMLMachineFile::CreateRecord(const XMLDumpTruck& r, IXMLDOMNodePtr parent)
{
  return CreateListed(rm::DumpTruck, L"CreateRecord (DumpTruck)", r, kDumpTruckFields, parent);
}

bool CXMLMachineFile::ExtractRecord(XMLDumpTruck& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"DumpTruck", L"DumpTruck", L"Extract Record", index, n))
    return false;
  // The outcome is kept before the clean-up below, so that neither finding nor lacking old haul
  // items affects what the caller gets. The clean-up makes this read change the document: haul
  // items under this truck's node are removed from it.
  bool result = ExtractFields(n, r, kDumpTruckFields);
  // Older files kept the haul list inside the truck; reading drops it, whatever the result.
  while (RemoveRecord(XMLHaulItem(), 0, n)) {
  }
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLDumpTruck& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // Without a stored truck at this position the call succeeds only as a creation, which needs an
  // open file and the caller's create flag. The index is not passed on to that creation.
  if (!FindRecord(parent, L"DumpTruck", L"DumpTruck", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyFields(n, r, kDumpTruckFields);
  // Position 0 is asked for again and again because the following items move up after each
  // removal; counting upwards would skip every second one. The first failed removal ends the loop
  // and leaves ok as it was.
  while (RemoveRecord(XMLHaulItem(), 0, n)) {
  }
  return RebuildIfNeeded(ok, create, index, r, parent);
}

// The record argument is unnamed because it serves only to choose the overload; the element to
// remove is picked by its position under the parent, not by its contents.
bool CXMLMachineFile::RemoveRecord(const XMLDumpTruck&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::DumpTruck, index, parent);
}

// The truck's read and modify members call this with a default-constructed item to clear haul
// lists nested in the truck.
bool CXMLMachineFile::RemoveRecord(const XMLHaulItem&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::HaulItem, index, parent);
}

// ---- XMLMastlessDozer ----

bool CXMLMachineFile::CreateRecord(const XMLMastlessDozer& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // BeginCreate has to come first because it supplies the node n that the fields are appended to;
  // when it fails, the short circuit keeps AppendFields from running.
  if (!BeginCreate(parent, L"MastlessDozer", L"CreateRecord (MastlessDozer)", n) ||
      !AppendFields(n, r, kMastlessDozerFields))
    return false;
  // Each entry pairs an element name with a pointer to member, so r.*time picks the matching time
  // of this record. The first time that cannot be appended ends the creation with false.
  for (const auto& [name, time] : kDozerTimes)
    if (!AppendXMLDWORDElement(n, name, Low32(r.*time)))
      return false;
  return true;
}

bool CXMLMachineFile::ExtractRecord(XMLMastlessDozer& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"MastlessDozer", L"MastlessDozer", L"Extract Record", index, n))
    return false;
  // Older files held one track height; "TrackHeightRight", when present, overwrites it.
  ExtractXMLDoubleElement(n, L"TrackHeight", r.TrackHeightRight);
  // Has to stay after the read of the single older height. In the other order a file holding both,
  // say TrackHeight 0.9 and TrackHeightRight 1.1, would end with 0.9 instead of 1.1.
  bool result = ExtractFields(n, r, kMastlessDozerFields);
  for (const auto& [name, time] : kDozerTimes) {
    DWORD stored = 0;
    // A time that cannot be read becomes 1, while a stored 0 stays 0, so the two cases remain
    // distinct. Missing times do not make the read fail, since result is not touched here. The
    // upper 32 bits of the time read are zero in either case.
    r.*time = ExtractXMLDWORDElement(n, name, stored) ? stored : 1;
  }
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLMastlessDozer& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"MastlessDozer", L"MastlessDozer", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  bool ok = ModifyFields(n, r, kMastlessDozerFields);
  // The call stands to the left of "&& ok" so that it runs even after an earlier failure; swapped
  // round, the first failure would leave the remaining times with their old values.
  for (const auto& [name, time] : kDozerTimes)
    ok = ModifyXMLDWORDElement(n, name, Low32(r.*time)) && ok;
  // ok is true only if the fields and all the times were written, so a single element that could
  // not be modified is enough to report the record as not written to the rebuild step.
  return RebuildIfNeeded(ok, create, index, r, parent);
}

bool CXMLMachineFile::RemoveRecord(const XMLMastlessDozer&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::MastlessDozer, index, parent);
}

// ---- XMLPropulsion ----

bool CXMLMachineFile::CreateRecord(const XMLPropulsion& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The && chain fixes the order in which the elements are appended and stops at the first
  // failure. RoadFeature is a nested record with its own create member, placed under n between the
  // plain elements.
  bool ok = BeginCreate(parent, L"Propulsion", L"CreateRecord (Propulsion)", n) &&
            AppendXMLStringElement(n, L"Type", r.Type) &&
            AppendXMLboolElement(n, L"RadiusSteering", r.RadiusSteering) &&
            AppendXMLboolElement(n, L"CrossTrackOnly", r.CrossTrackOnly) &&
            AppendXMLboolElement(n, L"ImplementAtFront", r.ImplementAtFront) &&
            CreateRecord(r.RoadFeature, n) && AppendXMLDoubleElement(n, L"TrackLength", r.TrackLength) &&
            AppendXMLDoubleElement(n, L"SoftWand", r.SoftWand) &&
            AppendXMLDoubleElement(n, L"SoftWandInRadius", r.SoftWandInRadius) &&
            AppendXMLDoubleElement(n, L"SteerOffsetAhead", r.SteerOffsetAhead) &&
            AppendXMLDoubleElement(n, L"AdditionalSteerOffset", r.AdditionalSteerOffset) &&
            AppendXMLDoubleElement(n, L"SteeringSkew", r.SteeringSkew) &&
            AppendXMLDoubleElement(n, L"RearSoftWand", r.RearSoftWand) &&
            AppendXMLDoubleElement(n, L"RearSoftWandInRadius", r.RearSoftWandInRadius) &&
            AppendXMLDoubleElement(n, L"TransitionEntryLength", r.TransitionEntryLength) &&
            AppendXMLDoubleElement(n, L"TransitionEntryRatio", r.TransitionEntryRatio) &&
            AppendXMLDoubleElement(n, L"TransitionExitLength", r.TransitionExitLength) &&
            AppendXMLDoubleElement(n, L"TransitionExitRatio", r.TransitionExitRatio) &&
            AppendXMLDoubleElement(n, L"TransitionEntryMaxError", r.TransitionEntryMaxError) &&
            AppendXMLDoubleElement(n, L"TransitionExitMaxError", r.TransitionExitMaxError) &&
            AppendXMLboolElement(n, L"TransitionAutoAdjustEnabled", r.TransitionAutoAdjustEnabled) &&
            AppendXMLStringElement(n, L"HeadingOverride", HeadingOverrideToString(r.HeadingOverride)) &&
            AppendXMLDoubleElement(n, L"OverrideAzimuth", r.OverrideAzimuth) &&
            AppendXMLDoubleElement(n, L"TrackWidth", r.TrackWidth) &&
            AppendXMLDoubleElement(n, L"FrontAxleAhead", r.FrontAxleAhead);
  if (!ok)
    return false;
  // The offsets become children of the propulsion node itself, without an enclosing list element.
  // Their order here is the order in which reading finds them by position, and modifying relies on
  // it too.
  for (const auto& offset : r.Offsets)
    if (!CreateRecord(offset, n))
      return false;
  return true;
}

bool CXMLMachineFile::ExtractRecord(XMLPropulsion& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Propulsion", L"Propulsion", L"Extract Record", index, n))
    return false;
  // Reads whose outcome is joined into result decide whether the record counts as read. The call
  // comes before "&& result", so one failure does not stop the later elements from being read.
  bool result = ExtractXMLStringElement(n, L"Type", r.Type);
  result = ExtractXMLboolElement(n, L"RadiusSteering", r.RadiusSteering) && result;
  result = ExtractXMLboolElement(n, L"CrossTrackOnly", r.CrossTrackOnly) && result;
  result = ExtractXMLboolElement(n, L"ImplementAtFront", r.ImplementAtFront) && result;
  result = ExtractRecord(r.RoadFeature, 0, n) && result;
  // The outcome is dropped on purpose here, as for the skew, transition, heading, azimuth, track
  // width and front axle elements below: a record without them can still be read successfully.
  ExtractXMLDoubleElement(n, L"TrackLength", r.TrackLength);
  result = ExtractXMLDoubleElement(n, L"SoftWand", r.SoftWand) && result;
  result = ExtractXMLDoubleElement(n, L"SoftWandInRadius", r.SoftWandInRadius) && result;
  result = ExtractXMLDoubleElement(n, L"SteerOffsetAhead", r.SteerOffsetAhead) && result;
  result = ExtractXMLDoubleElement(n, L"AdditionalSteerOffset", r.AdditionalSteerOffset) && result;
  ExtractXMLDoubleElement(n, L"SteeringSkew", r.SteeringSkew);
  result = ExtractXMLDoubleElement(n, L"RearSoftWand", r.RearSoftWand) && result;
  result = ExtractXMLDoubleElement(n, L"RearSoftWandInRadius", r.RearSoftWandInRadius) && result;
  ExtractXMLDoubleElement(n, L"TransitionEntryLength", r.TransitionEntryLength);
  ExtractXMLDoubleElement(n, L"TransitionEntryRatio", r.TransitionEntryRatio);
  ExtractXMLDoubleElement(n, L"TransitionExitLength", r.TransitionExitLength);
  ExtractXMLDoubleElement(n, L"TransitionExitRatio", r.TransitionExitRatio);
  ExtractXMLDoubleElement(n, L"TransitionEntryMaxError", r.TransitionEntryMaxError);
  ExtractXMLDoubleElement(n, L"TransitionExitMaxError", r.TransitionExitMaxError);
  ExtractXMLboolElement(n, L"TransitionAutoAdjustEnabled", r.TransitionAutoAdjustEnabled);
  // The heading override is stored as text and converted only if the element was read; without it
  // r.HeadingOverride keeps the value the caller passed in.
  CString heading;
  if (ExtractXMLStringElement(n, L"HeadingOverride", heading))
    r.HeadingOverride = StringToHeadingOverride(heading);
  ExtractXMLDoubleElement(n, L"OverrideAzimuth", r.OverrideAzimuth);
  ExtractXMLDoubleElement(n, L"TrackWidth", r.TrackWidth);
  ExtractXMLDoubleElement(n, L"FrontAxleAhead", r.FrontAxleAhead);
  // Emptied first so that reading into a record already in use replaces its offsets instead of
  // adding to them.
  r.Offsets.clear();
  // Positions are tried from 0 until one cannot be read. That is the normal end of the list, so it
  // does not affect result, and a propulsion without offsets gives an empty list.
  for (int i = 0;; ++i) {
    // A fresh offset for each pass keeps values of one entry from carrying over into the next.
    XMLOffset2D offset;
    if (!ExtractRecord(offset, i, n))
      break;
    r.Offsets.push_back(offset);
  }
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLPropulsion& r, bool create, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindRecord(parent, L"Propulsion", L"Propulsion", L"Modify Record", index, n))
    return m_bOpen && create && CreateRecord(r, parent);
  // From here on every element is attempted whatever happened before, and ok gathers the outcomes.
  // Unlike reading, which tolerates some missing elements, each one counts here.
  bool ok = ModifyXMLStringElement(n, L"Type", r.Type);
  ok = ModifyXMLboolElement(n, L"RadiusSteering", r.RadiusSteering) && ok;
  ok = ModifyXMLboolElement(n, L"CrossTrackOnly", r.CrossTrackOnly) && ok;
  ok = ModifyXMLboolElement(n, L"ImplementAtFront", r.ImplementAtFront) && ok;
  // The nested road feature is modified at position 0 under this node, the same place the read
  // member takes it from.
  ok = ModifyRecord(r.RoadFeature, 0, n) && ok;
  ok = ModifyXMLDoubleElement(n, L"TrackLength", r.TrackLength) && ok;
  ok = ModifyXMLDoubleElement(n, L"SoftWand", r.SoftWand) && ok;
  ok = ModifyXMLDoubleElement(n, L"SoftWandInRadius", r.SoftWandInRadius) && ok;
  ok = ModifyXMLDoubleElement(n, L"SteerOffsetAhead", r.SteerOffsetAhead) && ok;
  ok = ModifyXMLDoubleElement(n, L"AdditionalSteerOffset", r.AdditionalSteerOffset) && ok;
  ok = ModifyXMLDoubleElement(n, L"SteeringSkew", r.SteeringSkew) && ok;
  ok = ModifyXMLDoubleElement(n, L"RearSoftWand", r.RearSoftWand) && ok;
  ok = ModifyXMLDoubleElement(n, L"RearSoftWandInRadius", r.RearSoftWandInRadius) && ok;
  ok = ModifyXMLDoubleElement(n, L"TransitionEntryLength", r.TransitionEntryLength) && ok;
  ok = ModifyXMLDoubleElement(n, L"TransitionEntryRatio", r.TransitionEntryRatio) && ok;
  ok = ModifyXMLDoubleElement(n, L"TransitionExitLength", r.TransitionExitLength) && ok;
  ok = ModifyXMLDoubleElement(n, L"TransitionExitRatio", r.TransitionExitRatio) && ok;
  ok = ModifyXMLDoubleElement(n, L"TransitionEntryMaxError", r.TransitionEntryMaxError) && ok;
  ok = ModifyXMLDoubleElement(n, L"TransitionExitMaxError", r.TransitionExitMaxError) && ok;
  ok = ModifyXMLboolElement(n, L"TransitionAutoAdjustEnabled", r.TransitionAutoAdjustEnabled) && ok;
  ok = ModifyXMLStringElement(n, L"HeadingOverride", HeadingOverrideToString(r.HeadingOverride)) && ok;
  ok = ModifyXMLDoubleElement(n, L"OverrideAzimuth", r.OverrideAzimuth) && ok;
  ok = ModifyXMLDoubleElement(n, L"TrackWidth", r.TrackWidth) && ok;
  ok = ModifyXMLDoubleElement(n, L"FrontAxleAhead", r.FrontAxleAhead) && ok;

  // The offsets are rewritten in place, each at its own position, when the stored record holds
  // as many under the same names in the same order; otherwise, or when one of them cannot be
  // rewritten, they are written anew in list order.
  XMLPropulsion stored;
  // The stored record is read back to compare its offsets. A read that reports failure, even over
  // an element unrelated to the offsets, also rules out the in-place way and leads to the full
  // rewrite.
  bool inPlace = ExtractRecord(stored, index, parent) && stored.Offsets.size() == r.Offsets.size();
  // Names are compared position by position, and the loop stops at the first difference. Stored A,
  // B against a list of A, C fails at position 1; a mere swap to B, A fails at position 0. Two
  // empty lists count as equal, and then nothing is written.
  for (std::size_t i = 0; inPlace && i < r.Offsets.size(); ++i)
    inPlace = stored.Offsets[i].Name == r.Offsets[i].Name;
  // A failure here may come after earlier offsets were already rewritten. That does no harm to the
  // list, because the block below then removes them all and writes the whole list again.
  for (std::size_t i = 0; inPlace && i < r.Offsets.size(); ++i)
    inPlace = ModifyRecord(r.Offsets[i], static_cast<int>(i), n);
  // Falling back to this block is not itself a failure: ok turns false only if an offset cannot be
  // created.
  if (!inPlace) {
    // All old offsets must be gone before the new ones are created, otherwise reading by position
    // would find the old entries as well and the list would grow with each change.
    while (RemoveRecord(XMLOffset2D(), 0, n)) {
    }
    // Creation goes on after a failed offset, so the remaining ones are still written.
    for (const auto& offset : r.Offsets)
      ok = CreateRecord(offset, n) && ok;
  }
  // Comes last because ok must cover the plain elements, the road feature and the offsets together
  // before the rebuild step gets it.
  return RebuildIfNeeded(ok, create, index, r, parent);
}

// Removes the propulsion by its position under the parent; the record argument only selects the
// overload.
bool CXMLMachineFile::RemoveRecord(const XMLPropulsion&, int index, IXMLDOMNodePtr parent)
{
  return RemoveByPosition(rm::Propulsion, index, parent);
}
