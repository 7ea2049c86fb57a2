/*
 * Holds one group of survey objects in memory and answers queries on it by position, name, layer,
 * type and state. Objects enter through Add, which also sets the code flags and fills the name
 * index where there is one; RemoveObject takes them out of list and index together. The object
 * list may hold null entries, so searches and counts test an entry before using it. The destructor
 * frees what the collections hold, while the name index merely points at objects from the list.
 */
#include "orbisk/ieObjects/IEDataset.h"

#include "orbisk/ieObjects/HeaderInfo.h"
#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IEArc.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEFindChainage.h"
#include "orbisk/ieObjects/IEJobHistory.h"
#include "orbisk/ieObjects/IEOrientation.h"
#include "orbisk/ieObjects/IEOwnedPointer.h"
#include "orbisk/ieObjects/IEParcel.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IERawData.h"
#include "orbisk/ieObjects/IEScanning.h"
#include "orbisk/ieObjects/IESurface.h"

namespace {
constexpr int kReservedObjects = 1024;
constexpr UINT kMapBuckets = 17;

bool InState(const CIEObject* object, IIEStateInterface::ECurrentState state)
{
  return state == IIEStateInterface::STATE_ANY || object->GetStateType() == state;
}

// An arc whose start and end angles are equal is a full circle and counts twice.
int ArcWeight(const CIEObject* object)
{
  // The cast is unchecked, so callers must have seen that the type is IE_ARC before they come
  // here.
  const auto* arc = static_cast<const CIEArc*>(object);
  return arc->GetData(CIEArc::ARC_START_ANGLE) == arc->GetData(CIEArc::ARC_END_ANGLE) ? 2 : 1;
}

template <class T>
T* FirstNamed(const qelv_templ::CQelvArray<T*>& items, const qelv_text::CQelvStringT<wchar_t>& name)
{
  for (T* item : items)
    if (item && item->GetName() == name)
      return item;
  return nullptr;
}
} // namespace

CIEDataset::CIEDataset(const Text& name, int initialCount, bool withNameIndex) : m_sName(name)
{
  m_Objects.Reserve(kReservedObjects);
  // Add appends behind these empty entries: with initialCount 3 the first object added lands at
  // index 3, and entries 0 to 2 stay null.
  for (int i = 0; i < initialCount; ++i)
    m_Objects.Add(nullptr);
  m_PointsArrays.InitHashTable(kMapBuckets);
  if (withNameIndex) {
    m_pNameIndex = new NameIndex(10);
    m_pNameIndex->InitHashTable(kMapBuckets);
  }
}

// Sharing the object pointers would have both destructors delete them. The code flags of the copy
// start false, and it has no name index even if the source has one.
CIEDataset::CIEDataset(const CIEDataset& other)
    : IIENameInterface(other), m_sName(other.m_sName), m_pHeaderInfo(IECopyOrNull(other.m_pHeaderInfo))
{
  m_Objects.Reserve(kReservedObjects);
  m_PointsArrays.InitHashTable(kMapBuckets);
}

CIEDataset& CIEDataset::operator=(const CIEDataset& other)
{
  if (this != &other) {
    m_sName = other.m_sName;
    IECopyIntoOwned(m_pHeaderInfo, other.m_pHeaderInfo);
  }
  return *this;
}

CIEDataset::~CIEDataset()
{
  delete m_pNameIndex;
  delete m_pHeaderInfo;
  IEDeleteAll(m_Objects);
  IEDeleteAll(m_CompositeLines);
  IEDeleteAll(m_Surfaces);
  IEDeleteAll(m_Alignments);
  IEDeleteAll(m_Parcels);
  delete m_pRawData;
  IEDeleteAll(m_ObjectLists);
  IEDeleteAll(m_SurveyXSections);
  IEDeleteAll(m_FindChainageReports);
  // The walk moves the position on before the returned array is deleted. RemoveAll has to wait
  // until the walk is over, since it would invalidate the position.
  for (POSITION position = m_PointsArrays.GetStartPosition(); position;)
    delete GetNextPointsArray(position);
  m_PointsArrays.RemoveAll();
  IEDeleteAll(m_ScanningSessions);
  delete m_pJobHistory;
  IEDeleteAll(m_OrientationJobs);
}

