// The elements of a road alignment as an outside format gives them: the horizontal line, curve,
// spiral and intersection point (seen through IIEAlignmentObjInterface) and the vertical element
// and long section of a profile. They hold values and nothing more: every value is stored as the
// caller passes it and returned unchanged; no geometry is computed here.
//
// Conventions of the values, as importers write them and converters read them: directions and a
// curve's central angle in decimal degrees; lengths, radii, stations and elevations in metres; a
// radius signed by the turn (positive clockwise, negative counter-clockwise, 0 infinite); the
// unset value 2e-308 for a station the file did not give.
#pragma once

#include "orbisk/ieObjects/IECoords.h"
#include "orbisk/ieObjects/IEFixedValues.h"

#include <cstddef>

// The kind of a horizontal element.
enum EIEAlignmentObjType : int {
  IE_ALIGN_LINE = 0,
  IE_ALIGN_CURVE = 1,
  IE_ALIGN_SPIRAL = 2,
  IE_ALIGN_INTERSECTION_POINT = 3,
};

// A horizontal element. A reader switches on GetType() and converts to the element's class.
// Slot order: GetType, GetStartPosition, destructor.
struct IIEAlignmentObjInterface {
  IE_DECLARE_ALLOCATION
  IIEAlignmentObjInterface() = default;
  IIEAlignmentObjInterface(const IIEAlignmentObjInterface&) {}
  IIEAlignmentObjInterface& operator=(const IIEAlignmentObjInterface&) { return *this; }
  virtual EIEAlignmentObjType GetType() const = 0;
  virtual const CIEPosition2D& GetStartPosition() const = 0;
  virtual ~IIEAlignmentObjInterface() = default;
};

// The positions and values of a line, curve or spiral, addressed by the enumerations that
// `Enums` declares (and that the element's class thereby declares too). Position 0 is the start.
template <class Enums> class TIEAlignmentElement : public IIEAlignmentObjInterface, public Enums {
public:
  IE_DECLARE_ALLOCATION
  using EPosition = typename Enums::EPosition;
  using EData = typename Enums::EData;

  const CIEPosition2D& GetStartPosition() const override { return m_positions[0]; }
  // A type outside the enumeration changes nothing.
  void SetPosition(EPosition type, const CIEPosition2D& position)
  {
    IEFixedValues::Set(m_positions, type, position);
  }
  void SetPosition(EPosition type, double x, double y) { SetPosition(type, CIEPosition2D(x, y)); }
  // A type outside the enumeration gives the start point.
  const CIEPosition2D& GetPosition(EPosition type) const
  {
    return IEFixedValues::AtOrFirst(m_positions, type);
  }
  // A type outside the enumeration changes nothing, and reads 0.
  void SetData(EData type, double value) { IEFixedValues::Set(m_values, type, value); }
  double GetData(EData type) const { return IEFixedValues::Get(m_values, type); }

protected:
  CIEPosition2D m_positions[Enums::kPositions];
  double m_values[Enums::kValues] = {};
};

struct TIELineEnums {
  enum ELinePositionType : int {
    LINE_START_POINT = 0,
    LINE_END_POINT = 1,
    // Used as a pair: the first coordinate is the elevation at the start, the second at the end.
    LINE_ELEVATIONS = 2,
  };
  enum ELineDataType : int {
    LINE_DIRECTION = 0,
    LINE_LENGTH = 1,
    LINE_START_STATION = 2,
    LINE_VALUE_3 = 3, // stored and returned; nothing in the system gives it a meaning
  };
  using EPosition = ELinePositionType;
  using EData = ELineDataType;
  static constexpr std::size_t kPositions = 3;
  static constexpr std::size_t kValues = 4;
};

class CIELine2D : public TIEAlignmentElement<TIELineEnums> {
public:
  IE_DECLARE_ALLOCATION
  CIELine2D() = default;
  CIELine2D(const CIELine2D&) = default;
  CIELine2D& operator=(const CIELine2D&) = default;
  ~CIELine2D() override = default;
  EIEAlignmentObjType GetType() const override { return IE_ALIGN_LINE; }
  // The start direction is to be taken from the end of the element before; nothing clears it.
  void SetAzToPrevEl() { m_azToPrevEl = true; }
  bool IsAzToPrevEl() const { return m_azToPrevEl; }

private:
  bool m_azToPrevEl = false;
};

