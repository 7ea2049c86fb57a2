// CSnowPlough: the blade of a snow groomer, a fixed blade placed by one or two antennas on the
// groomer ("Snow Groomer Right Antenna" and "Snow Groomer Left Antenna") and guided to the
// design by its main-fall slope, cross slope and elevation; it reports the elevation errors at
// its middle and at both edges. It runs no blade control of its own.
#pragma once

#include "dovrel/implement/FixedBlade.h"

class CSnowPlough : public CFixedBlade {
public:
  static constexpr const wchar_t* kRightAntenna = L"Snow Groomer Right Antenna";
  static constexpr const wchar_t* kLeftAntenna = L"Snow Groomer Left Antenna";

  CSnowPlough(CString name, CXMLMachineFile& file);
  ~CSnowPlough() override;

  static CString StaticIdentifier() { return L"Snow Plough"; }
  CString Identifier() const override;
  // The elevation error at the control point and at both edges; unset outside the design.
  bool CalcControlData(CGeoSurfaceIterator* iterator) override;
  bool GetCrossSlope(double& slope) override;
  bool GetMainSlope(double& slope) override;
  // The base record; then intersections along the blade's attitude.
  void UpdateParametersFromXML(CXMLMachineFile& file) override;
  // The frame from the antenna position for every antenna; the slopes are not kept.
  void UpdateTrans(CGeoPoint& position, CString name, double mainSlope, double secondSlope, bool flag, double c,
                   double d) override;
  // Middle: the control point's error; left (and left-and-right): the left edge's; right: the
  // right edge's; any other mount: unset.
  double GetElevation(SensorMountPoint mountPoint) override;
  void SetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  // Right, then left, when both antennas are set; else the one antenna.
  void GetAntennaOffsets(std::vector<XMLOffset3D>& offsets) override;
  // The base calculation; the edge lines from each edge to the design along the blade's attitude.
  bool CalcMainFallSlopeElev(CGeoSurfaceIterator* iterator) override;

  double Height() const { return m_height; }
  void SetHeight(double height) { m_height = height; }
  double ScoopWidth() const { return m_scoopWidth; }
  void SetScoopWidth(double width) { m_scoopWidth = width; }
  double ScoopHeight() const { return m_scoopHeight; }
  void SetScoopHeight(double height) { m_scoopHeight = height; }

private:
  // The slopes the design intersections use: 0 and 0 in vertical mode.
  void IntersectionSlopes(double& main, double& cross);
  // The signed slope length of an edge line, unset when the line is not whole.
  static double EdgeElevation(CGeoLine& line);

  double m_leftElevation = 2e-308;
  double m_rightElevation = 2e-308;
  double m_height = 1.0;
  double m_scoopWidth = 0.7;
  double m_scoopHeight = 0.7;
};
