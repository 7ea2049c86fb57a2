// The cross-section template: the shape of one side of a road, in the vertical plane square to the
// centre line. A chain of elements starts at the centre line and runs outward (grades, horizontal
// and vertical steps, an optional side slope at its end); marker elements (curbs, named points)
// stand at fixed positions without moving the chain. The template derives the absolute position of
// every element and of the shoulder (the chain's end), answers how far a point lies above or
// beside its surface, interpolates toward another template and draws a small preview of itself.
//
// H is the horizontal offset from the centre line, growing outward; V the height above the
// centre-line design elevation. A template has no side of its own: callers mirror it for the left
// side by passing offset magnitudes. Element names are compared without regard to ASCII case.
// A template has no lock: the road that holds it reads and changes it under the road's lock.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "zentha/tlVector.h"

#include <cstddef>
#include <cstdint>

class CDC;
class CRect;
class CGeoLine;
class CGeoPoint;

// Element kinds (16-bit in the stored record).
enum geotemp_ElementType : std::int32_t {
  geotemp_Grade = 22,        // p0 grade angle, p1 horizontal width
  geotemp_HVDist = 23,       // p0 horizontal distance, p1 vertical distance
  geotemp_SideSlope = 24,    // p0 cut slope angle, p1 fill slope angle, p2 ditch width
  geotemp_Feature = 25,      // as an argument only: names the last (first) element
  geotemp_OffsetFromCL = 26, // p0 horizontal distance, p1 vertical distance, without a grade
  geotemp_Curb = 27,         // p0 H, p1 V (absolute), p2 angle: a marker
  geotemp_NamedFeature = 28, // p0 H, p1 V (absolute): a marker
  geotemp_None = 29,         // no element
};

// The stored element record: 102 bytes, packed, as road files hold it (little-endian there; use
// the encode and decode functions below for file and wire bytes).
#pragma pack(push, 1)
struct rd3def_TemplateElement {
  char16_t name[33];    // feature name: at most 32 UTF-16 units and a terminator
  std::uint16_t type;   // geotemp_ElementType
  std::uint16_t flags;  // 3 for every element made here; carried whole, no bit interpreted
  double params[4];     // p0..p3, by kind; p3 has no meaning and is only carried
};
#pragma pack(pop)
static_assert(sizeof(rd3def_TemplateElement) == 102, "the stored template element is 102 bytes");

constexpr std::size_t kTemplateElementBytes = 102;
// Field by field, little-endian.
void rd3def_EncodeTemplateElement(const rd3def_TemplateElement& element, unsigned char* out102);
void rd3def_DecodeTemplateElement(const unsigned char* in102, rd3def_TemplateElement& element);

// The data block of a named feature passed to the element operations by kind.
struct geotemp_NamedFeatureData {
  char16_t name[33]; // not used by the template
  double p0;
  double p1;
};

// An element in memory: the stored record and the positions UpdateAllElements derives from it.
struct CGeoTemplateElement {
  CGeoTemplateElement();
  explicit CGeoTemplateElement(const rd3def_TemplateElement& rec);

  rd3def_TemplateElement record;
  double startH = 0.0;
  double startV = 0.0;
  double endH = 0.0;
  double endV = 0.0;
  double slope = 0.0; // tan(angle), or GEO_UNSET
  double angle = 0.0; // the element's grade angle, or GEO_UNSET

  int Type() const { return record.type; }
  double P(int i) const { return record.params[i]; }
  bool HasName() const { return record.name[0] != 0; }
};

class CGeoTemplate : public qelv_lib::tlVector<CGeoTemplateElement> {
public:
  CGeoTemplate();
  CGeoTemplate(const CGeoTemplate& other);
  CGeoTemplate& operator=(const CGeoTemplate& other);
  virtual ~CGeoTemplate();

  // Removes every element (the name stays) and the preview bitmap.
  void Reset();
  const CString& Name() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  int NumberElements() const { return static_cast<int>(size()); }
  double HOffsetShoulder() const { return m_hOffsetShoulder; }
  double VOffsetShoulder() const { return m_vOffsetShoulder; }

  // Elements by record.
  int AddElement(const rd3def_TemplateElement& element);
  int InsertElement(int i, const rd3def_TemplateElement& element);
  int SetElement(int i, const rd3def_TemplateElement& element);
  int GetElement(int i, rd3def_TemplateElement& element) const;
  // Kind, start, extents (end - start) and angle of element i, and its record when given.
  int GetElement(int i, geotemp_ElementType& type, double& startH, double& startV, double& dH, double& dV,
                 double& angle, rd3def_TemplateElement* element) const;
  int DeleteElement(int i);
  int DeleteNthElement(int i) { return DeleteElement(i); }

