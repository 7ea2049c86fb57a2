// The unit and precision combo boxes: each lists the values of one setting of the unit system by
// their names in the string table (the value is the item data), selects the current one, and
// stores the user's choice back when the dialog saves its data. Some can list a restricted set
// (the metric units).
//
//   combo                           setting             restricted list keeps
//   CHorizontalDistanceUnitsCombo   HorizontalDistance  0
//   CLengthUnitsCombo               Length              0
//   CAngleUnitsCombo                Angles              0, 2 (also while UnitRestriction is set)
//   CBearingUnitsCombo              Bearings            0, 3
//   CAreaUnitsCombo                 Area                0, 3
//   CVolumeUnitsCombo               Volume              0
//   CGradeUnitsCombo, CStationUnitsCombo, CCoordDisplayCombo, CDimensionUnitsCombo,
//   CDistancePrecisionCombo, CGradePrecisionCombo: never restricted.
//
// A combo reads and writes the units object Initialise gave it (the angle combo: its control
// set's m_pUnits); without Initialise a save stores nothing. A null units object stands for the
// shared instance.
#pragma once

#include "pemrin/ComboBox.h"

// One setting of the unit system as a combo lists it.
struct UnitComboSetting {
  int count;                                // values 0 .. count - 1
  UINT (CQuantityUnits::*name)(int) const;  // string id of a value's name
  int (*get)(const CQuantityUnits&);        // the current value
  void (*set)(CQuantityUnits&, int);        // stores a value
  unsigned restrictedKeep;                  // bit v: value v stays in a restricted list; 0: never restricted
};

// The shared behaviour of the unit combos (not itself a combo of the suite).
class CUnitComboBase : public VU21ComboBox {
public:
  explicit CUnitComboBase(const UnitComboSetting& setting) : m_setting(setting) {}
  ~CUnitComboBase() override;

  // The units object the combo reads and writes; null before Initialise.
  CQuantityUnits* SettingUnits() const { return m_pSettingUnits; }
  // What a saving exchange does: the selected item's value into the setting.
  virtual void SaveSelection();

protected:
  // Stores the units object (null: the shared instance), fills the list (restricted when asked
  // and the setting has a restriction) and selects the current value, else the first item.
  void Fill(CQuantityUnits* units, bool restricted);
  // Stores the selected item's value into the setting of `units`.
  void StoreSelection(CQuantityUnits* units);

  const UnitComboSetting& m_setting;
  CQuantityUnits* m_pSettingUnits = nullptr;
};

// The combos whose list can be restricted when they are filled (null units: the shared instance).
class CRestrictableUnitCombo : public CUnitComboBase {
public:
  using CUnitComboBase::CUnitComboBase;
  void Initialise(CQuantityUnits* units, bool restricted) { Fill(units, restricted); }
  void Initialise(bool restricted) { Fill(nullptr, restricted); }
};

class CHorizontalDistanceUnitsCombo : public CRestrictableUnitCombo {
public:
  CHorizontalDistanceUnitsCombo();
  ~CHorizontalDistanceUnitsCombo() override;
};

class CLengthUnitsCombo : public CRestrictableUnitCombo {
public:
  CLengthUnitsCombo();
  ~CLengthUnitsCombo() override;
};

// Reads and writes the control set's own m_pUnits, which Initialise replaces; its list is
// restricted while that unit system's UnitRestriction is set. Its exchange binds like every
// control of the set (and fails without a unit system).
class CAngleUnitsCombo : public CUnitComboBase {
public:
  CAngleUnitsCombo();
  ~CAngleUnitsCombo() override;
  void Initialise(CQuantityUnits* units);
  void SaveSelection() override;
};

class CBearingUnitsCombo : public CRestrictableUnitCombo {
public:
  CBearingUnitsCombo();
  ~CBearingUnitsCombo() override;
};

class CAreaUnitsCombo : public CRestrictableUnitCombo {
public:
  CAreaUnitsCombo();
  ~CAreaUnitsCombo() override;
};

class CVolumeUnitsCombo : public CRestrictableUnitCombo {
public:
  CVolumeUnitsCombo();
  ~CVolumeUnitsCombo() override;
};

// The combos of a setting that is never restricted.
class CUnrestrictedUnitCombo : public CUnitComboBase {
public:
  using CUnitComboBase::CUnitComboBase;
  void Initialise(CQuantityUnits* units) { Fill(units, false); }
};

class CGradeUnitsCombo : public CUnrestrictedUnitCombo {
public:
  CGradeUnitsCombo();
  ~CGradeUnitsCombo() override;
};

class CStationUnitsCombo : public CUnrestrictedUnitCombo {
public:
  CStationUnitsCombo();
  ~CStationUnitsCombo() override;
};

class CCoordDisplayCombo : public CUnrestrictedUnitCombo {
public:
  CCoordDisplayCombo();
  ~CCoordDisplayCombo() override;
};

class CDimensionUnitsCombo : public CUnrestrictedUnitCombo {
public:
  CDimensionUnitsCombo();
  ~CDimensionUnitsCombo() override;
};

class CDistancePrecisionCombo : public CUnrestrictedUnitCombo {
public:
  CDistancePrecisionCombo();
  ~CDistancePrecisionCombo() override;
};

class CGradePrecisionCombo : public CUnrestrictedUnitCombo {
public:
  CGradePrecisionCombo();
  ~CGradePrecisionCombo() override;
};

void DDX_HorizontalDistanceUnitsControl(CDataExchange* pDX, int nIDC, CHorizontalDistanceUnitsCombo& rControl);
void DDX_LengthUnitsControl(CDataExchange* pDX, int nIDC, CLengthUnitsCombo& rControl);
void DDX_AngleUnitsControl(CDataExchange* pDX, int nIDC, CAngleUnitsCombo& rControl);
void DDX_BearingUnitsControl(CDataExchange* pDX, int nIDC, CBearingUnitsCombo& rControl);
void DDX_AreaUnitsControl(CDataExchange* pDX, int nIDC, CAreaUnitsCombo& rControl);
void DDX_VolumeUnitsControl(CDataExchange* pDX, int nIDC, CVolumeUnitsCombo& rControl);
void DDX_GradeUnitsControl(CDataExchange* pDX, int nIDC, CGradeUnitsCombo& rControl);
void DDX_StationUnitsControl(CDataExchange* pDX, int nIDC, CStationUnitsCombo& rControl);
void DDX_CoordDisplayControl(CDataExchange* pDX, int nIDC, CCoordDisplayCombo& rControl);
void DDX_DimensionUnitsControl(CDataExchange* pDX, int nIDC, CDimensionUnitsCombo& rControl);
void DDX_DistancePrecisionControl(CDataExchange* pDX, int nIDC, CDistancePrecisionCombo& rControl);
void DDX_GradePrecisionControl(CDataExchange* pDX, int nIDC, CGradePrecisionCombo& rControl);
