// The interchange data and its datasets: default extensions, the current dataset, counting
// tables, finds with and without a name index, segment counts per layer, sheet points turned
// into points, datasets divided by codes and what each owner frees.
#include "orbisk/ieObjects/IEData.h"
#include "orbisk/ieObjects/HeaderInfo.h"
#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IEArc.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEDataset.h"
#include "orbisk/ieObjects/IEFindChainage.h"
#include "orbisk/ieObjects/IEJobHistory.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IELocalization.h"
#include "orbisk/ieObjects/IEOrientation.h"
#include "orbisk/ieObjects/IEParcel.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IERawData.h"
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "orbisk/ieObjects/IESurface.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using Text = qelv_text::CQelvStringT<wchar_t>;

namespace {
// Returns a bare pointer with no owner yet; the dataset it is added to takes it over.
template <class T>
T* Named(const wchar_t* name, IIEStateInterface::ECurrentState state = IIEStateInterface::STATE_1)
{
  auto* object = new T;
  object->SetName(Text(name));
  object->SetStateType(state);
  return object;
}

// Gives the object one code per description, each with a single attribute value built from the
// description's name, such as "value of A". The values let a test tell which code ended up where.
// Returning the object allows calls to be nested inside Add.
CIEObject* Coded(CIEObject* object, std::initializer_list<CIECodeDescription*> codes)
{
  for (CIECodeDescription* description : codes) {
    auto* code = new CIECodeValues(description);
    code->AddAttr(Text(L"value of ") + description->GetName());
    object->AddCode(code);
  }
  return object;
}

// Makes one station per bulge. A station's bulge describes the segment that leaves it, so the last
// bulge matters only when the line is closed. The layer is referred to, not owned.
CIEPolyLine* Line(std::initializer_list<double> bulges, bool closed, const CIELayer* layer)
{
  auto* line = new CIEPolyLine;
  for (double bulge : bulges) {
    CIEStation station;
    station.SetBulge(bulge);
    line->AddStation(station);
  }
  line->SetCloseStatus(closed);
  line->SetLayer(const_cast<CIELayer*>(layer));
  return line;
}

// Every type from -2 to 100: its listed extension, or none.
template <class F> void ExpectExtensions(const std::map<int, const wchar_t*>& expected, F extension)
{
  // The range runs past both ends of the tables, so negative and unlisted numbers are checked to
  // give an empty text. A type that gains an extension therefore fails here until its table lists
  // it.
  for (int type = -2; type <= 100; ++type) {
    const auto found = expected.find(type);
    EXPECT_EQ(extension(type), Text(found == expected.end() ? L"" : found->second)) << type;
  }
}

// The angles are stored as given; equal start and end angles stand for a full circle, which the
// counting of arcs relies on.
CIEArc* Arc(double start, double end, const CIELayer* layer, IIEStateInterface::ECurrentState state)
{
  auto* arc = new CIEArc;
  arc->SetData(CIEArc::ARC_START_ANGLE, start);
  arc->SetData(CIEArc::ARC_END_ANGLE, end);
  arc->SetLayer(const_cast<CIELayer*>(layer));
  arc->SetStateType(state);
  return arc;
}
} // namespace

