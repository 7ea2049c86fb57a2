// The LandXML reader's attribute readers: units, alignment geometry, profiles, cross-sections,
// surfaces and the grade-model zone elements, converted into metres and radians, with the
// numbered messages they log.
#include "wendlo/XMLFile.h"

#include "project/QJ3File.h"
#include "tessam/road/GeoRoad.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <numbers>
#include <string_view>

namespace {

// The reader's numbered messages.
struct Message {
  // The key that XmlFileMessageText searches for. Ids need not be consecutive, but with a
  // duplicate only the first entry would be found.
  int id;
  const wchar_t* text;
};
// Each text is a format string, so its placeholders fix the number, order and types of the
// arguments given to Msg: %d takes an int, %lf and %.3lf a double, %s a wide-character pointer.
// Changing a placeholder means changing the calls that use that id. Texts without placeholders,
// such as 25066 and 25067, are logged as they stand.
const Message kMessages[] = {
    {25018, L"Alignment %d is missing required attributes. Alignment skipped"},
    {25019, L"A cross-section is missing the station attribute on alignment \"%s\". The cross-section data will be "
            L"skipped at this station."},
    {25020, L"A cross-section surface is missing the name attribute on alignment \"%s\". The surface data will be "
            L"skipped."},
    {25021, L"A line element in alignment \"%s\" is missing the length attribute. The length will be determined by "
            L"the given coordinates"},
    {25022, L"A line element in alignment \"%s\" is missing the direction attribute. The direction will be "
            L"determined by the given coordinates."},
    {25023, L"A spiral element in alignment \"%s\" has equal radii. Importing of this alignment aborted."},
    {25024, L"A curve element in alignment \"%s\" is missing the rotation attribute. Importing of this alignment "
            L"aborted."},
    {25025, L"A spiral curve element in alignment \"%s\" is missing one or more required attributes. Importing of "
            L"this alignment aborted."},
    {25026, L"A line element in alignment \"%s\" is missing its start coordinates. Importing of this alignment "
            L"aborted."},
    {25027, L"A curve element in alignment \"%s\" is missing its start coordinates. Importing of this alignment "
            L"aborted."},
    {25028, L"A line element in alignment \"%s\" is missing its end coordinates. Importing of this alignment "
            L"aborted."},
    {25029, L"A curve element in alignment \"%s\" is missing its center coordinates. Importing of this alignment "
            L"aborted."},
    {25030, L"A curve element in alignment \"%s\" is missing its end coordinates. Importing of this alignment "
            L"aborted."},
    {25031, L"Profile alignment \"%s\" is missing a circular curve attribute. Importing of this profile aborted."},
    {25045, L"A spiral element in alignment \"%s\" is missing its start coordinates. Importing of this alignment "
            L"aborted.\n"},
    {25046, L"A spiral element in alignment \"%s\" is missing its end coordinates. Importing of this alignment "
            L"aborted.\n"},
    {25047, L"A spiral element in alignment \"%s\" is missing its PI coordinates. Importing of this alignment "
            L"aborted.\n"},
    {25049, L"A profile alignment element in alignment \"%s\" is missing a required attribute. Importing of this "
            L"profile aborted.\n"},
    {25050, L"A parabolic curve element in profile \"%s\" is missing a required attribute. Importing of this "
            L"profile aborted.\n"},
    {25051, L"A PVI element in profile \"%s\" is missing station/elevation data. Importing of this profile "
            L"aborted.\n"},
    {25058, L"Not all zone priorities within a <Zones> element are unique. Importing of this alignment aborted."},
    {25060, L"A parabolic curve element in profile \"%s\" has zero length. Importing of this profile aborted.\n"},
    {25065, L"Cut/fill slopes defined by the <ZoneCutFill> element must extend the entire\nlength of the "
            L"alignment. A default value of 0.0 was set at station %lf in\nalignemnt %s. Check the start and end "
            L"stations of these records.\n"},
    {25066, L"A <Zone> element having both a start and end width of zero was encountered. This zone was ignored."},
    {25067, L"A <ZoneWidth> element having both a start and end width of zero was encountered. This element was "
            L"ignored."},
    {25068, L"A design cross-section element at station \"%.3lf\" of alignment \"%s\" contains closed-area data. "
            L"This data is was skipped."},
    {25069, L"A design cross-section element at station %.3lf of alignment %s contains no centerline elevation "
            L"information . This data was skipped."},
    {25070, L"A < CrossSectPnt> element at station \"%.3lf\" of alignment \"%s\" is invalid. Point skipped."},
};

using Attrs = std::vector<std::pair<std::wstring, std::wstring>>;

// An attribute's number as wcstod reads it. The C library also takes "nan", "inf" and numbers
// beyond a double as numbers; such a value reads as other text holding no number does, 0, so that
// it never becomes a station, length or width of the road.
double Number(const std::wstring& v)
{
  // With no end pointer passed, trailing text is ignored and text without a leading number gives
  // 0: "12.5abc" reads as 12.5, "abc" as 0. A caller therefore cannot tell a bad number from a
  // real zero.
  const double value = std::wcstod(v.c_str(), nullptr);
  return std::isfinite(value) ? value : 0.0;
}

// A whole number in range of int, or false (an out-of-range cast is never made).
bool IntegerOf(const std::wstring& v, int& out)
{
  // wcstoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good number.
  errno = 0;
  wchar_t* end = nullptr;
  // Parsing in the wider type lets the range test see the true value: 3000000000 fits a long long,
  // exceeds INT_MAX and is refused. Digits followed by other text still count, so "12abc" gives
  // 12.
  long long n = std::wcstoll(v.c_str(), &end, 10);
  if (end == v.c_str() || errno == ERANGE || n < INT_MIN || n > INT_MAX)
    return false;
  // Written only on success; after a refusal the caller's variable keeps its former value.
  out = static_cast<int>(n);
  return true;
}

} // namespace

