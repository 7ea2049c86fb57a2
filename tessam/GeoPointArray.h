// An ordered, growable sequence of positions that also knows the bounding extents of its usable
// points. The extents are recomputed lazily, on the first read after a change.
#pragma once

#include "tessam/GeoPoint.h"

#include <vector>

class CGeo7PTrans;

class CGeoPointArray : public std::vector<CGeoPoint> {
public:
  static constexpr double kEmptyMin = 1e108;
  static constexpr double kEmptyMax = -1e108;

  CGeoPointArray() = default;
  CGeoPointArray(const CGeoPointArray& other) = default;
  CGeoPointArray& operator=(const CGeoPointArray& other);
  CGeoPointArray& operator=(const std::vector<CGeoPoint>& points);
  virtual ~CGeoPointArray() = default;

  void Copy(const CGeoPointArray& other);

  virtual void resize(unsigned int count);
  virtual void clear();
  virtual void push_back(const CGeoPoint& point);
  virtual void GridTransform(CGeo7PTrans& transformation);

  void SetSize(int count) { resize(static_cast<unsigned int>(count)); }
  void Add(const CGeoPoint& point) { push_back(point); }
  void RemoveAll() { clear(); }
  int GetSize() const { return static_cast<int>(size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }

  // Range-checked access; the non-const forms mark the extents stale.
  const CGeoPoint& GetAt(int i) const { return at(static_cast<size_type>(i)); }
  const CGeoPoint& operator[](int i) const { return at(static_cast<size_type>(i)); }
  CGeoPoint& GetAt(int i);
  CGeoPoint& operator[](int i);
  void SetAt(int i, const CGeoPoint& point);
  void InsertAt(int i, const CGeoPoint& point);
  void RemoveAt(int start, int count = 1);

  double MinEasting();
  double MinNorthing();
  double MinElevation();
  double MaxEasting();
  double MaxNorthing();
  double MaxElevation();
  // Centre of the bounding box of the usable points (not the mean); unset without elevations.
  CGeoPoint& Centroid(CGeoPoint& out) const;

  bool ExtentsDirty() const { return m_extentsDirty; }

protected:
  virtual void RecomputeExtents();
  void MarkDirty() { m_extentsDirty = true; }

  struct Extents {
    double minEasting = kEmptyMin, minNorthing = kEmptyMin, minElevation = kEmptyMin;
    double maxEasting = kEmptyMax, maxNorthing = kEmptyMax, maxElevation = kEmptyMax;
  };
  static Extents ComputeExtents(const std::vector<CGeoPoint>& points);

  bool m_extentsDirty = false;
  double m_minEasting = kEmptyMin;
  double m_minNorthing = kEmptyMin;
  double m_minElevation = kEmptyMin;
  double m_maxEasting = kEmptyMax;
  double m_maxNorthing = kEmptyMax;
  double m_maxElevation = kEmptyMax;
};
