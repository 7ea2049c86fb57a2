// One named group of interchange objects inside the interchange data: the plain objects
// (points, linework, GNSS positions) and separate lists of composite lines, surfaces,
// alignments, parcels, object lists, surveyed cross sections, chainage-search reports,
// scanning sessions and orientation jobs, named arrays of design points, the raw field data,
// the job history and the extent. The dataset owns all of them, except the points inside the
// points arrays and the entries of the optional name index.
#pragma once

#include "orbisk/ieObjects/IEObject.h"
#include "platform/base/Collections.h"

class CHeaderInfo;
class CIEAlignment;
class CIECodeDescription;
class CIEDesignPoint;
class CIEFindChainageReport;
class CIEHorizontalAlignment;
class CIEJobHistory;
class CIELayer;
class CIEOrientationJob;
class CIEParcel;
class CIERawData;
class CIEScanningSession;
class CIESurface;
class CIESurveyXSection;

class CIEDataset : public IIENameInterface {
public:
  IE_DECLARE_ALLOCATION
  using Text = qelv_text::CQelvStringT<wchar_t>;
  using PointsArray = qelv_templ::CQelvArray<CIEDesignPoint*>;

  // Room for 1024 objects, then `initialCount` empty entries; the name index only on request.
  explicit CIEDataset(const Text& name, int initialCount = 0, bool withNameIndex = false);
  // The name and a copy of the header information; nothing else is copied.
  CIEDataset(const CIEDataset& other);
  CIEDataset& operator=(const CIEDataset& other);
  ~CIEDataset() override;

  void SetName(const Text& name) override { m_sName = name; }
  const Text& GetName() const override { return m_sName; }

  // Made empty on first use.
  const CHeaderInfo* GetHeaderInfo();
  // Takes ownership (null allowed); the one held before is destroyed unless it is the same.
  void SetHeaderInfo(CHeaderInfo* header);
  // Widens the extent by the position.
  void UpdateMinMax(const CIEPosition3D& position);

  // Each takes ownership; what was held before is destroyed unless it is the same object.
  void SetRawData(CIERawData* rawData);
  const CIERawData* GetRawData() const { return m_pRawData; }
  void SetJobHistory(CIEJobHistory* history);
  const CIEJobHistory* GetJobHistory() const { return m_pJobHistory; }

  bool IsCodesExist() const { return m_bCodesExist; }
  bool IsObjectWithoutCodes() const { return m_bObjectWithoutCodes; }
  // Some object holds a code of the description's name; false for null.
  bool IsCodeDefinitionUsed(const CIECodeDescription* description) const;

  // Objects: null is ignored; with a name index the object is entered under its name (the last
  // one of a name wins).
  void Add(CIEObject* object);
  CIEObject* GetObjectAt(int index);
  const CIEObject* GetObjectAt(int index) const;
  // With a name index the last object added under the name, else the first in the list.
  CIEObject* FindObject(const Text& name);
  const CIEObject* FindObject(const Text& name) const;
  // Takes the object out of the list and the name index without destroying it; false outside.
  bool RemoveObject(int index);

  // The collections: null is stored as an empty entry unless said otherwise; getters give null
  // at or beyond the count.
  void Add(CIEHorizontalAlignment* compositeLine) { m_CompositeLines.Add(compositeLine); }
  CIEHorizontalAlignment* GetCompositeLineAt(int index) const;
  int GetNumberOfCompositeLines() const { return m_CompositeLines.GetSize(); }
  void Add(CIESurface* surface) { m_Surfaces.Add(surface); }
  CIESurface* GetSurfaceAt(int index);
  const CIESurface* GetSurfaceAt(int index) const;
  int GetNumberOfSurfaces() const { return m_Surfaces.GetSize(); }
  void Add(CIEAlignment* alignment) { m_Alignments.Add(alignment); }
  CIEAlignment* GetAlignmentAt(int index) const;
  int GetNumberOfAlignments() const { return m_Alignments.GetSize(); }
  CIEAlignment* FindAlignment(const Text& name);
  const CIEAlignment* FindAlignment(const Text& name) const;
  // The first alignment whose part of that kind exists and has that name.
  CIEAlignment* FindAlignmentByPartName(const Text& name, int partType) const;
  void Add(CIEParcel* parcel) { m_Parcels.Add(parcel); }
  CIEParcel* GetParcelAt(int index) const;
  int GetNumberOfParcels() const { return m_Parcels.GetSize(); }
  CIEParcel* FindParcelByHAlignmentName(const Text& name) const;
  // Null and a list of a name already held are not added (and stay the caller's).
  void AddObjectList(CIEObjectList* list);
  CIEObjectList* GetObjectListAt(int index) const;
  int GetNumberOfObjectLists() const { return m_ObjectLists.GetSize(); }
  CIEObjectList* FindObjectListByName(const Text& name) const;
  // Null is ignored.
  void AddSurveyXSection(CIESurveyXSection* section);
  CIESurveyXSection* GetSurveyXSectionAt(int index) const;
  int GetNumberOfSurveyXSections() const { return m_SurveyXSections.GetSize(); }
  // Null is ignored.
  void AddFindChainageReport(CIEFindChainageReport* report);
  CIEFindChainageReport* GetFindChainageReportAt(int index) const;
  int GetNumberOfFindChainageReports() const { return m_FindChainageReports.GetSize(); }
  void AddScanningSession(CIEScanningSession* session) { m_ScanningSessions.Add(session); }
  CIEScanningSession* GetScanningSessionAt(int index) const;
  int GetNumberOfScanningSessions() const { return m_ScanningSessions.GetSize(); }
  void AddOrientationJob(CIEOrientationJob* job) { m_OrientationJobs.Add(job); }
  CIEOrientationJob* GetOrientationJobAt(int index) const;
  int GetNumberOfOrientationJobs() const { return m_OrientationJobs.GetSize(); }