TEST(IEData, ExportExtensionsWhole)
{
  // Several types may share an extension, as 5 and 80 share .dwg, and letter case counts, as in
  // .GC3 and .RW5. Type 7 is not listed and must give an empty text.
  const std::map<int, const wchar_t*> expected = {
      {0, L".txt"},   {1, L".shp"},   {2, L".mif"},  {3, L".tab"},  {4, L".dxf"},  {5, L".dwg"},
      {80, L".dwg"},  {6, L".dgn"},   {8, L".hxq"},  {9, L".wb4"},  {10, L".wb5"}, {22, L".wb5"},
      {11, L".qvt6"}, {24, L".qvt6"}, {12, L".pnt"}, {13, L".pnt"}, {14, L".pnt"}, {15, L".css"},
      {16, L".csu"},  {17, L".chk"},  {18, L".ptl"}, {19, L".mgn"}, {20, L".xml"}, {41, L".xml"},
      {21, L".cr5"},  {23, L".qvt7"}, {26, L".xss"}, {27, L".xst"}, {29, L".GC3"}, {31, L".RW5"},
      {32, L".RAW"},  {35, L".xtl"},  {36, L".crf"}, {38, L".csv"}, {39, L".csv"}, {46, L".csv"},
      {40, L".tdd"},  {42, L".dbf"},  {43, L".cor"}, {45, L".txt"}, {48, L".txt"}, {63, L".txt"},
      {64, L".txt"},  {66, L".txt"},  {47, L".fbk"}, {49, L".gt"},  {58, L".las"}, {59, L".360"},
      {69, L".360"},  {60, L".vgp"},  {61, L".kof"}, {62, L".kof"}, {71, L".ln3"}, {76, L".cxs"},
      {78, L".pxy"},  {79, L".Geo"},
  };
  ExpectExtensions(expected,
                   [](int type) { return CIEData::GetExtForExportType(static_cast<EExportType>(type)); });
}

TEST(IEData, ImportExtensionsWhole)
{
  // Import numbers are independent of export numbers: 18 is .xml here but .ptl in the export
  // table, so a number must not be passed from one enumeration to the other.
  const std::map<int, const wchar_t*> expected = {
      {1, L".shp"},  {2, L".mif"},  {3, L".tab"},  {4, L".dxf"},  {5, L".dwg"},  {68, L".dwg"}, {6, L".dgn"},
      {8, L".hxq"},  {18, L".xml"}, {32, L".xml"}, {19, L".cr5"}, {20, L".hal"}, {21, L".xst"}, {23, L".GC3"},
      {28, L".xtl"}, {31, L".tdd"}, {33, L".dbf"}, {46, L".360"}, {52, L".360"}, {47, L".vgp"}, {48, L".kof"},
      {49, L".txt"}, {64, L".cxs"}, {66, L".pxy"}, {67, L".Geo"},
  };
  ExpectExtensions(expected,
                   [](int type) { return CIEData::GetExtForImportType(static_cast<EImportType>(type)); });
}

TEST(IEData, CurrentDatasetIsMadeOnceAndMovesOnlyWithinTheDatasets)
{
  CIEData data{TIESettings()};
  // With true the call only looks and may return null; with false it makes a dataset when there is
  // none. The looking call comes first because the other one changes the count from 0 to 1.
  EXPECT_EQ(data.GetCurDataset(true), nullptr);
  EXPECT_EQ(data.GetNumberOfDatasets(), 0);
  CIEDataset* stopgap = data.GetCurDataset(false);
  ASSERT_NE(stopgap, nullptr);
  EXPECT_EQ(stopgap->GetName(), Text(L"STOPGAP"));
  EXPECT_EQ(data.GetCurDataset(false), stopgap);
  EXPECT_EQ(data.GetNumberOfDatasets(), 1);

  data.AddDataset(new CIEDataset(Text(L"second")));
  data.SetCurDataset(1);
  data.SetCurDataset(2); // two datasets: stays
  EXPECT_EQ(data.GetCurDatasetID(), 1);
  // Index 2 was refused while there were two datasets and is accepted once a third exists.
  // Negative indexes are refused too, and a refused call leaves the current dataset as it was.
  data.AddDataset(new CIEDataset(Text(L"third")));
  data.SetCurDataset(2);
  EXPECT_EQ(data.GetCurDatasetID(), 2);
  data.SetCurDataset(-1);
  EXPECT_EQ(data.GetCurDatasetID(), 2);
  EXPECT_EQ(data.GetDatasetAt(3), nullptr);
  EXPECT_EQ(data.GetCurDataset(true)->GetName(), Text(L"third"));
}

