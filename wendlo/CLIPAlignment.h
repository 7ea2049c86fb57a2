// CLIP road files read straight into a road: horizontal alignments (".PLT") and vertical
// profiles (".ALZ"). Both append elements to the road's horizontal or vertical alignment.
#pragma once

class CGeoRoad;

class CCLIPHorizontalCls {
public:
  CCLIPHorizontalCls();
  // Appends the file's points as elements after a start at its first point; false when the file
  // cannot be opened, the road is null, a line is longer than 1024 bytes or a read fails (what
  // was added before stays). A line holding a value that is no finite number ("nan", "inf",
  // beyond the range of a double) is left out and logged.
  bool ReadFromFile(const wchar_t* path, CGeoRoad* road);

  double m_station, m_previousStation;
  double m_east, m_previousEast;
  double m_north, m_previousNorth;
  double m_azimuth, m_previousAzimuth; // gon
  double m_radius, m_previousRadius;   // 0 for a straight; the sign gives the turning direction
  double m_spiral, m_previousSpiral;   // 0 when no spiral ends at the point
};

class CCLIPVerticalCls {
public:
  CCLIPVerticalCls();
  // Appends the file's intersection points and curves; false as the horizontal reader. A line
  // that does not begin with a number ends the reading successfully; one holding a value that is
  // no finite number is left out and logged.
  bool ReadFromFile(const wchar_t* path, CGeoRoad* road);

  double m_station, m_previousStation;
  double m_grade, m_previousGrade; // percent
  double m_curve, m_previousCurve;
  double m_elevation, m_previousElevation;
};
