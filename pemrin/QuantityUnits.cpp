// Lifetime, settings, persistence, choices and the lock store of the unit system.
#include "pemrin/QuantityUnits.h"

#include "pemrin/PemrinStrings.h"
#include "pemrin/XMLSiteFile.h"
#include "platform/mfc/WinApp.h"

#include <algorithm>
#include <new>
#include <set>

// Builds and tears down the unit system's instances, fills their tables and default choices, and
// moves the choices and locks between memory and the units record of the site file. Instance hands
// out one shared object held in the static pointer below, while LocalInstance makes copies that a
// registry owns until they are given back or the library unloads. Construction runs Initialise
// first and only then, for the site-file form, ReadFromSiteFile, so a stored record overrides
// defaults that are already in place. Changes reach the file only through BuildXML, which must run
// before the instance is destroyed. The rest answers from that state: name ids, precisions,
// ordinate order and lock queries.
CQuantityUnits* CQuantityUnits::m_singleton = nullptr;

// The private instances of LocalInstance; those still alive when the library is unloaded are
// deleted then.
struct QuantityUnitsRegistry {
  std::set<CQuantityUnits*> locals;

  // Runs at static destruction. The class destructor is protected, and the friendship declared in
  // the header is what lets this struct delete instances.
  ~QuantityUnitsRegistry()
  {
    for (CQuantityUnits* p : locals)
      delete p;
    locals.clear();
  }
  static QuantityUnitsRegistry& Get()
  {
    // Built on the first call, so it does not depend on the order in which static objects of
    // different source files are initialised.
    static QuantityUnitsRegistry registry;
    return registry;
  }
  static void Delete(CQuantityUnits* p) { delete p; }
};

namespace {

// The installation's defaults of the supervisor password, read when an instance is made.
struct SupervisorPasswordDefaults {
  CString standard = L"wemrip";
  CString mining = L"vqz";

  static SupervisorPasswordDefaults& Get()
  {
    static SupervisorPasswordDefaults defaults;
    return defaults;
  }
};

// Metres per US survey foot, 1200/3937; it differs from the international foot of 0.3048 m only
// from the seventh decimal on. The two constants after it are radians per degree (pi/180) and per
// gon (pi/200).
constexpr double kUsSurveyFoot = 0.3048006096012192;
constexpr double kDegree = 0.017453292519943295;
constexpr double kGon = 0.015707963267948967;

template <std::size_t N> UINT NameOf(const std::array<CQuantityUnits::UnitEntry, N>& table, int index)
{
  // The sign is tested before the cast, because a negative index would turn into a huge unsigned
  // one. With a table of 4 entries, index 3 gives its name id, while 4 and -1 both give 0.
  return index >= 0 && static_cast<std::size_t>(index) < N ? table[index].nameId : 0;
}

// A stored choice, or 0 when it is not below the entry count.
template <class E> E Checked(DWORD value, DWORD count)
{
  // The count passed in must equal the number of enumerators of E, since a larger one would let
  // through a value that has no table entry. For an area, with count 4, a stored 3 stays hectares
  // and a stored 7 becomes 0, square metres.
  return static_cast<E>(value < count ? value : 0);
}

} // namespace

// --- Lifetime ---

CQuantityUnits::CQuantityUnits()
{
  Initialise();
}

CQuantityUnits::CQuantityUnits(CXMLSiteFile& file)
{
  Initialise();
  ReadFromSiteFile(file);
}

CQuantityUnits::~CQuantityUnits()
{
  // Save comes first because Uninitialise empties the lock lists. As Save writes nothing, choices
  // not yet stored with BuildXML are lost here.
  Save();
  Uninitialise();
}

