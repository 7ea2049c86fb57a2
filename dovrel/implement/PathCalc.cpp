/*
 * Turns a stream of positions into bearing, grade and speed of travel by fitting a straight line
 * through the latest accepted ones. UpdatePosition takes a position into the local frame, tests
 * it, keeps running sums and refits the line; ExtrapolatePosition and avgPosition read that state
 * and return to world coordinates through ToWorld. Reset empties the history and, given an origin,
 * moves the local frame in which the stored positions are expressed. Times are millisecond ticks
 * from the clock.
 */
#include "dovrel/implement/PathCalc.h"

#include "dovrel/sensor/SensorClock.h"
#include "morvath/Geo7PTrans.h"
#include "zentha/Geodesy.h"

#include <algorithm>
#include <cmath>

CPathCalc::CPathCalc() : m_localFrame(std::make_unique<CGeo7PTrans>()), m_clock(&CSensorClock::System())
{
  for (int i = 0; i <= m_maxRegressionCount && i < kMaxPositions; ++i)
    m_raw[i] = geo_nee{0.0, 0.0, 0.0};
  Reset(false, nullptr);
}

// The frame must exist before the assignment, which copies into the object behind m_localFrame
// instead of replacing the pointer.
CPathCalc::CPathCalc(const CPathCalc& other) : m_localFrame(std::make_unique<CGeo7PTrans>())
{
  *this = other;
}

CPathCalc& CPathCalc::operator=(const CPathCalc& other)
{
  if (this == &other)
    return *this;
  m_grade = other.m_grade;
  m_bearing = other.m_bearing;
  m_velocity = other.m_velocity;
  m_acceleration = other.m_acceleration;
  m_lastUpdateTick = other.m_lastUpdateTick;
  m_lastPosition = other.m_lastPosition;
  *m_localFrame = *other.m_localFrame;
  m_pathLine = other.m_pathLine;
  std::copy(std::begin(other.m_positions), std::end(other.m_positions), std::begin(m_positions));
  std::copy(std::begin(other.m_times), std::end(other.m_times), std::begin(m_times));
  m_currentRegressionCount = other.m_currentRegressionCount;
  m_maxRegressionCount = other.m_maxRegressionCount;
  m_minRegressionCount = other.m_minRegressionCount;
  m_sumE = other.m_sumE;
  m_sumN = other.m_sumN;
  m_sumEN = other.m_sumEN;
  m_sumE2 = other.m_sumE2;
  m_sumN2 = other.m_sumN2;
  m_minE = other.m_minE;
  m_minN = other.m_minN;
  m_maxE = other.m_maxE;
  m_maxN = other.m_maxN;
  m_expectedUpdateRate = other.m_expectedUpdateRate;
  m_maxHorzVelocity = other.m_maxHorzVelocity;
  m_maxVertVelocity = other.m_maxVertVelocity;
  m_minPosTolerance = other.m_minPosTolerance;
  m_maxBearingDeviation = other.m_maxBearingDeviation;
  m_resetTick = other.m_resetTick;
  m_motionTick = other.m_motionTick;
  std::copy(std::begin(other.m_raw), std::end(other.m_raw), std::begin(m_raw));
  m_rawIndex = other.m_rawIndex;
  // Both objects now use the same clock, which has to outlive them.
  m_clock = other.m_clock;
  return *this;
}

CPathCalc::~CPathCalc() = default;

void CPathCalc::SetClock(const CSensorClock* clock)
{
  m_clock = clock ? clock : &CSensorClock::System();
}

DWORD CPathCalc::Now() const
{
  return m_clock->TickCount();
}

void CPathCalc::Reset(bool keepBearing, geo_nee* origin)
{
  m_velocity = 0.0;
  if (!keepBearing)
    m_bearing = 0.0;
  m_grade = 0.0;
  m_acceleration = 0.0;
  m_currentRegressionCount = 0;
  // The sums of squares need no clearing: the first position accepted after a reset overwrites all
  // five sums through SetSumsFrom.
  m_sumE = m_sumN = m_sumEN = 0.0;
  m_lastPosition = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (origin)
    *m_localFrame = CGeo7PTrans(origin->east, origin->north, origin->elev);
  // Zero means no update yet, which ExtrapolatePosition tests for.
  m_lastUpdateTick = 0;
  m_resetTick = Now();
}

void CPathCalc::SetMaxExpectedVelocities(double horizontal, double vertical)
{
  m_maxHorzVelocity = horizontal;
  m_maxVertVelocity = vertical;
}

void CPathCalc::SetMaxRegressionCount(int count)
{
  m_maxRegressionCount = std::min(count, kMaxPositions);
  if (m_currentRegressionCount > m_maxRegressionCount)
    m_currentRegressionCount = m_maxRegressionCount;
}

void CPathCalc::SetMinRegressionCount(int count)
{
  m_minRegressionCount = std::min(count, kMaxPositions);
}

unsigned CPathCalc::GetElapsedMsInMotion() const
{
  // Counts from the last standstill or the last start of a new history, since both set
  // m_motionTick.
  return Now() - m_motionTick;
}