// Looks the id up by a linear search. An unknown id gives an empty string rather than null, so the
// result can go straight to Format. The pointer refers to a literal and is not to be freed.
const wchar_t* XmlFileMessageText(int id)
{
  for (const Message& m : kMessages)
    if (m.id == id)
      return m.text;
  return L"";
}

// Every attribute as (local name, value); values are cut to the working buffer's 517 characters.
std::vector<std::pair<std::wstring, std::wstring>> CXMLFile::ReadAttributes(MSXML2::ISAXAttributes* a)
{
  // A null attribute object gives an empty list, which the callers handle as an element without
  // attributes.
  Attrs out;
  if (!a)
    return out;
  int count = a->getLength();
  for (int i = 0; i < count; ++i) {
    const wchar_t* name = nullptr;
    const wchar_t* value = nullptr;
    int nameLength = 0, valueLength = 0;
    // The parser hands out a pointer and a length, not a terminated string, so the length decides
    // how much is copied. The variables start as null and 0, so that a call storing nothing yields
    // an empty name or value.
    a->getLocalName(i, &name, &nameLength);
    a->getValue(i, &value, &valueLength);
    std::wstring v = value ? std::wstring(value, static_cast<std::size_t>(std::max(valueLength, 0))) : L"";
    if (v.size() > static_cast<std::size_t>(kTextBuffer - 1))
      v.resize(kTextBuffer - 1);
    out.emplace_back(name ? std::wstring(name, static_cast<std::size_t>(std::max(nameLength, 0))) : L"", v);
  }
  return out;
}

namespace {

// Formats a numbered message with its arguments.
template <class... Args> CString Msg(int id, const Args&... args)
{
  // The text is returned by value. Callers chain GetString() within the WriteToLog call, where the
  // temporary lives until that call ends; the pointer must not be kept any longer.
  CString s;
  s.Format(XmlFileMessageText(id), args...);
  return s;
}

// Copies a text value into a field, cut to the field.
void Field(wchar_t* target, const std::wstring& value, int cap)
{
  // The cap counts the terminator: with a cap of 16, at most 15 characters are copied and the zero
  // always fits.
  int n = 0;
  for (; n < cap - 1 && n < static_cast<int>(value.size()); ++n)
    target[n] = value[static_cast<std::size_t>(n)];
  target[n] = 0;
}

} // namespace

// Sets the factors by which the other readers multiply to reach metres and radians, so it has to
// run before them. It returns 1 only if linearUnit was given and no unit was unrecognised. With
// fewer than five attributes it returns 0 before touching a factor, and the earlier units stay in
// force.
int CXMLFile::GetUnitAtt(MSXML2::ISAXAttributes* a)
{
  Attrs attrs = ReadAttributes(a);
  if (attrs.size() < 5)
    return 0;
  bool linear = false, height = false, angular = false, direction = false, unknown = false;
  // Kilometre and mile are accepted for linearUnit only; given as heightUnit they count as unknown
  // and make the whole element fail.
  auto length = [&](const std::wstring& v, bool forHeight, double& factor) {
    if (v == L"meter")
      factor = 1.0;
    else if (v == L"foot")
      factor = 0.3048;
    else if (v == L"USSurveyFoot")
      factor = 0.30480060960122;
    else if (v == L"millimeter")
      factor = 0.001;
    else if (v == L"centimeter")
      factor = 0.01;
    else if (v == L"kilometer" && !forHeight)
      factor = 1000.0;
    else if (v == L"inch")
      factor = 0.0254;
    else if (v == L"mile" && !forHeight)
      factor = 1609.344;
    else {
      // The factor is still set, to a neutral 1.0, so no factor of an earlier unit remains even
      // though the reader will return 0.
      factor = 1.0;
      unknown = true;
    }
  };
  // Yields a factor and a kind. The factor is enough for kinds 0 to 2: 90 decimal degrees times
  // pi/180 and 100 grads times pi/200 both give 1.5708. Kind 3 packs minutes and seconds into the
  // decimals, which no factor can convert, so the readers test for 3 and call DMS2RAD instead.
  auto angle = [&](const std::wstring& v, double& factor, int& kind) {
    if (v == L"decimal degrees") {
      factor = std::numbers::pi / 180.0;
      kind = 2;
    } else if (v == L"decimal dd.mm.ss") {
      factor = std::numbers::pi / 180.0;
      kind = 3;
    } else if (v == L"radians") {
      factor = 1.0;
      kind = 0;
    } else if (v == L"grads") {
      factor = std::numbers::pi / 200.0;
      kind = 1;
    } else {
      factor = 1.0;
      kind = 4;
      unknown = true;
    }
  };
  for (const auto& [name, value] : attrs) {
    if (name == L"linearUnit") {
      linear = true;
      length(value, false, m_linearFactor);
    } else if (name == L"heightUnit") {
      height = true;
      length(value, true, m_heightFactor);
    } else if (name == L"angularUnit") {
      angular = true;
      angle(value, m_angularFactor, m_angularUnit);
    } else if (name == L"directionUnit") {
      direction = true;
      angle(value, m_directionFactor, m_directionUnit);
    }
  }
  // The fallbacks wait until the loop is over because attributes may come in any order. A file
  // with linearUnit "foot" and no heightUnit gets 0.3048 for heights too.
  if (!height)
    m_heightFactor = m_linearFactor;
  if (direction && !angular) {
    m_angularFactor = m_directionFactor;
    // Angles are then written as the directions are, in degrees-minutes-seconds too (the only
    // kind their readers ask for; the others go by the factor alone).
    if (m_directionUnit == 3)
      m_angularUnit = 3;
  }
  // The opposite case copies factor and kind together. If neither angular nor direction unit was
  // given, both keep their earlier values.
  if (angular && !direction) {
    m_directionFactor = m_angularFactor;
    m_directionUnit = m_angularUnit;
  }
  return linear && !unknown ? 1 : 0;
}

