// Stands in for a parser plug-in: makes interchange objects with the library's allocation, for
// the library to destroy.
#include "orbisk/tests/data/TestPlugin.h"
#include "orbisk/ieObjects/HeaderInfo.h"
#include "orbisk/ieObjects/IEAlignment.h"
#include "orbisk/ieObjects/IEAlignmentObjects.h"
#include "orbisk/ieObjects/IEAlignmentParts.h"
#include "orbisk/ieObjects/IEArc.h"
#include "orbisk/ieObjects/IECoords.h"
#include "orbisk/ieObjects/IECrossSections.h"
#include "orbisk/ieObjects/IEDataDictionary.h"
#include "orbisk/ieObjects/IEFindChainage.h"
#include "orbisk/ieObjects/IEJobInfo.h"
#include "orbisk/ieObjects/IELayer.h"
#include "orbisk/ieObjects/IEMessageBox.h"
#include "orbisk/ieObjects/IEParcel.h"
#include "orbisk/ieObjects/IEPoints.h"
#include "orbisk/ieObjects/IEPolyLine.h"
#include "orbisk/ieObjects/IERoadTemplates.h"
#include "orbisk/ieObjects/IESettings.h"
#include "orbisk/ieObjects/IESurface.h"
#include "orbisk/ieObjects/TStringA.h"

// C linkage keeps the name unmangled and default visibility exports it, so the function can be
// looked up by name in the loaded module. The caller gets a CIEOffsetStation under its base type
// CIEPosition3D and owns it.
extern "C" __attribute__((visibility("default"))) CIEPosition3D* MakeStation()
{
  auto* station = new CIEOffsetStation(8, CS_BASE_STATION);
  station->SetPosition(1.0, 2.0, 3.0, 4.0);
  station->SetName(qelv_text::CQelvStringT<wchar_t>(L"made in a plug-in"));
  station->m_sOffset1 = L"offset text that needs its own allocation";
  return station;
}

extern "C" __attribute__((visibility("default"))) IEUtils::TStringA* MakeBytes()
{
  auto* bytes = new IEUtils::TStringA;
  bytes->Add("bytes made in a plug-in");
  return bytes;
}

extern "C" __attribute__((visibility("default"))) IIEAlignmentObjInterface* MakeIntersectionPoint()
{
  auto* point = new CIEIntersectionPoint(false);
  point->SetPosition(1000.0, 2000.0);
  // The point is the only way back to the two spirals and the curve, as no other pointer to them
  // leaves this function; destroying the point has to reach all three.
  point->SetFirstSpiral(new CIESpiral);
  auto* curve = new CIECurve;
  curve->SetData(CIECurve::CURVE_RADIUS, -250.0);
  point->SetCurve(curve);
  point->SetSecondSpiral(new CIESpiral);
  return point;
}

// What a parser plug-in leaves behind after reading a file; the library destroys all of it.
extern "C" __attribute__((visibility("default"))) void MakeObjects(TPluginObjects* made)
{
  using Text = qelv_text::CQelvStringT<wchar_t>;
  // Every field of the caller's struct is set before it is read, so it may arrive uninitialised.
  // The one layer goes into this dictionary and is also given to the TREE description and the
  // three points, so it must be freed just once.
  made->layers = new CIEDrawDictionary;
  auto* layer = new CIELayer;
  layer->SetName(Text(L"plug-in layer"));
  layer->SetDrawProperties(IIEDrawProperties::DRAW_LINE, new CIEDrawLineProperties);
  made->layers->AddLayer(layer);

  made->dictionary = new CIEDataDictionary;
  auto* tree = new CIECodeDescription(Text(L"TREE"));
  auto* height = new CIEAttrDescription(Text(L"height"));
  height->SetTypeFromString(Text(L"Float"));
  tree->AddAttrDescription(height);
  tree->SetDrawProperties(IIEDrawProperties::DRAW_POINT, new CIEDrawPointProperties);
  tree->SetLayer(layer);
  made->dictionary->AddCodeDescription(tree);
  made->dictionary->AddCodeDescription(new CIECodeDescription(Text(L"TREE"))); // displaces the first

  // The four helpers below are assigned straight to pointer members of the settings; nothing else
  // here refers to them, so only the settings can lead to their release.
  made->settings = new TIESettings;
  made->settings->m_pOverwriteMessageBox =
      new CIEMessageBox(Text(L"%s?"), Text(L"plug-in"), 4, 0, false, false);
  made->settings->m_pCodeStyle = new TIECodeStyle;
  made->settings->m_pUserASCIISettings = new TUserASCIISettingsData;
  made->settings->m_pDXFImportOptions = new TIEDXFImportOptions;
  made->jobInfo = new TIEJobInfo;
  made->jobInfo->SetProjectionName(Text(L"projection named in a plug-in"));
  made->header = new CHeaderInfo;
  made->header->UpdateBorders(CIEPosition3D(1, 2, 3));
  made->list = new CIEObjectList;
  made->list->SetName(Text(L"plug-in list"));

  auto* design = new CIEDesignPoint;
  auto* ptl = new CIEPTLPoint(Text(L"first reference"), Text(L"second reference"), CIEPTLPoint::PTL_COORD_2);
  auto* sheet = new CIESheetPoint;
  sheet->SetName(Text(L"sheet made in a plug-in"));
  sheet->AddStation(new CIEOffsetStation);
  sheet->AddStation(new CIEOffsetStation(8, CS_BASE_STATION));
  // These are the same three pointers that the list receives in the loop below, not a second set:
  // freeing them through both would destroy each point twice.
  made->points[0] = design;
  made->points[1] = ptl;
  made->points[2] = sheet;
  for (CIEObject* point : made->points) {
    // Codes and draw properties are made anew for each point, while tree and layer are shared by
    // all three. One AddAttr call matches the single attribute described on tree.
    auto* code = new CIECodeValues(tree);
    code->AddAttr(Text(L"12.5 metres, in a text long enough to need its own allocation"));
    code->AddCodeString(Text(L"12"));
    point->AddCode(code);
    point->SetDrawProperties(new CIEDrawPointProperties);
    point->SetDrawProperties(new CIEDrawAreaProperties); // replaces and frees the first
    point->SetName(Text(L"point made in a plug-in, named at length"));
    point->SetLayer(layer);
    made->list->AddObject(point);
  }
}