void CQuantityUnits::Initialise()
{
  // The tables are indexed by the numeric value of the matching enum, so the order of entries must
  // follow the enumerators: hdist_IntFeet is 2 and finds the factor 0.3048 in the third entry.
  // Adding a choice means extending the enum, the array size in the header, the table and the
  // count given to Checked together.
  m_hdistTable = {
      {{10079, 1.0, 0}, {10144, kUsSurveyFoot, 0}, {10063, 0.3048, 0}, {10052, kUsSurveyFoot, 0}}};
  m_vdistTable = m_hdistTable;
  // The decimals column equals the index, 0 to 4, which is why DecimalsOf can use the choice
  // itself without a lookup.
  m_precisionTable = {{{10000, 1.0, 0}, {10003, 1.0, 1}, {10005, 1.0, 2}, {10006, 1.0, 3}, {10007, 1.0, 4}}};
  // The only unit table whose decimals are read here, by LengthPrecision. The inch factor is the
  // survey foot divided by 12.
  m_lengthTable = {{{10079, 1.0, 3},
                    {10051, kUsSurveyFoot, 2},
                    {10062, 0.0254000508001016, 1},
                    {10023, 0.01, 1},
                    {10052, kUsSurveyFoot, 3}}};
  m_verticalCircleTable = {{{10152, 1.0, 0}, {10153, 1.0, 0}}};
  m_angleTable = {{{10041, kDegree, 0}, {10057, kGon, 0}, {10032, kDegree, 0}}};
  m_bearingTable = {{{10042, kDegree, 0}, {10121, kDegree, 0}, {10058, kGon, 0}, {10032, kDegree, 0}}};
  m_gradeTable = {{{10118, 1.0, 0}, {10126, 1.0, 0}, {10125, 1.0, 0}, {10310, 1.0, 0}}};
  m_stationingTable = {{{10001, 1.0, 0}, {10004, 1.0, 0}, {10002, 1.0, 0}, {10158, 1.0, 0}}};
  m_areaTable = {{{10132, 1.0, 0},
                  {10131, kUsSurveyFoot * kUsSurveyFoot, 0},
                  {10008, 4046.8561188869207, 0},
                  {10061, 10000.0, 0}}};
  m_volumeTable = {{{10029, 1.0, 0}, {10030, 0.764554857984, 0}}};
  m_coordTable = {{{10089, 1.0, 0}, {10045, 1.0, 0}, {10148, 1.0, 0}, {10205, 1.0, 0}}};
  m_dimensionTable = {{{10272, 1.0, 0}, {10273, 1.0, 0}}};

  m_horizontalDistance = hdist_USSurveyFeet;
  m_distancePrecision = prec_3dp;
  m_verticalDistance = vdist_USSurveyFeet;
  m_length = length_Feet;
  m_angles = angles_DMS;
  m_bearings = bearings_DMS;
  m_verticalCircle = vcircle_ZeroAtZenith;
  m_grade = grade_Percent;
  m_gradePrecision = prec_3dp;
  m_stationing = stationing_100;
  m_area = area_SquareFeet;
  m_volume = volume_CubicYards;
  m_coords = coords_NEE;
  m_dimension = dimension_3D;
  m_popUpsEnabled = 1;

  m_overflowText = PemrinString(10142);
  m_unitRestriction = false;
  m_useBearings = false;
  m_supervisorMode = m_menuLockdown = m_dialogLockdown = m_buttonLockdown = false;
  m_bearingOffset = GEO_UNSET;
  m_supervisorPassword = DefaultSupervisorPassword(AfxGetAppName());
  InitialiseLocaleInformation();
}

void CQuantityUnits::Uninitialise()
{
  UninitialiseLocaleInformation();
  m_lockedMenuItems.clear();
  m_dialogLocks.clear();
}

void CQuantityUnits::InitialiseLocaleInformation()
{
  // An instance that already has its locale keeps it; creating another would leak the first.
  if (m_englishLocale != nullptr)
    return;
  // English conventions for numbers: '.' as decimal point and no grouping. The Australian
  // English locale when the machine has it, else the portable "C" locale, which agrees on both.
  for (const char* name : {"en_AU.UTF-8", "en_AU.utf8", "C.UTF-8", "C"}) {
    // newlocale returns null for a locale the machine lacks, and the loop then tries the next
    // name. If none can be made the member stays null.
    m_englishLocale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (m_englishLocale != nullptr)
      return;
  }
}

void CQuantityUnits::UninitialiseLocaleInformation()
{
  if (m_englishLocale != nullptr)
    freelocale(m_englishLocale);
  // Reset so that a later initialisation creates a new locale instead of keeping a freed one.
  m_englishLocale = nullptr;
}

CQuantityUnits* CQuantityUnits::Instance()
{
  if (m_singleton == nullptr)
    m_singleton = new (std::nothrow) CQuantityUnits();
  return m_singleton;
}

CQuantityUnits* CQuantityUnits::Instance(CXMLSiteFile& file)
{
  // The file is read only when this call creates the instance. If one already exists it is
  // returned unchanged and the file is ignored, so this form has to come before any plain Instance
  // call.
  if (m_singleton == nullptr)
    m_singleton = new (std::nothrow) CQuantityUnits(file);
  return m_singleton;
}

void CQuantityUnits::DestroyInstance()
{
  delete m_singleton;
  // With the pointer back at null, the next Instance call builds a fresh object. Pointers obtained
  // earlier are dangling from here on.
  m_singleton = nullptr;
}

