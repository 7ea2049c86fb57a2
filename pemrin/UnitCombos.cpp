/*
 * Lists the values of unit settings in combo boxes and writes the chosen value back to a units
 * object. Each concrete combo is tied at construction to one constant record that supplies the
 * value count, name lookup, getter and setter, and the shared base works through that record
 * alone. Fill has to run before a save: it remembers the units object and puts each value in its
 * item's data, where StoreSelection later finds it. The DDX functions attach the control and, when
 * the dialog saves, call SaveSelection. The angle combo saves through the control set's m_pUnits
 * instead of the pointer Fill remembered.
 */
#include "pemrin/UnitCombos.h"

#include "pemrin/ControlBinding.h"
#include "pemrin/PemrinStrings.h"
#include "pemrin/QuantityUnits.h"
#include "platform/mfc/DataExchange.h"

namespace {

// Builds a restrictedKeep mask in which bit a keeps value a: Keep(0) is 1, so only value 0 stays
// in a restricted list.
constexpr unsigned Keep(int a)
{
  return 1u << a;
}
// Shifts bind tighter than the bar, so Keep(0, 2) is 1 | 4 = 5 and Keep(0, 3) is 1 | 8 = 9.
constexpr unsigned Keep(int a, int b)
{
  return 1u << a | 1u << b;
}

// clang-format off
const UnitComboSetting kHorizontalDistance{4, &CQuantityUnits::HorizontalDistanceString,
    [](const CQuantityUnits& u) { return static_cast<int>(u.HorizontalDistance()); },
    [](CQuantityUnits& u, int v) { u.SetHorizontalDistance(static_cast<units_HorizontalDistance>(v)); }, Keep(0)};
// Combos hold a reference to their record, not a copy, so these records must outlive the combos
// built on them.
const UnitComboSetting kLength{5, &CQuantityUnits::LengthString,
    [](const CQuantityUnits& u) { return static_cast<int>(u.Length()); },
    [](CQuantityUnits& u, int v) { u.SetLength(static_cast<units_Length>(v)); }, Keep(0)};
// Mask 5 lets values 0 and 2 through and drops 1.
const UnitComboSetting kAngles{3, &CQuantityUnits::AngleString,
    [](const CQuantityUnits& u) { return static_cast<int>(u.Angles()); },
    [](CQuantityUnits& u, int v) { u.SetAngles(static_cast<units_Angles>(v)); }, Keep(0, 2)};
// Mask 9 keeps the first and last of the four values; 1 and 2 drop out.
const UnitComboSetting kBearings{4, &CQuantityUnits::BearingsString,
    [](const CQuantityUnits& u) { return static_cast<int>(u.Bearings()); },
    [](CQuantityUnits& u, int v) { u.SetBearings(static_cast<units_Bearings>(v)); }, Keep(0, 3)};
const UnitComboSetting kArea{4, &CQuantityUnits::AreaString,
    [](const CQuantityUnits& u) { return static_cast<int>(u.Area()); },
    [](CQuantityUnits& u, int v) { u.SetArea(static_cast<units_Area>(v)); }, Keep(0, 3)};
const UnitComboSetting kVolume{2, &CQuantityUnits::VolumeString,
    [](const CQuantityUnits& u) { return static_cast<int>(u.Volume()); },
    [](CQuantityUnits& u, int v) { u.SetVolume(static_cast<units_Volume>(v)); }, Keep(0)};
// A mask of 0 means that no restriction exists, not that the restricted list is empty; Fill tests
// for it before filtering.
const UnitComboSetting kGrade{4, &CQuantityUnits::GradeString,
    [](const CQuantityUnits& u) { return static_cast<int>(u.Grade()); },
    [](CQuantityUnits& u, int v) { u.SetGrade(static_cast<units_Grade>(v)); }, 0};
const UnitComboSetting kStationing{4, &CQuantityUnits::StationingString,
    [](const CQuantityUnits& u) { return static_cast<int>(u.Stationing()); },
    [](CQuantityUnits& u, int v) { u.SetStationing(static_cast<units_Stationing>(v)); }, 0};
const UnitComboSetting kCoords{4, &CQuantityUnits::CoordString,
    [](const CQuantityUnits& u) { return static_cast<int>(u.Coords()); },
    [](CQuantityUnits& u, int v) { u.SetCoords(static_cast<units_Coords>(v)); }, 0};
const UnitComboSetting kDimension{2, &CQuantityUnits::DimensionString,
    [](const CQuantityUnits& u) { return static_cast<int>(u.Dimension()); },
    [](CQuantityUnits& u, int v) { u.SetDimension(static_cast<units_Dimension>(v)); }, 0};
// Both precision records use the type units_Precision, but each has its own getter and setter, so
// the two settings stay independent.
const UnitComboSetting kDistancePrecision{5, &CQuantityUnits::DistancePrecisionString,
    [](const CQuantityUnits& u) { return static_cast<int>(u.DistancePrecision()); },
    [](CQuantityUnits& u, int v) { u.SetDistancePrecision(static_cast<units_Precision>(v)); }, 0};
const UnitComboSetting kGradePrecision{5, &CQuantityUnits::GradePrecisionString,
    [](const CQuantityUnits& u) { return static_cast<int>(u.GradePrecision()); },
    [](CQuantityUnits& u, int v) { u.SetGradePrecision(static_cast<units_Precision>(v)); }, 0};
// clang-format on

} // namespace

