// The records of the LandXML reader CXMLFile: the list entries its caller reads and marks
// (alignments, cross-section surface layers, TIN surfaces), the grade-model zone records and the
// design cross-sections. Every record here copies with value semantics.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#include <utility>
#include <vector>

// Result of the reader's four passes.
enum xmlfile_Error : int {
  xmlfile_Success = 0,
  xmlfile_NoFileName = 1,
  xmlfile_NoParser = 2,
  xmlfile_ParserError = 3,
  xmlfile_TriangulationError = 4,
  xmlfile_NoUnits = 5,
  xmlfile_UnitsIncomplete = 6,
  xmlfile_NoAlignments = 7,
  xmlfile_NothingImported = 8,
  xmlfile_MessagesLogged = 9,
};

// Kind of a log entry.
enum xmlfile_MessageType : int {
  xmlfile_Text = 0,
  xmlfile_Warning = 1,
  xmlfile_ErrorEntry = 2,
  xmlfile_CriticalError = 3,
  xmlfile_RunTime = 4,
};

// Where the vertical profile comes from.
enum xlmprofile_type : int {
  xlmprofile_ProfAlign = 0,
  xlmprofile_ProfSurf = 1,
};

// What becomes of cross-section surfaces in the alignment read.
enum xmlfile_xSectSurfFlag : int {
  xmlfile_xSectTemplates = 0,
  xmlfile_xSectTins = 1,
  xmlfile_xSectNotImported = 2,
};

// One valid alignment of the document.
class CXMLAlignmentInfo {
public:
  CString GetName() const { return m_name; }
  double GetLength() const { return m_length; }
  double GetStartStation() const { return m_staStart; }

  int m_import = 0; // 1: read this alignment
  CString m_name;
  double m_length = 0.0;
  double m_staStart = 0.0;
};

// One cross-section surface layer ("alignment/surface/001").
class CXMLCrossSectSurfInfo {
public:
  CString GetName() const { return m_name; }
  CString GetLayer() const { return m_layer; }
  CString GetDesc() const { return m_desc; }
  unsigned short GetAlignmentNum() const { return m_alignmentNum; }

  int m_import = 0;
  CString m_name;
  CString m_layer;
  CString m_desc;
  unsigned short m_alignmentNum = 0; // owning alignment, in document order
  double m_station = 0.0;            // station of the last cross-section holding the layer
  int m_lastIndex = 0;               // target TIN indexes of the last and first point that the
  int m_firstIndex = 0;              // most recent cross-section of the layer added
};

// One TIN surface of the document with the sizes of its lists.
struct xml_tinInfo {
  static constexpr int kNameLength = 32; // terminator included; longer names are cut
  wchar_t m_name[kNameLength];
  DWORD m_numPoints;
  DWORD m_numFaces;
  DWORD m_numBreaklines;
  DWORD m_numBreaklinePoints;
  int m_import; // 1: read this surface in the TIN read
};

// --- Grade-model zones ---

enum xml_sideofRoadType : int {
  xml_SideRight = 0,
  xml_SideLeft = 1,
  xml_SideBoth = 2,
  xml_SideInvalid = 3,
};

enum xml_zoneVertType : int {
  xml_VertSlope = 0,    // the file gives a percentage
  xml_VertDistance = 1, // a vertical distance
  xml_VertNotGiven = 2,
};

// Working record of one ZoneSlope or ZoneWidth element.
struct xml_ZoneElem {
  int m_type;
  wchar_t m_text[34];
  double staStart, staEnd, startWidth, endWidth, startVertValue, endVertValue;
};

// One ZoneCutFill element: stations in metres, slopes as non-negative ratios.
struct xml_cfSlope {
  double staStart, staEnd, cutSlope, fillSlope;
};

// One row of a zone's merged station table.
struct xml_zoneStation {
  double station, width, slope;
};

// One zone of a Zones element: its width list, slope list and merged station table.
class CXMLZoneInfo {
public:
  CXMLZoneInfo() { Reset(); }

  void Reset();
  void AddWidth(double station, double width);
  void AddSlope(double station, double value, xml_zoneVertType type);
  int RectifyEndingStations();
  int GetZoneWidth(double station, double& width) const;
  int VertDist2Slopes();
  void ComputeStations();
  xml_sideofRoadType GetSide() const { return static_cast<xml_sideofRoadType>(m_side); }

  int m_side = xml_SideInvalid;
  int m_startAdjacentZone = -1;
  int m_endAdjacentZone = -1;
  int m_enclosed = 0;
  int m_priority = -1;
  CString m_category;
  std::vector<std::pair<double, double>> m_widths; // (station, width), stations increasing
  std::vector<std::pair<double, double>> m_slopes; // (station, value), stations increasing
  std::vector<xml_zoneStation> m_stations;
  std::vector<int> m_slopeTypes; // one xml_zoneVertType per slope entry
  double m_staStart;
  double m_startWidth = 0.0;
  double m_startVertValue = 0.0;
  double m_staEnd;
  double m_endWidth;
  double m_endVertValue;
  int m_endVertType = xml_VertNotGiven;
};

// --- Design cross-sections ---

struct xml_designXSectPt {
  static constexpr int kCodeLength = 518; // terminator included; longer codes are cut
  wchar_t code[kCodeLength];
  int m_dataFormat; // 0 offset and elevation, 1 offset and grade
  double offset;
  double elevation;
};

class CXMLDesignXSect {
public:
  double station;
  int side = 2; // 0 right, 1 left, 2 not given
  std::vector<xml_designXSectPt> points;

  CXMLDesignXSect();
};