  // Elements by kind, with the kind's data block: two doubles (22, 23, 26), three doubles
  // (24, 27), a geotemp_NamedFeatureData (28), a terminated UTF-16 name (25).
  int AddElement(geotemp_ElementType type, const void* data);
  int InsertElement(geotemp_ElementType type, const void* data);
  int SetNthElement(int i, geotemp_ElementType type, const void* data);
  int GetNthElement(int i, geotemp_ElementType type, double& startH, double& startV, double& dH, double& dV,
                    double& angle, void* data) const;
  geotemp_ElementType GetElementType(int i) const;
  geotemp_ElementType NthElementType(int i) const { return GetElementType(i); }
  int GetElementFeatureName(int i, CString& name) const;
  int GetFeatureAtIndex(int i, CString& name) const { return GetElementFeatureName(i, name); }
  int SetElementFeatureName(int i, const CString& name);
  unsigned short GetElementFlags(int i) const;
  int SetElementFlags(int i, unsigned short flags);

  // Derived positions.
  double ElementHExtents(int i) const;
  double ElementVExtents(int i) const;
  double ElementHOffsetCL(int i) const;
  double ElementVOffsetCL(int i) const;
  // i = -1: the centre line (0, 0); i in range: the end of element i; otherwise both unset.
  void FeatureOffsets(int i, double& h, double& v) const;
  // The first element, in chain order, named `name` (its first 32 characters, any case).
  void FeatureOffsets(const CString& name, double& h, double& v, int* index) const;
  int GetElementIndexAtHOffset(double h) const;
  double GetVertXSectionOffset() const;
  double CutSlope() const;
  double FillSlope() const;
  int OnSideSlope(double h) const;

  // Vertical difference of the point (h, v) to the template surface (positive above it), and the
  // surface's grade angle there; both unset beyond the formation.
  void TemplateDeltas(double h, double v, double& dV, double& angle, double tol) const;
  // Horizontal distance from the point to the template surface at the point's height.
  void TemplateDeltasHorizontal(double h, double v, double& dH, double& angle, double tol) const;
  // Position of the point relative to the cut (cut nonzero) or fill slope beyond the shoulder.
  void SlopeDeltas(double h, double v, int cut, int& inDitch, double& dV, double& slopeAngle, double& pointAngle,
                   double& catchH) const;
  // Crossing of element i with a line of the template plane (north = H, east = V); the bits of
  // CGeoLine::Intersection, 0 for an index out of range.
  unsigned short IntersectNthElementWithLine(int i, CGeoLine& line, CGeoPoint& point) const;
  void NextLikelyElement(geotemp_ElementType& type, double& h, double& a, double& b, double& c) const;

  bool operator==(const CGeoTemplate& other) const;
  int Similar(const CGeoTemplate* other) const;
  // The template at fraction f between this one and `next`, into `out` (f is not clamped).
  void Interpolate(const CGeoTemplate* next, double f, CGeoTemplate* out) const;

  // Draws the template into a new preview bitmap of the rectangle's size, selected into memDC,
  // where the caller shows it from; the template keeps it until the next call or Reset.
  void DrawSection(CRect rect, CDC* dc, CDC* memDC, COLORREF lineColour, COLORREF backColour, bool rightSide,
                   bool showNames, bool showPoints, int penWidth);
  HBITMAP PreviewBitmap() const { return m_previewBitmap; }

  // Index operations take a signed position; this is the one range test.
  bool InRange(int i) const { return i >= 0 && i < NumberElements(); }

protected:
  void UpdateAllElements();

private:
  void CopyFrom(const CGeoTemplate& other);
  void ReleasePreview();

  CString m_name;
  double m_hOffsetShoulder = 0.0;
  double m_vOffsetShoulder = 0.0;
  HBITMAP m_previewBitmap = nullptr;
  HGDIOBJ m_previousBitmap = nullptr;
  HDC m_previewDC = nullptr;
};

// Name helpers shared by the road code: a name cut to 32 UTF-16 units into an element record, the
// record's name as text, and the comparison without regard to ASCII case.
void geotemp_SetElementName(rd3def_TemplateElement& element, const CString& name);
CString geotemp_ElementName(const rd3def_TemplateElement& element);
bool geotemp_NamesEqualNoCase(const CString& a, const CString& b);
// The name cut to the 32 UTF-16 units a name field holds.
CString geotemp_CutName(const CString& name);