// ---- header, raw data, job history ----

const CHeaderInfo* CIEDataset::GetHeaderInfo()
{
  if (!m_pHeaderInfo)
    m_pHeaderInfo = new CHeaderInfo;
  return m_pHeaderInfo;
}

void CIEDataset::SetHeaderInfo(CHeaderInfo* header)
{
  IEReplaceOwned(m_pHeaderInfo, header);
}

void CIEDataset::UpdateMinMax(const CIEPosition3D& position)
{
  GetHeaderInfo();
  m_pHeaderInfo->UpdateBorders(position);
}

void CIEDataset::SetRawData(CIERawData* rawData)
{
  IEReplaceOwned(m_pRawData, rawData);
}

void CIEDataset::SetJobHistory(CIEJobHistory* history)
{
  IEReplaceOwned(m_pJobHistory, history);
}

bool CIEDataset::IsCodeDefinitionUsed(const CIECodeDescription* description) const
{
  if (!description)
    return false;
  for (const CIEObject* object : m_Objects)
    if (object && object->FindCode(description->GetName(), false))
      return true;
  return false;
}

// ---- objects ----

void CIEDataset::Add(CIEObject* object)
{
  if (!object)
    return;
  // Codes are looked at once, on entry, so an object needs its codes before it is added.
  // RemoveObject does not clear the flags, and in a mixed dataset both are true.
  if (object->GetNumberOfCodes() > 0)
    m_bCodesExist = true;
  else
    m_bObjectWithoutCodes = true;
  m_Objects.Add(object);
  // The key is the name at this moment; a later rename of the object does not move its entry.
  if (m_pNameIndex)
    m_pNameIndex->SetAt(object->GetName(), object);
}

CIEObject* CIEDataset::GetObjectAt(int index)
{
  return IEElementInRange(m_Objects, index);
}

const CIEObject* CIEDataset::GetObjectAt(int index) const
{
  return IEElementInRange(m_Objects, index);
}

CIEObject* CIEDataset::FindObject(const Text& name)
{
  return const_cast<CIEObject*>(static_cast<const CIEDataset*>(this)->FindObject(name));
}

const CIEObject* CIEDataset::FindObject(const Text& name) const
{
  // A miss in the index is final, with no walk of the list after it.
  if (m_pNameIndex) {
    CIEObject* found = nullptr;
    return m_pNameIndex->Lookup(name, found) ? found : nullptr;
  }
  return FirstNamed(m_Objects, name);
}

bool CIEDataset::RemoveObject(int index)
{
  // Fetched before RemoveAt, because the index step still needs it. A null entry within range is
  // removed too and gives true, so the range needs a test of its own.
  CIEObject* object = IEElementInRange(m_Objects, index);
  if (index < 0 || index >= m_Objects.GetSize())
    return false;
  m_Objects.RemoveAt(index);
  // Only the object's own entry goes: another object of its name keeps being found.
  CIEObject* indexed = nullptr;
  if (object && m_pNameIndex && m_pNameIndex->Lookup(object->GetName(), indexed) && indexed == object)
    m_pNameIndex->RemoveKey(object->GetName());
  return true;
}

// ---- collections ----

CIEHorizontalAlignment* CIEDataset::GetCompositeLineAt(int index) const
{
  return IEElementInRange(m_CompositeLines, index);
}

CIESurface* CIEDataset::GetSurfaceAt(int index)
{
  return IEElementInRange(m_Surfaces, index);
}

const CIESurface* CIEDataset::GetSurfaceAt(int index) const
{
  return IEElementInRange(m_Surfaces, index);
}

CIEAlignment* CIEDataset::GetAlignmentAt(int index) const
{
  return IEElementInRange(m_Alignments, index);
}

CIEAlignment* CIEDataset::FindAlignment(const Text& name)
{
  return FirstNamed(m_Alignments, name);
}

const CIEAlignment* CIEDataset::FindAlignment(const Text& name) const
{
  return FirstNamed(m_Alignments, name);
}

CIEAlignment* CIEDataset::FindAlignmentByPartName(const Text& name, int partType) const
{
  for (CIEAlignment* alignment : m_Alignments) {
    if (!alignment)
      continue;
    const IIEAlignmentPart* part =
        alignment->GetAlignmentPart(static_cast<IIEAlignmentPart::EIEAlignmentPartType>(partType));
    if (part && part->GetName() == name)
      return alignment;
  }
  return nullptr;
}