// Needs name, length and staStart together. Values go into m_curAlignInfo as they are met, so
// after a return of 0 that record may be partly filled and must not be used.
int CXMLFile::GetAlignmentAtt(MSXML2::ISAXAttributes* a)
{
  bool name = false, length = false, start = false;
  for (const auto& [n, v] : ReadAttributes(a)) {
    if (n == L"name") {
      m_curAlignInfo.m_name = v.c_str();
      name = true;
    } else if (n == L"length") {
      m_curAlignInfo.m_length = Number(v) * m_linearFactor;
      length = true;
    } else if (n == L"staStart") {
      m_curAlignInfo.m_staStart = Number(v) * m_linearFactor;
      start = true;
    }
  }
  if (name && length && start)
    return 1;
  // Only state 0 logs the refusal; in other states the alignment is refused silently. The number
  // is one more than the alignments already listed, so with two in the list the message says 3.
  if (m_state == 0)
    WriteToLog(xmlfile_ErrorEntry, Msg(25018, static_cast<int>(m_alignmentInfo.GetSize()) + 1).GetString(), 1, 1);
  return 0;
}

// A return of 0 is no abort here: it says that length or direction was not given, which is logged
// as a warning because the coordinates can supply either. A line lacking both logs both warnings.
// staStart is optional and does not affect the result.
int CXMLFile::GetLineAtt(MSXML2::ISAXAttributes* a)
{
  bool length = false, dir = false;
  for (const auto& [n, v] : ReadAttributes(a)) {
    if (n == L"length") {
      m_lineLength = Number(v) * m_linearFactor;
      length = true;
    } else if (n == L"dir") {
      // Kind 3 text is passed on whole, since reading it as a plain number first would lose the
      // split into degrees, minutes and seconds.
      m_lineDir = m_directionUnit == 3 ? DMS2RAD(v.c_str(), static_cast<int>(v.size()))
                                       : Number(v) * m_directionFactor;
      dir = true;
    } else if (n == L"staStart") {
      m_lineStaStart = Number(v) * m_linearFactor;
    }
  }
  if (length && dir)
    return 1;
  const wchar_t* name = m_curAlignInfo.m_name.GetString();
  if (!length)
    WriteToLog(xmlfile_Warning, Msg(25021, name).GetString(), 1, 1);
  if (!dir)
    WriteToLog(xmlfile_Warning, Msg(25022, name).GetString(), 1, 1);
  return 0;
}

// Only rot is required, because the side to which the curve turns has no default here. The other
// values are optional, and m_curveDelta and the two directions must hold GEO_UNSET before the
// call, or values of an earlier curve would be taken for this one's.
int CXMLFile::GetCurveAtt(MSXML2::ISAXAttributes* a)
{
  bool rot = false;
  auto direction = [&](const std::wstring& v) {
    return m_directionUnit == 3 ? DMS2RAD(v.c_str(), static_cast<int>(v.size()))
                                : Number(v) * m_directionFactor;
  };
  for (const auto& [n, v] : ReadAttributes(a)) {
    if (n == L"rot") {
      Field(m_curveRot, v, 32);
      rot = true;
    } else if (n == L"delta") {
      m_curveDelta = m_angularUnit == 3 ? DMS2RAD(v.c_str(), static_cast<int>(v.size()))
                                        : std::fabs(Number(v) * m_angularFactor);
    } else if (n == L"dirStart") {
      m_curveDirStart = direction(v);
    } else if (n == L"dirEnd") {
      m_curveDirEnd = direction(v);
    } else if (n == L"length") {
      // Length and radius are kept as magnitudes; a sign in the file is dropped, and the turning
      // side is told by rot alone.
      m_curveLength = std::fabs(Number(v) * m_linearFactor);
    } else if (n == L"radius") {
      m_curveRadius = std::fabs(Number(v) * m_linearFactor);
    } else if (n == L"staStart") {
      m_curveStaStart = Number(v) * m_linearFactor;
    }
  }
  if (!rot) {
    WriteToLog(xmlfile_ErrorEntry, Msg(25024, m_curAlignInfo.m_name.GetString()).GetString(), 1, 1);
    return 0;
  }
  // Derives a missing delta from the two directions, which grow clockwise. A clockwise curve from
  // 6.0 to 0.5 gives -5.5, and one full turn added makes 0.783. A "ccw" curve from 0.5 to 6.0
  // gives 5.5, negated to -5.5, and again 0.783. One turn is enough while both directions lie
  // within a single circle. A given delta is never replaced.
  if (m_curveDelta == GEO_UNSET && m_curveDirStart != GEO_UNSET && m_curveDirEnd != GEO_UNSET) {
    double delta = m_curveDirEnd - m_curveDirStart;
    if (std::wcscmp(m_curveRot, L"ccw") == 0)
      delta = -delta;
    if (delta < 0.0)
      delta += 6.283185307179586;
    m_curveDelta = delta;
  }
  return 1;
}

