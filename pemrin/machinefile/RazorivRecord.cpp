// Machine-file record of an outside maker's dozer slope system ("ControlInterface" of type
// "Razoriv"): valve settings and the values last in use, IMU mounting and calibration, five
// mounting points, blade limits and the two tables of valve models found by calibration.
#include "pemrin/machinefile/ControllerSupport.h"
#include "platform/base/CodePage.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace rm = machinefile_removal;
using machinefile_fields::Read;

namespace {

// The index ties three things together: this name, the flag in kPointRequired and the slot in
// PointsOfInterest. Index 3, for example, is "Centre Of Rotation" and is required. Reordering or
// adding a point means changing them all alike.
constexpr const wchar_t* kPointNames[] = {L"IMU", L"BodyIMU", L"FrameIMU", L"Centre Of Rotation",
                                          L"BladePivot"};
// The mounting points that a record cannot do without.
constexpr bool kPointRequired[] = {true, false, false, true, false};

// The gains have a list of their own because extract visits them with its own function, which also
// accepts decimals. Create and modify treat them as ordinary fields.
constexpr auto kGainFields = [](auto& r, auto&& f) {
  f(L"ElevationValveRaiseGain", r.ElevationValveRaiseGain, Read::Optional);
  f(L"ElevationValveLowerGain", r.ElevationValveLowerGain, Read::Optional);
  f(L"SlopeValveGain", r.SlopeValveGain, Read::Optional);
};

// A failure in this group fails create, extract and modify alike. The raise and lower offsets
// stand in opposite order for elevation and slope, and this is the order in which they are
// written.
constexpr auto kValveFields = [](auto& r, auto&& f) {
  f(L"ElevationValveRaiseOffset", r.ElevationValveRaiseOffset, Read::Required);
  f(L"ElevationValveLowerOffset", r.ElevationValveLowerOffset, Read::Required);
  f(L"SlopeValveLowerOffset", r.SlopeValveLowerOffset, Read::Required);
  f(L"SlopeValveRaiseOffset", r.SlopeValveRaiseOffset, Read::Required);
  f(L"ValveType", r.ValveType, Read::Required);
};

// Written just before the mounting points. Extract and modify ignore the outcome of this group;
// create does not.
constexpr auto kMountingFields = [](auto& r, auto&& f) {
  f(L"BladeType", r.BladeType, Read::Optional);
  f(L"BodyIMUOrientation", r.BodyIMUOrientation, Read::Optional);
  f(L"IMUOrientation", r.IMUOrientation, Read::Optional);
};

// Children after the mounting points, in storage order; the "Last" values are written only.
constexpr auto kCalibrationFields = [](auto& r, auto&& f) {
  f(L"BodyCrossSlopeOffset", r.BodyCrossSlopeOffset, Read::Optional);
  f(L"BodyMainSlopeOffset", r.BodyMainSlopeOffset, Read::Optional);
  f(L"BodyYawOffset", r.BodyYawOffset, Read::Optional);
  f(L"FrameCrossSlopeOffset", r.FrameCrossSlopeOffset, Read::Optional);
  f(L"FrameMainSlopeOffset", r.FrameMainSlopeOffset, Read::Optional);
  f(L"FrameYawOffset", r.FrameYawOffset, Read::Optional);
  f(L"CrossSlopeOffset", r.CrossSlopeOffset, Read::Optional);
  f(L"MainSlopeOffset", r.MainSlopeOffset, Read::Optional);
  f(L"YawOffset", r.YawOffset, Read::Optional);
  f(L"HeadingCalibration1", r.HeadingCalibration1, Read::Optional);
  f(L"HeadingCalibration2", r.HeadingCalibration2, Read::Optional);
  f(L"HeadingCalibration3", r.HeadingCalibration3, Read::Optional);
};

// Create and modify visit this list and extract does not, so an extract leaves these members as
// they were in the record.
constexpr auto kLastFields = [](auto& r, auto&& f) {
  f(L"LastElevationValveRaiseGain", r.LastElevationValveRaiseGain, Read::Optional);
  f(L"LastElevationValveLowerGain", r.LastElevationValveLowerGain, Read::Optional);
  f(L"LastSlopeValveRaiseGain", r.LastSlopeValveRaiseGain, Read::Optional);
  f(L"LastSlopeValveLowerGain", r.LastSlopeValveLowerGain, Read::Optional);
  f(L"LastElevationValveRaiseOffset", r.LastElevationValveRaiseOffset, Read::Optional);
  f(L"LastElevationValveLowerOffset", r.LastElevationValveLowerOffset, Read::Optional);
  f(L"LastSlopeValveLowerOffset", r.LastSlopeValveLowerOffset, Read::Optional);
  f(L"LastSlopeValveRaiseOffset", r.LastSlopeValveRaiseOffset, Read::Optional);
};

constexpr auto kBladeFields = [](auto& r, auto&& f) {
  f(L"Use3IMU", r.Use3IMU, Read::Optional);
  f(L"BladeMinEdgeDistance", r.BladeMinEdgeDistance, Read::Optional);
  f(L"BladeMaxEdgeDistance", r.BladeMaxEdgeDistance, Read::Optional);
  f(L"WorkingWindow", r.WorkingWindow, Read::Optional);
};

// The names count from 1 and the array from 0: "MaxBladeOffset_a1" belongs to MaxBladeOffset[0]
// and "MaxBladeOffset_a9" to MaxBladeOffset[8]. Callers therefore pass i for the name and i - 1
// for the slot.
CString MaxBladeOffsetName(int i)
{
  CString name;
  name.Format(L"MaxBladeOffset_a%d", i);
  return name;
}

// "%.8f,%.8f,%.8f,%.8f,%.8f,%.8f", whatever the user's locale.
CString FOPDTText(const ValveCalibrationFOPDT& v)
{
  std::string text;
  // The order of the six values is the file format, since ParseFOPDT assigns them by position. A
  // gain of 1.5 and a time constant of 0.25 start the text as "1.50000000,0.25000000". Eight
  // decimals are kept, so 0.000000004 is stored as zero.
  for (double value : {v.Gain, v.TimeConstant, v.DeadTime, v.Offset, v.MinRate, v.MaxRate}) {
    // In fixed notation the largest double has 309 digits before the point. With sign, point and
    // eight decimals that makes 319 characters, so 400 are enough and the error code of to_chars
    // needs no check.
    char buffer[400];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 8).ptr;
    if (!text.empty())
      text += ',';
    text.append(buffer, end);
  }
  return CString(text.c_str());
}

