// Triangulated surfaces: a named list of corner positions and a list of triangles that refer to
// them by index. Nothing welds equal positions or checks indexes, orientation or overlapping
// faces; readers of a surface check that an index lies within its positions.
#pragma once

#include "orbisk/ieObjects/IECoords.h"
#include "orbisk/ieObjects/IEInterfaces.h"
#include "platform/brastel/QelvArray.h"

// One face: three indexes into the positions of the surface that holds it, -1 when unset.
class CIETriangle {
public:
  IE_DECLARE_ALLOCATION
  enum EPositionNumber : int {
    CORNER_1 = 0,
    CORNER_2 = 1,
    CORNER_3 = 2,
  };

  CIETriangle() = default;
  CIETriangle(const CIETriangle&) = default;
  CIETriangle& operator=(const CIETriangle&) = default;
  virtual ~CIETriangle() = default;
  // The corner number is 0, 1 or 2 (another reads 0 and writes nothing).
  virtual int GetPosition(EPositionNumber corner) const;
  virtual void SetPosition(EPositionNumber corner, int index);

private:
  int m_positions[3] = {-1, -1, -1};
};

// A surface owns its triangles and holds its positions by value; it is not copied.
class CIESurface : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  CIESurface() = default;
  CIESurface(const CIESurface&) = delete;
  CIESurface& operator=(const CIESurface&) = delete;
  // Destroys the triangles.
  ~CIESurface() override;
  void SetName(const qelv_text::CQelvStringT<wchar_t>& name) override { m_name = name; }
  const qelv_text::CQelvStringT<wchar_t>& GetName() const override { return m_name; }

  void AddPosition(const CIEPosition3D& position) { m_positions.Add(position); }
  int GetNumberOfPositions() const { return m_positions.GetSize(); }
  // The index is below GetNumberOfPositions.
  const CIEPosition3D& GetPositionAt(int index) const { return m_positions[index]; }
  CIEPosition3D& GetPositionAt(int index) { return m_positions[index]; }
  void SetPositionAt(int index, const CIEPosition3D& position) { m_positions[index] = position; }
  // Resizes the list in one step: new entries are default positions, entries from `count` on go.
  void SetNumberOfPositions(int count);

  // Destroys the triangles and drops the positions, giving their memory back; the name stays.
  // For a converter that has made its own copy of a large surface.
  void Clear();

  // Appends and takes ownership; null is ignored.
  void AddTriangle(CIETriangle* triangle);
  int GetNumberOfTriangles() const { return m_triangles.GetSize(); }
  // Null at or beyond the count.
  CIETriangle* GetTriangleAt(int index);
  const CIETriangle* GetTriangleAt(int index) const;

private:
  qelv_templ::CQelvArray<CIETriangle*> m_triangles;
  qelv_templ::CQelvArray<CIEPosition3D> m_positions;
  qelv_text::CQelvStringT<wchar_t> m_name;
};