struct TIECurveEnums {
  enum ECurvePositionType : int {
    CURVE_START_POINT = 0,
    CURVE_CENTER = 1,
    CURVE_END_POINT = 2,
    CURVE_PI = 3, // intersection of the tangents
  };
  enum ECurveDataType : int {
    CURVE_LENGTH = 0,
    CURVE_RADIUS = 1, // signed by the turn
    CURVE_END_DIRECTION = 2,
    CURVE_START_DIRECTION = 3,
    CURVE_START_STATION = 4,
    CURVE_VALUE_5 = 5, // stored and returned; nothing in the system gives it a meaning
    CURVE_DELTA = 6,   // central angle
  };
  enum ECurveType : int {
    CURVE_BY_ARC = 0,
    CURVE_BY_CHORD = 1,
  };
  using EPosition = ECurvePositionType;
  using EData = ECurveDataType;
  static constexpr std::size_t kPositions = 4;
  static constexpr std::size_t kValues = 7;
};

class CIECurve : public TIEAlignmentElement<TIECurveEnums> {
public:
  IE_DECLARE_ALLOCATION
  CIECurve() = default;
  CIECurve(const CIECurve&) = default;
  CIECurve& operator=(const CIECurve&) = default;
  ~CIECurve() override = default;
  EIEAlignmentObjType GetType() const override { return IE_ALIGN_CURVE; }
  void SetCurveType(ECurveType type) { m_curveType = type; }
  ECurveType GetCurveType() const { return m_curveType; }
  void SetAzToPrevEl() { m_azToPrevEl = true; }
  bool IsAzToPrevEl() const { return m_azToPrevEl; }

private:
  ECurveType m_curveType = CURVE_BY_ARC;
  bool m_azToPrevEl = false;
};

struct TIESpiralEnums {
  enum ESpiralPositionType : int {
    SPIRAL_START_POINT = 0,
    SPIRAL_END_POINT = 1,
    SPIRAL_PI = 2, // intersection of the tangents
  };
  enum ESpiralDataType : int {
    SPIRAL_LENGTH = 0,
    SPIRAL_START_RADIUS = 1, // signed; 0 is infinite
    SPIRAL_END_DIRECTION = 2,
    SPIRAL_START_DIRECTION = 3,
    SPIRAL_START_STATION = 4,
    SPIRAL_VALUE_5 = 5,    // stored and returned; nothing in the system gives it a meaning
    SPIRAL_END_RADIUS = 6, // signed; 0 is infinite
    SPIRAL_CONSTANT = 7,
  };
  // The spiral kinds by their exchange-format names; GetSpiralTypeAsString gives the names.
  enum ESpiralType : int {
    SPIRAL_BIQUADRATIC = 0,
    SPIRAL_BLOSS = 1,
    SPIRAL_CLOTHOID = 2,
    SPIRAL_COSINE = 3,
    SPIRAL_CUBIC = 4,
    SPIRAL_SINUSOID = 5,
    SPIRAL_REV_BIQUADRATIC = 6,
    SPIRAL_REV_BLOSS = 7,
    SPIRAL_REV_COSINE = 8,
    SPIRAL_REV_SINUSOID = 9,
  };
  using EPosition = ESpiralPositionType;
  using EData = ESpiralDataType;
  static constexpr std::size_t kPositions = 3;
  static constexpr std::size_t kValues = 8;
};

class CIESpiral : public TIEAlignmentElement<TIESpiralEnums> {
public:
  IE_DECLARE_ALLOCATION
  // The spiral constant starts at the largest finite double, the other values at 0.
  CIESpiral();
  CIESpiral(const CIESpiral&) = default;
  CIESpiral& operator=(const CIESpiral&) = default;
  ~CIESpiral() override = default;
  EIEAlignmentObjType GetType() const override { return IE_ALIGN_SPIRAL; }
  void SetSpiralType(ESpiralType type) { m_spiralType = type; }
  ESpiralType GetSpiralType() const { return m_spiralType; }
  // The exchange-format name of the kind; "clothoid" for a value outside the enumeration.
  qelv_text::CQelvStringT<wchar_t> GetSpiralTypeAsString() const;
  void SetAzToPrevEl() { m_azToPrevEl = true; }
  bool IsAzToPrevEl() const { return m_azToPrevEl; }

private:
  ESpiralType m_spiralType = SPIRAL_CLOTHOID;
  bool m_azToPrevEl = false;
};

// The intersection of two tangents with the optional elements that complete it: the tangent
// segment, the entering spiral, the circular curve and the leaving spiral. It owns each element
// linked to it; a setter that replaces a link hands the earlier element back to the caller.
// Intersection points are not copied (the linked elements are owned once).
class CIEIntersectionPoint : public IIEAlignmentObjInterface {
public:
  IE_DECLARE_ALLOCATION
  // Stored and returned; only outside parser plug-ins give them a meaning.
  enum EIPDataType : int {
    IP_VALUE_0 = 0,
    IP_VALUE_1 = 1,
    IP_VALUE_2 = 2,
  };

