#include "orbisk/ieObjects/IESurface.h"

#include "orbisk/ieObjects/IEFixedValues.h"

// ---- CIETriangle ----

int CIETriangle::GetPosition(EPositionNumber corner) const
{
  return IEFixedValues::Get(m_positions, corner);
}

void CIETriangle::SetPosition(EPositionNumber corner, int index)
{
  IEFixedValues::Set(m_positions, corner, index);
}

// ---- CIESurface ----

CIESurface::~CIESurface()
{
  for (CIETriangle* triangle : m_triangles)
    delete triangle;
}

void CIESurface::Clear()
{
  for (CIETriangle* triangle : m_triangles)
    delete triangle;
  m_triangles = qelv_templ::CQelvArray<CIETriangle*>();
  m_positions = qelv_templ::CQelvArray<CIEPosition3D>();
}

void CIESurface::SetNumberOfPositions(int count)
{
  const int size = m_positions.GetSize();
  if (count < 0)
    count = 0;
  if (count < size)
    m_positions.RemoveAt(count, size - count);
  else if (count > size)
    m_positions.InsertAt(size, CIEPosition3D(), count - size);
}

void CIESurface::AddTriangle(CIETriangle* triangle)
{
  if (triangle)
    m_triangles.Add(triangle);
}

CIETriangle* CIESurface::GetTriangleAt(int index)
{
  return IEFixedValues::EntryAt(m_triangles, index);
}

const CIETriangle* CIESurface::GetTriangleAt(int index) const
{
  return IEFixedValues::EntryAt(m_triangles, index);
}
