// A circular arc: its center station (whose name is the arc's), radius and start and end
// angles. The model stores the values; readers take the radius in metres and the angles in
// degrees counter-clockwise from grid east, the arc running counter-clockwise from start to end.
// Arcs are not copied by value; clone makes a duplicate.
#pragma once

#include "orbisk/ieObjects/IECoords.h"
#include "orbisk/ieObjects/IEObject.h"

class CIEArc : public CIEObject {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  enum EADataType : int {
    ARC_RADIUS = 0,
    ARC_START_ANGLE = 1,
    ARC_END_ANGLE = 2,
  };

  CIEArc() = default;
  // Destroys the draw properties; the codes go with the base.
  ~CIEArc() override;

  // The common data, the center (taken whole, name included) and the three values.
  CIEObject* clone() const override;
  // The center shifted (the geoid height as a height); radius and angles stay.
  void ShiftCoords(const CIEPosition3D& origin, double sx, double sy, double sz) override;
  EGroupType GetGroupType() const override { return GROUP_LINEWORK; }
  const IIEDrawProperties* GetDrawProperties() const override { return m_pDrawProperties; }
  // Takes ownership; properties held before are destroyed (unless they are the new ones).
  void SetDrawProperties(IIEDrawProperties* properties) override;
  EIEObjectsType GetType() const override { return IE_ARC; }
  // The arc's name is its center's.
  void SetName(const Text& name) override { m_Center.SetName(name); }
  const Text& GetName() const override { return m_Center.GetName(); }

  const CIEStation& GetStation() const { return m_Center; }
  // Copies the center; an arc with a name keeps it when the new station has none.
  void SetStation(const CIEStation& station) { IECoords::AssignKeepingName(m_Center, station); }
  // The center's three coordinates and geoid height; nothing else changes.
  void SetCenter(double x, double y, double z, double geoidHeight);
  // A kind outside 0 to 2 changes nothing, and reads 0.
  void SetData(EADataType type, double value);
  double GetData(EADataType type) const;

private:
  CIEStation m_Center{2, CS_DEFAULT};
  double m_Data[3] = {};
  IIEDrawProperties* m_pDrawProperties = nullptr;
};