// All five of rot, spiType, length, radiusEnd and radiusStart are required, hence the early count
// test, which returns 0 without logging. dirStart is optional. With five or more attributes, a
// refusal is logged with its reason.
int CXMLFile::GetSpiralAtt(MSXML2::ISAXAttributes* a)
{
  Attrs attrs = ReadAttributes(a);
  if (attrs.size() < 5)
    return 0;
  bool rot = false, type = false, length = false, radiusEnd = false, radiusStart = false;
  // "INF" or "-INF", in any case, is the straight end; the target then keeps its infinite radius.
  auto radius = [&](const std::wstring& v, double& target) {
    // The comparison works on an upper-case copy; the original text is still needed for the
    // number.
    std::wstring upper = v;
    for (wchar_t& c : upper)
      c = static_cast<wchar_t>(std::towupper(c));
    if (upper != L"INF" && upper != L"-INF")
      target = std::fabs(Number(v) * m_linearFactor);
  };
  for (const auto& [n, v] : attrs) {
    if (n == L"rot") {
      Field(m_spiralRot, v, 16);
      rot = true;
    } else if (n == L"spiType") {
      Field(m_spiralType, v, 16);
      type = true;
    } else if (n == L"length") {
      m_spiralLength = std::fabs(Number(v) * m_linearFactor);
      length = true;
    } else if (n == L"radiusEnd") {
      radius(v, m_spiralRadiusEnd);
      // Marked as given even when the text was "INF" and the target was left alone: a straight end
      // is a valid radius, not a missing one.
      radiusEnd = true;
    } else if (n == L"radiusStart") {
      radius(v, m_spiralRadiusStart);
      radiusStart = true;
    } else if (n == L"dirStart") {
      m_spiralDirStart = m_directionUnit == 3 ? DMS2RAD(v.c_str(), static_cast<int>(v.size()))
                                              : Number(v) * m_directionFactor;
    }
  }
  const wchar_t* name = m_curAlignInfo.m_name.GetString();
  if (!(rot && type && length && radiusEnd && radiusStart)) {
    WriteToLog(xmlfile_ErrorEntry, Msg(25025, name).GetString(), 1, 1);
    return 0;
  }
  // An exact comparison. Radii of 300 and 300 are refused, as are two straight ends holding the
  // same infinite value, while 300 with "INF" passes.
  if (m_spiralRadiusStart == m_spiralRadiusEnd) {
    WriteToLog(xmlfile_ErrorEntry, Msg(25023, name).GetString(), 1, 1);
    return 0;
  }
  return 1;
}

// Unlike the geometry readers, this one aborts the profile itself when the name is missing, so the
// caller has no abort left to do. The search stops at the first name, and other attributes are not
// looked at.
int CXMLFile::GetProfAlignAtt(MSXML2::ISAXAttributes* a)
{
  for (const auto& [n, v] : ReadAttributes(a)) {
    if (n == L"name") {
      Field(m_profileName, v, kTextBuffer);
      return 1;
    }
  }
  WriteToLog(xmlfile_ErrorEntry, Msg(25049, m_curAlignInfo.m_name.GetString()).GetString(), 1, 1);
  AbortProfileAlignment();
  return 0;
}

// m_vertType must be set before the call, since it picks the message for a missing length: 2 gives
// 25031, any other value 25050. The radius is optional and a missing one is not reported.
int CXMLFile::GetVertCurveAtt(MSXML2::ISAXAttributes* a)
{
  bool length = false;
  for (const auto& [n, v] : ReadAttributes(a)) {
    if (n == L"length") {
      m_vertLength = Number(v) * m_linearFactor;
      length = true;
    } else if (n == L"radius") {
      m_vertRadius = Number(v) * m_linearFactor;
    }
  }
  if (!length) {
    // The "+ 0" turns the array into a pointer, so Msg is instantiated for a pointer argument and
    // not for an array of that size.
    WriteToLog(xmlfile_ErrorEntry, Msg(m_vertType == 2 ? 25031 : 25050, m_profileName + 0).GetString(), 1, 1);
    return 0;
  }
  // Also catches a length whose text holds no finite number, because Number reads it as 0.
  if (m_vertLength == 0.0) {
    WriteToLog(xmlfile_ErrorEntry, Msg(25060, m_profileName + 0).GetString(), 1, 1);
    return 0;
  }
  return 1;
}

