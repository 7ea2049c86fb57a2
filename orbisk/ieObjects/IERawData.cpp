/*
 * Derives RMS figures from covariances, copies GNSS records and manages the record list of a
 * dataset. Position and base-station records own their coordinate objects through raw pointers,
 * swap them with IEReplaceOwned and clone them deeply, so a record and its clone do not share what
 * their destructors delete. CIERawData owns its records in the same way, and copying it goes
 * through CloneRecord, which picks the cloning route by the dynamic type of each record. The
 * search by name, the time span and the backsight completion all walk that one list and depend on
 * the order in which records were added.
 */
#include "orbisk/ieObjects/IERawData.h"

#include "orbisk/ieObjects/IEOwnedPointer.h"
#include "orbisk/ieObjects/IETSRawData.h"
#include "orbisk/ieObjects/IEUtils.h"

#include <cmath>

// ---- TGPSCoordCovMatrix ----

double TGPSCoordCovMatrix::GetHRMS() const
{
  // The absolute values keep the root real when an entry is negative. Variances of 0.0009 and
  // 0.0016 give sqrt(0.0025) = 0.05.
  return std::sqrt(std::fabs(m_dValues[0]) + std::fabs(m_dValues[1]));
}

double TGPSCoordCovMatrix::GetVRMS() const
{
  return std::sqrt(std::fabs(m_dValues[2]));
}

double TGPSCoordCovMatrix::GetRMS() const
{
  return std::sqrt(std::fabs(m_dValues[0]) + std::fabs(m_dValues[1]) + std::fabs(m_dValues[2]));
}

// ---- IIEGPSRawDataInterface ----

void IIEGPSRawDataInterface::ShiftCoords(const CIEPosition3D&, double, double, double) {}

void IIEGPSRawDataInterface::copyCommonData(CIEObject* target) const
{
  if (!target)
    return;
  CIEDesignPoint::copyCommonData(target);
  // The time is passed on only when the target is itself a GNSS record; another kind of target
  // gets just the design-point data.
  if (auto* record = dynamic_cast<IIEGPSRawDataInterface*>(target))
    record->SetTime(m_Time);
}

// ---- CIEGPSPosition ----

namespace {
struct TSolutionText {
  CIEGPSPosition::ESolutionType type;
  const wchar_t* text;
};
// USER_INPUT has no row, so both lookups return it when their search finds nothing. The enum
// values have gaps (4 is followed by 6, then 131), so rows are matched by value and cannot be
// indexed by it.
constexpr TSolutionText kSolutionTexts[] = {
    {CIEGPSPosition::NO_SOLUTION, L"NO_SOLUTION"},
    {CIEGPSPosition::STANDALONE, L"STANDALONE"},
    {CIEGPSPosition::CODE_DIFF, L"CODE_DIFF"},
    {CIEGPSPosition::PHASE_DIFF_FLOAT, L"PHASE_DIFF_FLOAT"},
    {CIEGPSPosition::PHASE_DIFF_FIXED, L"PHASE_DIFF_FIXED"},
    {CIEGPSPosition::SWING_FIXED, L"SWING_FIXED"},
    {CIEGPSPosition::PHASE_DIFF_FLOAT_PZGPS, L"PHASE_DIFF_FLOAT_PZGPS"},
    {CIEGPSPosition::PHASE_DIFF_FIXED_PZGPS, L"PHASE_DIFF_FIXED_PZGPS"},
};
} // namespace

CIEGPSPosition::~CIEGPSPosition()
{
  delete m_pPlaneStation;
  delete m_pXYZ;
  delete m_pWA;
  delete m_pDXYZ;
}

CIEObject* CIEGPSPosition::clone() const
{
  auto* copy = new CIEGPSPosition;
  copyCommonData(copy);
  copy->m_eFamily = m_eFamily;
  copy->m_CV = m_CV;
  copy->m_CVNEU = m_CVNEU;
  copy->m_DOP = m_DOP;
  copy->m_eSolution = m_eSolution;
  copy->m_nGlonassSats = m_nGlonassSats;
  copy->m_nGpsSats = m_nGpsSats;
  copy->m_dAntennaHeight = m_dAntennaHeight;
  copy->m_nEpochs = m_nEpochs;
  // These must be separate objects, because the source and the copy each delete their own in the
  // destructor; a shared pointer would be deleted twice.
  copy->m_pPlaneStation = IECopyOrNull(m_pPlaneStation);
  copy->m_pXYZ = IECopyOrNull(m_pXYZ);
  copy->m_pWA = IECopyOrNull(m_pWA);
  return copy;
}

CIEGPSPosition::Text CIEGPSPosition::GetSolutionTypeAsString() const
{
  for (const TSolutionText& entry : kSolutionTexts)
    if (entry.type == m_eSolution)
      return Text(entry.text);
  return Text(L"USER_INPUT");
}

CIEGPSPosition::ESolutionType CIEGPSPosition::SolutionTypeFromText(const Text& text)
{
  for (const TSolutionText& entry : kSolutionTexts)
    if (text == entry.text)
      return entry.type;
  return USER_INPUT;
}

