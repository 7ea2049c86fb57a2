// The LandXML reader of Wendlo. It reads a LandXML document with the platform's SAX parser in
// four passes:
// - alignment query: lists the valid alignments and the cross-section surface layers they carry;
// - alignment read: builds, for the alignments the caller marked, roads with their horizontal
//   geometry, profile and cross-section templates (or cross-section TINs) into a QJ3 project, and
//   turns grade-model zones of project roads into templates;
// - TIN query: lists the surfaces with the sizes of their point, face and breakline lists;
// - TIN read: copies the points, faces and breaklines of the marked surfaces into the caller's
//   buffers, never past the sizes of the marked records.
// Every pass writes "LandXML.log" in the temporary-files folder. A failed parse (a malformed
// document, a "qu" element, memory exhausted) leaves the pass as a `_com_error` carrying the
// parser's result; the log then holds the reason, with its line where the parser gave one.
//
// The caller owns the reader (it is not reference counted), runs a query, sets the import flags
// in the reader's own lists (m_alignmentInfo, m_xSectSurfInfo) or in its copy of the TIN list, and
// runs the matching read on the same object.
#pragma once

#include "platform/base/Collections.h"
#include "platform/base/String.h"
#include "platform/xml/Sax.h"
#include "tessam/GeoPoint.h"
#include "wendlo/XMLFileRecords.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

class CGeoRoad;
class CGeoRoadIterator;
class CGeoTIN;
class CQJ3File;

// A content handler that accepts every event and does nothing; not reference counted.
class SAXContentHandler : public MSXML2::ISAXContentHandler {
public:
  SAXContentHandler() = default;
  SAXContentHandler(const SAXContentHandler&) {}
  SAXContentHandler& operator=(const SAXContentHandler&) { return *this; }
  virtual ~SAXContentHandler() = default;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return 0; }
  ULONG Release() override { return 0; }
  HRESULT raw_putDocumentLocator(MSXML2::ISAXLocator*) override { return 0; }
  HRESULT raw_startDocument() override { return 0; }
  HRESULT raw_endDocument() override { return 0; }
  HRESULT raw_startPrefixMapping(const wchar_t*, int, const wchar_t*, int) override { return 0; }
  HRESULT raw_endPrefixMapping(const wchar_t*, int) override { return 0; }
  HRESULT raw_startElement(const wchar_t*, int, const wchar_t*, int, const wchar_t*, int,
                           MSXML2::ISAXAttributes*) override
  {
    return 0;
  }
  HRESULT raw_endElement(const wchar_t*, int, const wchar_t*, int, const wchar_t*, int) override { return 0; }
  HRESULT raw_characters(const wchar_t*, int) override { return 0; }
  HRESULT raw_ignorableWhitespace(const wchar_t*, int) override { return 0; }
  HRESULT raw_processingInstruction(const wchar_t*, int, const wchar_t*, int) override { return 0; }
  HRESULT raw_skippedEntity(const wchar_t*, int) override { return 0; }
};

// An error handler that accepts every report and does nothing; not reference counted.
class SAXErrorHandler : public MSXML2::ISAXErrorHandler {
public:
  SAXErrorHandler() = default;
  SAXErrorHandler(const SAXErrorHandler&) {}
  SAXErrorHandler& operator=(const SAXErrorHandler&) { return *this; }
  virtual ~SAXErrorHandler() = default;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return 0; }
  ULONG Release() override { return 0; }
  HRESULT raw_error(MSXML2::ISAXLocator*, const wchar_t*, HRESULT) override { return 0; }
  HRESULT raw_fatalError(MSXML2::ISAXLocator*, const wchar_t*, HRESULT) override { return 0; }
  HRESULT raw_ignorableWarning(MSXML2::ISAXLocator*, const wchar_t*, HRESULT) override { return 0; }
};

class CXMLFile : public SAXContentHandler {
public:
  CXMLFile();
  CXMLFile(const CXMLFile&) = delete;
  CXMLFile& operator=(const CXMLFile&) = delete;
  ~CXMLFile() override;

  // Paths of 260 characters or more are refused (logged; every pass then returns 1).
  void SetFilename(const wchar_t* path);
  void SetProfileType(xlmprofile_type type) { m_profileType = type; }
  xmlfile_xSectSurfFlag SetXSectSurfFlag(xmlfile_xSectSurfFlag flag);

  xmlfile_Error QueryDocumentForAlignments(CArray<CXMLAlignmentInfo>& alignments,
                                           CArray<CXMLCrossSectSurfInfo>& surfaces);
  xmlfile_Error ReadAlignments(CQJ3File* project);
  xmlfile_Error QueryDocumentForTins(CArray<xml_tinInfo>& tins);
  // The buffers hold, for the marked records together: one id and three coordinates (easting,
  // northing, elevation) per point, three corners per face, one count per breakline and two
  // coordinates per breakline point.
  xmlfile_Error ReadTins(CArray<xml_tinInfo>& tins, DWORD* pointIds, double* points, DWORD* faces,
                         DWORD* breaklineCounts, double* breaklinePoints);