// The six numbers of an entry; false unless the text holds exactly six numbers and nothing else.
bool ParseFOPDT(const CString& text, ValveCalibrationFOPDT& v)
{
  const std::string narrow = platform::ToUtf8(text);
  double values[6];
  const char* p = narrow.data();
  const char* end = narrow.data() + narrow.size();
  for (int i = 0; i < 6; ++i) {
    // A comma is expected before every number but the first. "1,2,3" fails at i = 3, where the
    // text has already ended.
    if (i > 0) {
      if (p == end || *p != ',')
        return false;
      ++p;
    }
    // from_chars ignores the locale, which matches how the text is written. It skips no leading
    // blanks, so "1, 2" is refused at the space.
    auto [next, error] = std::from_chars(p, end, values[i]);
    if (error != std::errc() || next == p)
      return false;
    p = next;
  }
  // Anything left over is refused, such as the last comma of "1,2,3,4,5,6,".
  if (p != end)
    return false;
  // The values are assigned by position, so the member order of ValveCalibrationFOPDT has to agree
  // with the order in FOPDTText. The caller's entry is written only here, after the whole text has
  // been accepted.
  v = {values[0], values[1], values[2], values[3], values[4], values[5]};
  return true;
}

// The index of an "Index<index>" child; false for any other name.
bool FOPDTKey(const CString& name, int& key)
{
  // The bare name "Index" has no number and is refused by its length.
  if (name.GetLength() <= 5 || name.Left(5) != L"Index")
    return false;
  const CString digits = name.Mid(5);
  for (int i = 0; i < digits.GetLength(); ++i) {
    const wchar_t c = digits[i];
    // A minus sign passes only in first place and with something behind it: "Index12" and
    // "Index-3" pass, "Index-" and "Index1-2" don't.
    if (!(c >= L'0' && c <= L'9') && !(i == 0 && c == L'-' && digits.GetLength() > 1))
      return false;
  }
  return CXMLBaseFile::TextToInt(digits, key);
}

} // namespace

