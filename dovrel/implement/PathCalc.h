// CPathCalc: how a moving point travels -- bearing, grade and horizontal velocity from a
// least-squares line through its most recent accepted positions -- and where it will be a given
// time ahead. Jumps faster than the maximum horizontal or vertical velocity are dropped, moves
// below the tolerance count as standing still, a turn beyond the maximum bearing deviation
// restarts the fit from the newest point and a gap of more than ten update intervals restarts it
// altogether. A separate ring keeps every raw position for averaging.
//
// Each position sensor owns one and feeds it from its read thread; the estimator has no lock of
// its own (its owner serialises updates and reads). Its arrays are fixed, so no update allocates.
// Times come from the clock given with SetClock (the system's by default).
#pragma once

#include "platform/base/WinTypes.h"
#include "tessam/GeoLine.h"
#include "zentha/GeoTypes.h"

#include <memory>

class CGeo7PTrans;
class CSensorClock;

class CPathCalc {
public:
  static constexpr int kMaxPositions = 50;

  CPathCalc();
  CPathCalc(const CPathCalc& other);
  CPathCalc& operator=(const CPathCalc& other);
  virtual ~CPathCalc();

  // Empties the fit; with an origin, later positions are held relative to it.
  void Reset(bool keepBearing, geo_nee* origin);
  void UpdatePosition(CGeoPoint& position, double tolerance);
  // Always true: `out` is the last position, carried along the path when the fit is recent.
  bool ExtrapolatePosition(unsigned long aheadMs, double slopeAngle, CGeoPoint& out);
  // Always true: means of the last raw positions (0 or less: the last accepted position).
  bool avgPosition(int horizontalCount, int verticalCount, CGeoPoint& out);

  void SetExpectedUpdateRate(unsigned long ms) { m_expectedUpdateRate = static_cast<unsigned>(ms); }
  void SetMaxExpectedVelocities(double horizontal, double vertical);
  void SetMaxRegressionCount(int count);
  void SetMinRegressionCount(int count);
  void SetMinPosTolerance(double tolerance) { m_minPosTolerance = tolerance; }
  void SetMaxBearingDeviation(double deviation) { m_maxBearingDeviation = deviation; }
  void SetClock(const CSensorClock* clock);

  double Grade() const { return m_grade; }
  double Bearing() const { return m_bearing; }
  void SetBearing(double bearing) { m_bearing = bearing; }
  double Velocity() const { return m_velocity; }
  double Acceleration() const { return m_acceleration; }
  int MaxRegressionCount() const { return m_maxRegressionCount; }
  int MinRegressionCount() const { return m_minRegressionCount; }
  int CurrentRegressionCount() const { return m_currentRegressionCount; }
  double MinPosTolerance() const { return m_minPosTolerance; }
  double GetMaxBearingDeviation() const { return m_maxBearingDeviation; }
  // Milliseconds since the point last stood still (or since the fit started).
  unsigned GetElapsedMsInMotion() const;

private:
  void SetSumsFrom(const geo_nee& p);
  void AddToSums(const geo_nee& p, double sign);
  void ToWorld(const geo_nee& local, CGeoPoint& out);
  DWORD Now() const;

  double m_grade = 0.0;
  double m_bearing = 0.0;
  double m_velocity = 0.0;
  double m_acceleration = 0.0;
  unsigned m_lastUpdateTick = 0;
  geo_nee m_lastPosition{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  std::unique_ptr<CGeo7PTrans> m_localFrame;
  CGeoLine m_pathLine;
  geo_nee m_positions[kMaxPositions]{};
  unsigned m_times[kMaxPositions]{};
  int m_currentRegressionCount = 0;
  int m_maxRegressionCount = 20;
  int m_minRegressionCount = 2;
  double m_sumE = 0.0;
  double m_sumN = 0.0;
  double m_sumEN = 0.0;
  double m_sumE2 = 0.0;
  double m_sumN2 = 0.0;
  double m_minE = 0.0;
  double m_minN = 0.0;
  double m_maxE = 0.0;
  double m_maxN = 0.0;
  unsigned m_expectedUpdateRate = 100;
  double m_maxHorzVelocity = 15.0;
  double m_maxVertVelocity = 3.0;
  double m_minPosTolerance = 0.005;
  double m_maxBearingDeviation = 2.356194490192345;
  DWORD m_resetTick = 0;
  DWORD m_motionTick = 0;
  geo_nee m_raw[kMaxPositions]{};
  int m_rawIndex = 0;
  const CSensorClock* m_clock;
};