  // SAX events.
  HRESULT raw_putDocumentLocator(MSXML2::ISAXLocator* locator) override;
  HRESULT raw_startDocument() override { return 0; }
  HRESULT raw_endDocument() override;
  HRESULT raw_startElement(const wchar_t* uri, int uriLength, const wchar_t* localName, int localNameLength,
                           const wchar_t* qName, int qNameLength, MSXML2::ISAXAttributes* attributes) override;
  HRESULT raw_endElement(const wchar_t* uri, int uriLength, const wchar_t* localName, int localNameLength,
                         const wchar_t* qName, int qNameLength) override;
  HRESULT raw_characters(const wchar_t* chars, int length) override;

  // --- Value parsing and curve routines ---
  unsigned short ParsePoint(const wchar_t* text, int n, double* out);
  int ParsePntList2D(const wchar_t* text, int n, double* out, DWORD& count, int heightFlag);
  int ParsePntList3D(const wchar_t* text, int n, double* out, DWORD& count);
  DWORD CountPntList2D(const wchar_t* text, int n);
  DWORD CountPntList3D(const wchar_t* text, int n);
  double Points2DLength(CGeoPoint& a, CGeoPoint& b);
  void CalcCurveDirAndRadius(CGeoPoint& start, CGeoPoint& centre, CGeoPoint& end);
  int ValidateCurveCoordinates(CGeoPoint& start, CGeoPoint& centre, CGeoPoint& end);
  double CalcCLElev(double station);
  double CalcGrade(double dx, double dz);
  double DMS2RAD(const wchar_t* text, int n);

  // --- Attribute readers (1 accepted, 0 not) ---
  int GetUnitAtt(MSXML2::ISAXAttributes* a);
  int GetAlignmentAtt(MSXML2::ISAXAttributes* a);
  int GetLineAtt(MSXML2::ISAXAttributes* a);
  int GetCurveAtt(MSXML2::ISAXAttributes* a);
  int GetSpiralAtt(MSXML2::ISAXAttributes* a);
  int GetProfAlignAtt(MSXML2::ISAXAttributes* a);
  int GetVertCurveAtt(MSXML2::ISAXAttributes* a);
  int GetXSectAtt(MSXML2::ISAXAttributes* a);
  int GetXSectSurfAtt(MSXML2::ISAXAttributes* a);
  int GetDesignCrossSectSurfAtt(MSXML2::ISAXAttributes* a);
  int GetCrossSectPntAtt(MSXML2::ISAXAttributes* a);
  int GetSurfaceAtt(MSXML2::ISAXAttributes* a, wchar_t* name);
  int GetSurfacePointAtt(MSXML2::ISAXAttributes* a);
  int GetXSectSurfInfoIndex(const CString& layer);
  void MissingPointDataHandler();
  int GetGradeSurfaceAtt(MSXML2::ISAXAttributes* a, int& alignmentIndex);
  int GetZonesAtt(MSXML2::ISAXAttributes* a);
  int GetZoneAtt(MSXML2::ISAXAttributes* a);
  int GetZoneSlopeAtt(MSXML2::ISAXAttributes* a);
  int GetZoneWidthAtt(MSXML2::ISAXAttributes* a);
  int GetZoneCutFillAtt(MSXML2::ISAXAttributes* a);

  // --- Zones ---
  int InsertZoneInfo();
  void FreeZoneInfoArray();
  int AreZonePrioritiesUnique();
  int SetAdjacentZones();
  int GetAdjacentHigherPriorityZone(int zone, double station);
  int GetAdjacentLowerPriorityZone(int zone, double station);
  int GetZoneWidthAndSlope(DWORD zone, double station, double& width, double& slope);
  void ExpandZoneArrayInfo();
  int CheckZoneElements();
  int GetCutFillSlope(double station, double& cut, double& fill);
  int Zones2Templates();

  // --- Design cross-sections and TIN face indexes ---
  void ResetDesignXSect();
  int ConvertXSectFromCLReference();
  void SortByOffset(DWORD count, double* pairs);
  void IdToIndex();
  // The largest coordinate (metres) a TIN point may have; anything beyond is no site.
  static constexpr double kMaxTinCoordinate = 1e9;