// ----- Shared behaviour -----------------------------------------------------------------------

CUnitComboBase::~CUnitComboBase() = default;

// The units pointer is stored before the window is checked. A call made before the control is
// attached therefore sets the save target but lists nothing, and Fill must be called again once
// the window exists. The combo does not own the object, which has to live as long as the combo may
// save to it.
void CUnitComboBase::Fill(CQuantityUnits* units, bool restricted)
{
  m_pSettingUnits = units ? units : CQuantityUnits::Instance();
  if (!m_hWnd || !m_pSettingUnits)
    return;
  ResetContent();
  const bool restrict = restricted && m_setting.restrictedKeep != 0;
  for (int v = 0; v < m_setting.count; ++v) {
    // The shift is done before the mask test: with mask 9, value 1 gives 9 & 2 = 0 and is skipped,
    // while value 3 gives 9 & 8 = 8 and is listed.
    if (restrict && !(m_setting.restrictedKeep & 1u << v))
      continue;
    // An item's position stops matching its value once values are skipped, so the value travels as
    // item data. A negative index means the item was not added and there is nothing to tag.
    const int index = VU21ComboBox::AddString(PemrinString((m_pSettingUnits->*m_setting.name)(v)), 0, 0);
    if (index >= 0)
      SetItemData(index, static_cast<DWORD_PTR>(v));
  }
  // The current value is looked up by item data for the same reason. If the restriction left it
  // out, the first item is selected, and a later save stores that item's value in place of the old
  // one.
  const int current = m_setting.get(*m_pSettingUnits);
  const int count = GetCount();
  int select = 0;
  for (int i = 0; i < count; ++i)
    if (static_cast<int>(GetItemData(i)) == current) {
      select = i;
      break;
    }
  // An empty list gets no selection, which StoreSelection then takes as nothing to store.
  SetCurSel(count > 0 ? select : -1);
}

// Writes to the object the last Fill settled on; before any Fill the pointer is null and nothing
// is stored.
void CUnitComboBase::SaveSelection()
{
  StoreSelection(m_pSettingUnits);
}

// The target is a parameter so that the angle combo can name a different object from the one Fill
// remembered.
void CUnitComboBase::StoreSelection(CQuantityUnits* units)
{
  if (!m_hWnd || !units)
    return;
  // GetCurSel gives a negative number when nothing is selected, and the setting then keeps its
  // value.
  const int selected = GetCurSel();
  if (selected >= 0)
    m_setting.set(*units, static_cast<int>(GetItemData(selected)));
}

// ----- The combos -----------------------------------------------------------------------------

CHorizontalDistanceUnitsCombo::CHorizontalDistanceUnitsCombo() : CRestrictableUnitCombo(kHorizontalDistance)
{
}
CHorizontalDistanceUnitsCombo::~CHorizontalDistanceUnitsCombo() = default;
CLengthUnitsCombo::CLengthUnitsCombo() : CRestrictableUnitCombo(kLength) {}
CLengthUnitsCombo::~CLengthUnitsCombo() = default;
CBearingUnitsCombo::CBearingUnitsCombo() : CRestrictableUnitCombo(kBearings) {}
CBearingUnitsCombo::~CBearingUnitsCombo() = default;
CAreaUnitsCombo::CAreaUnitsCombo() : CRestrictableUnitCombo(kArea) {}
CAreaUnitsCombo::~CAreaUnitsCombo() = default;
CVolumeUnitsCombo::CVolumeUnitsCombo() : CRestrictableUnitCombo(kVolume) {}
CVolumeUnitsCombo::~CVolumeUnitsCombo() = default;
// Combos whose record has mask 0 derive from the unrestricted base, whose Initialise takes no
// restriction flag.
CGradeUnitsCombo::CGradeUnitsCombo() : CUnrestrictedUnitCombo(kGrade) {}
CGradeUnitsCombo::~CGradeUnitsCombo() = default;
CStationUnitsCombo::CStationUnitsCombo() : CUnrestrictedUnitCombo(kStationing) {}
CStationUnitsCombo::~CStationUnitsCombo() = default;
CCoordDisplayCombo::CCoordDisplayCombo() : CUnrestrictedUnitCombo(kCoords) {}
CCoordDisplayCombo::~CCoordDisplayCombo() = default;
CDimensionUnitsCombo::CDimensionUnitsCombo() : CUnrestrictedUnitCombo(kDimension) {}
CDimensionUnitsCombo::~CDimensionUnitsCombo() = default;
CDistancePrecisionCombo::CDistancePrecisionCombo() : CUnrestrictedUnitCombo(kDistancePrecision) {}
CDistancePrecisionCombo::~CDistancePrecisionCombo() = default;
CGradePrecisionCombo::CGradePrecisionCombo() : CUnrestrictedUnitCombo(kGradePrecision) {}
CGradePrecisionCombo::~CGradePrecisionCombo() = default;

