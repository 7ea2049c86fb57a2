// The defining values of one point of vertical intersection (PVI) of a road profile: a plain PVI
// (an abrupt change of grade), or a PVI smoothed by a symmetric parabola or a circular curve of
// the given horizontal length, centred on the PVI station. The road derives everything else.
#pragma once

// Kinds of vertical element.
enum georoad_VertElementType : int {
  georoad_VertPoint = 0,
  georoad_VertSymParabola = 1,
  georoad_VertCircular = 2,
  georoad_VertNone = 3, // the answer for an index out of range
};

class CGeoVertPoint {
public:
  CGeoVertPoint() = default;
  CGeoVertPoint(double station, double elevation) { Set(station, elevation); }
  virtual ~CGeoVertPoint() = default;

  void Set(double station, double elevation)
  {
    m_station = station;
    m_elevation = elevation;
  }
  double Station() const { return m_station; }
  double Elevation() const { return m_elevation; }

private:
  double m_station = 0.0;
  double m_elevation = 0.0;
};

class CGeoVertSymParabola {
public:
  CGeoVertSymParabola() = default;
  CGeoVertSymParabola(double pviStation, double pviElevation, double length) { Set(pviStation, pviElevation, length); }
  virtual ~CGeoVertSymParabola() = default;

  void Set(double pviStation, double pviElevation, double length)
  {
    m_station = pviStation;
    m_elevation = pviElevation;
    m_length = length;
  }
  double StationPVI() const { return m_station; }
  double ElevationPVI() const { return m_elevation; }
  double CurveLength() const { return m_length; }

  // Formulas of the parabola; the grades are in whatever unit the caller uses for both.
  // Curve length for the K value: k * (gradeA - gradeB).
  static double GetParabolaLength(double k, double gradeA, double gradeB);
  // K value for the length: 2 * x / (gradeA - gradeB).
  static double GetKvConstant(double x, double gradeA, double gradeB);
  // Distance of the curve from the PVI for the K value: k * (gradeA - gradeB)^2 / 8.
  static double GetPVIElevation(double k, double gradeA, double gradeB);
  // K value for that distance: 800 * e / (gradeA - gradeB)^2.
  static double GetKvConstantByElevation(double e, double gradeA, double gradeB);

private:
  double m_station = 0.0;
  double m_elevation = 0.0;
  double m_length = 0.0;
};

class CGeoVertCircular {
public:
  CGeoVertCircular() = default;
  CGeoVertCircular(double pviStation, double pviElevation, double length) { Set(pviStation, pviElevation, length); }
  virtual ~CGeoVertCircular() = default;

  void Set(double pviStation, double pviElevation, double length)
  {
    m_station = pviStation;
    m_elevation = pviElevation;
    m_length = length;
  }
  double StationPVI() const { return m_station; }
  double ElevationPVI() const { return m_elevation; }
  double CurveLength() const { return m_length; }

private:
  double m_station = 0.0;
  double m_elevation = 0.0;
  double m_length = 0.0;
};