CIEParcel* CIEDataset::GetParcelAt(int index) const
{
  return IEElementInRange(m_Parcels, index);
}

CIEParcel* CIEDataset::FindParcelByHAlignmentName(const Text& name) const
{
  for (CIEParcel* parcel : m_Parcels)
    if (parcel && parcel->GetHAlignment() && parcel->GetHAlignment()->GetName() == name)
      return parcel;
  return nullptr;
}

void CIEDataset::AddObjectList(CIEObjectList* list)
{
  // The name test keeps a second list of the same name out. A refusal is not reported, so a caller
  // that must know looks the name up first.
  if (list && !FindObjectListByName(list->GetName()))
    m_ObjectLists.Add(list);
}

CIEObjectList* CIEDataset::GetObjectListAt(int index) const
{
  return IEElementInRange(m_ObjectLists, index);
}

CIEObjectList* CIEDataset::FindObjectListByName(const Text& name) const
{
  return FirstNamed(m_ObjectLists, name);
}

void CIEDataset::AddSurveyXSection(CIESurveyXSection* section)
{
  if (section)
    m_SurveyXSections.Add(section);
}

CIESurveyXSection* CIEDataset::GetSurveyXSectionAt(int index) const
{
  return IEElementInRange(m_SurveyXSections, index);
}

void CIEDataset::AddFindChainageReport(CIEFindChainageReport* report)
{
  if (report)
    m_FindChainageReports.Add(report);
}

CIEFindChainageReport* CIEDataset::GetFindChainageReportAt(int index) const
{
  return IEElementInRange(m_FindChainageReports, index);
}

CIEScanningSession* CIEDataset::GetScanningSessionAt(int index) const
{
  return IEElementInRange(m_ScanningSessions, index);
}

CIEOrientationJob* CIEDataset::GetOrientationJobAt(int index) const
{
  return IEElementInRange(m_OrientationJobs, index);
}

// ---- points arrays ----

void CIEDataset::AddPointsArray(const Text& name, PointsArray* points)
{
  if (!points)
    return;
  PointsArray* former = nullptr;
  // Without the comparison, registering the same array again under its name would store a deleted
  // pointer. The destructor deletes once per entry, so one array must not stand under two names.
  if (m_PointsArrays.Lookup(name, former) && former != points)
    delete former;
  m_PointsArrays.SetAt(name, points);
}

CIEDataset::PointsArray* CIEDataset::FindPointsArray(const Text& name) const
{
  PointsArray* points = nullptr;
  return m_PointsArrays.Lookup(name, points) ? points : nullptr;
}

POSITION CIEDataset::GetStartPositionOfPointsArrayMap() const
{
  return m_PointsArrays.IsEmpty() ? nullptr : m_PointsArrays.GetStartPosition();
}

CIEDataset::PointsArray* CIEDataset::GetNextPointsArray(POSITION& position, Text& name) const
{
  // AddPointsArray stores no null, so a null result means the walk has ended; the name is then
  // left as it was.
  PointsArray* points = nullptr;
  if (position)
    m_PointsArrays.GetNextAssoc(position, name, points);
  return points;
}

CIEDataset::PointsArray* CIEDataset::GetNextPointsArray(POSITION& position) const
{
  Text name;
  return GetNextPointsArray(position, name);
}

// ---- counting ----

