// Three-dimensional similarity (Helmert) transformation about an origin: three rotations, three
// shifts and a scale, with an optional separate scale per output axis. Grid points enter as the
// vector (east, north, elev). Angles are radians, the scale a plain factor.
//
// Each object guards its scratch storage with its own critical section, so one object may be
// used from several threads.
#pragma once

#include "zentha/GeoTypes.h"

struct CRITICAL_SECTION;

class CGeo7PTrans {
public:
  // The identity: null, not inverted.
  CGeo7PTrans();
  CGeo7PTrans(const geo_nee& origin, double rotX, double rotY, double rotZ, double shiftX, double shiftY,
              double shiftZ, double scale, double scaleY, double scaleZ);
  // A pure shift.
  CGeo7PTrans(double shiftX, double shiftY, double shiftZ);
  // A rotation about the vertical axis through origin; positive turns directions clockwise.
  CGeo7PTrans(const geo_nee& origin, double rotZ);
  CGeo7PTrans(const CGeo7PTrans& other);
  CGeo7PTrans& operator=(const CGeo7PTrans& other);
  virtual ~CGeo7PTrans();

  // scaleY and scaleZ of 0 mean "the same as scale". The matrix is
  // diag(scale, scaleY, scaleZ) * Rz * Ry * Rx.
  void Set(const geo_nee& origin, double rotX, double rotY, double rotZ, double shiftX, double shiftY,
           double shiftZ, double scale, double scaleY, double scaleZ);

  // Points with any unset field pass unchanged, as they do through a null transformation.
  void Transform(geo_nee& p);
  void Untransform(geo_nee& p);
  void Invert() { m_inverted = !m_inverted; }
  // Rotates (and scales) v - origin; the translation is not applied, the origin not added back.
  void RotateVector(geo_vector& v);
  bool GetEulerAnglesNED(double& a, double& b, double& c);
  void GetKRot(double (&m)[3][3]);

  double RotX() const { return m_rotX; }
  double RotY() const { return m_rotY; }
  double RotZ() const { return m_rotZ; }
  double ShiftX() const { return m_shiftX; }
  double ShiftY() const { return m_shiftY; }
  double ShiftZ() const { return m_shiftZ; }
  const geo_nee& Origin() const { return m_origin; }
  bool IsNullTransform() const { return m_null; }
  bool IsInverted() const { return m_inverted; }
  double GetScaleSquared() const { return m_scaleSquared; }

private:
  void ForwardTransform(geo_nee& p);
  void ReverseTransform(geo_nee& p);
  bool Skips(const geo_nee& p) const;
  void CopyFrom(const CGeo7PTrans& other);

  double m_m[3][3];
  double m_t[3];
  double m_out[3]; // scratch, guarded by m_lock
  double m_in[3];
  double m_rotX = 0.0;
  double m_rotY = 0.0;
  double m_rotZ = 0.0;
  double m_shiftX = 0.0;
  double m_shiftY = 0.0;
  double m_shiftZ = 0.0;
  geo_nee m_origin{0.0, 0.0, 0.0};
  double m_scaleSquared = 1.0;
  // scale^2 / (row scale)^2 per output axis: the reverse step, M^T D^-2 with M = D R, weighs each
  // row by it before dividing by scale^2 (all 1 with one scale).
  double m_rowWeight[3] = {1.0, 1.0, 1.0};
  bool m_null = true;
  bool m_inverted = false;
  CRITICAL_SECTION* m_lock; // guards the scratch vectors; owned
};
