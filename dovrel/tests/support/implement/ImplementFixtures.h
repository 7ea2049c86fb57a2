// Fixtures of the implement tests: an empty machine file, planar design surfaces as TINs built
// in the test (z = c0 + cn * north + ce * east over a rectangle), and a plain implement that
// exposes the base's behaviour.
#pragma once

#include "dovrel/implement/Implement.h"
#include "dovrel/implement/RotationSensor.h"
#include "pemrin/XMLMachineFile.h"
#include "tessam/GeoSurface.h"
#include "tessam/GeoSurfaceIterator.h"
#include "tessam/GeoTIN.h"

#include <memory>
#include <vector>

namespace implementtest {

inline constexpr double kUnset = 2e-308;
// The closed-form geometry is checked to this.
inline constexpr double kTight = 1e-9;
inline constexpr double kPi = 3.141592653589793;

// z = c0 + cn * north + ce * east.
struct Plane {
  double c0 = 0.0, cn = 0.0, ce = 0.0;
  double operator()(double n, double e) const { return c0 + cn * n + ce * e; }
};

// A design surface over [n0, n1] x [e0, e1] with its iterator.
class Design {
public:
  // A TIN of the lattice points of the rectangle, each point's elevation from `z`.
  template <class F>
  Design(double n0, double e0, double n1, double e1, F z, int steps = 4)
  {
    auto* tin = new CGeoTIN;
    std::vector<geo_nee> points;
    for (int i = 0; i <= steps; ++i)
      for (int j = 0; j <= steps; ++j) {
        const double n = n0 + (n1 - n0) * i / steps, e = e0 + (e1 - e0) * j / steps;
        points.push_back(geo_nee{n, e, z(n, e)});
      }
    tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
    geotin_Error error = geotin_NoError;
    m_ok = tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error) == 1 && tin->IsAUsefulSurface();
    m_surface = std::make_unique<CGeoSurface>(tin, geosurf_TIN);
    m_iterator.Set(m_surface.get());
  }
  // A TIN of the given points (a crown or valley across the implement, for instance).
  explicit Design(const std::vector<geo_nee>& points)
  {
    auto* tin = new CGeoTIN;
    tin->AddPoints(static_cast<std::uint32_t>(points.size()), points.data(), nullptr, GEOTIN_PT_ACTIVE);
    geotin_Error error = geotin_NoError;
    m_ok = tin->Triangulate(CGeoTIN::kConvexHull, 0, 0, &error) == 1 && tin->IsAUsefulSurface();
    m_surface = std::make_unique<CGeoSurface>(tin, geosurf_TIN);
    m_iterator.Set(m_surface.get());
  }
  bool Ok() const { return m_ok; }
  // Grows a grade-extension ring `distance` wide around the surface, which an iterator that
  // extrapolates beyond the surface's extents answers from.
  bool ExtendGrade(geo_nee seed, double distance)
  {
    return static_cast<CGeoTIN*>(m_surface->Child())->IsolateSurfaceRegion(seed, 0.1, distance, 1e9, kUnset);
  }
  CGeoSurfaceIterator* Iterator() { return &m_iterator; }
  CGeoSurface* Surface() { return m_surface.get(); }

private:
  bool m_ok = false;
  std::unique_ptr<CGeoSurface> m_surface;
  CGeoSurfaceIterator m_iterator;
};

// An antenna offset record as the implement record lists it.
inline XMLOffset3D AntennaOffset(const wchar_t* name, double above, double ahead, double right)
{
  XMLOffset3D offset;
  offset.Name = name;
  offset.Above = above;
  offset.Ahead = ahead;
  offset.Right = right;
  return offset;
}

// A machine file with an open, empty document.
inline std::unique_ptr<CXMLMachineFile> EmptyMachineFile()
{
  auto file = std::make_unique<CXMLMachineFile>();
  file->NewDocument();
  return file;
}

// A rotation sensor in simulator mode, turned by `rotation` and valid.
class SimulatedRotation : public CRotationSensor {
public:
  explicit SimulatedRotation(double rotation)
  {
    SetSimulatorMode(true);
    SetRotationValid(true);
    NewRotation(rotation);
  }
};

// A machine file holding one machine with `body` inside its element, selected for records.
inline std::unique_ptr<CXMLMachineFile> MachineFileWith(const std::wstring& body)
{
  auto file = std::make_unique<CXMLMachineFile>();
  const std::wstring text = L"<HalvexMachinery><Machine name=\"M\"><Type>T</Type>" + body + L"</Machine></HalvexMachinery>";
  if (file->ReadFromString(text.c_str())) {
    XMLMachine header;
    file->ExtractHeader(header, 0);
  }
  return file;
}

// The base implement with the two operations every implement must give.
class PlainImplement : public CImplement {
public:
  PlainImplement(CString name, CXMLMachineFile& file) : CImplement(name, file) { CImplement::SetupPOIs(); }
  CString Identifier() const override { return L"Plain"; }
  bool SlopeFixed() override { return false; }

  using CImplement::SignedDistance;
  void SetRightSidePrimary(bool right) { m_rightSidePrimary = right; }
  void SetSensorOffsets(double above, double ahead, double right)
  {
    m_sensorAbove = above, m_sensorAhead = ahead, m_sensorRight = right;
  }
  void SetMachineMainSlope(double slope) { m_machineMainSlope = slope; }
  void SetDepthError(double error) { m_depthElevationError = error; }
  void SetWithin(bool within) { m_withinDesignArea = within; }
  void SetDesign(double cross, double main) { m_designCrossSlope = cross, m_designMainSlope = main; }
  void SetError(double error) { StoreElevationError(error); }
  void SetSendFlags(bool crossAsSetpoint, bool mainFlag, bool elevationFlag)
  {
    m_crossSlopeAsSetpoint = crossAsSetpoint, m_mainSlopeSendFlag = mainFlag, m_elevationSendFlag = elevationFlag;
  }
  void SetSendModeValue(int mode) { m_sendMode = mode; }
  double BestFitOffset() const { return m_bestFitOffset; }
};

} // namespace implementtest
