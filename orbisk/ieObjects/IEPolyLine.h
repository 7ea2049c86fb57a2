// Linework: a named polyline through an ordered list of vertices, open or closed, and the
// breakline of a surface. A polyline's vertices are its own stations or, in the point mode chosen
// at construction, references to design points that the dataset owns. The bulge of a station
// describes the segment from that vertex to the next (0 straight); the polyline stores it and
// leaves it to its readers. Linework is not copied by value; clone makes a duplicate.
#pragma once

#include "orbisk/ieObjects/IECoords.h"
#include "orbisk/ieObjects/IEObject.h"
#include "platform/brastel/QelvArray.h"

class CIEDesignPoint;

class CIEPolyLine : public CIEObject {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  // No vertices, open, no name, no draw properties; station mode unless `usesPoints`.
  explicit CIEPolyLine(bool usesPoints = false);
  // Destroys the draw properties (the codes go with the base); referenced points stay alive.
  ~CIEPolyLine() override;

  // The same mode, the common data, the same point references or copies of the stations, the
  // name and the closed flag.
  CIEObject* clone() const override;
  // Every station shifted (the geoid height as a height); referenced points shift as objects of
  // their own.
  void ShiftCoords(const CIEPosition3D& origin, double sx, double sy, double sz) override;
  EGroupType GetGroupType() const override { return GROUP_LINEWORK; }
  const IIEDrawProperties* GetDrawProperties() const override { return m_pDrawProperties; }
  // Takes ownership; properties held before are destroyed (unless they are the new ones).
  void SetDrawProperties(IIEDrawProperties* properties) override;
  EIEObjectsType GetType() const override { return IE_POLYLINE; }
  void SetName(const Text& name) override { m_sName = name; }
  const Text& GetName() const override { return m_sName; }

  bool IsUsingPoints() const { return m_bUsesPoints; }
  // A closed line returns from the last vertex to the first.
  void SetCloseStatus(bool closed) { m_bClosed = closed; }
  bool IsClosed() const { return m_bClosed; }

  // Appends a copy.
  void AddStation(const CIEStation& station) { m_Stations.Add(station); }
  int GetNumberOfStations() const { return m_Stations.GetSize(); }
  // The index is below GetNumberOfStations; the reference holds until the next change.
  const CIEStation& GetStation(int index) const { return m_Stations[index]; }
  // Copies the station into that vertex; false, changing nothing, outside the stations.
  bool ChangeStation(int index, CIEStation& station);
  // False outside the stations.
  bool RemoveStation(int index);

  // Appends the reference; the point stays its owner's.
  void AddPoint(CIEDesignPoint*& point) { m_Points.Add(point); }
  int GetNumberOfPoints() const { return m_Points.GetSize(); }
  // The index is below GetNumberOfPoints.
  const CIEDesignPoint* GetPoint(int index) const { return m_Points[index]; }
  // Drops the reference, never the point; false outside the points.
  bool RemovePoint(int index);

protected:
  // Copies the stations into a clone made in station mode.
  void CopyStationsInto(CIEPolyLine* target) const;

private:
  qelv_templ::CQelvArray<CIEStation> m_Stations;
  qelv_templ::CQelvArray<CIEDesignPoint*> m_Points;
  bool m_bClosed = false;
  bool m_bUsesPoints;
  Text m_sName;
  IIEDrawProperties* m_pDrawProperties = nullptr;
};

// A polyline (in station mode) that belongs to a surface, whose name it records.
class CIEBreakline : public CIEPolyLine {
public:
  IE_DECLARE_ALLOCATION
  explicit CIEBreakline(const Text& surfaceName);
  ~CIEBreakline() override = default;

  // The surface name, the common data, copies of the stations and the name; the clone is open.
  CIEObject* clone() const override;
  virtual const Text& GetSurfaceName() const { return m_sSurfaceName; }
  EIEObjectsType GetType() const override { return IE_BREAKLINE; }

private:
  Text m_sSurfaceName;
};