CQuantityUnits* CQuantityUnits::LocalInstance()
{
  CQuantityUnits* p = new (std::nothrow) CQuantityUnits();
  if (p == nullptr)
    return nullptr;
  // Without a process-wide instance the copy keeps the defaults; none is created for it. The
  // assignment leaves out locks and password, so a private copy starts with no locks and the
  // default password.
  if (m_singleton != nullptr)
    *p = *m_singleton;
  QuantityUnitsRegistry::Get().locals.insert(p);
  return p;
}

void CQuantityUnits::DestroyLocalInstance(CQuantityUnits* p)
{
  // Only instances made by LocalInstance are deleted here; anything else is left alone.
  if (p == nullptr || QuantityUnitsRegistry::Get().locals.erase(p) == 0)
    return;
  // The pointer has already left the registry, so the registry's destructor will not delete it a
  // second time.
  QuantityUnitsRegistry::Delete(p);
}

CQuantityUnits& CQuantityUnits::operator=(const CQuantityUnits& other)
{
  if (this == &other)
    return *this;
  // Only plain values are copied. The locale must stay out: each instance frees its own in its
  // destructor, and a shared handle would be freed twice. The tables need no copy because
  // Initialise fills them alike in every instance.
  m_horizontalDistance = other.m_horizontalDistance;
  m_distancePrecision = other.m_distancePrecision;
  m_verticalDistance = other.m_verticalDistance;
  m_angles = other.m_angles;
  m_bearings = other.m_bearings;
  m_length = other.m_length;
  m_verticalCircle = other.m_verticalCircle;
  m_grade = other.m_grade;
  m_gradePrecision = other.m_gradePrecision;
  m_stationing = other.m_stationing;
  m_area = other.m_area;
  m_volume = other.m_volume;
  m_coords = other.m_coords;
  m_dimension = other.m_dimension;
  m_popUpsEnabled = other.m_popUpsEnabled;
  m_unitRestriction = other.m_unitRestriction;
  m_useBearings = other.m_useBearings;
  m_bearingOffset = other.m_bearingOffset;
  return *this;
}

// --- Installation settings ---

void CQuantityUnits::SetDefaultSupervisorPasswords(const wchar_t* standard, const wchar_t* mining)
{
  // An instance takes its password while it is being constructed, so a change here affects only
  // instances made afterwards.
  SupervisorPasswordDefaults& d = SupervisorPasswordDefaults::Get();
  if (standard != nullptr)
    d.standard = standard;
  if (mining != nullptr)
    d.mining = mining;
}

CString CQuantityUnits::DefaultSupervisorPassword(const wchar_t* applicationName)
{
  const SupervisorPasswordDefaults& d = SupervisorPasswordDefaults::Get();
  if (applicationName != nullptr && CString(applicationName).CompareNoCase(L"Trelvask") == 0)
    return d.mining;
  return d.standard;
}

// --- Persistence ---

void CQuantityUnits::ReadFromSiteFile(CXMLSiteFile& file)
{
  // The choices a record may lack (an older file's) start as they are, so a missing one keeps
  // its current value instead of the record's 0.
  XMLUnits record;
  record.GradePrecision = static_cast<DWORD>(m_gradePrecision);
  record.Dimension = static_cast<DWORD>(m_dimension);
  record.UseBearings = m_useBearings;
  record.BearingOffset = m_bearingOffset;
  // When no record can be extracted, the choices, locks and password all stay as they were.
  if (!file.ExtractRecord(record, 0, nullptr))
    return;
  // The values come from a file, so each is checked against its entry count before it becomes an
  // enum that later indexes a table.
  m_horizontalDistance = Checked<units_HorizontalDistance>(record.HorizontalDistance, 4);
  m_distancePrecision = Checked<units_Precision>(record.DistancePrecision, 5);
  m_verticalDistance = Checked<units_VerticalDistance>(record.VerticalDistance, 4);
  m_length = Checked<units_Length>(record.Length, 5);
  m_angles = Checked<units_Angles>(record.Angles, 3);
  m_bearings = Checked<units_Bearings>(record.Bearings, 4);
  m_verticalCircle = Checked<units_VerticalCircle>(record.VerticalCircle, 2);
  m_grade = Checked<units_Grade>(record.Grade, 4);
  m_gradePrecision = Checked<units_Precision>(record.GradePrecision, 5);
  m_stationing = Checked<units_Stationing>(record.Stationing, 4);
  m_area = Checked<units_Area>(record.Area, 4);
  m_volume = Checked<units_Volume>(record.Volume, 2);
  m_coords = Checked<units_Coords>(record.Coords, 4);
  // Unlike the other choices, an out-of-range dimension falls back to 3D, which is 1, and not to
  // entry 0.
  m_dimension = record.Dimension < 2 ? static_cast<units_Dimension>(record.Dimension) : dimension_3D;

  // The record's locks replace the present ones instead of being merged with them. The menu list
  // is taken in the order of the record, so it may be unsorted until the next LockMenuItem.
  m_lockedMenuItems.assign(record.LockedMenuItems.begin(), record.LockedMenuItems.end());
  m_dialogLocks.clear();
  for (const auto& [dialogId, controls] : record.LockedDialogCtrls)
    m_dialogLocks[dialogId].assign(controls.begin(), controls.end());

  m_supervisorPassword = record.SupervisorPassword;
  m_useBearings = record.UseBearings;
  m_bearingOffset = record.BearingOffset;
}