void CIEGPSPosition::SetPlaneStation(CIEStation* station)
{
  IEReplaceOwned(m_pPlaneStation, station);
}

void CIEGPSPosition::SetXYZCoords(CIEPosition3D* coords)
{
  IEReplaceOwned(m_pXYZ, coords);
}

void CIEGPSPosition::SetWACoords(CIEPosition3D* coords)
{
  IEReplaceOwned(m_pWA, coords);
}

void CIEGPSPosition::SetDXYZ(CIEPosition3D* delta)
{
  IEReplaceOwned(m_pDXYZ, delta);
}

// ---- CIEGPSBaseStation ----

CIEGPSBaseStation::~CIEGPSBaseStation()
{
  delete m_pPlaneStation;
  delete m_pXYZ;
}

CIEObject* CIEGPSBaseStation::clone() const
{
  auto* copy = new CIEGPSBaseStation;
  copyCommonData(copy);
  copy->m_dAntennaHeight = m_dAntennaHeight;
  copy->m_pPlaneStation = IECopyOrNull(m_pPlaneStation);
  copy->m_pXYZ = IECopyOrNull(m_pXYZ);
  return copy;
}

void CIEGPSBaseStation::SetPlaneStation(CIEStation* station)
{
  IEReplaceOwned(m_pPlaneStation, station);
}

void CIEGPSBaseStation::SetXYZCoords(CIEPosition3D* coords)
{
  IEReplaceOwned(m_pXYZ, coords);
}

// ---- CIERawData ----

namespace {
// A copy of a record of its own class, or null for a record that is neither kind.
IIERawDataInterface* CloneRecord(const IIERawDataInterface* record)
{
  if (!record)
    return nullptr;
  // Total-station records are tried first because their own clone already yields a raw record.
  // GNSS records clone as CIEObject, so that result has to be cast across to the raw-record
  // interface.
  if (const auto* ts = dynamic_cast<const IIETSRawDataInterface*>(record))
    return ts->clone();
  if (const auto* object = dynamic_cast<const CIEObject*>(record))
    return dynamic_cast<IIERawDataInterface*>(object->clone());
  return nullptr;
}

// A foresight or side shot in state 1.
bool IsSight(const IIERawDataInterface* record)
{
  const auto* ts = dynamic_cast<const IIETSRawDataInterface*>(record);
  if (!ts || (ts->GetType() != TS_RAW_FS && ts->GetType() != TS_RAW_SS))
    return false;
  const auto* state = dynamic_cast<const IIEStateInterface*>(record);
  return state && state->GetStateType() == IIEStateInterface::STATE_1;
}

// RAW_ANY counts as GNSS on both sides of a search: a position can be set to report it as its
// family, and a caller can ask for it.
bool IsGPSFamily(IIERawDataInterface::ERawDataType family)
{
  return family == IIERawDataInterface::RAW_GPS || family == IIERawDataInterface::RAW_ANY;
}

// The first set time of a family and its latest time.
struct TTimeSpan {
  std::int64_t first = 0;
  std::int64_t last = 0;
  // Zero stands for "not set yet". `first` keeps the first nonzero time in visiting order, not the
  // smallest, while `last` is a true maximum: visiting 0, 500, 300, 700 leaves first = 500 and
  // last = 700.
  void Visit(const CTime& time)
  {
    if (first == 0)
      first = time.GetTime();
    if (time.GetTime() > last)
      last = time.GetTime();
  }
};

// A total-station record of that kind, or null.
const IIETSRawDataInterface* TSRecordOfKind(const IIERawDataInterface* record, EIETSRawDataType kind)
{
  if (!record || record->GetRawDataType() != IIERawDataInterface::RAW_TOTAL_STATION)
    return nullptr;
  const auto* ts = dynamic_cast<const IIETSRawDataInterface*>(record);
  return ts && ts->GetType() == kind ? ts : nullptr;
}
} // namespace

CIERawData::CIERawData(const CIERawData& other) : m_pAntennaSettings(IECopyOrNull(other.m_pAntennaSettings))
{
  CopyRecords(other);
}

CIERawData& CIERawData::operator=(const CIERawData& other)
{
  // Without this test a self-assignment would delete the very records it is about to copy.
  // CopyRecords only appends, so the old records have to go first.
  if (this != &other) {
    DeleteRecords();
    CopyRecords(other);
    IECopyIntoOwned(m_pAntennaSettings, other.m_pAntennaSettings);
  }
  return *this;
}

CIERawData::~CIERawData()
{
  DeleteRecords();
  delete m_pAntennaSettings;
}

void CIERawData::DeleteRecords()
{
  IEDeleteAll(m_Records);
}

void CIERawData::CopyRecords(const CIERawData& other)
{
  // A null result is added as well, so a record keeps the same index in the copy as in the source.
  for (const IIERawDataInterface* record : other.m_Records)
    m_Records.Add(CloneRecord(record));
}

