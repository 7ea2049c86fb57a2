// The point objects of the interchange model: a design point with one station, a point given
// relative to a line through two reference points, and a sheet point carrying several offset
// stations. Each owns its station(s) and draw properties; a dataset owns the points.
#pragma once

#include "orbisk/ieObjects/IECoords.h"
#include "orbisk/ieObjects/IEObject.h"

class CIEDesignPoint : public CIEObject {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  CIEDesignPoint() = default;
  // Destroys the draw properties; the codes go with the base.
  ~CIEDesignPoint() override;

  CIEObject* clone() const override;
  // The station shifted: origin + s × c per axis, the geoid height as the height.
  void ShiftCoords(const CIEPosition3D& origin, double sx, double sy, double sz) override;
  EGroupType GetGroupType() const override { return GROUP_POINTS; }

protected:
  // The object's common data, then the station (by the name rule of SetStation).
  void copyCommonData(CIEObject* target) const override;

public:
  const IIEDrawProperties* GetDrawProperties() const override { return m_pDrawProperties; }
  // Takes ownership; properties held before are destroyed (unless they are the new ones).
  void SetDrawProperties(IIEDrawProperties* properties) override;
  EIEObjectsType GetType() const override { return IE_DESIGN_POINT; }
  // The point's name is its station's.
  void SetName(const Text& name) override { m_Station.SetName(name); }
  const Text& GetName() const override { return m_Station.GetName(); }

  const CIEStation& GetStation() const { return m_Station; }
  // Copies the station; a point with a name keeps it when the new station has none.
  void SetStation(const CIEStation& station);
  // The three coordinates and the geoid height; nothing else of the station changes.
  void SetCoords(double x, double y, double z, double geoidHeight);

private:
  CIEStation m_Station{2, CS_DEFAULT};
  IIEDrawProperties* m_pDrawProperties = nullptr;
};

// A design point measured against the line through two reference points.
class CIEPTLPoint : public CIEDesignPoint {
public:
  IE_DECLARE_ALLOCATION
  // Carried and copied; the format plug-ins give the values meaning.
  enum ECOORD_TYPE : int {
    PTL_COORD_0 = 0,
    PTL_COORD_DEFAULT = 1,
    PTL_COORD_2 = 2,
  };

  CIEPTLPoint() = default;
  CIEPTLPoint(const Text& firstIDs, const Text& secondIDs, ECOORD_TYPE type);
  ~CIEPTLPoint() override = default;

  CIEObject* clone() const override;
  EIEObjectsType GetType() const override { return IE_PTL_POINT; }

  void SetPTLParams(const Text& firstIDs, const Text& secondIDs, ECOORD_TYPE type);
  const Text& GetFirstReferencePointIDs() const { return m_sFirstIDs; }
  const Text& GetSecondReferencePointIDs() const { return m_sSecondIDs; }
  ECOORD_TYPE GetCoordType() const { return m_eCoordType; }

private:
  Text m_sFirstIDs;
  Text m_sSecondIDs;
  ECOORD_TYPE m_eCoordType = PTL_COORD_DEFAULT;
};

// One named point with several offset stations, in the order added.
class CIESheetPoint : public CIEObject {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;

  CIESheetPoint() = default;
  // Destroys the stations and the draw properties.
  ~CIESheetPoint() override;

  CIEObject* clone() const override;
  // Every station shifted as a design point's.
  void ShiftCoords(const CIEPosition3D& origin, double sx, double sy, double sz) override;
  EGroupType GetGroupType() const override { return GROUP_SHEET_POINTS; }
  const IIEDrawProperties* GetDrawProperties() const override { return m_pDrawProperties; }
  // Takes ownership; properties held before are destroyed (unless they are the new ones).
  void SetDrawProperties(IIEDrawProperties* properties) override;
  EIEObjectsType GetType() const override { return IE_SHEET_POINT; }
  void SetName(const Text& name) override { m_sName = name; }
  const Text& GetName() const override { return m_sName; }

  // Appends and takes ownership; a null station is not stored.
  void AddStation(CIEOffsetStation* station);
  int GetNumberOfStations() const { return m_Stations.GetSize(); }
  // Null outside the stations.
  const CIEOffsetStation* GetStation(int index) const;
  // Copies the given station (which stays the caller's) into the one at the index; false,
  // changing nothing, outside the stations.
  bool ChangeStation(int index, const CIEOffsetStation* station);
  // Destroys and removes the station at the index; false outside the stations.
  bool RemoveStation(int index);

private:
  bool IsStation(int index) const { return index >= 0 && index < m_Stations.GetSize(); }

  qelv_templ::CQelvArray<CIEOffsetStation*> m_Stations;
  Text m_sName;
  IIEDrawProperties* m_pDrawProperties = nullptr;
};