// Only sta is required. Without angleSkew, m_xSectSkew keeps the value it had before the call.
int CXMLFile::GetXSectAtt(MSXML2::ISAXAttributes* a)
{
  bool sta = false;
  for (const auto& [n, v] : ReadAttributes(a)) {
    if (n == L"sta") {
      m_xSectStation = Number(v) * m_linearFactor;
      sta = true;
    } else if (n == L"angleSkew") {
      m_xSectSkew = m_angularUnit == 3 ? DMS2RAD(v.c_str(), static_cast<int>(v.size())) : Number(v) * m_angularFactor;
    }
  }
  if (sta)
    return 1;
  WriteToLog(xmlfile_ErrorEntry, Msg(25019, m_curAlignInfo.m_name.GetString()).GetString(), 1, 1);
  return 0;
}

// The name is required, as the surface is identified by it. A missing desc is accepted and leaves
// m_desc as it was.
int CXMLFile::GetXSectSurfAtt(MSXML2::ISAXAttributes* a)
{
  bool name = false;
  for (const auto& [n, v] : ReadAttributes(a)) {
    if (n == L"name") {
      m_curXSectSurf.m_name = v.c_str();
      name = true;
    } else if (n == L"desc") {
      m_curXSectSurf.m_desc = v.c_str();
    }
  }
  if (name)
    return 1;
  WriteToLog(xmlfile_ErrorEntry, Msg(25020, m_curAlignInfo.m_name.GetString()).GetString(), 1, 1);
  return 0;
}

int CXMLFile::GetDesignCrossSectSurfAtt(MSXML2::ISAXAttributes* a)
{
  // Set before the loop so that a missing side means 2, the same code that any text other than
  // "right" (0) or "left" (1) receives. The side text is compared with case, closedArea without.
  m_curDesignXSect.side = 2;
  for (const auto& [n, v] : ReadAttributes(a)) {
    if (n == L"side") {
      m_curDesignXSect.side = v == L"right" ? 0 : v == L"left" ? 1 : 2;
    } else if (n == L"closedArea") {
      CString value(v.c_str());
      if (value.CompareNoCase(L"true") == 0) {
        // The road may not exist at this point, so the message falls back to an empty name instead
        // of reading through a null pointer.
        CString road = m_road ? m_road->Name() : CString();
        WriteToLog(xmlfile_Warning, Msg(25068, m_curDesignXSect.station, road.GetString()).GetString(), 0, 1);
        // Returns at once, so attributes following closedArea are not read; the surface is refused
        // whatever they say.
        return 0;
      }
    }
  }
  return 1;
}

int CXMLFile::GetCrossSectPntAtt(MSXML2::ISAXAttributes* a)
{
  // m_curXSectPnt is reused from point to point, so code and format are cleared first; otherwise a
  // point without a code would inherit that of the one before.
  m_curXSectPnt.code[0] = 0;
  m_curXSectPnt.m_dataFormat = 0;
  bool code = false;
  for (const auto& [n, v] : ReadAttributes(a)) {
    // Names are compared without their namespace, so "code" can turn up twice in one element; the
    // first is kept.
    if (n == L"code" && !code) {
      Field(m_curXSectPnt.code, v, xml_designXSectPt::kCodeLength);
      code = true;
    } else if (n == L"dataFormat") {
      // Format 0 is both the default and "Offset Elevation"; any other text gives 1. The format is
      // stored even when the method returns 0 for want of a code.
      m_curXSectPnt.m_dataFormat = v == L"Offset Elevation" ? 0 : 1;
    }
  }
  return code ? 1 : 0;
}

// The caller's buffer must hold xml_tinInfo::kNameLength characters, terminator included; longer
// names are cut. On a return of 0 the buffer is left untouched.
int CXMLFile::GetSurfaceAtt(MSXML2::ISAXAttributes* a, wchar_t* name)
{
  for (const auto& [n, v] : ReadAttributes(a)) {
    if (n == L"name") {
      Field(name, v, xml_tinInfo::kNameLength);
      return 1;
    }
  }
  return 0;
}

// Returns 1 with the id in m_curPointId. On 0, whether the id was missing or refused, m_curPointId
// still holds the previous point's id, so the result must be tested before it is used.
int CXMLFile::GetSurfacePointAtt(MSXML2::ISAXAttributes* a)
{
  // Points come by the million: only the id is looked up, without copying the other attributes.
  const int count = a ? a->getLength() : 0;
  for (int i = 0; i < count; ++i) {
    const wchar_t* name = nullptr;
    int nameLength = 0;
    a->getLocalName(i, &name, &nameLength);
    // The view compares by the given length, so no terminator is needed and nothing is allocated
    // for attributes that do not match.
    if (!name || std::wstring_view(name, static_cast<std::size_t>(std::max(nameLength, 0))) != L"id")
      continue;
    const wchar_t* value = nullptr;
    int valueLength = 0;
    a->getValue(i, &value, &valueLength);
    // The copy is needed here because wcstoull requires terminated text.
    std::wstring v = value ? std::wstring(value, static_cast<std::size_t>(std::max(valueLength, 0))) : L"";
    if (v.size() > static_cast<std::size_t>(kTextBuffer - 1))
      v.resize(kTextBuffer - 1);
    // An id that is no whole number of 32 bits is refused rather than cast out of range.
    errno = 0;
    wchar_t* end = nullptr;
    const wchar_t* s = v.c_str();
    while (*s == L' ' || *s == L'\t')
      ++s;
    // wcstoull accepts a minus sign and wraps the value, turning "-1" into a huge positive number,
    // so the sign is looked for first, after leading blanks. The parse is then skipped and end
    // stays null, which does no harm as the next test checks the sign as well.
    unsigned long long id = *s == L'-' ? 0 : std::wcstoull(s, &end, 10);
    if (*s == L'-' || end == s || errno == ERANGE || id > 0xFFFFFFFFull) {
      CString text;
      text.Format(L"The point id \"%s\" is not a whole number from 0 to 4294967295. Point id ignored.", v.c_str());
      WriteToLog(xmlfile_ErrorEntry, text.GetString(), 1, 1);
      return 0;
    }
    m_curPointId = static_cast<DWORD>(id);
    return 1;
  }
  return 0;
}