void CPathCalc::SetSumsFrom(const geo_nee& p)
{
  m_sumE = p.east;
  m_sumN = p.north;
  m_sumEN = p.east * p.north;
  m_sumE2 = p.east * p.east;
  m_sumN2 = p.north * p.north;
}

// A sign of 1.0 takes a position into the sums and -1.0 takes it out again, which avoids adding up
// the whole history on each update.
void CPathCalc::AddToSums(const geo_nee& p, double sign)
{
  m_sumE += sign * p.east;
  m_sumN += sign * p.north;
  m_sumEN += sign * p.east * p.north;
  m_sumE2 += sign * p.east * p.east;
  m_sumN2 += sign * p.north * p.north;
}

void CPathCalc::ToWorld(const geo_nee& local, CGeoPoint& out)
{
  CGeoPoint world(local);
  world.GridTransform(*m_localFrame);
  out = world;
}

void CPathCalc::UpdatePosition(CGeoPoint& position, double tolerance)
{
  const unsigned now = Now();
  CGeoPoint local(position);
  // With an origin near the work the local coordinates stay small, so the products in the sums
  // keep the digits that the fit's subtractions need.
  local.GridUntransform(*m_localFrame);
  geo_nee p{};
  local.GetGrid(p);

  // The raw ring holds every position, accepted or not.
  if (m_maxRegressionCount > 0) {
    if (++m_rawIndex >= m_maxRegressionCount)
      m_rawIndex = 0;
    m_raw[m_rawIndex] = p;
  }

  // The tick count wraps after 49.7 days: the time since the last update is an unsigned
  // difference, right across the wrap.
  if (now - m_lastUpdateTick > 10u * m_expectedUpdateRate)
    m_currentRegressionCount = 0;

  int& n = m_currentRegressionCount;
  if (n > 0) {
    const geo_nee& q = m_positions[n - 1];
    const double dt = static_cast<double>(static_cast<unsigned>(now - m_times[n - 1]));
    const double d = geo_horz_dist(q, p);
    // Distance times 1000 over milliseconds gives a speed per second: 0.5 in 100 ms is 5. A
    // rejected position leaves m_lastUpdateTick alone, so if the jumps go on, the gap test above
    // finally empties the history and the new place is accepted.
    if (d * 1000.0 / dt > m_maxHorzVelocity || std::fabs(q.elev - p.elev) * 1000.0 / dt > m_maxVertVelocity)
      return; // implausible jump
    // Standstill: the position is not stored, so bearing and grade hold and noise does not turn
    // the line. The distance is measured from the last stored position, so slow creep adds up
    // until it passes the tolerance.
    if (d < std::max(tolerance, m_minPosTolerance)) {
      m_lastPosition.elev = p.elev;
      m_lastUpdateTick = now;
      m_velocity = 0.0;
      m_motionTick = now;
      return;
    }
  }

  if (n > 1) {
    CGeoLine move{CGeoPoint(m_lastPosition), CGeoPoint(p)};
    // On a sharp turn the older positions would drag the fit toward the old direction. Only the
    // newest stored one is kept, and the new line starts from there.
    if (m_pathLine.GridDivergence(move) > m_maxBearingDeviation) {
      m_positions[0] = m_positions[n - 1];
      m_times[0] = m_times[n - 1];
      n = 1;
      SetSumsFrom(m_positions[0]);
    }
  }

  m_lastPosition = p;
  m_lastUpdateTick = now;

  if (n >= m_maxRegressionCount && n > 0) {
    // The oldest position must leave the sums before the shift overwrites it.
    AddToSums(m_positions[0], -1.0);
    std::copy(m_positions + 1, m_positions + n, m_positions);
    std::copy(m_times + 1, m_times + n, m_times);
    --n;
  }

  m_positions[n] = p;
  m_times[n] = now;
  ++n;
  if (n == 1) {
    SetSumsFrom(p);
    m_velocity = 0.0;
    m_motionTick = now;
    return;
  }

  // The extent is rebuilt from scratch because a dropped position may have held one of the
  // extremes.
  m_minE = m_minN = 1e308;
  m_maxE = m_maxN = -1e308;
  for (int i = 0; i < n; ++i) {
    m_minE = std::min(m_minE, m_positions[i].east);
    m_maxE = std::max(m_maxE, m_positions[i].east);
    m_minN = std::min(m_minN, m_positions[i].north);
    m_maxN = std::max(m_maxN, m_positions[i].north);
  }
  AddToSums(p, 1.0);
  const double count = n;
  // Least squares over the axis with the wider extent, as a line running along the other axis
  // would have no finite slope. For east/north points 0/0, 2/1 and 4/2, c is 3 * 10 - 3 * 6 = 12
  // and d is 3 * 20 - 6 * 6 = 24, so b = 0.5, a = 0, and the line runs from 0/0 to 4/2.
  const double c = count * m_sumEN - m_sumN * m_sumE;

  geo_nee start{}, end{};
  if (m_maxE - m_minE > m_maxN - m_minN) {
    // Northing as a function of easting.
    const double d = count * m_sumE2 - m_sumE * m_sumE;
    // Guards the division when the points nearly coincide. For two points d is the square of their
    // separation on this axis, so the limit corresponds to 0.001.
    if (std::fabs(d) < 1e-6) {
      start = {m_minN, m_minE, 0.0};
      end = {m_maxN, m_maxE, 0.0};
    } else {
      const double b = c / d;
      const double a = (m_sumN - b * m_sumE) / count;
      start = {a + b * m_minE, m_minE, 0.0};
      end = {a + b * m_maxE, m_maxE, 0.0};
    }
  } else {
    // Easting as a function of northing.
    const double d = count * m_sumN2 - m_sumN * m_sumN;
    if (std::fabs(d) < 1e-6) {
      start = {m_minN, m_minE, 0.0};
      end = {m_maxN, m_maxE, 0.0};
    } else {
      const double b = c / d;
      const double a = (m_sumE - b * m_sumN) / count;
      start = {m_minN, a + b * m_minN, 0.0};
      end = {m_maxN, a + b * m_maxN, 0.0};
    }
  }
  m_pathLine.Set(CGeoPoint(start), CGeoPoint(end));

  // Point the line in the direction of travel.
  CGeoPoint last(m_lastPosition);
  CGeoPoint oldest(m_positions[0]);
  // The fit runs from the low to the high coordinate whatever the travel. For a machine going west
  // the newest position has the smaller station, and without the swap the bearing would be off by
  // half a turn.
  if (m_pathLine.GridStation(last) < m_pathLine.GridStation(oldest))
    m_pathLine.Set(CGeoPoint(end), CGeoPoint(start));

  if (n >= m_minRegressionCount) {
    // At least two positions are stored here, since the case of one has returned above, so this
    // index is valid even for a minimum count below 2.
    const geo_nee& previous = m_positions[n - 2];
    const double dt = static_cast<double>(static_cast<unsigned>(now - m_times[n - 2]));
    const double v = geo_horz_dist(previous, m_lastPosition) * 1000.0 / dt;
    if (v < m_maxHorzVelocity)
      m_velocity = v;
    m_bearing = m_pathLine.GridAzimuth();
    // The fitted line has zero elevations, so the grade is taken between the oldest and the newest
    // position instead.
    CGeoLine travelled{oldest, last};
    m_grade = travelled.GeoidGrade();
  }
}