  // Points arrays: the arrays are owned, the points in them are not. An array registered under
  // a name already held replaces the former one, which is destroyed unless it is the same.
  void AddPointsArray(const Text& name, PointsArray* points);
  PointsArray* FindPointsArray(const Text& name) const;
  int GetNumberOfPointsArrays() const { return static_cast<int>(m_PointsArrays.GetCount()); }
  // Null when there is none; the walk follows the map's own order.
  POSITION GetStartPositionOfPointsArrayMap() const;
  PointsArray* GetNextPointsArray(POSITION& position, Text& name) const;
  PointsArray* GetNextPointsArray(POSITION& position) const;

  // Objects of a kind, of the point kinds or of the line kinds in a state (2: any state);
  // kinds 7, 9, 10 count surfaces, alignments and parcels, 11 and -1 every entry.
  int GetNumberOfElements(EIEObjectsType type, IIEStateInterface::ECurrentState state, bool onlyPoints,
                          bool onlyLines) const;
  // Objects of the kind on the layer in state 1; an arc whose start and end angles are equal
  // counts twice.
  int GetNumberOfElementsWithTheLayer(const CIELayer* layer, EIEObjectsType type) const;
  // Adds the number of arcs on the layer (state 1) to `arcs`; returns their weights' sum.
  int GetNumberOfSeparatedArcsWithTheLayer(const CIELayer* layer, int& arcs) const;
  // Over the polylines on the layer whose state is not 0: adds the arc segments (vertices with
  // a bulge) to `arcSegments` and returns the straight ones; an open line's last vertex starts
  // no segment.
  int GetNumberOfSegmentsWithTheLayer(const CIELayer* layer, int& arcSegments) const;

  // Every sheet point becomes one design point per station (named after the station, or after
  // the sheet point with "_st", "_st1", ... when the station has no name of its own), carrying
  // the sheet point's codes; the sheet point is destroyed.
  void TransformStationsToPoints();

private:
  using NameIndex = CMap<Text, const wchar_t*, CIEObject*, CIEObject*>;
  using PointsArrayMap = CMap<Text, const wchar_t*, PointsArray*, PointsArray*>;

  Text m_sName;
  CHeaderInfo* m_pHeaderInfo = nullptr;
  qelv_templ::CQelvArray<CIEObject*> m_Objects;
  qelv_templ::CQelvArray<CIEHorizontalAlignment*> m_CompositeLines;
  qelv_templ::CQelvArray<CIESurface*> m_Surfaces;
  qelv_templ::CQelvArray<CIEAlignment*> m_Alignments;
  qelv_templ::CQelvArray<CIEParcel*> m_Parcels;
  CIERawData* m_pRawData = nullptr;
  qelv_templ::CQelvArray<CIEObjectList*> m_ObjectLists;
  qelv_templ::CQelvArray<CIESurveyXSection*> m_SurveyXSections;
  qelv_templ::CQelvArray<CIEFindChainageReport*> m_FindChainageReports;
  PointsArrayMap m_PointsArrays;
  qelv_templ::CQelvArray<CIEScanningSession*> m_ScanningSessions;
  CIEJobHistory* m_pJobHistory = nullptr;
  qelv_templ::CQelvArray<CIEOrientationJob*> m_OrientationJobs;
  bool m_bCodesExist = false;
  bool m_bObjectWithoutCodes = false;
  NameIndex* m_pNameIndex = nullptr;
};