// Returns the position of the first surface on that layer, or -1 when there is none; the caller
// must test for -1 before using it as an index.
int CXMLFile::GetXSectSurfInfoIndex(const CString& layer)
{
  for (INT_PTR i = 0; i < m_xSectSurfInfo.GetSize(); ++i)
    if (m_xSectSurfInfo[i].m_layer == layer)
      return static_cast<int>(i);
  return -1;
}

// Decides from the m_in... flags which element lacked its points, so it must be called while those
// flags are still set. The reaction grows with the damage: a horizontal element aborts the
// alignment, a PVI only the profile, and a cross-section point just logs a warning and is skipped.
void CXMLFile::MissingPointDataHandler()
{
  const wchar_t* name = m_curAlignInfo.m_name.GetString();
  int id = 0;
  if (m_inLine && m_inStart)
    id = 25026;
  else if (m_inLine && m_inEnd)
    id = 25028;
  else if (m_inCurve && m_inStart)
    id = 25027;
  else if (m_inCurve && m_inEnd)
    id = 25030;
  else if (m_inCurve && m_inCenter)
    id = 25029;
  else if (m_inSpiral && m_inStart)
    id = 25045;
  else if (m_inSpiral && m_inPI)
    id = 25047;
  else if (m_inSpiral && m_inEnd)
    id = 25046;
  if (id) {
    // Logged before the abort because name points into m_curAlignInfo's string and must not be
    // used once that string changes.
    WriteToLog(xmlfile_ErrorEntry, Msg(id, name).GetString(), 1, 1);
    AbortAlignment(m_nextSelected);
    return;
  }
  // Reached only when no horizontal element matched, so a profile point never costs the alignment
  // its geometry.
  if (m_inPVI) {
    WriteToLog(xmlfile_ErrorEntry, Msg(25051, m_profileName + 0).GetString(), 1, 1);
    AbortProfileAlignment();
    return;
  }
  if (m_inCrossSectPnt) {
    CString road = m_road ? m_road->Name() : CString();
    WriteToLog(xmlfile_Warning, Msg(25070, m_curDesignXSect.station, road.GetString()).GetString(), 1, 1);
  }
}

// --- Grade-model elements ---

int CXMLFile::GetGradeSurfaceAtt(MSXML2::ISAXAttributes* a, int& alignmentIndex)
{
  bool ref = false, type = false;
  for (const auto& [n, v] : ReadAttributes(a)) {
    if (n == L"alignmentRef") {
      m_gradeSurfAlignRef = v.c_str();
      ref = true;
    } else if (n == L"surfaceType") {
      m_gradeSurfType = v.c_str();
      type = true;
    }
  }
  // Stays -1 without a project or a match. Names must match exactly, and the first road of that
  // name wins.
  alignmentIndex = -1;
  if (m_project) {
    for (unsigned short i = 0; i < m_project->NumberOfAlignments(); ++i) {
      CGeoRoad* road = m_project->Alignment(i);
      if (road && road->Name() == m_gradeSurfAlignRef) {
        alignmentIndex = i;
        break;
      }
    }
  }
  return ref && type ? 1 : 0;
}

// Codes the side as 0 right, 1 left, 2 both and 3 for any other text, which is refused. If side is
// missing altogether, m_zoneSide is not written and keeps its earlier value.
int CXMLFile::GetZonesAtt(MSXML2::ISAXAttributes* a)
{
  for (const auto& [n, v] : ReadAttributes(a)) {
    if (n != L"side")
      continue;
    m_zoneSide = v == L"right" ? 0 : v == L"left" ? 1 : v == L"both" ? 2 : 3;
    return m_zoneSide != 3 ? 1 : 0;
  }
  return 0;
}

namespace {
// Unrecognised text gives xml_VertNotGiven, so the callers see it just as they see a missing type.
int VertTypeOf(const std::wstring& v)
{
  return v == L"slope" ? xml_VertSlope : v == L"vertical distance" ? xml_VertDistance : xml_VertNotGiven;
}
} // namespace