  // --- Driver ---
  void Reset();
  void ResetLine();
  void ResetCurve();
  void ResetSpiral();
  void ResetVertCurve();
  void ResetXSect();
  void ResetZone(xml_ZoneElem& record);
  void ResetGradeSurface();
  void ResetZoneCFSlopes();
  void ResetSurfaceVars();
  int AbortAlignment(unsigned short index);
  void AbortProfileAlignment();
  void WriteToLog(int kind, const wchar_t* text, int withLine, int lineFeeds);
  void Print(const wchar_t*, const wchar_t*, int) {}
  void PrintZoneArrayInfo() {}

  // Caps of a text value copied from an attribute or element (terminator included).
  static constexpr int kTextBuffer = 518;
  static constexpr int kMaxPath = 260;

  // --- State (public: the caller marks entries and may set m_useCoordinates) ---
  CArray<CXMLAlignmentInfo> m_alignmentInfo;
  CArray<CXMLCrossSectSurfInfo> m_xSectSurfInfo;
  int m_state = 4;
  wchar_t m_url[kMaxPath] = {};
  MSXML2::ISAXLocator* m_locator = nullptr;

  int m_inAlignment = 0, m_inCoordGeom = 0, m_inLine = 0, m_inCurve = 0, m_inSpiral = 0, m_inStart = 0,
      m_inEnd = 0, m_inCenter = 0, m_inPI = 0, m_inProfile = 0, m_inProfAlign = 0, m_inProfSurf = 0,
      m_inPVI = 0, m_inCircCurve = 0, m_inParaCurve = 0, m_inCrossSect = 0, m_inCrossSects = 0,
      m_inCrossSectSurf = 0, m_inDesignCrossSectSurf = 0, m_inCrossSectPnt = 0, m_inPntList2D = 0,
      m_inPntList3D = 0, m_inGradeModel = 0, m_inGradeSurface = 0, m_inZones = 0, m_inZone = 0, m_inPnts = 0,
      m_inFaces = 0, m_inBreakline = 0;

  int m_fileNameSet = 0;
  int m_unitsFound = 0;
  int m_unitsIncomplete = 0;
  int m_pointDataSeen = 0;
  int m_xSectPointsTaken = 0;
  int m_xSectsPending = 0;
  int m_profileComplete = 0;
  xmlfile_xSectSurfFlag m_xSectSurfFlag = xmlfile_xSectNotImported;
  CQJ3File* m_project = nullptr;
  CXMLAlignmentInfo m_curAlignInfo;
  CXMLCrossSectSurfInfo m_curXSectSurf;
  std::vector<CXMLCrossSectSurfInfo> m_sectionSurfaces;
  double m_xSectStation = 0.0, m_xSectSkew = 0.0;
  CGeoRoad* m_road = nullptr;          // the road being built; owned until handed to the project
  CGeoRoad* m_gradeRoad = nullptr;     // project road of the open grade surface (not owned)
  CGeoRoadIterator* m_roadIter = nullptr; // owned
  unsigned short m_nextSelected = 0;
  unsigned short m_alignIndex = 0;
  unsigned short m_xSectSurfCount = 0;
  int m_lastHorzType = 0;
  wchar_t m_profileName[kTextBuffer] = {};
  xlmprofile_type m_profileType = xlmprofile_ProfAlign;
  int m_zoneSide = xml_SideInvalid;
  CString m_gradeSurfAlignRef, m_gradeSurfType;
  unsigned short m_tinsAdded = 0, m_curTin = 0, m_roadsAdded = 0, m_curRoad = 0;
  std::vector<CGeoTIN*> m_createdTins; // TINs this read added to the project

  double m_lineDir, m_lineLength, m_lineStaStart;
  CGeoPoint m_lineStart, m_lineEnd;
  wchar_t m_curveRot[32] = {};
  double m_curveDelta, m_curveDirStart, m_curveDirEnd, m_curveLength, m_curveRadius, m_curveStaStart;
  CGeoPoint m_curveStart, m_curveEnd, m_curveCenter;
  double m_spiralLength, m_spiralRadiusEnd, m_spiralRadiusStart;
  wchar_t m_spiralRot[16] = {};
  wchar_t m_spiralType[16] = {};
  double m_spiralDirStart;
  CGeoPoint m_spiralStart, m_spiralEnd, m_spiralPI;
  double m_vertLength, m_vertStation, m_vertElevation, m_vertRadius;
  int m_vertType = 3;

  CXMLZoneInfo m_curZone;
  std::vector<CXMLZoneInfo> m_zones; // the zones of the open Zones element, ascending priority
  xml_ZoneElem m_zoneSlope, m_zoneWidth;
  std::vector<xml_cfSlope> m_cfSlopes;
  xml_cfSlope m_curCutFill;
  int m_startVertType = xml_VertNotGiven, m_endVertType = xml_VertNotGiven;