TEST(IEData, DictionariesAreMadeWhenAskedAndTakeOnlyNewNames)
{
  CIEData data{TIESettings()};
  // These checks have to come before the first addition, since adding a code, a part or a template
  // creates the dictionary that takes it.
  EXPECT_EQ(data.GetIEDataDictionaryWithoutCreation(), nullptr);
  EXPECT_EQ(data.GetIERoadTemplatesDictionary(), nullptr);
  EXPECT_EQ(data.GetIELocalization(), nullptr);
  EXPECT_NE(data.GetIEDrawDictionary(), nullptr);

  // An accepted object belongs to the data from here on. A refused one stays with the caller, who
  // has to delete it; the same holds for alignment parts and road templates below.
  EXPECT_TRUE(data.AddCodeToIEDataDictionary(new CIECodeDescription(Text(L"TREE"))));
  auto* duplicate = new CIECodeDescription(Text(L"TREE"));
  EXPECT_FALSE(data.AddCodeToIEDataDictionary(duplicate));
  delete duplicate; // left to the caller
  EXPECT_FALSE(data.AddCodeToIEDataDictionary(nullptr));
  EXPECT_EQ(data.GetIEDataDictionary()->GetSize(), 1);

  // Part names need to be unique within one kind, so the vertical alignment below may also be
  // called CL.
  auto* horizontal = new CIEHorizontalAlignment;
  horizontal->SetName(Text(L"CL"));
  EXPECT_TRUE(data.AddIEAlignmentPartToDictionary(horizontal));
  auto* sameName = new CIEHorizontalAlignment;
  sameName->SetName(Text(L"CL"));
  EXPECT_FALSE(data.AddIEAlignmentPartToDictionary(sameName));
  delete sameName;
  auto* vertical = new CIEVerticalAlignment;
  vertical->SetName(Text(L"CL")); // another kind: taken
  EXPECT_TRUE(data.AddIEAlignmentPartToDictionary(vertical));

  auto* roadTemplate = new CIERoadTemplate;
  roadTemplate->SetName(Text(L"T1"));
  EXPECT_TRUE(data.AddIERoadTemplateToDictionary(roadTemplate));
  auto* sameTemplate = new CIERoadTemplate;
  sameTemplate->SetName(Text(L"T1"));
  EXPECT_FALSE(data.AddIERoadTemplateToDictionary(sameTemplate));
  delete sameTemplate;

  auto* localization = new CIELocalization;
  data.AttachIELocalization(localization);
  // Attaching the localization already held must not destroy it, and null must not detach it;
  // otherwise the comparison below would fail or the data would hold a dangling pointer.
  data.AttachIELocalization(localization); // the same one stays
  data.AttachIELocalization(nullptr);
  EXPECT_EQ(data.GetIELocalization(), localization);
  data.AttachIELocalization(new CIELocalization); // the former is destroyed

  data.AddFileNameToExported(Text(L"/tmp/a.txt"));
  // A path added twice is kept once, so three calls leave two names.
  data.AddFileNameToExported(Text(L"/tmp/a.txt"));
  data.AddFileNameToExported(Text(L"/tmp/b.txt"));
  EXPECT_EQ(data.GetCreatedFileNames().GetSize(), 2);
}

TEST(IEData, AStopRequestStopsOnlyItsOwnDataAndTheProcessWideFlagStopsAll)
{
  CIEData first{TIESettings()};
  CIEData second{TIESettings()};
  EXPECT_FALSE(first.IsStopRequested());
  // The request is stored per object, and IsStopRequested combines it with the static flag.
  // Neither way of stopping sets the other.
  first.RequestStop();
  EXPECT_TRUE(first.IsStopRequested());
  EXPECT_FALSE(second.IsStopRequested());
  EXPECT_FALSE(CIEData::m_bStopProcess.load());
  first.ClearStopRequest();
  EXPECT_FALSE(first.IsStopRequested());
  CIEData::m_bStopProcess = true;
  EXPECT_TRUE(first.IsStopRequested());
  EXPECT_TRUE(second.IsStopRequested());
  // The flag is static and outlives this test, so it has to be set back or later tests in the same
  // process would start out stopped. The checks above are EXPECTs, which let the code reach this
  // line even when one fails.
  CIEData::m_bStopProcess = false;
}