// Reads a zone into m_curZone and enters its width and slope at the start station. Seven
// attributes are required, the three end values being optional. It must run before the zone's
// width records are read, since GetZoneWidthAtt consults m_curZone for the end station and width.
int CXMLFile::GetZoneAtt(MSXML2::ISAXAttributes* a)
{
  m_startVertType = m_endVertType = xml_VertNotGiven;
  Attrs attrs = ReadAttributes(a);
  if (attrs.size() < 7)
    return 0;
  bool priority = false, category = false, staStart = false, staEnd = false, startWidth = false,
       startVert = false, startType = false, endWidth = false, endVert = false, endType = false;
  CXMLZoneInfo& z = m_curZone;
  for (const auto& [n, v] : attrs) {
    if (n == L"priority") {
      // A priority that is no whole number counts as missing and refuses the zone.
      priority = IntegerOf(v, z.m_priority);
    } else if (n == L"category") {
      z.m_category = v.c_str();
      category = true;
    } else if (n == L"staStart") {
      z.m_staStart = Number(v) * m_linearFactor;
      staStart = true;
    } else if (n == L"staEnd") {
      z.m_staEnd = Number(v) * m_linearFactor;
      staEnd = true;
    } else if (n == L"startWidth") {
      z.m_startWidth = std::fabs(Number(v) * m_linearFactor);
      startWidth = true;
    } else if (n == L"startVertValue") {
      // Kept as written for now: whether it is a percentage depends on startVertType, which may
      // come later among the attributes.
      z.m_startVertValue = Number(v);
      startVert = true;
    } else if (n == L"startVertType") {
      m_startVertType = VertTypeOf(v);
      startType = true;
    } else if (n == L"endWidth") {
      z.m_endWidth = std::fabs(Number(v) * m_linearFactor);
      endWidth = true;
    } else if (n == L"endVertValue") {
      z.m_endVertValue = Number(v);
      endVert = true;
    } else if (n == L"endVertType") {
      m_endVertType = VertTypeOf(v);
      endType = true;
    }
  }
  if (!(priority && category && staStart && staEnd && startWidth && startVert && startType) ||
      m_startVertType == xml_VertNotGiven) {
    m_startVertType = m_endVertType = xml_VertNotGiven;
    return 0;
  }
  // A zone without end values runs on unchanged from its start. The copies are made before the
  // division by 100, so that each value is divided once: a slope of 2 with no end value becomes
  // 0.02 at both ends.
  if (!endWidth)
    z.m_endWidth = z.m_startWidth;
  if (!endVert)
    z.m_endVertValue = z.m_startVertValue;
  if (!endType)
    m_endVertType = m_startVertType;
  // Only a zone without width at both ends is dropped. One that opens from 0 to 3.5 is a valid
  // taper and passes.
  if (z.m_startWidth == 0.0 && z.m_endWidth == 0.0) {
    WriteToLog(xmlfile_Warning, XmlFileMessageText(25066), 1, 1);
    m_startVertType = m_endVertType = xml_VertNotGiven;
    return 0;
  }
  if (m_startVertType == xml_VertSlope)
    z.m_startVertValue /= 100.0;
  if (m_endVertType == xml_VertSlope)
    z.m_endVertValue /= 100.0;
  // Applied after percentages became ratios, so a slope is limited to 25, that is 2500 percent. A
  // value of 30 becomes 25 and -40 becomes -25.
  auto clamp = [](double& v) {
    if (std::fabs(v) > 25.0)
      v = v > 0 ? 25.0 : -25.0;
  };
  clamp(z.m_startVertValue);
  clamp(z.m_endVertValue);
  // Stations given end first span the same zone: its end station's values come first then.
  if (z.m_staStart > z.m_staEnd) {
    // Widths, values and types move with their stations: a zone from 200 (width 3) to 100 (width
    // 5) becomes 100 (width 5) to 200 (width 3). Swapping the stations alone would mirror the
    // taper.
    std::swap(z.m_staStart, z.m_staEnd);
    std::swap(z.m_startWidth, z.m_endWidth);
    std::swap(z.m_startVertValue, z.m_endVertValue);
    std::swap(m_startVertType, m_endVertType);
  }
  // Done after the swap, so the stored type belongs to the higher station; the start type goes in
  // with AddSlope.
  z.m_endVertType = m_endVertType;
  z.AddWidth(z.m_staStart, z.m_startWidth);
  z.AddSlope(z.m_staStart, z.m_startVertValue, static_cast<xml_zoneVertType>(m_startVertType));
  // The end values are carried over to the shared width and slope records, which so hold the
  // values of the zone's far station.
  m_zoneWidth.endWidth = z.m_endWidth;
  m_zoneSlope.endVertValue = z.m_endVertValue;
  return 1;
}