  explicit CIEIntersectionPoint(bool simplePoint);
  CIEIntersectionPoint(const CIEIntersectionPoint&) = delete;
  CIEIntersectionPoint& operator=(const CIEIntersectionPoint&) = delete;
  // Destroys every linked element.
  ~CIEIntersectionPoint() override;

  EIEAlignmentObjType GetType() const override { return IE_ALIGN_INTERSECTION_POINT; }
  const CIEPosition2D& GetStartPosition() const override { return m_position; }
  void SetPosition(const CIEPosition2D& position) { m_position = position; }
  void SetPosition(double x, double y) { m_position = CIEPosition2D(x, y); }
  void SetData(EIPDataType type, double value) { IEFixedValues::Set(m_values, type, value); }
  double GetData(EIPDataType type) const { return IEFixedValues::Get(m_values, type); }

  // Each setter takes ownership of the element given.
  void SetSegment(CIELine2D* segment) { m_segment = segment; }
  CIELine2D* GetSegment() const { return m_segment; }
  void SetFirstSpiral(CIESpiral* spiral) { m_firstSpiral = spiral; }
  CIESpiral* GetFirstSpiral() const { return m_firstSpiral; }
  void SetCurve(CIECurve* curve) { m_curve = curve; }
  CIECurve* GetCurve() const { return m_curve; }
  void SetSecondSpiral(CIESpiral* spiral) { m_secondSpiral = spiral; }
  CIESpiral* GetSecondSpiral() const { return m_secondSpiral; }
  bool IsSimplePoint() const { return m_simplePoint; }

private:
  CIEPosition2D m_position;
  double m_values[3] = {};
  CIELine2D* m_segment = nullptr;
  CIESpiral* m_firstSpiral = nullptr;
  CIECurve* m_curve = nullptr;
  CIESpiral* m_secondSpiral = nullptr;
  bool m_simplePoint;
};

// One element of a profile.
class CIEVerticalElement {
public:
  IE_DECLARE_ALLOCATION
  enum EElementType : int {
    VE_GRADE_POINT = 0,     // station and elevation
    VE_PARABOLIC_CURVE = 1, // station and elevation of the intersection, curve length
    VE_CURVED_ELEMENT = 2,  // station, elevation and grade at its start, length, radius
  };
  enum EVEDataType : int {
    VE_STATION = 0,
    VE_VALUE_1 = 1,
    VE_LENGTH = 2,
    VE_START_GRADE = 3, // an angle whose tangent is the slope
    VE_ELEVATION = 4,
    VE_VALUE_5 = 5,
    VE_VALUE_6 = 6,
    VE_VALUE_7 = 7,
    VE_VALUE_8 = 8, // one text-format importer writes it; nothing reads it
    VE_VALUE_9 = 9,
    VE_VALUE_10 = 10,
    VE_RADIUS = 11,
  };

  explicit CIEVerticalElement(EElementType type) : m_elementType(type) {}
  CIEVerticalElement(const CIEVerticalElement&) = default;
  CIEVerticalElement& operator=(const CIEVerticalElement&) = default;
  virtual ~CIEVerticalElement() = default;

  void SetData(EVEDataType type, double value) { IEFixedValues::Set(m_values, type, value); }
  double GetData(EVEDataType type) const { return IEFixedValues::Get(m_values, type); }
  EElementType GetElementType() const { return m_elementType; }

private:
  EElementType m_elementType;
  double m_values[12] = {};
};

// One point of vertical intersection of a profile.
class CIELongSection {
public:
  IE_DECLARE_ALLOCATION
  enum ELSType : int {
    LS_PARABOLIC = 0, // with a parabolic vertical curve
    LS_OTHER = 1,     // plain, or with a circular vertical curve
  };
  enum ELSDataType : int {
    LS_STATION = 0,
    LS_ELEVATION = 1,
    LS_CURVE_LENGTH = 2, // 0 when there is no vertical curve
    LS_VALUE_3 = 3,
    LS_RADIUS = 4, // of a circular vertical curve
  };

  explicit CIELongSection(ELSType type) : m_lsType(type) {}
  // Copies the parabola link as a pointer: the linked element is not owned.
  CIELongSection(const CIELongSection&) = default;
  CIELongSection& operator=(const CIELongSection&) = default;
  virtual ~CIELongSection() = default;

  void SetData(ELSDataType type, double value) { IEFixedValues::Set(m_values, type, value); }
  double GetData(ELSDataType type) const { return IEFixedValues::Get(m_values, type); }
  // An optional link to a vertical element held elsewhere; not owned.
  void SetParabola(CIEVerticalElement* parabola) { m_parabola = parabola; }
  CIEVerticalElement* GetParabola() const { return m_parabola; }
  ELSType GetLSType() const { return m_lsType; }

private:
  ELSType m_lsType;
  double m_values[5] = {};
  CIEVerticalElement* m_parabola = nullptr;
};