TEST(IEDataset, CountingTable)
{
  CIEDataset dataset(Text(L"count"));
  using S = IIEStateInterface;
  // The dataset gets nine objects: six points, two of them in state 0, and three lines, of which
  // the breakline is in state 0. Surfaces, alignments and parcels are kept apart and do not enter
  // that total.
  dataset.Add(Named<CIEDesignPoint>(L"d1"));
  dataset.Add(Named<CIEDesignPoint>(L"d0", S::STATE_0));
  dataset.Add(Named<CIEPTLPoint>(L"p"));
  dataset.Add(Named<CIESheetPoint>(L"s1"));
  dataset.Add(Named<CIESheetPoint>(L"s0", S::STATE_0));
  dataset.Add(Named<CIEGPSPosition>(L"g"));
  dataset.Add(Named<CIEPolyLine>(L"l"));
  auto* breakline = new CIEBreakline(Text(L"surface"));
  breakline->SetStateType(S::STATE_0);
  dataset.Add(breakline);
  dataset.Add(Named<CIEArc>(L"a"));
  // The cast picks the overload, as a plain nullptr would fit several. A null object is dropped,
  // whereas a null parcel below is stored and counted.
  dataset.Add(static_cast<CIEObject*>(nullptr)); // ignored
  dataset.Add(new CIESurface);
  dataset.Add(new CIESurface);
  dataset.Add(new CIEAlignment);
  dataset.Add(static_cast<CIEParcel*>(nullptr)); // an empty entry counts

  // State 2 matches either state. With both filters set, type and state are ignored and all nine
  // objects count; with one, type -1 gives six points or three lines. Without a filter, type 5 in
  // state 1 gives 0 because the breakline is in state 0, while type 11 returns nine even when
  // state 0 is asked for. Types 8, 12 and -2 give 0.
  const struct {
    int type, state;
    bool onlyPoints, onlyLines;
    int expected;
  } cases[] = {
      {5, 1, true, true, 9},    {-1, 2, true, false, 6},  {-1, 1, true, false, 4},  {-1, 0, true, false, 2},
      {-1, 2, false, true, 3},  {-1, 0, false, true, 1},  {0, 2, false, false, 2},  {0, 0, false, false, 1},
      {3, 2, false, false, 2},  {3, 0, false, false, 1},  {2, 2, false, false, 1},  {4, 2, false, false, 1},
      {5, 1, false, false, 0},  {6, 2, false, false, 1},  {7, 0, false, false, 2},  {9, 0, false, false, 1},
      {10, 0, false, false, 1}, {11, 0, false, false, 9}, {-1, 2, false, false, 9}, {8, 2, false, false, 0},
      {12, 2, false, false, 0}, {-2, 2, false, false, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dataset.GetNumberOfElements(static_cast<EIEObjectsType>(c.type),
                                          static_cast<S::ECurrentState>(c.state), c.onlyPoints, c.onlyLines),
              c.expected)
        << c.type << ' ' << c.state << ' ' << c.onlyPoints << ' ' << c.onlyLines;

  CIEData data{TIESettings()};
  data.AddDataset(new CIEDataset(Text(L"empty")));
  // The null dataset sits between two real ones, so the total has to step over it: 0 for the empty
  // one plus 2 for the last.
  data.AddDataset(nullptr);
  auto* second = new CIEDataset(Text(L"two"));
  second->Add(new CIEDesignPoint);
  second->Add(new CIEArc);
  data.AddDataset(second);
  EXPECT_EQ(data.GetNumberOfObjectsInAllDatasets(), 2);
}

TEST(IEDataset, SegmentAndArcCountsOnALayer)
{
  CIELayer layer, other;
  const struct {
    bool closed;
    int straight, arcs;
  } cases[] = {{false, 2, 1}, {true, 3, 1}};
  for (const auto& c : cases) {
    CIEDataset dataset(Text(L"segments"));
    // Four stations make three segments when open: straight, arc, straight. Closing adds one from
    // the last station back to the first, and its bulge 0 makes it straight, so 2 becomes 3 while
    // the arcs stay at 1.
    dataset.Add(Line({0, 0.5, 0, 0}, c.closed, &layer));
    dataset.Add(Line({0, 0.5}, false, &other)); // another layer
    dataset.Add(Line({}, false, &layer));       // no stations: nothing
    // Starting at 10 tells adding from overwriting: one arc must give 11.
    int arcSegments = 10;
    EXPECT_EQ(dataset.GetNumberOfSegmentsWithTheLayer(&layer, arcSegments), c.straight) << c.closed;
    EXPECT_EQ(arcSegments, 10 + c.arcs) << c.closed; // added to, not reset
  }

  CIEDataset lines(Text(L"line states"));
  // Neither a line in STATE_0 nor a breakline contributes segments, although both have two
  // stations on the layer that is asked for.
  CIEPolyLine* hidden = Line({0, 0}, false, &layer);
  hidden->SetStateType(IIEStateInterface::STATE_0);
  lines.Add(hidden);
  CIEPolyLine* breakline = new CIEBreakline(Text(L"surface"));
  breakline->AddStation(CIEStation());
  breakline->AddStation(CIEStation());
  breakline->SetLayer(&layer);
  lines.Add(breakline);
  int arcSegments = 0;
  EXPECT_EQ(lines.GetNumberOfSegmentsWithTheLayer(&layer, arcSegments), 0);

  CIEDataset arcs(Text(L"arcs"));
  arcs.Add(Arc(10, 10, &layer, IIEStateInterface::STATE_1)); // a full circle: 2
  // An ordinary arc counts once, so with the full circle the result is 2 + 1 = 3. The arc in
  // STATE_0 and the one on the other layer are left out.
  arcs.Add(Arc(10, 90, &layer, IIEStateInterface::STATE_1));
  arcs.Add(Arc(10, 90, &layer, IIEStateInterface::STATE_0));
  arcs.Add(Arc(10, 90, &other, IIEStateInterface::STATE_1));
  int separated = 1;
  EXPECT_EQ(arcs.GetNumberOfSeparatedArcsWithTheLayer(&layer, separated), 3);
  EXPECT_EQ(separated, 3);
  // This count goes by type and layer without looking at the state, so the arc in STATE_0 is
  // included and the full circle counts as one: three arcs.
  EXPECT_EQ(arcs.GetNumberOfElementsWithTheLayer(&layer, IE_ARC), 3);
  EXPECT_EQ(arcs.GetNumberOfElementsWithTheLayer(&layer, IE_POLYLINE), 0);
}

TEST(IEDataset, FindObjectWithAndWithoutANameIndex)
{
  for (bool indexed : {true, false}) {
    CIEDataset dataset(Text(L"find"), 0, indexed);
    CIEObject* first = Named<CIEDesignPoint>(L"A");
    CIEObject* second = Named<CIEDesignPoint>(L"A");
    dataset.Add(first);
    dataset.Add(second);
    // The index keeps one object per name and the later addition replaces the earlier, while the
    // search without an index walks the list and stops at the first match.
    EXPECT_EQ(dataset.FindObject(Text(L"A")), indexed ? second : first);
    EXPECT_EQ(dataset.FindObject(Text(L"a")), nullptr);
    ASSERT_TRUE(dataset.RemoveObject(1));
    // Removing the second object takes the index entry for A with it. The first is still in the
    // dataset but can no longer be found by name, so an indexed dataset needs distinct names.
    EXPECT_EQ(dataset.FindObject(Text(L"A")), indexed ? nullptr : first);
    EXPECT_FALSE(dataset.RemoveObject(1));
    delete second; // the caller's now
  }
  // The second argument creates three empty entries. They count as elements, and the search by
  // name has to pass over them without reading a name.
  CIEDataset withGaps(Text(L"gaps"), 3, false);
  EXPECT_EQ(withGaps.GetNumberOfElements(IE_ALL_OBJECTS, IIEStateInterface::STATE_ANY, false, false), 3);
  EXPECT_EQ(withGaps.FindObject(Text(L"A")), nullptr);
}

TEST(IEDataset, FindsOfCollectionsAndObjectListsByName)
{
  CIEDataset dataset(Text(L"collections"));
  auto* list = new CIEObjectList;
  list->SetName(Text(L"L"));
  dataset.AddObjectList(list);
  auto* sameName = new CIEObjectList;
  sameName->SetName(Text(L"L"));
  // A second list of the same name is not taken, so the count stays at 1 and the caller deletes
  // the list.
  dataset.AddObjectList(sameName);
  EXPECT_EQ(dataset.GetNumberOfObjectLists(), 1);
  delete sameName;
  EXPECT_EQ(dataset.FindObjectListByName(Text(L"L")), list);

  auto* boundary = new CIEHorizontalAlignment;
  boundary->SetName(Text(L"B1"));
  dataset.Add(boundary); // a composite line the dataset owns
  auto* parcel = new CIEParcel;
  // The parcel only refers to its boundary, which the dataset already owns as an object; a parcel
  // that deleted it as well would free it twice.
  parcel->SetHAlignment(boundary);
  dataset.Add(static_cast<CIEParcel*>(nullptr));
  dataset.Add(parcel);
  EXPECT_EQ(dataset.FindParcelByHAlignmentName(Text(L"B1")), parcel);
  EXPECT_EQ(dataset.FindParcelByHAlignmentName(Text(L"b1")), nullptr);

  // data is declared after dataset and so destroyed before it, taking the vertical alignment
  // along. The alignment in the dataset must therefore not touch its part when it is destroyed.
  CIEData data{TIESettings()};
  auto* vertical = new CIEVerticalAlignment;
  vertical->SetName(Text(L"V1"));
  data.AddIEAlignmentPartToDictionary(vertical);
  auto* alignment = new CIEAlignment;
  alignment->SetName(Text(L"ROAD"));
  alignment->SetAlignmentPart(vertical);
  // An alignment without name or parts comes first, so both searches have to get past it. The part
  // search matches the kind as well as the name, which is why V1 is not found as a horizontal
  // part.
  dataset.Add(new CIEAlignment);
  dataset.Add(alignment);
  EXPECT_EQ(dataset.FindAlignment(Text(L"ROAD")), alignment);
  EXPECT_EQ(dataset.FindAlignmentByPartName(Text(L"V1"), IIEAlignmentPart::PART_VERTICAL), alignment);
  EXPECT_EQ(dataset.FindAlignmentByPartName(Text(L"V1"), IIEAlignmentPart::PART_HORIZONTAL), nullptr);

  // A null survey cross section or chainage report is dropped, but a null scanning session is
  // stored as an entry, so code that walks the sessions must expect null.
  dataset.AddSurveyXSection(nullptr);
  dataset.AddSurveyXSection(new CIESurveyXSection);
  dataset.AddFindChainageReport(nullptr);
  dataset.AddFindChainageReport(new CIEFindChainageReport);
  dataset.AddScanningSession(nullptr);
  dataset.AddOrientationJob(new CIEOrientationJob);
  EXPECT_EQ(dataset.GetNumberOfSurveyXSections(), 1);
  EXPECT_EQ(dataset.GetNumberOfFindChainageReports(), 1);
  EXPECT_EQ(dataset.GetNumberOfScanningSessions(), 1);
  EXPECT_EQ(dataset.GetScanningSessionAt(0), nullptr);
  EXPECT_EQ(dataset.GetOrientationJobAt(1), nullptr);
}

TEST(IEDataset, SheetPointsBecomeDesignPointsNamedAfterTheirStations)
{
  CIECodeDescription description(Text(L"KERB"));
  CIEDataset dataset(Text(L"sheets"));
  dataset.Add(Named<CIEDesignPoint>(L"before"));
  auto* sheet = Named<CIESheetPoint>(L"P");
  Coded(sheet, {&description});
  // The names cover the cases of the naming rule: the sheet's own name, empty names, a different
  // name and a repeat.
  for (const wchar_t* name : {L"P", L"", L"Q", L"", L"P"}) {
    auto* station = new CIEOffsetStation;
    station->SetName(Text(name));
    sheet->AddStation(station);
  }
  dataset.Add(sheet);
  dataset.Add(Named<CIEDesignPoint>(L"after"));
  // The sheet point goes and its stations are appended as points, after the objects that stay. The
  // first P is free and kept; the empty name becomes P_st; Q is kept; the next empty name becomes
  // P_st2; the second P is already taken and becomes P_st3. Two remaining points and five new ones
  // make seven.
  dataset.TransformStationsToPoints();

  const wchar_t* expected[] = {L"before", L"after", L"P", L"P_st", L"Q", L"P_st2", L"P_st3"};
  ASSERT_EQ(dataset.GetNumberOfElements(IE_ALL_OBJECTS, IIEStateInterface::STATE_ANY, false, false), 7);
  for (int i = 0; i < 7; ++i) {
    const CIEObject* object = dataset.GetObjectAt(i);
    EXPECT_EQ(object->GetName(), Text(expected[i])) << i;
    EXPECT_EQ(object->GetType(), IE_DESIGN_POINT) << i;
    if (i >= 2) {
      // Each new point gets the sheet's code, still pointing at the same description, which is
      // declared before the dataset so that it outlives it.
      EXPECT_EQ(object->GetNumberOfCodes(), 1) << i;
      EXPECT_EQ(object->GetCode(0)->GetDescription(), &description) << i;
    }
  }
}

TEST(IEData, DivideAndAddDatasetsGivesOneDatasetPerCodeAndOneForUncodedObjects)
{
  CIEData data{TIESettings()};
  auto* a = new CIECodeDescription(Text(L"A"));
  auto* b = new CIECodeDescription(Text(L"B"));
  a->AddAttrDescription(new CIEAttrDescription(Text(L"note")));
  b->AddAttrDescription(new CIEAttrDescription(Text(L"note")));
  data.AddCodeToIEDataDictionary(a);
  data.AddCodeToIEDataDictionary(b);
  data.AddCodeToIEDataDictionary(new CIECodeDescription(Text(L"UNUSED")));

  // source is declared after data and destroyed first, while the code descriptions its objects
  // point at are still alive in the data's dictionary.
  CIEDataset source(Text(L"survey"));
  source.UpdateMinMax(CIEPosition3D(1, 2, 3));
  source.Add(Coded(Named<CIEDesignPoint>(L"onlyA"), {a}));
  // An object with two codes ends up in both datasets, as a separate copy that keeps just the code
  // of that dataset.
  source.Add(Coded(Named<CIEDesignPoint>(L"both"), {a, b}));
  source.Add(Named<CIEDesignPoint>(L"plain"));
  source.Add(Coded(Named<CIEPolyLine>(L"lineB"), {b}));
  data.DivideAndAddDatasets(&source);

  ASSERT_EQ(data.GetNumberOfDatasets(), 3);
  // The code datasets come in the dictionary's order, which need not be the order of addition.
  std::vector<Text> dictionaryOrder;
  CIEDataDictionary* dictionary = data.GetIEDataDictionary();
  // The dictionary itself remembers how far the walk has come, so Reset is needed before reading
  // from the start, and a null ends the loop.
  dictionary->Reset();
  while (const CIECodeDescription* description = dictionary->GetNextCodeDescription())
    if (description != nullptr && description->GetName() != Text(L"UNUSED"))
      dictionaryOrder.push_back(description->GetName());
  ASSERT_EQ(dictionaryOrder.size(), 2u);
  const std::map<std::wstring, std::set<std::wstring>> members = {
      {L"A", {L"onlyA", L"both"}}, {L"B", {L"both", L"lineB"}}, {L"survey", {L"plain"}}};
  for (int d = 0; d < 3; ++d) {
    CIEDataset* dataset = data.GetDatasetAt(d);
    // The datasets for codes fill the first two places; the one for uncoded objects comes last and
    // keeps the source's name. UNUSED gets no dataset because no object carries it.
    EXPECT_EQ(dataset->GetName(), d < 2 ? dictionaryOrder[static_cast<std::size_t>(d)] : Text(L"survey"));
    // The extent of the source is passed on whole: the dataset does not work it out again from the
    // objects it received.
    EXPECT_TRUE(dataset->GetHeaderInfo()->IsMinMaxDefined());
    std::set<std::wstring> names;
    for (int i = 0;
         i < dataset->GetNumberOfElements(IE_ALL_OBJECTS, IIEStateInterface::STATE_ANY, false, false); ++i) {
      const CIEObject* object = dataset->GetObjectAt(i);
      names.insert(object->GetName().GetString());
      if (d < 2) {
        ASSERT_EQ(object->GetNumberOfCodes(), 1);
        EXPECT_EQ(object->GetCode(0)->GetDescription()->GetName(), dataset->GetName());
        EXPECT_EQ(object->GetCode(0)->GetAttrAt(0), Text(L"value of ") + dataset->GetName());
      } else {
        EXPECT_EQ(object->GetNumberOfCodes(), 0);
      }
    }
    EXPECT_EQ(names, members.at(dataset->GetName().GetString())) << d;
  }
  EXPECT_EQ(source.GetObjectAt(1)->GetNumberOfCodes(), 2); // the source stays as it was
}

TEST(IEDataset, CopiesCarryNameAndExtentOnlyAndOwnedPartsAreReplaced)
{
  CIEDataset source(Text(L"source"));
  source.UpdateMinMax(CIEPosition3D(5, 6, 7));
  source.Add(new CIEDesignPoint);
  source.SetRawData(new CIERawData);
  CIEDataset copy(source);
  EXPECT_EQ(copy.GetName(), Text(L"source"));
  EXPECT_TRUE(copy.GetHeaderInfo()->IsMinMaxDefined());
  // The copy has header information of its own, so later changes to its extent cannot reach the
  // source.
  EXPECT_NE(copy.GetHeaderInfo(), source.GetHeaderInfo());
  EXPECT_EQ(copy.GetNumberOfElements(IE_ALL_OBJECTS, IIEStateInterface::STATE_ANY, false, false), 0);
  EXPECT_EQ(copy.GetRawData(), nullptr);

  // Replacing the raw data, the job history or a points array frees the former one.
  source.SetRawData(new CIERawData);
  source.SetJobHistory(new CIEJobHistory(nullptr));
  source.SetJobHistory(new CIEJobHistory(nullptr));
  auto* points = new CIEDataset::PointsArray;
  // The array only refers to the point, which the dataset owns. Freeing the array must leave the
  // point alone, or it would be deleted twice.
  points->Add(static_cast<CIEDesignPoint*>(source.GetObjectAt(0)));
  source.AddPointsArray(Text(L"run"), points);
  // Adding the array already stored under that name must keep it, not free it as a former one, or
  // the find below would return a dangling pointer.
  source.AddPointsArray(Text(L"run"), points);
  EXPECT_EQ(source.FindPointsArray(Text(L"run")), points);
  source.AddPointsArray(Text(L"run"), new CIEDataset::PointsArray);
  source.AddPointsArray(Text(L"other"), new CIEDataset::PointsArray);
  // A null array makes no entry, so the two names left are run and other.
  source.AddPointsArray(Text(L"none"), nullptr);
  EXPECT_EQ(source.GetNumberOfPointsArrays(), 2);
  std::set<std::wstring> names;
  // Each call returns the current array, fills in its name and moves position on, which becomes
  // null after the last one. The names are collected in a set because the test does not rely on
  // the map's order.
  for (POSITION position = source.GetStartPositionOfPointsArrayMap(); position;) {
    Text name;
    EXPECT_NE(source.GetNextPointsArray(position, name), nullptr);
    names.insert(name.GetString());
  }
  EXPECT_EQ(names, (std::set<std::wstring>{L"run", L"other"}));
  // An empty map has a null start position, so a loop like the one above would not run at all.
  EXPECT_EQ(CIEDataset(Text(L"empty")).GetStartPositionOfPointsArrayMap(), nullptr);
}
