/*
 * Holds a road cross-section template as an ordered chain of elements and answers geometric
 * questions about it. An element's record is the stored truth, while its start, end, angle and
 * slope are derived by walking the chain from the origin (0, 0), where the centre line lies. The
 * point left after the last element is kept as the shoulder; the side slope queries measure from
 * it and an append continues from it. Edits that change a record's type or parameters therefore
 * re-derive positions, either for the whole chain or, for an append, for the new element alone.
 * Interpolation builds a template between two others by pairing their elements in order and
 * re-chaining the blended end points.
 */
#include "tessam/road/GeoTemplate.h"

#include "tessam/GeoLine.h"
#include "platform/base/CodePage.h"
#include "platform/gui/Gdi.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
constexpr std::uint16_t kDefaultFlags = 3;
// The record's name array has 33 units, so 32 leave room for a terminating zero.
constexpr int kNameUnits = 32;

// Only a to z are folded, so accented or other non-ASCII letters must match exactly.
char16_t foldAscii(char16_t c)
{
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Compares two record names without regard to ASCII case.
bool recordNamesEqual(const rd3def_TemplateElement& a, const rd3def_TemplateElement& b)
{
  for (int i = 0; i < 33; ++i) {
    const char16_t ca = a.name[i];
    const char16_t cb = b.name[i];
    if (foldAscii(ca) != foldAscii(cb))
      return false;
    // The folded units are equal here, so both names end at this unit; whatever lies after the
    // terminator is ignored.
    if (ca == 0)
      return true;
  }
  // Reached when all 33 units match and none is zero, which a decoded record can hold because
  // decoding does not force a terminator.
  return true;
}

// Compares a record name with at most the first 32 units of a UTF-16 text, ignoring ASCII case.
bool recordNameEquals(const rd3def_TemplateElement& a, const std::u16string& text)
{
  const std::size_t n = std::min<std::size_t>(text.size(), kNameUnits);
  for (std::size_t i = 0; i < n; ++i)
    if (a.name[i] == 0 || foldAscii(a.name[i]) != foldAscii(text[i]))
      return false;
  // The record must end where the compared text ends, otherwise "CL" would match a record named
  // "CL2". An empty text matches an unnamed record.
  return a.name[n] == 0;
}

// A null text clears the name. The tail is filled with zeros, so no units of a longer earlier name
// stay in the record or reach its encoded bytes.
void setRecordName(rd3def_TemplateElement& e, const char16_t* text)
{
  int i = 0;
  if (text)
    for (; i < kNameUnits && text[i] != 0; ++i)
      e.name[i] = text[i];
  for (; i < 33; ++i)
    e.name[i] = 0;
}

rd3def_TemplateElement blankRecord(std::uint16_t type)
{
  rd3def_TemplateElement e;
  for (char16_t& c : e.name)
    c = 0;
  e.type = type;
  e.flags = kDefaultFlags;
  for (int i = 0; i < 4; ++i)
    e.params[i] = 0.0;
  return e;
}

// How many doubles of a kind's data block are parameters (the named feature's follow its name).
int dataDoubles(int type)
{
  switch (type) {
  case geotemp_Grade:
  case geotemp_HVDist:
  case geotemp_OffsetFromCL:
  case geotemp_NamedFeature:
    return 2;
  case geotemp_SideSlope:
  case geotemp_Curb:
    return 3;
  default:
    return 0;
  }
}

// Null data leaves the parameters as they are. Otherwise the caller must supply a block of the
// layout that belongs to the type, since its size is not checked.
void readDataBlock(rd3def_TemplateElement& e, int type, const void* data)
{
  if (!data)
    return;
  if (type == geotemp_NamedFeature) {
    const auto* block = static_cast<const geotemp_NamedFeatureData*>(data);
    e.params[0] = block->p0;
    e.params[1] = block->p1;
    return;
  }
  const auto* values = static_cast<const double*>(data);
  for (int i = 0; i < dataDoubles(type); ++i)
    e.params[i] = values[i];
}

// Derives one element's positions from the running chain point, which it may move.
void deriveElement(CGeoTemplateElement& e, double& h, double& v)
{
  const rd3def_TemplateElement& r = e.record;
  const double p0 = r.params[0], p1 = r.params[1], p2 = r.params[2];
  e.startH = h;
  e.startV = v;
  e.angle = GEO_UNSET;
  e.slope = GEO_UNSET;
  // Example for the chain: from (0, 0) a grade with angle atan(-0.02) and width 12 ends at (12,
  // -0.24). An HVDist of 0 and 0.15 then ends at (12, -0.09) with an angle of pi/2.
  switch (r.type) {
  case geotemp_Grade:
    e.angle = p0;
    // The grade is stored as an angle in radians and a horizontal width, so the climb is the width
    // times the tangent.
    e.slope = std::tan(p0);
    h += p1;
    v += p1 * e.slope;
    break;
  case geotemp_HVDist:
    // Runs under 0.0005 count as vertical, which keeps a near-zero divisor out of the quotient.
    if (std::fabs(p0) >= 0.0005) {
      e.angle = std::atan(p1 / p0);
      e.slope = std::tan(e.angle);
    } else if (std::fabs(p1) >= 0.0005) {
      // The slope stays GEO_UNSET for a vertical step, because its tangent has no usable value.
      e.angle = p1 > 0 ? kPi / 2 : -kPi / 2;
    } else {
      e.angle = 0.0;
      e.slope = 0.0;
    }
    h += p0;
    v += p1;
    break;
  case geotemp_OffsetFromCL:
    h += p0;
    v += p1;
    break;
  case geotemp_Curb:
    // Curbs and named features sit at absolute offsets from the origin. Returning early leaves h
    // and v alone, so the next element continues from the chain point as if this one were not
    // there.
    e.startH = e.endH = p0;
    e.startV = e.endV = p1;
    e.angle = p2;
    e.slope = std::tan(p2);
    return;
  case geotemp_NamedFeature:
    e.startH = e.endH = p0;
    e.startV = e.endV = p1;
    return;
  default:
    // A side slope gets no extent: it starts and ends at the chain point, which keeps the shoulder
    // at the foot of the slope.
    break;
  }
  e.endH = h;
  e.endV = v;
}

// The low byte goes first whatever the byte order of the machine, and getU16 reads it back the
// same way.
void putU16(unsigned char* p, std::uint16_t v)
{
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

std::uint16_t getU16(const unsigned char* p)
{
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
} // namespace

// The encoded record takes 102 bytes: 66 for the name, 2 for the type, 2 for the flags and 32 for
// four doubles. The caller's buffer must hold them all.
void rd3def_EncodeTemplateElement(const rd3def_TemplateElement& element, unsigned char* out)
{
  for (int i = 0; i < 33; ++i)
    putU16(out + 2 * i, element.name[i]);
  putU16(out + 66, element.type);
  putU16(out + 68, element.flags);
  for (int k = 0; k < 4; ++k) {
    std::uint64_t bits;
    const double value = element.params[k];
    // Copying the bit pattern keeps the double exact and avoids aliasing or alignment trouble, as
    // the doubles start at offset 70, which is not a multiple of 8.
    std::memcpy(&bits, &value, 8);
    for (int b = 0; b < 8; ++b)
      out[70 + 8 * k + b] = static_cast<unsigned char>(bits >> (8 * b));
  }
}

// Mirrors the offsets and byte order of rd3def_EncodeTemplateElement; a change to one needs the
// same change in the other. The input must hold 102 bytes.
void rd3def_DecodeTemplateElement(const unsigned char* in, rd3def_TemplateElement& element)
{
  for (int i = 0; i < 33; ++i)
    element.name[i] = getU16(in + 2 * i);
  element.type = getU16(in + 66);
  element.flags = getU16(in + 68);
  for (int k = 0; k < 4; ++k) {
    std::uint64_t bits = 0;
    for (int b = 0; b < 8; ++b)
      bits |= static_cast<std::uint64_t>(in[70 + 8 * k + b]) << (8 * b);
    double value;
    std::memcpy(&value, &bits, 8);
    element.params[k] = value;
  }
}

void geotemp_SetElementName(rd3def_TemplateElement& element, const CString& name)
{
  const std::u16string units = platform::ToUtf16(name);
  std::size_t n = std::min<std::size_t>(units.size(), kNameUnits);
  // Never keep half of a surrogate pair.
  if (n > 0 && n < units.size() && units[n - 1] >= 0xD800 && units[n - 1] < 0xDC00)
    --n;
  std::size_t i = 0;
  for (; i < n; ++i)
    element.name[i] = units[i];
  for (; i < 33; ++i)
    element.name[i] = 0;
}

CString geotemp_ElementName(const rd3def_TemplateElement& element)
{
  char16_t units[33];
  std::size_t n = 0;
  // Stops at 32 units even when the record holds no terminator.
  for (; n < kNameUnits && element.name[n] != 0; ++n)
    units[n] = element.name[n];
  return platform::FromUtf16(units, n);
}

bool geotemp_NamesEqualNoCase(const CString& a, const CString& b)
{
  return a.CompareNoCase(b) == 0;
}

// Gives the name as a record would keep it, by storing it in a scratch record and reading it back.
// A plain name of 40 letters comes back as its first 32.
CString geotemp_CutName(const CString& name)
{
  rd3def_TemplateElement e = blankRecord(0);
  geotemp_SetElementName(e, name);
  return geotemp_ElementName(e);
}

CGeoTemplateElement::CGeoTemplateElement() : record(blankRecord(0))
{
}

CGeoTemplateElement::CGeoTemplateElement(const rd3def_TemplateElement& rec) : record(rec)
{
}

CGeoTemplate::CGeoTemplate() = default;

CGeoTemplate::CGeoTemplate(const CGeoTemplate& other) : qelv_lib::tlVector<CGeoTemplateElement>()
{
  CopyFrom(other);
}

CGeoTemplate& CGeoTemplate::operator=(const CGeoTemplate& other)
{
  if (this != &other)
    CopyFrom(other);
  return *this;
}

CGeoTemplate::~CGeoTemplate()
{
  Reset();
}

// The source must be another object, because Reset empties this one before the source is read;
// operator= guards against self-assignment. Only the records are copied and the positions are
// derived afresh. The preview handles are not shared, so the copy does not delete the source's
// bitmap.
void CGeoTemplate::CopyFrom(const CGeoTemplate& other)
{
  Reset();
  for (const CGeoTemplateElement& e : other)
    push_back(CGeoTemplateElement(e.record));
  m_name = other.m_name;
  UpdateAllElements();
}

void CGeoTemplate::ReleasePreview()
{
  // GDI does not delete a bitmap that is still selected into a device context, so the previous one
  // is selected back first. The context itself is not deleted here, just forgotten.
  if (m_previousBitmap && m_previewDC)
    ::SelectObject(m_previewDC, m_previousBitmap);
  if (m_previewBitmap)
    ::DeleteObject(m_previewBitmap);
  m_previewBitmap = nullptr;
  m_previousBitmap = nullptr;
  m_previewDC = nullptr;
}

// Returns to an empty chain with the shoulder at the origin, which the next append starts from.
// The template's name is kept.
void CGeoTemplate::Reset()
{
  clear();
  ReleasePreview();
  m_hOffsetShoulder = 0.0;
  m_vOffsetShoulder = 0.0;
}

// Needed after a change to an element's type or parameters, since one element can shift all those
// after it. An empty chain puts the shoulder back at (0, 0).
void CGeoTemplate::UpdateAllElements()
{
  double h = 0.0, v = 0.0;
  for (CGeoTemplateElement& e : *this)
    deriveElement(e, h, v);
  m_hOffsetShoulder = h;
  m_vOffsetShoulder = v;
}

int CGeoTemplate::AddElement(const rd3def_TemplateElement& element)
{
  // An element derives from the chain point the elements before it leave, which is the shoulder,
  // and never moves them: derive the new one alone, so that reading a template of n elements
  // takes n derivations and not n * n / 2.
  push_back(CGeoTemplateElement(element));
  double h = m_hOffsetShoulder, v = m_vOffsetShoulder;
  deriveElement(back(), h, v);
  m_hOffsetShoulder = h;
  m_vOffsetShoulder = v;
  return 1;
}

// An index of zero or less inserts at the front and one past the end appends, so this does not
// fail on range.
int CGeoTemplate::InsertElement(int i, const rd3def_TemplateElement& element)
{
  // At the end the element moves no other: it is an append.
  if (i >= NumberElements() && i > 0)
    return AddElement(element);
  if (i <= 0)
    insert(begin(), CGeoTemplateElement(element));
  else
    insert(begin() + i, CGeoTemplateElement(element));
  // The elements after the new one now start from a different chain point.
  UpdateAllElements();
  return 1;
}

int CGeoTemplate::SetElement(int i, const rd3def_TemplateElement& element)
{
  if (!InRange(i))
    return 0;
  (*this)[static_cast<std::size_t>(i)].record = element;
  UpdateAllElements();
  return 1;
}

int CGeoTemplate::GetElement(int i, rd3def_TemplateElement& element) const
{
  if (!InRange(i))
    return 0;
  element = (*this)[static_cast<std::size_t>(i)].record;
  return 1;
}

// The output arguments are left untouched when the index is out of range. The record is optional
// and may be null.
int CGeoTemplate::GetElement(int i, geotemp_ElementType& type, double& startH, double& startV, double& dH,
                             double& dV, double& angle, rd3def_TemplateElement* element) const
{
  if (!InRange(i))
    return 0;
  const CGeoTemplateElement& e = (*this)[static_cast<std::size_t>(i)];
  type = static_cast<geotemp_ElementType>(e.record.type);
  startH = e.startH;
  startV = e.startV;
  dH = e.endH - e.startH;
  dV = e.endV - e.startV;
  angle = e.angle;
  if (element)
    *element = e.record;
  return 1;
}

int CGeoTemplate::DeleteElement(int i)
{
  if (!InRange(i))
    return 0;
  erase(begin() + i);
  UpdateAllElements();
  return 1;
}

int CGeoTemplate::AddElement(geotemp_ElementType type, const void* data)
{
  // A geotemp_Feature adds no element: it names the last one, taking data as zero-terminated
  // UTF-16. It fails when there is nothing to name; null data clears the name.
  if (type == geotemp_Feature) {
    if (empty())
      return 0;
    setRecordName(back().record, static_cast<const char16_t*>(data));
    return 1;
  }
  rd3def_TemplateElement e = blankRecord(static_cast<std::uint16_t>(type));
  readDataBlock(e, type, data);
  return AddElement(e);
}

int CGeoTemplate::InsertElement(geotemp_ElementType type, const void* data)
{
  // Here the name goes to the first element, matching the end at which this overload inserts.
  if (type == geotemp_Feature) {
    if (empty())
      return 0;
    setRecordName(front().record, static_cast<const char16_t*>(data));
    return 1;
  }
  rd3def_TemplateElement e = blankRecord(static_cast<std::uint16_t>(type));
  readDataBlock(e, type, data);
  return InsertElement(0, e);
}

// Turns the element into another kind in place: the name is cleared and the flags return to their
// default. Null data leaves the old parameter values standing.
int CGeoTemplate::SetNthElement(int i, geotemp_ElementType type, const void* data)
{
  if (!InRange(i))
    return 0;
  rd3def_TemplateElement& e = (*this)[static_cast<std::size_t>(i)].record;
  e.type = static_cast<std::uint16_t>(type);
  setRecordName(e, nullptr);
  e.flags = kDefaultFlags;
  if (dataDoubles(type) > 0)
    readDataBlock(e, type, data);
  UpdateAllElements();
  return 1;
}

// Succeeds only when the element is of the type asked for. The type also fixes what data must have
// room for: 33 UTF-16 units for a feature, the named feature block, or two or three doubles as
// dataDoubles tells.
int CGeoTemplate::GetNthElement(int i, geotemp_ElementType type, double& startH, double& startV, double& dH,
                                double& dV, double& angle, void* data) const
{
  if (!InRange(i) || (*this)[static_cast<std::size_t>(i)].record.type != type)
    return 0;
  geotemp_ElementType kind;
  GetElement(i, kind, startH, startV, dH, dV, angle, nullptr);
  if (!data)
    return 1;
  const rd3def_TemplateElement& e = (*this)[static_cast<std::size_t>(i)].record;
  if (type == geotemp_NamedFeature) {
    auto* block = static_cast<geotemp_NamedFeatureData*>(data);
    block->p0 = e.params[0];
    block->p1 = e.params[1];
  } else if (type == geotemp_Feature) {
    auto* name = static_cast<char16_t*>(data);
    for (int k = 0; k < 33; ++k)
      name[k] = e.name[k];
  } else {
    auto* values = static_cast<double*>(data);
    for (int k = 0; k < dataDoubles(type); ++k)
      values[k] = e.params[k];
  }
  return 1;
}

geotemp_ElementType CGeoTemplate::GetElementType(int i) const
{
  if (!InRange(i))
    return geotemp_None;
  return static_cast<geotemp_ElementType>((*this)[static_cast<std::size_t>(i)].record.type);
}

int CGeoTemplate::GetElementFeatureName(int i, CString& name) const
{
  if (!InRange(i))
    return 0;
  name = geotemp_ElementName((*this)[static_cast<std::size_t>(i)].record);
  return 1;
}

// Names and flags play no part in the derived positions, so setting them needs no new derivation.
int CGeoTemplate::SetElementFeatureName(int i, const CString& name)
{
  if (!InRange(i))
    return 0;
  geotemp_SetElementName((*this)[static_cast<std::size_t>(i)].record, name);
  return 1;
}

// Zero means either an index out of range or an element whose flags are zero.
unsigned short CGeoTemplate::GetElementFlags(int i) const
{
  if (!InRange(i))
    return 0;
  return (*this)[static_cast<std::size_t>(i)].record.flags;
}

int CGeoTemplate::SetElementFlags(int i, unsigned short flags)
{
  if (!InRange(i))
    return 0;
  (*this)[static_cast<std::size_t>(i)].record.flags = flags;
  return 1;
}

double CGeoTemplate::ElementHExtents(int i) const
{
  if (!InRange(i))
    return GEO_UNSET;
  const CGeoTemplateElement& e = (*this)[static_cast<std::size_t>(i)];
  return e.endH - e.startH;
}

double CGeoTemplate::ElementVExtents(int i) const
{
  if (!InRange(i))
    return GEO_UNSET;
  const CGeoTemplateElement& e = (*this)[static_cast<std::size_t>(i)];
  return e.endV - e.startV;
}

double CGeoTemplate::ElementHOffsetCL(int i) const
{
  return InRange(i) ? (*this)[static_cast<std::size_t>(i)].endH : GEO_UNSET;
}

double CGeoTemplate::ElementVOffsetCL(int i) const
{
  return InRange(i) ? (*this)[static_cast<std::size_t>(i)].endV : GEO_UNSET;
}

void CGeoTemplate::FeatureOffsets(int i, double& h, double& v) const
{
  // Index -1 stands for the centre line, the origin of the offsets.
  if (i == -1) {
    h = v = 0.0;
  } else if (InRange(i)) {
    h = (*this)[static_cast<std::size_t>(i)].endH;
    v = (*this)[static_cast<std::size_t>(i)].endV;
  } else {
    h = v = GEO_UNSET;
  }
}

// The first element with a matching name wins. Outputs are set to unset and -1 before the search,
// so a miss leaves them that way.
void CGeoTemplate::FeatureOffsets(const CString& name, double& h, double& v, int* index) const
{
  h = v = GEO_UNSET;
  if (index)
    *index = -1;
  const std::u16string units = platform::ToUtf16(name);
  for (int i = 0; i < NumberElements(); ++i) {
    const CGeoTemplateElement& e = (*this)[static_cast<std::size_t>(i)];
    if (recordNameEquals(e.record, units)) {
      h = e.endH;
      v = e.endV;
      if (index)
        *index = i;
      return;
    }
  }
}

int CGeoTemplate::GetElementIndexAtHOffset(double h) const
{
  for (int i = 0; i < NumberElements(); ++i) {
    const CGeoTemplateElement& e = (*this)[static_cast<std::size_t>(i)];
    // Both ends are inclusive and the search runs in order, so an offset exactly on a joint gives
    // the earlier element.
    if (e.startH <= h && h <= e.startH + (e.endH - e.startH))
      return i;
  }
  return -1;
}

double CGeoTemplate::GetVertXSectionOffset() const
{
  if (empty())
    return 0.0;
  const CGeoTemplateElement& e = front();
  if (e.record.type == geotemp_OffsetFromCL && std::fabs(e.startH) <= 0.001)
    return e.endV - e.startV;
  return 0.0;
}

// The value is the side slope's angle in radians, as SlopeDeltas takes its tangent. It is unset
// unless the template ends in a side slope.
double CGeoTemplate::CutSlope() const
{
  return !empty() && back().record.type == geotemp_SideSlope ? back().record.params[0] : GEO_UNSET;
}

double CGeoTemplate::FillSlope() const
{
  return !empty() && back().record.type == geotemp_SideSlope ? back().record.params[1] : GEO_UNSET;
}

// The offset's sign is dropped, and a point exactly at the shoulder is not yet on the slope.
int CGeoTemplate::OnSideSlope(double h) const
{
  return !empty() && back().record.type == geotemp_SideSlope && std::fabs(h) > m_hOffsetShoulder ? 1 : 0;
}

// Gives the height of a point above the template surface, positive when above. For a grade from
// (0, 0) at slope -0.02, the point (5, 0) lies over a surface at -0.1, so dV is 0.1.
void CGeoTemplate::TemplateDeltas(double h, double v, double& dV, double& angle, double tol) const
{
  dV = GEO_UNSET;
  angle = GEO_UNSET;
  for (const CGeoTemplateElement& e : *this) {
    // Elements without width, such as curbs, named features and vertical steps, form no surface to
    // measure from.
    if (e.startH == e.endH)
      continue;
    switch (e.record.type) {
    case geotemp_Grade:
    case geotemp_HVDist:
      // Elements are tried in chain order and just the far end is tested, so an offset before the
      // first sloped element is measured against that element extended backwards.
      if (h <= e.endH + tol) {
        dV = v - (e.startV + e.slope * (h - e.startH));
        angle = e.angle;
        return;
      }
      break;
    case geotemp_SideSlope:
      return;
    case geotemp_OffsetFromCL:
      // An offset element is a jump without a surface, so a point within its width keeps unset
      // results.
      if (h <= e.endH)
        return;
      break;
    default:
      break;
    }
  }
}

// Measures sideways at the point's height. For a grade from (0, 0) to (4, -2), slope -0.5, a point
// at v = -1 meets it at h = 2, so dH is h - 2.
void CGeoTemplate::TemplateDeltasHorizontal(double h, double v, double& dH, double& angle, double tol) const
{
  dH = GEO_UNSET;
  angle = GEO_UNSET;
  for (const CGeoTemplateElement& e : *this) {
    const int type = e.record.type;
    if ((type != geotemp_Grade && type != geotemp_HVDist) || e.startV == e.endV)
      continue;
    // The two tests cover a rising and a falling element; the tolerance widens the height range at
    // both ends.
    const bool qualifies =
        (e.startV - tol < v && v < e.endV + tol) || (e.endV - tol < v && v < e.startV + tol);
    // The division below needs a slope that is set and not nearly zero, so vertical steps and
    // almost flat elements are passed over.
    if (qualifies && e.slope != GEO_UNSET && std::fabs(e.angle) >= 0.00001) {
      dH = h - (e.startH + std::fabs((v - e.startV) / e.slope));
      angle = e.angle;
      return;
    }
  }
}

void CGeoTemplate::SlopeDeltas(double h, double v, int cut, int& inDitch, double& dV, double& slopeAngle,
                               double& pointAngle, double& catchH) const
{
  dV = GEO_UNSET;
  pointAngle = GEO_UNSET;
  catchH = GEO_UNSET;
  inDitch = 0;
  if (!OnSideSlope(h))
    return;
  const rd3def_TemplateElement& s = back().record;
  const double cutAngle = s.params[0], fillAngle = s.params[1], ditch = s.params[2];
  slopeAngle = cut ? cutAngle : fillAngle;
  // In cut, a flat ditch of the given width lies between the shoulder and the slope. Points within
  // it report inDitch, and the deltas stay unset.
  if (cut && h - m_hOffsetShoulder < ditch) {
    inDitch = 1;
    return;
  }
  const double dv = v - m_vOffsetShoulder;
  double dh = h - m_hOffsetShoulder;
  if (cut) {
    // The cut slope starts at the far edge of the ditch. With the shoulder at (10, 0), a ditch of
    // 2 and a cut slope of tangent 0.5, the point (16, 3) has dh = 4 and dV = 3 - 2 = 1. Its
    // catchH is 16 + 1 / 0.5 = 18, where the slope reaches the point's height.
    dh -= ditch;
    dV = dv - std::tan(cutAngle) * dh;
    catchH = h + dV / std::tan(cutAngle);
  } else {
    // A fill slope falls away from the shoulder, hence the opposite signs. With the shoulder at
    // (10, 0) and tangent 0.5, the point (16, -2) gives dV = -2 + 3 = 1 and catchH = 16 - 2 = 14.
    dV = dv + std::tan(fillAngle) * dh;
    catchH = h - dV / std::tan(fillAngle);
  }
  pointAngle = dh < 0.001 ? (dv > 0 ? kPi / 2 : -kPi / 2) : std::atan(dv / dh);
}

unsigned short CGeoTemplate::IntersectNthElementWithLine(int i, CGeoLine& line, CGeoPoint& point) const
{
  if (!InRange(i))
    return 0;
  const CGeoTemplateElement& e = (*this)[static_cast<std::size_t>(i)];
  // The element becomes a line in the cross-section plane, with H as first and V as second
  // coordinate, so the other line must be given in the same plane.
  CGeoLine segment(geo_nee{e.startH, e.startV, 0.0}, geo_nee{e.endH, e.endV, 0.0});
  double station;
  return line.Intersection(segment, station, point, 1e-10);
}

// Proposes what to append next: another HVDist after an HVDist, and a grade after the other chain
// kinds or at the start. A side slope closes the template, so nothing is proposed after it.
void CGeoTemplate::NextLikelyElement(geotemp_ElementType& type, double& h, double& a, double& b, double& c) const
{
  a = b = c = GEO_UNSET;
  if (empty()) {
    type = geotemp_Grade;
    h = 0.0;
    return;
  }
  h = m_hOffsetShoulder;
  switch (back().record.type) {
  case geotemp_Grade:
  case geotemp_OffsetFromCL:
  case geotemp_Curb:
  case geotemp_NamedFeature:
    type = geotemp_Grade;
    break;
  case geotemp_HVDist:
    type = geotemp_HVDist;
    break;
  default:
    type = geotemp_None;
    h = GEO_UNSET;
    break;
  }
}

bool CGeoTemplate::operator==(const CGeoTemplate& other) const
{
  if (size() != other.size())
    return false;
  for (std::size_t i = 0; i < size(); ++i) {
    const rd3def_TemplateElement& a = (*this)[i].record;
    const rd3def_TemplateElement& b = other[i].record;
    if (a.type != b.type || a.flags != b.flags || !recordNamesEqual(a, b))
      return false;
    if (std::fabs(a.params[0] - b.params[0]) > 1e-10 || std::fabs(a.params[1] - b.params[1]) > 0.001)
      return false;
  }
  return true;
}

// Compares structure alone: the number, types and names of the elements. Flags and parameters may
// differ.
int CGeoTemplate::Similar(const CGeoTemplate* other) const
{
  if (!other || size() != other->size())
    return 0;
  for (std::size_t i = 0; i < size(); ++i) {
    const rd3def_TemplateElement& a = (*this)[i].record;
    const rd3def_TemplateElement& b = (*other)[i].record;
    if (a.type != b.type || !recordNamesEqual(a, b))
      return 0;
  }
  return 1;
}

// Blends this template (f = 0) towards next (f = 1); f above 1 is not clamped and extrapolates. An
// empty or null next gives an empty result unless f is zero or less, which gives a plain copy.
void CGeoTemplate::Interpolate(const CGeoTemplate* next, double f, CGeoTemplate* out) const
{
  if (!out)
    return;
  if (out == this || out == next) {
    // The result replaces one of the inputs: work from copies.
    const CGeoTemplate self(*this);
    const CGeoTemplate other = next ? *next : CGeoTemplate();
    // Resetting the output would otherwise wipe an input before it is read. The copies are
    // distinct from the output, so this recurses just once.
    self.Interpolate(next ? &other : nullptr, f, out);
    return;
  }
  if (f <= 0) {
    *out = *this;
    return;
  }
  out->Reset();
  if (!next || next->empty())
    return;
  double runH = 0.0, runV = 0.0;
  std::size_t cursor = 0;
  const CGeoTemplateElement* partner = nullptr;
  for (const CGeoTemplateElement& e : *this) {
    if (e.HasName()) {
      partner = nullptr;
      // The search moves only forwards, so pairs keep their order. With names A, B here and A, X,
      // B in next, A and B are paired and X is skipped. A name that is not found leaves the cursor
      // where it was.
      for (std::size_t j = cursor; j < next->size(); ++j) {
        if (recordNamesEqual(e.record, (*next)[j].record)) {
          partner = &(*next)[j];
          cursor = j + 1;
          break;
        }
      }
    } else if (cursor < next->size()) {
      partner = &(*next)[cursor];
      ++cursor;
    }
    // An element without a partner is left out of the result.
    if (!partner)
      continue;
    rd3def_TemplateElement r = e.record;
    for (int k = 0; k < 4; ++k)
      r.params[k] = e.record.params[k] + f * (partner->record.params[k] - e.record.params[k]);
    const double endH = e.endH + f * (partner->endH - e.endH);
    const double endV = e.endV + f * (partner->endV - e.endV);
    // The end point is blended and the extent measured from where the output chain stands, so an
    // element after an omitted one spans the gap and still aims at its own blended end. Ends at 10
    // and 14 with f = 0.5 give 12; from a chain point at 5 the width is 7.
    const double dh = endH - runH;
    const double dv = endV - runV;
    if (r.type == geotemp_Grade) {
      r.params[1] = dh;
      // A grade narrower than half a millimetre that still has to climb takes the exact angle to
      // the end point: a right angle would multiply the width by tan(pi/2) (some 1e16).
      if (std::fabs(dh) >= 0.0005 || (dh != 0.0 && std::fabs(dv) >= 0.0005))
        r.params[0] = std::atan(dv / dh);
      else
        r.params[0] = std::fabs(dv) < 0.0005 ? 0.0 : (dv > 0 ? kPi / 2 : -kPi / 2);
    } else if (r.type == geotemp_HVDist || r.type == geotemp_OffsetFromCL) {
      // These kinds store their run and rise directly. Curbs and named features keep the blended
      // parameters, which are already absolute offsets.
      r.params[0] = dh;
      r.params[1] = dv;
    }
    // Appending never changes the derived positions of the elements before: derive the new one
    // from the running chain point.
    out->push_back(CGeoTemplateElement(r));
    deriveElement(out->back(), runH, runV);
    // The output's shoulder must follow each append, as its later queries and appends start from
    // it.
    out->m_hOffsetShoulder = runH;
    out->m_vOffsetShoulder = runV;
  }
}