XMLRazoriv::XMLRazoriv()
{
  // The names must be in place before a read, because extract looks up each point with index 0 and
  // leaves it to the record to say which point is meant.
  for (std::size_t i = 0; i < PointsOfInterest.size(); ++i)
    PointsOfInterest[i].Name = kPointNames[i];
}

bool CXMLMachineFile::AppendFOPDTTable(const IXMLDOMNodePtr& n, const wchar_t* element, const wchar_t* label,
                                       const std::vector<FOPDTEntry>& table)
{
  IXMLDOMNodePtr t;
  // The table's element is written even when there are no entries. On reading, an empty element
  // clears the table, while an absent one leaves the record's table alone.
  if (!AppendXMLElement(n, element, t, label))
    return false;
  for (const FOPDTEntry& entry : table) {
    CString name;
    name.Format(L"Index%d", entry.Index);
    if (!AppendXMLStringElement(t, name, FOPDTText(entry.Values)))
      return false;
  }
  return true;
}

void CXMLMachineFile::ExtractFOPDTTable(const IXMLDOMNodePtr& n, const wchar_t* element,
                                        std::vector<FOPDTEntry>& table)
{
  IXMLDOMNodePtr t = FindChild(n, element, 0);
  if (!t)
    return; // a file without the table keeps the record's
  table.clear();
  // The children are walked one by one because their names differ with the index. Comments and
  // white space between them are no elements and are passed over.
  for (IXMLDOMNodePtr child = t->GetfirstChild(); child; child = child->GetnextSibling()) {
    if (child->GetnodeType() != NODE_ELEMENT)
      continue;
    FOPDTEntry entry;
    // Entries with another name, with elements instead of text or without six numbers are
    // skipped; the others are kept in the file's order, an index that repeats included.
    if (FOPDTKey(CString(static_cast<const wchar_t*>(child->GetnodeName())), entry.Index) &&
        child->GetfirstChild() && child->GetfirstChild()->GetnodeType() == NODE_TEXT &&
        ParseFOPDT(CString(static_cast<const wchar_t*>(child->Gettext())), entry.Values))
      table.push_back(entry);
  }
}

bool CXMLMachineFile::CreateRecord(const XMLRazoriv& r, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // The order of the calls is the storage order, from the track distance through valves, mounting,
  // points and calibration to the blade limits and tables. The first failure ends the create.
  if (!BeginController(parent, L"CreateRecord (Razoriv)", L"CreateRecord (Razoriv)", L"Razoriv", n) ||
      !AppendXMLDoubleElement(n, L"IMUTrackDistance", r.IMUTrackDistance) ||
      !AppendFields(n, r, kGainFields) || !AppendFields(n, r, kValveFields) ||
      !AppendFields(n, r, kMountingFields))
    return false;
  for (const XMLOffset3D& point : r.PointsOfInterest)
    if (!CreateRecord(point, n))
      return false;
  if (!AppendFields(n, r, kCalibrationFields) || !AppendFields(n, r, kLastFields) ||
      !AppendFields(n, r, kBladeFields))
    return false;
  for (int i = 1; i <= 9; ++i)
    if (!AppendXMLDoubleElement(n, MaxBladeOffsetName(i), r.MaxBladeOffset[i - 1]))
      return false;
  return AppendFOPDTTable(n, L"ElevationFOPDT", L"CreateRecord (Razoriv Elevation FOPDT)",
                          r.ElevationFOPDT) &&
         AppendFOPDTTable(n, L"SlopeFOPDT", L"CreateRecord (Razoriv Slope FOPDT)", r.SlopeFOPDT);
}