// Fills m_zoneSlope. Both stations are required, plus an end value or an end type; what else is
// missing is taken from the other end where possible. Each refusal also resets both types, so no
// half-read type outlives the call.
int CXMLFile::GetZoneSlopeAtt(MSXML2::ISAXAttributes* a)
{
  m_startVertType = m_endVertType = xml_VertNotGiven;
  Attrs attrs = ReadAttributes(a);
  if (attrs.size() < 4)
    return 0;
  bool staStart = false, staEnd = false, startVert = false, endVert = false;
  xml_ZoneElem& s = m_zoneSlope;
  for (const auto& [n, v] : attrs) {
    if (n == L"staStart") {
      s.staStart = Number(v) * m_linearFactor;
      staStart = true;
    } else if (n == L"staEnd") {
      s.staEnd = Number(v) * m_linearFactor;
      staEnd = true;
    } else if (n == L"startVertValue") {
      s.startVertValue = Number(v);
      startVert = true;
    } else if (n == L"startVertType") {
      m_startVertType = VertTypeOf(v);
    } else if (n == L"endVertValue") {
      s.endVertValue = Number(v);
      endVert = true;
    } else if (n == L"endVertType") {
      m_endVertType = VertTypeOf(v);
    }
  }
  auto reject = [&]() {
    m_startVertType = m_endVertType = xml_VertNotGiven;
    return 0;
  };
  if (!staStart || !staEnd || !(endVert || m_endVertType != xml_VertNotGiven))
    return reject();
  if (!startVert) {
    if (m_startVertType == xml_VertNotGiven)
      return reject();
    // A missing start value is accepted only if its type was given, and then equals the end value.
    // The copy comes before the division by 100 below, which handles each end separately.
    s.startVertValue = s.endVertValue;
  }
  // Each end borrows the type of the other. If neither was given, both remain xml_VertNotGiven and
  // the values are not divided.
  if (m_startVertType == xml_VertNotGiven)
    m_startVertType = m_endVertType;
  if (!endVert)
    s.endVertValue = s.startVertValue;
  if (m_endVertType == xml_VertNotGiven)
    m_endVertType = m_startVertType;
  // Each end is converted by its own type, so a slope may pass into a distance: a start of -2 as
  // slope becomes -0.02 while an end of 0.5 as vertical distance stays 0.5.
  if (m_startVertType == xml_VertSlope)
    s.startVertValue /= 100.0;
  if (m_endVertType == xml_VertSlope)
    s.endVertValue /= 100.0;
  if (s.staStart > s.staEnd) {
    std::swap(s.staStart, s.staEnd);
    std::swap(s.startVertValue, s.endVertValue);
    std::swap(m_startVertType, m_endVertType);
  }
  return 1;
}

// Fills m_zoneWidth from both stations and a start width; the end width may be left out.
// GetZoneAtt must have filled m_curZone first.
int CXMLFile::GetZoneWidthAtt(MSXML2::ISAXAttributes* a)
{
  Attrs attrs = ReadAttributes(a);
  if (attrs.size() < 3)
    return 0;
  bool staStart = false, staEnd = false, startWidth = false, endWidth = false;
  xml_ZoneElem& w = m_zoneWidth;
  for (const auto& [n, v] : attrs) {
    if (n == L"staStart") {
      w.staStart = Number(v) * m_linearFactor;
      staStart = true;
    } else if (n == L"staEnd") {
      w.staEnd = Number(v) * m_linearFactor;
      staEnd = true;
    } else if (n == L"startWidth") {
      w.startWidth = Number(v) * m_linearFactor;
      startWidth = true;
    } else if (n == L"endWidth") {
      w.endWidth = Number(v) * m_linearFactor;
      endWidth = true;
    }
  }
  if (!staStart || !staEnd || !startWidth)
    return 0;
  // A record reaching the end of the zone takes the zone's end width; one that stops earlier keeps
  // its width constant. In a zone ending at 500 with width 4, a record from 300 to 500 starting at
  // 3 widens to 4, while one from 300 to 400 stays 3. The exact comparison works because equal
  // station texts go through the same conversion.
  if (!endWidth)
    w.endWidth = w.staEnd == m_curZone.m_staEnd ? m_curZone.m_endWidth : w.startWidth;
  if (w.startWidth == 0.0 && w.endWidth == 0.0) {
    WriteToLog(xmlfile_Warning, XmlFileMessageText(25067), 1, 1);
    return 0;
  }
  // Comes after the end width was settled, because the comparison above needs the end station as
  // the file gave it.
  if (w.staStart > w.staEnd) {
    std::swap(w.staStart, w.staEnd);
    std::swap(w.startWidth, w.endWidth);
    std::swap(w.startVertValue, w.endVertValue);
  }
  return 1;
}

// Fills m_curCutFill, for which stations and both slopes are all required. Values are stored as
// they are met, so the record counts only after a return of 1.
int CXMLFile::GetZoneCutFillAtt(MSXML2::ISAXAttributes* a)
{
  Attrs attrs = ReadAttributes(a);
  if (attrs.size() < 3)
    return 0;
  // One bit per required attribute: 1 and 2 for the stations, 4 for cut, 8 for fill. All four make
  // 15; without fillSlope the sum is 7 and the element is refused, however many other attributes
  // it has.
  int found = 0;
  for (const auto& [n, v] : attrs) {
    if (n == L"staStart") {
      m_curCutFill.staStart = Number(v) * m_linearFactor;
      found |= 1;
    } else if (n == L"staEnd") {
      m_curCutFill.staEnd = Number(v) * m_linearFactor;
      found |= 2;
    } else if (n == L"cutSlope") {
      // Percent becomes a ratio and the sign is dropped, so -50 is stored as 0.5; cut and fill are
      // told apart by their field, not by sign.
      m_curCutFill.cutSlope = std::fabs(Number(v) / 100.0);
      found |= 4;
    } else if (n == L"fillSlope") {
      m_curCutFill.fillSlope = std::fabs(Number(v) / 100.0);
      found |= 8;
    }
  }
  if (found != 15)
    return 0;
  // Stations given end first cover the same stretch, as the width and slope records take them.
  if (m_curCutFill.staStart > m_curCutFill.staEnd)
    std::swap(m_curCutFill.staStart, m_curCutFill.staEnd);
  return 1;
}