  double m_linearFactor = 1.0, m_heightFactor = 1.0, m_angularFactor = 1.0, m_directionFactor = 1.0;
  int m_angularUnit = 0;
  int m_directionUnit = 0; // the kind of the direction unit, as m_angularUnit is of the angular unit
  int m_useCoordinates = 1;
  int m_messagesLogged = 0;
  wchar_t m_fileName[kMaxPath] = {};
  std::FILE* m_logFile = nullptr;

  int m_tinProcessing = 1;
  xml_tinInfo m_curTinInfo;
  CArray<xml_tinInfo> m_tinInfo;
  DWORD* m_outPointIds = nullptr;
  double* m_outPoints = nullptr;
  DWORD* m_outFaces = nullptr;
  unsigned short m_tinIndex = 0;
  DWORD m_curPointId = 0;
  double m_curPoint[3] = {0.0, 0.0, 0.0};
  DWORD m_curFace[3] = {0, 0, 0};
  DWORD m_faceCount = 0, m_pointCount = 0;
  double* m_outBreaklinePoints = nullptr;
  DWORD m_breaklinePointCount = 0;
  DWORD* m_outBreaklineCounts = nullptr;
  DWORD m_breaklineCount = 0;

  xml_designXSectPt m_curXSectPnt;
  CXMLDesignXSect m_curDesignXSect;
  std::vector<CXMLDesignXSect> m_designXSects;

private:
  // Room in the caller's TIN buffers (the sums over the marked records) and where each marked
  // surface's points and faces begin.
  struct TinBlock {
    DWORD firstPoint, firstFace;
  };
  DWORD m_capPoints = 0, m_capFaces = 0, m_capBreaklines = 0, m_capBreaklinePoints = 0;
  std::vector<TinBlock> m_tinBlocks;
  int m_overflowLogged = 0; // bit per buffer kind already reported
  int m_faceRangeLogged = 0;
  // The point or face being read: whether its text gave what it needs, and whether the face is
  // marked invisible (a hole, or outside the surface's boundary).
  bool m_curPointValid = false, m_curFaceValid = false, m_curFaceInvisible = false;
  bool m_surfaceOpen = false; // the TIN query is inside a Surface element
  // What the TIN read left out: points without three finite values within kMaxTinCoordinate,
  // invisible faces, faces whose text gave no three corners.
  DWORD m_refusedPoints = 0, m_invisibleFaces = 0, m_refusedFaces = 0;
  // Hands the caller what was stored: each marked record's point and face counts become those
  // of its block, and the refusals are logged.
  void FinishTinRead(CArray<xml_tinInfo>& tins);

  std::wstring m_text;      // character data gathered since the last element event
  std::wstring m_flushedText; // the text being handled
  int m_textLine = -1;      // the line where that text began
  std::wstring m_element;   // local name of the element being handled
  bool m_roadOwned = false; // m_road not yet handed to the project

  // Whether the current element is `name` (a literal): the lengths are compared first, which
  // settles nearly every test of a long chain without comparing characters.
  template <std::size_t N> bool Is(const wchar_t (&name)[N]) const
  {
    if (m_element.size() != N - 1)
      return false;
    for (std::size_t i = 0; i < N - 1; ++i)
      if (m_element[i] != name[i])
        return false;
    return true;
  }
  int RunParser(); // 0, or 2/3; a failed parse throws _com_error
  void OpenLog();
  void StartPass();
  int CurrentLine();
  HRESULT FlushText();
  void HandleText(const wchar_t* text, int n);
  HRESULT StartElement(MSXML2::ISAXAttributes* a);
  HRESULT EndElement();
  void StartQuery(MSXML2::ISAXAttributes* a);
  void EndQuery();
  void StartRead(MSXML2::ISAXAttributes* a);
  void EndRead();
  void StartTin(MSXML2::ISAXAttributes* a);
  void EndTin();
  void TinText(const wchar_t* text, int n);
  void ReadText(const wchar_t* text, int n);
  void PointText(const wchar_t* text, int n);
  void BuildLine();
  void BuildCurve();
  void BuildSpiral();
  void EndVerticalCurve(bool parabolic);
  void StartCrossSectionsRead(MSXML2::ISAXAttributes* a);
  void EndCrossSectionsRead();
  void StartGradeModel(MSXML2::ISAXAttributes* a);
  void EndGradeModel();
  void EndZones();
  void XSectTemplates(const wchar_t* text, int n);
  void XSectTinPoints(const wchar_t* text, int n);
  void ConvertDesignXSects();
  void FormLayer(CXMLCrossSectSurfInfo& info);
  void DeleteRoad();
  bool StoreOverflow(int kind, const wchar_t* what);
  std::vector<std::pair<std::wstring, std::wstring>> ReadAttributes(MSXML2::ISAXAttributes* a);

  unsigned short ParseValues(const wchar_t* text, int n, double* out, double linear, double height);
  int ParseList(const wchar_t* text, int n, double* out, DWORD& count, int group, int heightFlag);
};