bool CXMLMachineFile::ExtractRecord(XMLRazoriv& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  if (!FindControllerRecord(parent, L"Razoriv", rm::Razoriv, L"Extract Record", index, n))
    return false;
  // The result depends on the track distance, the valve fields and the two required points.
  // Reading goes on after a failure, so the record still receives whatever else can be read.
  bool result = ExtractXMLDoubleElement(n, L"IMUTrackDistance", r.IMUTrackDistance);
  // Older files hold the gains as decimals: a gain that is no integer takes the decimal cut
  // towards zero, unless that is 0 or lies outside the integer range.
  kGainFields(r, [&](const wchar_t* name, int& gain, Read) {
    // Starting at 0 makes an absent child look like a zero, and the gain is then left alone. A
    // stored 12.7 gives 12 and -3.9 gives -3. The range is checked before the cast because
    // converting a double that doesn't fit an int is undefined.
    double decimal = 0.0;
    ExtractXMLDoubleElement(n, name, decimal);
    if (!ExtractXMLIntElement(n, name, gain) && decimal != 0.0 && std::isfinite(decimal) &&
        std::trunc(decimal) >= -2147483648.0 && std::trunc(decimal) <= 2147483647.0)
      gain = static_cast<int>(std::trunc(decimal));
  });
  result = ExtractFields(n, r, kValveFields) && result;
  ExtractFields(n, r, kMountingFields);
  // A point that cannot be read fails the result only for index 0 or 3, and the loop still goes on
  // to the others.
  for (std::size_t i = 0; i < r.PointsOfInterest.size(); ++i)
    if (!ExtractRecord(r.PointsOfInterest[i], 0, n) && kPointRequired[i])
      result = false;
  ExtractFields(n, r, kCalibrationFields);
  ExtractFields(n, r, kBladeFields);
  for (int i = 1; i <= 9; ++i)
    ExtractXMLDoubleElement(n, MaxBladeOffsetName(i), r.MaxBladeOffset[i - 1]);
  ExtractFOPDTTable(n, L"ElevationFOPDT", r.ElevationFOPDT);
  ExtractFOPDTTable(n, L"SlopeFOPDT", r.SlopeFOPDT);
  return result;
}

bool CXMLMachineFile::ModifyRecord(const XMLRazoriv& r, int index, IXMLDOMNodePtr parent)
{
  IXMLDOMNodePtr n;
  // There is no create option here: a record that isn't found is reported as false and nothing is
  // written.
  if (!FindControllerRecord(parent, L"Razoriv", rm::Razoriv, L"Modify Record", index, n))
    return false;
  // The track distance, gains and valve fields count towards the result. The mounting,
  // calibration, last-used and blade groups below are rewritten without their outcome being
  // counted.
  bool result = ModifyXMLDoubleElement(n, L"IMUTrackDistance", r.IMUTrackDistance);
  result = ModifyFields(n, r, kGainFields) && result;
  result = ModifyFields(n, r, kValveFields) && result;
  ModifyFields(n, r, kMountingFields);
  // The first and fourth points must be rewritable; the others are added when missing.
  for (std::size_t i : {0u, 3u, 1u, 2u, 4u}) {
    const XMLOffset3D& point = r.PointsOfInterest[i];
    if (ModifyRecord(point, 0, n))
      continue;
    // For a required point the || stops before CreateRecord, so it is reported as failed and not
    // added. An optional point fails the result only if adding it fails too.
    if (kPointRequired[i] || !CreateRecord(point, n))
      result = false;
  }
  ModifyFields(n, r, kCalibrationFields);
  ModifyFields(n, r, kLastFields);
  ModifyFields(n, r, kBladeFields);
  for (int i = 1; i <= 9; ++i)
    ModifyOrReplaceField(n, MaxBladeOffsetName(i), r.MaxBladeOffset[i - 1]);
  // The tables are written anew at the end of the record.
  RemoveAllChildren(n, L"ElevationFOPDT");
  // Both old tables must be gone before the new ones are appended, as extract reads only the first
  // element of each name and would otherwise find the old one.
  RemoveAllChildren(n, L"SlopeFOPDT");
  if (!AppendFOPDTTable(n, L"ElevationFOPDT", L"CreateRecord (Razoriv Elevation FOPDT)", r.ElevationFOPDT) ||
      !AppendFOPDTTable(n, L"SlopeFOPDT", L"CreateRecord (Razoriv Slope FOPDT)", r.SlopeFOPDT))
    return false;
  return result;
}

bool CXMLMachineFile::RemoveRecord(const XMLRazoriv&, int index, IXMLDOMNodePtr parent)
{
  // The record is picked by its type, with the index counting within that type; the contents of
  // the argument are not used.
  return RemoveByType(rm::Razoriv, index, parent);
}