// Derives from the shared base directly, because its restriction comes from the units object and
// not from the caller.
CAngleUnitsCombo::CAngleUnitsCombo() : CUnitComboBase(kAngles) {}
CAngleUnitsCombo::~CAngleUnitsCombo() = default;

void CAngleUnitsCombo::Initialise(CQuantityUnits* units)
{
  // The null case is resolved here, before Fill, because UnitRestriction must be read from the
  // same object that will be listed. If there is no shared instance either, the flag is false and
  // Fill returns without touching the list.
  m_pUnits = units ? units : CQuantityUnits::Instance();
  Fill(m_pUnits, m_pUnits && m_pUnits->UnitRestriction());
}

// The value goes to the control set's unit system, whatever Initialise was given.
void CAngleUnitsCombo::SaveSelection()
{
  StoreSelection(m_pUnits);
}

// ----- Data exchange --------------------------------------------------------------------------

namespace {

// The combos other than the angle combo: subclass once; a save stores the selection.
void ExchangeSetting(CDataExchange* pDX, int nIDC, CUnitComboBase& combo)
{
  // The control must be attached before the save, since StoreSelection does nothing without a
  // window. Loading only attaches it; the list is filled by Initialise.
  control_binding::SubclassOnce(pDX, nIDC, combo, false);
  if (pDX->m_bSaveAndValidate)
    combo.SaveSelection();
}

} // namespace

// Uses the general Exchange of the control set rather than ExchangeSetting, then saves through the
// angle combo's own override.
void DDX_AngleUnitsControl(CDataExchange* pDX, int nIDC, CAngleUnitsCombo& rControl)
{
  control_binding::Exchange(pDX, nIDC, rControl);
  if (pDX->m_bSaveAndValidate)
    rControl.SaveSelection();
}

// This wrapper and its siblings below differ only in the combo type they accept; the setting to
// store follows from the record the combo was built with.
void DDX_HorizontalDistanceUnitsControl(CDataExchange* pDX, int nIDC, CHorizontalDistanceUnitsCombo& rControl)
{
  ExchangeSetting(pDX, nIDC, rControl);
}

void DDX_LengthUnitsControl(CDataExchange* pDX, int nIDC, CLengthUnitsCombo& rControl)
{
  ExchangeSetting(pDX, nIDC, rControl);
}

void DDX_BearingUnitsControl(CDataExchange* pDX, int nIDC, CBearingUnitsCombo& rControl)
{
  ExchangeSetting(pDX, nIDC, rControl);
}

void DDX_AreaUnitsControl(CDataExchange* pDX, int nIDC, CAreaUnitsCombo& rControl)
{
  ExchangeSetting(pDX, nIDC, rControl);
}

void DDX_VolumeUnitsControl(CDataExchange* pDX, int nIDC, CVolumeUnitsCombo& rControl)
{
  ExchangeSetting(pDX, nIDC, rControl);
}

// Combos without a restricted list save in the same way, because the item data already holds the
// setting's value.
void DDX_GradeUnitsControl(CDataExchange* pDX, int nIDC, CGradeUnitsCombo& rControl)
{
  ExchangeSetting(pDX, nIDC, rControl);
}

void DDX_StationUnitsControl(CDataExchange* pDX, int nIDC, CStationUnitsCombo& rControl)
{
  ExchangeSetting(pDX, nIDC, rControl);
}

void DDX_CoordDisplayControl(CDataExchange* pDX, int nIDC, CCoordDisplayCombo& rControl)
{
  ExchangeSetting(pDX, nIDC, rControl);
}

void DDX_DimensionUnitsControl(CDataExchange* pDX, int nIDC, CDimensionUnitsCombo& rControl)
{
  ExchangeSetting(pDX, nIDC, rControl);
}

void DDX_DistancePrecisionControl(CDataExchange* pDX, int nIDC, CDistancePrecisionCombo& rControl)
{
  ExchangeSetting(pDX, nIDC, rControl);
}

void DDX_GradePrecisionControl(CDataExchange* pDX, int nIDC, CGradePrecisionCombo& rControl)
{
  ExchangeSetting(pDX, nIDC, rControl);
}