// The pop-ups flag, the unit restriction and the supervisor mode and lockdown flags are not put in
// the record, so a new instance starts with their defaults.
void CQuantityUnits::BuildXML(CXMLSiteFile& file)
{
  XMLUnits record;
  record.HorizontalDistance = static_cast<DWORD>(m_horizontalDistance);
  record.DistancePrecision = static_cast<DWORD>(m_distancePrecision);
  record.VerticalDistance = static_cast<DWORD>(m_verticalDistance);
  record.Length = static_cast<DWORD>(m_length);
  record.Angles = static_cast<DWORD>(m_angles);
  record.Bearings = static_cast<DWORD>(m_bearings);
  record.VerticalCircle = static_cast<DWORD>(m_verticalCircle);
  record.Grade = static_cast<DWORD>(m_grade);
  record.GradePrecision = static_cast<DWORD>(m_gradePrecision);
  record.Stationing = static_cast<DWORD>(m_stationing);
  record.Area = static_cast<DWORD>(m_area);
  record.Volume = static_cast<DWORD>(m_volume);
  record.Coords = static_cast<DWORD>(m_coords);
  record.Dimension = static_cast<DWORD>(m_dimension);
  record.LockedMenuItems.assign(m_lockedMenuItems.begin(), m_lockedMenuItems.end());
  record.LockedDialogCtrls.clear();
  for (const auto& [dialogId, controls] : m_dialogLocks)
    record.LockedDialogCtrls[dialogId].assign(controls.begin(), controls.end());
  record.SupervisorPassword = m_supervisorPassword;
  record.UseBearings = m_useBearings;
  record.BearingOffset = m_bearingOffset;

  // When no record can be modified, whatever is there is removed before a new one is created. The
  // result of the removal is not checked, so having nothing to remove does not stop the creation.
  if (!file.ModifyRecord(record, 0, nullptr)) {
    file.RemoveRecord(record, 0, nullptr);
    file.CreateRecord(record, nullptr);
  }
}

void CQuantityUnits::Save()
{
  // The choices persist in the site-parameters file only: no operation sets a registry key path,
  // and without one nothing is written.
}

// --- Names of the choices ---

UINT CQuantityUnits::HorizontalDistanceString(int index) const
{
  return NameOf(m_hdistTable, index);
}
UINT CQuantityUnits::VerticalDistanceString(int index) const
{
  return NameOf(m_vdistTable, index);
}
UINT CQuantityUnits::DistancePrecisionString(int index) const
{
  return NameOf(m_precisionTable, index);
}
UINT CQuantityUnits::GradePrecisionString(int index) const
{
  return NameOf(m_precisionTable, index);
}
UINT CQuantityUnits::LengthString(int index) const
{
  return NameOf(m_lengthTable, index);
}
UINT CQuantityUnits::AngleString(int index) const
{
  return NameOf(m_angleTable, index);
}
UINT CQuantityUnits::BearingsString(int index) const
{
  return NameOf(m_bearingTable, index);
}
UINT CQuantityUnits::GradeString(int index) const
{
  return NameOf(m_gradeTable, index);
}
UINT CQuantityUnits::StationingString(int index) const
{
  return NameOf(m_stationingTable, index);
}
UINT CQuantityUnits::AreaString(int index) const
{
  return NameOf(m_areaTable, index);
}
UINT CQuantityUnits::VolumeString(int index) const
{
  return NameOf(m_volumeTable, index);
}
UINT CQuantityUnits::CoordString(int index) const
{
  return NameOf(m_coordTable, index);
}
UINT CQuantityUnits::DimensionString(int index) const
{
  return NameOf(m_dimensionTable, index);
}

// --- Derived values ---

