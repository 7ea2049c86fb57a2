/*
 * Turns rotations, shifts and scales into a matrix and a shift vector, then applies them to grid
 * points in place. Set computes everything derived from the parameters; Transform and Untransform
 * choose the forward or reverse step from the inverted flag, so inverting needs no matrix work.
 * Both steps write to the scratch vectors m_in and m_out, which is why the public methods hold the
 * lock around them and the private steps take none.
 */
#include "morvath/Geo7PTrans.h"

#include "platform/base/Sync.h"

#include <cmath>
#include <numbers>

namespace {

// Holds a critical section for the lifetime of the scope.
class LockScope {
public:
  explicit LockScope(CRITICAL_SECTION& cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
  ~LockScope() { LeaveCriticalSection(&m_cs); }
  LockScope(const LockScope&) = delete;
  LockScope& operator=(const LockScope&) = delete;

private:
  CRITICAL_SECTION& m_cs;
};

} // namespace

// Every other constructor delegates here, so the lock exists before Set or the assignment enters
// it.
CGeo7PTrans::CGeo7PTrans() : m_lock(new CRITICAL_SECTION)
{
  InitializeCriticalSection(m_lock);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      m_m[r][c] = r == c ? 1.0 : 0.0;
    m_t[r] = m_out[r] = m_in[r] = 0.0;
  }
}

CGeo7PTrans::CGeo7PTrans(const geo_nee& origin, double rotX, double rotY, double rotZ, double shiftX,
                         double shiftY, double shiftZ, double scale, double scaleY, double scaleZ)
    : CGeo7PTrans()
{
  Set(origin, rotX, rotY, rotZ, shiftX, shiftY, shiftZ, scale, scaleY, scaleZ);
}

CGeo7PTrans::CGeo7PTrans(double shiftX, double shiftY, double shiftZ) : CGeo7PTrans()
{
  Set({0.0, 0.0, 0.0}, 0.0, 0.0, 0.0, shiftX, shiftY, shiftZ, 1.0, 0.0, 0.0);
}

CGeo7PTrans::CGeo7PTrans(const geo_nee& origin, double rotZ) : CGeo7PTrans()
{
  Set(origin, 0.0, 0.0, rotZ, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0);
}

CGeo7PTrans::CGeo7PTrans(const CGeo7PTrans& other) : CGeo7PTrans()
{
  *this = other;
}

CGeo7PTrans& CGeo7PTrans::operator=(const CGeo7PTrans& other)
{
  if (this == &other)
    return *this;
  LockScope lock(*m_lock);
  CopyFrom(other);
  return *this;
}

// Leaves out the lock, which stays each object's own, and the scratch vectors, whose contents
// matter only within one call. The caller holds this object's lock.
void CGeo7PTrans::CopyFrom(const CGeo7PTrans& other)
{
  m_origin = other.m_origin;
  m_rotX = other.m_rotX;
  m_rotY = other.m_rotY;
  m_rotZ = other.m_rotZ;
  m_shiftX = other.m_shiftX;
  m_shiftY = other.m_shiftY;
  m_shiftZ = other.m_shiftZ;
  m_scaleSquared = other.m_scaleSquared;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c)
      m_m[r][c] = other.m_m[r][c];
    m_t[r] = other.m_t[r];
    m_rowWeight[r] = other.m_rowWeight[r];
  }
  m_null = other.m_null;
  m_inverted = other.m_inverted;
}

CGeo7PTrans::~CGeo7PTrans()
{
  DeleteCriticalSection(m_lock);
  delete m_lock;
}

void CGeo7PTrans::Set(const geo_nee& origin, double rotX, double rotY, double rotZ, double shiftX,
                      double shiftY, double shiftZ, double scale, double scaleY, double scaleZ)
{
  LockScope lock(*m_lock);
  m_origin = origin;
  m_rotX = rotX;
  m_rotY = rotY;
  m_rotZ = rotZ;
  m_shiftX = shiftX;
  m_shiftY = shiftY;
  m_shiftZ = shiftZ;
  const double s1 = scale;
  const double s2 = scaleY != 0.0 ? scaleY : scale;
  const double s3 = scaleZ != 0.0 ? scaleZ : scale;
  const double cx = std::cos(rotX), sx = std::sin(rotX);
  const double cy = std::cos(rotY), sy = std::sin(rotY);
  const double cz = std::cos(rotZ), sz = std::sin(rotZ);
  // Rows give east, north and elevation. For rotZ of a quarter turn and scale 1, m_m[0][1] is 1
  // and m_m[1][0] is -1, so a point 10 north of the origin lands 10 east of it.
  m_m[0][0] = s1 * cz * cy;
  m_m[0][1] = s1 * (cz * sy * sx + cx * sz);
  m_m[0][2] = s1 * (sx * sz - cz * sy * cx);
  m_m[1][0] = -s2 * cy * sz;
  m_m[1][1] = s2 * (cz * cx - sz * sy * sx);
  m_m[1][2] = s2 * (sz * sy * cx + cz * sx);
  m_m[2][0] = s3 * sy;
  m_m[2][1] = -s3 * cy * sx;
  m_m[2][2] = s3 * cy * cx;
  m_t[0] = shiftX;
  m_t[1] = shiftY;
  m_t[2] = shiftZ;
  m_scaleSquared = scale * scale;
  m_rowWeight[0] = 1.0;
  // Lets the reverse step undo a separate row scale. With scale 2, scaleY 4 and no rotation the
  // weight is 4 / 16 = 0.25: a north offset of 3 goes forward to 12 and back as 12 * 0.25 * 4 / 4
  // = 3.
  m_rowWeight[1] = s2 != 0.0 ? m_scaleSquared / (s2 * s2) : 1.0;
  m_rowWeight[2] = s3 != 0.0 ? m_scaleSquared / (s3 * s3) : 1.0;
  m_null = rotX == 0.0 && rotY == 0.0 && rotZ == 0.0 && shiftX == 0.0 && shiftY == 0.0 && shiftZ == 0.0 &&
           s1 == 1.0 && s2 == 1.0 && s3 == 1.0;
  // New parameters start in the forward direction, even on an object that was inverted.
  m_inverted = false;
}