bool CPathCalc::ExtrapolatePosition(unsigned long aheadMs, double slopeAngle, CGeoPoint& out)
{
  const unsigned now = Now();
  // When updates have stopped for over three expected intervals, the last position is returned
  // unmoved rather than carried on at an outdated speed.
  if (aheadMs == 0 || m_lastUpdateTick == 0 || now - m_lastUpdateTick > 3u * m_expectedUpdateRate) {
    ToWorld(m_lastPosition, out);
    return true;
  }
  // The time already passed since the update counts too: 40 ms old, 100 ms ahead and a velocity of
  // 2 give 0.28.
  const double distance = static_cast<double>(now - m_lastUpdateTick + aheadMs) * m_velocity / 1000.0;
  CGeoPoint p(m_lastPosition);
  if (m_currentRegressionCount > 1) {
    // Starting from the foot on the fitted line removes the sideways scatter of the last position;
    // its elevation is kept.
    CGeoPoint foot;
    m_pathLine.GridHorzPoint(m_pathLine.GridStation(p), foot);
    p.SetGrid(foot.Northing(), foot.Easting(), m_lastPosition.elev);
  }
  CGeoLine ahead(p, m_bearing, distance, slopeAngle);
  geo_nee end{};
  ahead.EndPt().GetGrid(end);
  ToWorld(end, out);
  return true;
}

bool CPathCalc::avgPosition(int horizontalCount, int verticalCount, CGeoPoint& out)
{
  // A count of zero keeps the last accepted value for that part, so height can be averaged without
  // the horizontal position, or the reverse.
  ToWorld(m_lastPosition, out);
  if (horizontalCount == 0 && verticalCount == 0)
    return true;
  const int max = std::max(m_maxRegressionCount, 1);
  horizontalCount = std::min(horizontalCount, max);
  verticalCount = std::min(verticalCount, max);
  // Walks back from the newest raw entry and wraps at the start of the ring: with a length of 5,
  // newest index 1 and a count of 3, it reads 1, 0 and 4. Positions rejected as jumps are in the
  // ring and so enter the mean.
  auto mean = [&](int count, auto field) {
    double sum = 0.0;
    int index = m_rawIndex;
    for (int i = 0; i < count; ++i) {
      sum += m_raw[index].*field;
      index = index == 0 ? max - 1 : index - 1;
    }
    return sum / count;
  };
  geo_nee result = m_lastPosition;
  if (horizontalCount > 0) {
    result.north = mean(horizontalCount, &geo_nee::north);
    result.east = mean(horizontalCount, &geo_nee::east);
  }
  if (verticalCount > 0)
    result.elev = mean(verticalCount, &geo_nee::elev);
  ToWorld(result, out);
  return true;
}