extern "C" __attribute__((visibility("default"))) void MakeRoad(TPluginRoad* made)
{
  using Text = qelv_text::CQelvStringT<wchar_t>;
  const Text name(L"a road template named at length, beyond any short-string buffer");
  made->templates = new CIERoadTemplatesDictionary(true, false);
  for (int i = 0; i < 2; ++i) { // the second displaces the first
    auto* roadTemplate = new CIERoadTemplate;
    roadTemplate->SetName(name);
    for (double offset : {-4.0, 0.0, 4.0}) {
      auto* segment = new CIETemplateSegment;
      segment->SetData(CIETemplateSegment::TS_OFFSET, offset);
      roadTemplate->AddSegment(segment);
    }
    // Three segments, at -4, 0 and 4, have been added by now, so index 0 exists; cloning it adds a
    // fourth.
    roadTemplate->AddSegment(roadTemplate->GetSegmentAt(0)->clone());
    made->templates->AddRoadTemplate(roadTemplate);
  }
  // The lookup finds the template added by the second pass. Its left part is renamed before it is
  // added, because a template whose name is already present displaces the one there.
  CIERoadTemplate* left = made->templates->FindRoadTemplate(name)->SeparateLeftPart();
  left->SetName(Text(L"left part"));
  made->templates->AddRoadTemplate(left);

  made->parts = new CIEAlignmentPartsDictionary;
  auto* horizontal = new CIEHorizontalAlignment;
  horizontal->SetName(name);
  horizontal->AddSegment(new CIELine2D);
  auto* point = new CIEIntersectionPoint(false);
  point->SetCurve(new CIECurve);
  horizontal->AddSegment(point);
  auto* vertical = new CIEVerticalAlignment;
  vertical->AddLongSection(new CIELongSection(CIELongSection::LS_PARABOLIC));
  vertical->AddVerticalElement(new CIEVerticalElement(CIEVerticalElement::VE_GRADE_POINT));
  auto* sections = new CIECrossSectionSet(true);
  // The section is built on left, which the template dictionary was given too, so that template is
  // reached from two places.
  auto* section = new CIECrossSection(left);
  section->SetLevelAtCL(10.0, vertical);
  sections->AddCrossSection(section);
  made->parts->AddAlignmentPart(horizontal);
  made->parts->AddAlignmentPart(vertical);
  made->parts->AddAlignmentPart(sections);

  made->alignment = new CIEAlignment;
  made->alignment->SetName(name);
  // The alignment gets the same three parts as the dictionary, and the parcel later gets
  // horizontal as well. The parts are shared, and each must still be freed only once.
  made->alignment->SetAlignmentPart(horizontal);
  made->alignment->SetAlignmentPart(vertical);
  made->alignment->SetAlignmentPart(sections);
  TAlignPtInfo info;
  info.texts[0] = name;
  made->alignment->AddAlignPtsInfo(info, true);

  made->report = new CIEFindChainageReport;
  made->report->SetRoadName(name);
  auto* record = new CIEFindChainage;
  record->SetPtName(name);
  made->report->AddFindChainage(record);

  made->surface = new CIESurface;
  made->surface->SetName(name);
  made->surface->SetNumberOfPositions(3);
  made->surface->AddTriangle(new CIETriangle);
  made->parcel = new CIEParcel;
  made->parcel->SetName(name);
  made->parcel->SetHAlignment(horizontal);

  auto* line = new CIEPolyLine;
  auto* breakline = new CIEBreakline(name);
  auto* arc = new CIEArc;
  made->linework[0] = line;
  made->linework[1] = breakline;
  made->linework[2] = arc;
  // A local station, passed as an object and not handed over by pointer like the rest; it serves
  // the polyline, the breakline and the arc, and is destroyed on return.
  CIEStation vertex;
  vertex.SetName(name);
  line->AddStation(vertex);
  breakline->AddStation(vertex);
  arc->SetStation(vertex);
  // Each object gets its own pair of draw properties, since an instance shared between objects
  // would be freed by the first one that replaces it.
  for (CIEObject* object : made->linework) {
    object->SetName(name);
    object->SetDrawProperties(new CIEDrawLineProperties);
    object->SetDrawProperties(new CIEDrawAreaProperties); // replaces and frees the first
  }
}