void CIERawData::AddRawData(IIERawDataInterface* record)
{
  if (record)
    m_Records.Add(record);
}

IIERawDataInterface* CIERawData::GetRawDataAt(int index)
{
  return IEElementInRange(m_Records, index);
}

const IIERawDataInterface* CIERawData::GetRawDataAt(int index) const
{
  return IEElementInRange(m_Records, index);
}

IIERawDataInterface* CIERawData::FindRawData(IIERawDataInterface::ERawDataType type, const Text& name,
                                             bool sightsOnly, bool lastOnly)
{
  const int count = m_Records.GetSize();
  // The walk runs backwards so that the latest match wins. With lastOnly and 5 records, stop is 4
  // and one entry is examined; with an empty list, stop is -1, and the extra test i >= 0 is what
  // prevents an access at index -1.
  const int stop = lastOnly ? count - 1 : 0;
  for (int i = count - 1; i >= stop && i >= 0; --i) {
    IIERawDataInterface* record = m_Records[i];
    if (!record || record->GetName() != name)
      continue;
    const IIERawDataInterface::ERawDataType family = record->GetRawDataType();
    // A GNSS match returns at once, so sightsOnly does not filter it; that flag applies to
    // total-station records only.
    if (IsGPSFamily(family) && IsGPSFamily(type))
      return record;
    // What passes here is a total-station record, asked for by its own family or by RAW_ANY.
    if (family != IIERawDataInterface::RAW_TOTAL_STATION || type == IIERawDataInterface::RAW_GPS)
      continue;
    if (!sightsOnly || IsSight(record))
      return record;
  }
  return nullptr;
}

int CIERawData::GetMaxNumericRawDataName() const
{
  // Starting from 0 means that a negative number is never the result.
  int largest = 0;
  for (const IIERawDataInterface* record : m_Records)
    if (record && IEUtils::IsValidInteger(record->GetName()))
      largest = std::max(largest, IEUtils::StringToInt(record->GetName()));
  return largest;
}

bool CIERawData::GetRawTime(CTime& first, CTime& last) const
{
  if (m_Records.IsEmpty())
    return false;
  // The families are tracked apart because each has its own first time; they are merged after the
  // loop. An empty list returns before this point and leaves both outputs untouched, whereas a
  // list without times sets them and returns false.
  TTimeSpan gps, ts;
  for (const IIERawDataInterface* record : m_Records) {
    if (!record)
      continue;
    if (record->GetRawDataType() == IIERawDataInterface::RAW_GPS) {
      gps.Visit(record->GetTime());
    } else if (record->GetRawDataType() == IIERawDataInterface::RAW_TOTAL_STATION) {
      ts.Visit(record->GetTime());
      // Resection shots are held inside the station record, not in the list, so their times have
      // to be visited from here. The static_cast relies on TS_RAW_STN being reported only by
      // CIETSRawStn objects.
      if (const auto* station = static_cast<const CIETSRawStn*>(TSRecordOfKind(record, TS_RAW_STN)))
        for (int r = 0; r < station->GetNumberOfTSRawResections(); ++r) {
          const CIETSRawResection* resection = station->GetTSRawResectionAt(r);
          for (int s = 0; s < resection->GetNumberOfTSResShots(); ++s)
            if (const CIETSRawResShot* shot = resection->GetTSResShotAt(s))
              ts.Visit(shot->GetTime());
        }
    }
  }
  // A first time of 0 means the family has none and must not win as the earlier one. GNSS 900 with
  // total station 600 gives 600; GNSS 900 with total station 0 gives 900.
  if (gps.first == 0 || (ts.first != 0 && ts.first < gps.first))
    first = CTime(ts.first);
  else
    first = CTime(gps.first);
  last = CTime(ts.last >= gps.last ? ts.last : gps.last);
  return first.GetTime() != 0;
}

void CIERawData::AddVAToBKBRecords()
{
  // Only direct neighbours form a pair: a BKB record at index 4 looks at index 5 alone, and a null
  // or other record there leaves it unchanged. The bound i + 1 keeps the last record from reading
  // past the end.
  for (int i = 0; i + 1 < m_Records.GetSize(); ++i) {
    auto* bkb = const_cast<IIETSRawDataInterface*>(TSRecordOfKind(m_Records[i], TS_RAW_BKB));
    const IIETSRawDataInterface* backsight = TSRecordOfKind(m_Records[i + 1], TS_RAW_BS);
    if (!bkb || !backsight || !bkb->GetTSRawData() || !backsight->GetTSRawData())
      continue;
    // The change is made on a copy of the whole observation, so its other values go back unchanged
    // along with the new value 2.
    CIETSRawData completed(*bkb->GetTSRawData());
    completed.SetTSRawData(CIETSRawData::RAW_VALUE_2,
                           backsight->GetTSRawData()->GetTSRawData(CIETSRawData::RAW_VALUE_1));
    bkb->SetTSRawData(&completed);
  }
}

void CIERawData::SetAntennaSettings(TGPSAntennaSettings* settings)
{
  IEReplaceOwned(m_pAntennaSettings, settings);
}