int CIEDataset::GetNumberOfElements(EIEObjectsType type, IIEStateInterface::ECurrentState state,
                                    bool onlyPoints, bool onlyLines) const
{
  // Both flags together mean the whole list: type and state are ignored and null entries are
  // counted too.
  if (onlyPoints && onlyLines)
    return m_Objects.GetSize();
  if (!onlyPoints && !onlyLines) {
    // These kinds are answered with the size of a list, so the state plays no part and null
    // entries count.
    switch (type) {
    case IE_SURFACE:
      return GetNumberOfSurfaces();
    case IE_ALIGNMENT:
      return GetNumberOfAlignments();
    case IE_PARCEL:
      return GetNumberOfParcels();
    case IE_ALL_OBJECTS:
    case IE_ALL_OBJECTS_TOO:
      return m_Objects.GetSize();
    default:
      if (type < IE_DESIGN_POINT || type > IE_ARC)
        return 0;
    }
  }
  // A kind is now a closed range: a flag overrides the type, otherwise first and last are both the
  // type. This relies on the enum keeping point kinds and line kinds in unbroken runs.
  const int first = onlyPoints ? IE_DESIGN_POINT : onlyLines ? IE_POLYLINE : type;
  const int last = onlyPoints ? IE_SHEET_POINT : onlyLines ? IE_ARC : type;
  int count = 0;
  for (const CIEObject* object : m_Objects)
    if (object && object->GetType() >= first && object->GetType() <= last && InState(object, state))
      ++count;
  return count;
}

int CIEDataset::GetNumberOfElementsWithTheLayer(const CIELayer* layer, EIEObjectsType type) const
{
  int count = 0;
  for (const CIEObject* object : m_Objects)
    if (object && object->GetLayer() == layer && object->GetType() == type &&
        object->GetStateType() == IIEStateInterface::STATE_1)
      count += type == IE_ARC ? ArcWeight(object) : 1;
  return count;
}

int CIEDataset::GetNumberOfSeparatedArcsWithTheLayer(const CIELayer* layer, int& arcs) const
{
  // The arcs argument is added to, not reset, so the caller sets its start value. Two open arcs
  // and one full circle add 3 to it and return 4.
  int weights = 0;
  for (const CIEObject* object : m_Objects)
    if (object && object->GetLayer() == layer && object->GetType() == IE_ARC &&
        object->GetStateType() == IIEStateInterface::STATE_1) {
      ++arcs;
      weights += ArcWeight(object);
    }
  return weights;
}

int CIEDataset::GetNumberOfSegmentsWithTheLayer(const CIELayer* layer, int& arcSegments) const
{
  int straight = 0;
  for (const CIEObject* object : m_Objects) {
    if (!object || object->GetLayer() != layer || object->GetType() != IE_POLYLINE ||
        object->GetStateType() == IIEStateInterface::STATE_0)
      continue;
    const auto* line = static_cast<const CIEPolyLine*>(object);
    const int count = line->GetNumberOfStations();
    if (count == 0)
      continue;
    // Vertex i starts the segment to the next one. Four vertices without a bulge give 4 on a
    // closed line; on an open one the last vertex is taken back, from the count its own bulge put
    // it in, leaving 3.
    for (int i = 0; i < count; ++i)
      (line->GetStation(i).GetBulge() != 0.0 ? arcSegments : straight) += 1;
    if (!line->IsClosed())
      (line->GetStation(count - 1).GetBulge() != 0.0 ? arcSegments : straight) -= 1;
  }
  return straight;
}

// ---- sheet points ----

void CIEDataset::TransformStationsToPoints()
{
  // After a removal i stays put, because the next entry has moved down into its place. New points
  // go to the end: a sheet point with two stations followed by X becomes X, point 0, point 1. The
  // size is read anew on each pass as the list changes.
  for (int i = 0; i < m_Objects.GetSize();) {
    CIEObject* object = m_Objects[i];
    if (!object || object->GetType() != IE_SHEET_POINT) {
      ++i;
      continue;
    }
    RemoveObject(i);
    auto* sheet = static_cast<CIESheetPoint*>(object);
    const Text sheetName = sheet->GetName();
    for (int j = 0; j < sheet->GetNumberOfStations(); ++j) {
      const CIEOffsetStation* station = sheet->GetStation(j);
      auto* point = new CIEDesignPoint;
      point->SetStation(*station);
      // The first station gets no made-up name here. For a sheet point A whose stations are
      // unnamed, j = 1 gives A_st, j = 2 gives A_st1 and j = 3 gives A_st2.
      if (j >= 1 && (station->GetName().IsEmpty() || station->GetName() == sheetName)) {
        Text name = sheetName + L"_st";
        if (j >= 2)
          name.AppendFormat(L"%d", j - 1);
        point->SetName(name);
      }
      // Codes and name must be in place before Add, which reads both for the code flags and the
      // name index.
      sheet->copyCodesData(point);
      Add(point);
    }
    delete sheet;
  }
}