namespace {

// Decimals of a precision choice; the choice itself, kept within the table's 0 to 4.
int DecimalsOf(units_Precision p)
{
  // The setters store any value unchecked, so the clamp is what keeps the result in range: a
  // choice of 7 gives 4 decimals and -1 gives 0.
  return std::clamp(static_cast<int>(p), 0, 4);
}

} // namespace

int CQuantityUnits::HDistPrecision() const
{
  return DecimalsOf(m_distancePrecision);
}

int CQuantityUnits::VDistPrecision() const
{
  // There is no separate vertical precision; horizontal and vertical distances share one choice.
  return DecimalsOf(m_distancePrecision);
}

int CQuantityUnits::GradientPrecision() const
{
  return DecimalsOf(m_gradePrecision);
}

int CQuantityUnits::LengthPrecision() const
{
  const int i = static_cast<int>(m_length);
  // Decimals follow the length unit, not the distance precision: 3 for metres, 2 for feet, 1 for
  // inches. A choice outside the table gives 3.
  return i >= 0 && i < static_cast<int>(m_lengthTable.size()) ? m_lengthTable[i].decimals : 3;
}

int CQuantityUnits::DistancePrecisionDenominator() const
{
  // From one to four decimals the denominator is 2 to that power, so prec_3dp means eighths of an
  // inch. The 0 of prec_0dp stands for no fraction, and a caller must test for it before dividing.
  switch (m_distancePrecision) {
  case prec_0dp:
    return 0;
  case prec_1dp:
    return 2;
  case prec_2dp:
    return 4;
  case prec_3dp:
    return 8;
  default:
    return 16;
  }
}

int CQuantityUnits::QuantityPrecision(units_Type type) const
{
  return type == type_HorizontalDistance || type == type_VerticalDistance ? HDistPrecision() : 3;
}

bool CQuantityUnits::NortherlyOrdinateFirst() const
{
  return m_coords == coords_NEE || m_coords == coords_XYZSouthAzimuth;
}

double CQuantityUnits::NortherlyDirection() const
{
  // Half a turn in radians, for the system whose azimuths count from south; the others count from
  // north, 0.
  return m_coords == coords_XYZSouthAzimuth ? 3.141592653589793 : 0.0;
}

// --- Lock store ---

void CQuantityUnits::LockDialogCtrlById(WORD dialogId, UINT controlId)
{
  // Locking the same control twice stores it twice. That does no harm to the query, and one unlock
  // removes every copy.
  m_dialogLocks[dialogId].push_back(controlId);
}

void CQuantityUnits::UnlockDialogCtrlById(WORD dialogId, UINT controlId)
{
  const auto it = m_dialogLocks.find(dialogId);
  if (it == m_dialogLocks.end())
    return;
  std::erase(it->second, controlId);
  // A dialog whose last lock is gone loses its entry too, so BuildXML does not write an empty list
  // for it.
  if (it->second.empty())
    m_dialogLocks.erase(it);
}

bool CQuantityUnits::IsDialogCtrlLockedById(WORD dialogId, UINT controlId) const
{
  // Uses find and not the index operator, which would add an entry for each dialog asked about and
  // cannot be used in a const method. The answer comes from the store alone; the dialog lockdown
  // flag is not consulted.
  const auto it = m_dialogLocks.find(dialogId);
  return it != m_dialogLocks.end() &&
         std::find(it->second.begin(), it->second.end(), controlId) != it->second.end();
}

void CQuantityUnits::UnlockAllDialogCtrls()
{
  m_dialogLocks.clear();
}

void CQuantityUnits::LockMenuItem(UINT commandId)
{
  m_lockedMenuItems.push_back(commandId);
  // Sorting has to come first, because unique drops only neighbouring duplicates. Locking 5 in {5,
  // 9} gives {5, 9, 5}, sorted {5, 5, 9}, and then {5, 9}. This also tidies a list loaded from a
  // record.
  std::sort(m_lockedMenuItems.begin(), m_lockedMenuItems.end());
  m_lockedMenuItems.erase(std::unique(m_lockedMenuItems.begin(), m_lockedMenuItems.end()),
                          m_lockedMenuItems.end());
}

void CQuantityUnits::UnlockMenuItem(UINT commandId)
{
  std::erase(m_lockedMenuItems, commandId);
}

bool CQuantityUnits::IsMenuItemLocked(UINT commandId) const
{
  // A linear search, as a list read from the site file need not be sorted and a binary search
  // could miss entries.
  return std::find(m_lockedMenuItems.begin(), m_lockedMenuItems.end(), commandId) != m_lockedMenuItems.end();
}

void CQuantityUnits::UnlockAllMenuItems()
{
  m_lockedMenuItems.clear();
}