bool CGeo7PTrans::Skips(const geo_nee& p) const
{
  return m_null || p.north == GEO_UNSET || p.east == GEO_UNSET || p.elev == GEO_UNSET;
}

void CGeo7PTrans::ForwardTransform(geo_nee& p)
{
  if (Skips(p))
    return;
  m_in[0] = p.east - m_origin.east;
  m_in[1] = p.north - m_origin.north;
  m_in[2] = p.elev - m_origin.elev;
  for (int r = 0; r < 3; ++r)
    m_out[r] = m_m[r][0] * m_in[0] + m_m[r][1] * m_in[1] + m_m[r][2] * m_in[2] + m_t[r];
  p.east = m_origin.east + m_out[0];
  p.north = m_origin.north + m_out[1];
  p.elev = m_origin.elev + m_out[2];
}

void CGeo7PTrans::ReverseTransform(geo_nee& p)
{
  if (Skips(p))
    return;
  // The shift comes off first, as it went on last. The weights must precede the transposed product
  // because they belong to the rows of the forward matrix.
  m_in[0] = (p.east - m_origin.east - m_t[0]) * m_rowWeight[0];
  m_in[1] = (p.north - m_origin.north - m_t[1]) * m_rowWeight[1];
  m_in[2] = (p.elev - m_origin.elev - m_t[2]) * m_rowWeight[2];
  for (int c = 0; c < 3; ++c)
    m_out[c] = (m_m[0][c] * m_in[0] + m_m[1][c] * m_in[1] + m_m[2][c] * m_in[2]) / m_scaleSquared;
  p.east = m_origin.east + m_out[0];
  p.north = m_origin.north + m_out[1];
  p.elev = m_origin.elev + m_out[2];
}

void CGeo7PTrans::Transform(geo_nee& p)
{
  LockScope lock(*m_lock);
  if (m_inverted)
    ReverseTransform(p);
  else
    ForwardTransform(p);
}

void CGeo7PTrans::Untransform(geo_nee& p)
{
  LockScope lock(*m_lock);
  if (m_inverted)
    ForwardTransform(p);
  else
    ReverseTransform(p);
}

void CGeo7PTrans::RotateVector(geo_vector& v)
{
  LockScope lock(*m_lock);
  if (m_null)
    return;
  m_in[0] = v.x - m_origin.east;
  m_in[1] = v.y - m_origin.north;
  m_in[2] = v.z - m_origin.elev;
  if (m_inverted)
    for (int r = 0; r < 3; ++r)
      m_in[r] *= m_rowWeight[r];
  for (int i = 0; i < 3; ++i)
    m_out[i] = m_inverted ? (m_m[0][i] * m_in[0] + m_m[1][i] * m_in[1] + m_m[2][i] * m_in[2]) / m_scaleSquared
                          : m_m[i][0] * m_in[0] + m_m[i][1] * m_in[1] + m_m[i][2] * m_in[2];
  v = {m_out[0], m_out[1], m_out[2]};
}

bool CGeo7PTrans::GetEulerAnglesNED(double& a, double& b, double& c)
{
  LockScope lock(*m_lock);
  constexpr double halfPi = std::numbers::pi / 2.0;
  // Rounding can push the element just past 1; asin would then give NaN.
  const double m21 = std::fmax(-1.0, std::fmin(1.0, m_m[2][1]));
  // asin reads the element as a plain sine, which holds when the third row has scale 1. With only
  // rotZ = 0.2 set, a and b come out 0 and c 0.2.
  b = std::asin(m21);
  if (b > -halfPi && b < halfPi) {
    a = std::atan2(-m_m[2][0], m_m[2][2]);
    c = std::atan2(m_m[0][1], m_m[1][1]);
    return true;
  }
  // At a quarter turn the elements used above vanish and only a combination of a and c is defined:
  // a is set to 0, c takes the whole turn, and false tells the caller.
  a = 0.0;
  c = b <= -halfPi ? std::atan2(m_m[0][2], m_m[0][0]) : -std::atan2(m_m[0][2], m_m[0][0]);
  return false;
}

// The copy is the forward matrix with its scales included, whatever the inverted flag says.
void CGeo7PTrans::GetKRot(double (&m)[3][3])
{
  LockScope lock(*m_lock);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      m[r][c] = m_m[r][c];
}
