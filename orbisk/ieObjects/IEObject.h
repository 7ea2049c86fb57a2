// The base of every drawable interchange object (points, linework, GNSS positions): a state, an
// object kind, the object's codes and a name, with the layer it is drawn on and the object list
// it was put into. Objects are never copied by value; clone makes a duplicate owned by the
// caller. CIEObjectList is a named group of objects that owns none of them.
#pragma once

#include "orbisk/ieObjects/IECodes.h"

class CIELayer;
struct CIEPosition3D;

class CIEObject : public IIEStateInterface,
                  public IIEObjInterface,
                  public CIECodesDataInterface,
                  public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  enum EGroupType : int {
    GROUP_POINTS = 0,       // design, point-to-line and GNSS points
    GROUP_SHEET_POINTS = 1, // points with several stations
    GROUP_LINEWORK = 2,     // polylines, breaklines, arcs
  };

  CIEObject() = default;
  CIEObject(const CIEObject&) = delete;
  CIEObject& operator=(const CIEObject&) = delete;
  // The codes go with the object; the layer and the object list are not its own.
  ~CIEObject() override = default;

  void SetStateType(ECurrentState state) override { m_eState = state; }
  ECurrentState GetStateType() const override { return m_eState; }
  // A new object of the same class with this one's data.
  virtual CIEObject* clone() const = 0;
  // Every coordinate c of the object becomes origin + s × c, per axis.
  virtual void ShiftCoords(const CIEPosition3D& origin, double sx, double sy, double sz) = 0;
  virtual EGroupType GetGroupType() const = 0;

protected:
  // The part of every clone: appended copies of the codes, the layer and object list, a clone
  // of the draw properties (or none) and the state. A class's own version calls this one and
  // then copies its own data.
  virtual void copyCommonData(CIEObject* target) const;

public:
  virtual const IIEDrawProperties* GetDrawProperties() const = 0;
  // The object takes ownership.
  virtual void SetDrawProperties(IIEDrawProperties* properties) = 0;

  void SetLayer(CIELayer* layer) { m_pLayer = layer; }
  const CIELayer* GetLayer() const { return m_pLayer; }
  // The object list the object was put into, through its name.
  void SetIEObjectListName(IIENameInterface* list) { m_pObjectList = list; }
  const IIENameInterface* GetIEObjectListName() const { return m_pObjectList; }

private:
  CIELayer* m_pLayer = nullptr;
  IIENameInterface* m_pObjectList = nullptr;
  ECurrentState m_eState = STATE_1;
};

class CIEObjectList : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  CIEObjectList() = default;
  // Copies the pointers and the name.
  CIEObjectList(const CIEObjectList&) = default;
  CIEObjectList& operator=(const CIEObjectList&) = default;
  // The objects belong to their dataset: only the list goes.
  ~CIEObjectList() override = default;

  // Appends; a null object is kept too.
  void AddObject(CIEObject* object) { m_Objects.Add(object); }
  int GetNumberOfObjects() const { return m_Objects.GetSize(); }
  // Null outside the list.
  CIEObject* GetObject(int index) const;
  void SetName(const qelv_text::CQelvStringT<wchar_t>& name) override { m_sName = name; }
  const qelv_text::CQelvStringT<wchar_t>& GetName() const override { return m_sName; }

private:
  qelv_templ::CQelvArray<CIEObject*> m_Objects;
  qelv_text::CQelvStringT<wchar_t> m_sName;
};
