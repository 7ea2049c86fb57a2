// The LandXML reader's SAX handlers: the element vocabulary of each pass, horizontal and vertical
// geometry of alignments, cross-sections, grade-model zones and TIN surfaces.
//
// Character data is gathered between element events and handled as one text at the next start
// or end of an element: the parser may deliver one text in several pieces (long point lists,
// buffer boundaries), and each text is parsed whole.
#include "wendlo/XMLFile.h"

#include "platform/com/Com.h"
#include "project/QJ3File.h"
#include "tessam/GeoArc.h"
#include "tessam/GeoLine.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "tessam/road/GeoSpiral.h"
#include "zentha/Geodesy.h"
#include "zentha/GeoTypes.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <iterator>
#include <new>
#include <string_view>

namespace {
// StartRead compares the spiral radii with this by exact equality, so a radius that is merely very
// large still counts as a curve end and not as a straight one.
constexpr double kInfinite = 2e+100;
// Longest local name that the element events handle. Start and end events apply the same limit, so
// an overlong element is ignored at both ends and no state flag is left set by half of it.
constexpr int kMaxName = 516;

// Empty text also counts as white. ASCII characters are tested directly, and only the others go to
// iswspace, whose answer depends on the locale.
bool WhiteOnly(const std::wstring& s)
{
  for (wchar_t c : s) {
    const bool space = c < 0x80 ? c == L' ' || (c >= L'\t' && c <= L'\r') : std::iswspace(static_cast<wint_t>(c)) != 0;
    if (!space)
      return false;
  }
  return true;
}
} // namespace

HRESULT CXMLFile::raw_putDocumentLocator(MSXML2::ISAXLocator* locator)
{
  m_locator = locator;
  return 0;
}

// No element event follows the last text, so it is flushed here. Text after the closing LandXML
// tag is not gathered at all, because state 4 turns it away in raw_characters.
HRESULT CXMLFile::raw_endDocument()
{
  return FlushText();
}

// Only gathers. State 0, the alignment query, works from attributes alone, and state 4 means that
// reading is over, so neither collects text.
HRESULT CXMLFile::raw_characters(const wchar_t* chars, int length)
{
  if (m_state == 4 || m_state == 0 || !chars || length <= 0)
    return 0;
  try {
    // Only the first piece sets the line, so a text delivered in several pieces is tied to the
    // place where it began.
    if (m_text.empty())
      m_textLine = CurrentLine();
    m_text.append(chars, static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    WriteToLog(xmlfile_CriticalError, L"Memory ran out while reading the document; parsing aborted.", 1, 1);
    // An exception must not pass through the COM call into the parser. The failing HRESULT takes
    // its place and makes the parser stop.
    return E_OUTOFMEMORY;
  }
  return 0;
}

// Both element events call this before they touch m_element or any flag. The text of a Start
// element is therefore handled while m_inStart is still 1; flushing after EndRead would find the
// flag cleared and lose the point.
HRESULT CXMLFile::FlushText()
{
  if (m_text.empty())
    return 0;
  // The text moves to the second buffer, whose storage the next text then takes over: no
  // allocation from text to text.
  std::wstring& text = m_flushedText;
  text.swap(m_text);
  m_text.clear();
  HRESULT hr = 0;
  try {
    if (m_state != 4 && m_state != 0 && !WhiteOnly(text)) {
      // In state 1, m_alignIndex equals m_nextSelected only up to the end of a marked alignment,
      // and m_inAlignment is set only within it. Text inside a grade model that stands outside an
      // alignment is passed over too, since the zone handlers take their data from attributes.
      if (m_state == 1 && (m_alignIndex != m_nextSelected || !m_inAlignment)) {
        // text of an alignment that is not imported
      } else {
        HandleText(text.data(), static_cast<int>(text.size()));
      }
    }
  } catch (const std::bad_alloc&) {
    WriteToLog(xmlfile_CriticalError, L"Memory ran out while reading the document; parsing aborted.", 1, 1);
    hr = E_OUTOFMEMORY;
  } catch (const _com_error& e) {
    hr = e.Error();
  }
  // Reached after the catch blocks as well, so a text that failed is not handled a second time and
  // its line does not stick to later messages.
  text.clear();
  m_textLine = -1;
  return hr;
}

HRESULT CXMLFile::raw_startElement(const wchar_t*, int, const wchar_t* localName, int localNameLength,
                                   const wchar_t*, int, MSXML2::ISAXAttributes* attributes)
{
  HRESULT hr = FlushText();
  if (FAILED(hr))
    return hr;
  // The pending text is flushed before this test, so even an element that is ignored here still
  // separates the text before it from the text after it.
  if (localNameLength > kMaxName || m_state == 4 || !localName || localNameLength < 0)
    return 0;
  try {
    m_element.assign(localName, static_cast<std::size_t>(localNameLength));
    return StartElement(attributes);
  } catch (const std::bad_alloc&) {
    WriteToLog(xmlfile_CriticalError, L"Memory ran out while reading the document; parsing aborted.", 1, 1);
    return E_OUTOFMEMORY;
  } catch (const _com_error& e) {
    return e.Error();
  }
}

HRESULT CXMLFile::raw_endElement(const wchar_t*, int, const wchar_t* localName, int localNameLength,
                                 const wchar_t*, int)
{
  HRESULT hr = FlushText();
  if (FAILED(hr))
    return hr;
  if (localNameLength > kMaxName || m_state == 4 || !localName || localNameLength < 0)
    return 0;
  try {
    m_element.assign(localName, static_cast<std::size_t>(localNameLength));
    return EndElement();
  } catch (const std::bad_alloc&) {
    WriteToLog(xmlfile_CriticalError, L"Memory ran out while reading the document; parsing aborted.", 1, 1);
    return E_OUTOFMEMORY;
  } catch (const _com_error& e) {
    return e.Error();
  }
}

HRESULT CXMLFile::StartElement(MSXML2::ISAXAttributes* a)
{
  // m_xSectPointsTaken speaks for one element only. It is cleared at each start and tested when
  // PntList2D ends, so points of an earlier list cannot hide an empty one.
  if (m_state == 1)
    m_xSectPointsTaken = 0;
  // Checked before the pass is chosen, so it holds for the states 0 to 3 alike. E_FAIL goes back
  // to the parser and ends the parse.
  if (Is(L"qu")) {
    WriteToLog(xmlfile_CriticalError, L"LandXML <qu> tag encountered, parsing aborted.\n", 0, 1);
    return E_FAIL;
  }
  switch (m_state) {
  case 0:
    StartQuery(a);
    break;
  case 1:
    StartRead(a);
    break;
  case 2:
  case 3:
    StartTin(a);
    break;
  default:
    break;
  }
  return 0;
}

HRESULT CXMLFile::EndElement()
{
  if (Is(L"LandXML")) {
    // Faces are stored with the point ids written in the document. They can be turned into indexes
    // only when the last point is stored, because a face may come before later points, so the
    // conversion waits for the end of the root element.
    if (m_state == 3 && m_pointCount > 0 && m_outPointIds && m_outFaces)
      IdToIndex();
    m_state = 4;
    return 0;
  }
  switch (m_state) {
  case 0:
    EndQuery();
    break;
  case 1:
    EndRead();
    break;
  case 2:
  case 3:
    EndTin();
    break;
  default:
    break;
  }
  return 0;
}

void CXMLFile::HandleText(const wchar_t* text, int n)
{
  if (m_state == 2 || m_state == 3) {
    TinText(text, n);
    return;
  }
  ReadText(text, n);
}

// --- Alignment query ---

void CXMLFile::StartQuery(MSXML2::ISAXAttributes* a)
{
  // An Imperial element is passed over once units are found, while a Metric one is read in any
  // case. If a document has complete elements of both kinds, Metric is the last to be read,
  // whichever comes first.
  if ((Is(L"Imperial") && !m_unitsFound) || Is(L"Metric")) {
    if (GetUnitAtt(a)) {
      m_unitsFound = 1;
    } else {
      CString text;
      text.Format(L"The unit element in file %s is missing one or more required attributes. No entities where "
                  L"imported.\n",
                  m_fileName + 0);
      WriteToLog(xmlfile_Text, text.GetString(), 0, 1);
      m_unitsFound = 0;
      m_unitsIncomplete = 1;
    }
    return;
  }
  if (!m_inAlignment) {
    if (Is(L"Alignment") && GetAlignmentAtt(a)) {
      // Every alignment is listed as not selected. The read pass imports only records whose
      // m_import has been set since.
      m_curAlignInfo.m_import = 0;
      m_alignmentInfo.Add(m_curAlignInfo);
      // In this pass the index moves on at the start tag, so inside an alignment it is one more
      // than the alignment's place in the list. That is why the cross-section surfaces below store
      // m_alignIndex - 1. The first alignment has index 1 here and number 0 there.
      ++m_alignIndex;
      m_inAlignment = 1;
      m_xSectSurfCount = 0;
    }
    return;
  }
  if (Is(L"CrossSects")) {
    m_inCrossSects = 1;
  } else if (Is(L"CrossSect") && m_inCrossSects) {
    // Surfaces are collected for one cross-section at a time and reach m_xSectSurfInfo only at its
    // end tag, in EndQuery.
    m_sectionSurfaces.clear();
    if (GetXSectAtt(a)) {
      m_curXSectSurf.m_station = m_xSectStation;
      m_inCrossSect = 1;
    } else {
      m_inCrossSect = 0;
    }
  } else if (Is(L"CrossSectSurf") && m_inCrossSect) {
    if (GetXSectSurfAtt(a)) {
      ++m_xSectSurfCount;
      m_curXSectSurf.m_alignmentNum = static_cast<unsigned short>(m_alignIndex - 1);
      m_curXSectSurf.m_import = 0;
      FormLayer(m_curXSectSurf);
      m_sectionSurfaces.push_back(m_curXSectSurf);
    }
  }
}

void CXMLFile::EndQuery()
{
  if (Is(L"Alignment")) {
    m_inAlignment = 0;
  } else if (!m_inAlignment) {
    return;
  } else if (Is(L"CrossSects")) {
    m_inCrossSects = 0;
  } else if (Is(L"CrossSect")) {
    if (m_xSectSurfCount > 0 && m_inCrossSect) {
      for (const CXMLCrossSectSurfInfo& s : m_sectionSurfaces) {
        // Each layer gets one record, and a repeat only moves its station on. A layer met at
        // stations 100 and 150 yields a single record with station 150.
        int at = GetXSectSurfInfoIndex(s.m_layer);
        if (at >= 0)
          m_xSectSurfInfo[at].m_station = s.m_station;
        else
          m_xSectSurfInfo.Add(s);
      }
    }
    m_inCrossSect = 0;
  }
}

// --- Alignment read ---

void CXMLFile::StartRead(MSXML2::ISAXAttributes* a)
{
  if (Is(L"Alignment")) {
    // An alignment whose attributes cannot be read is not counted, just as the query pass did not
    // list it. Both passes must skip the same ones, or m_alignIndex would no longer match the
    // records in m_alignmentInfo.
    if (m_inAlignment || !GetAlignmentAtt(a))
      return;
    if (m_alignIndex == m_nextSelected) {
      WriteToLog(xmlfile_Text, L"\nBeginning a new alignment....\n", 0, 1);
      // Frees a road still held from before; otherwise the new pointer would overwrite the only
      // reference to it.
      DeleteRoad();
      m_road = new CGeoRoad;
      m_roadOwned = true;
      m_road->SetName(m_curAlignInfo.m_name);
      m_inAlignment = 1;
      m_profileComplete = 0;
      m_xSectsPending = 0;
      m_designXSects.clear();
    } else {
      // A skipped alignment is counted at its start, because m_inAlignment stays 0 and its end tag
      // then does nothing. A selected one is counted at its end, so that FlushText sees matching
      // indexes while it is open.
      ++m_alignIndex;
    }
    return;
  }
  if (Is(L"GradeModel")) {
    m_inGradeModel = 1;
    return;
  }
  // This test drops everything inside alignments that are not selected.
  if (!m_inAlignment && !m_inGradeModel)
    return;

  if (m_inProfile) {
    if (Is(L"ProfAlign") && m_profileType == xlmprofile_ProfAlign) {
      // A road takes its vertical elements from one ProfAlign only. A road that already has some
      // counts as served.
      if (m_road && m_road->NumberVerticalElements() == 0) {
        WriteToLog(xmlfile_Text, L"\nBeginning new profile alignment....\n", 0, 1);
        if (GetProfAlignAtt(a)) {
          m_inProfAlign = 1;
          m_profileComplete = 0;
        }
      } else if (m_road) {
        // With the profile state off, the PVI and curve starts inside the surplus ProfAlign no
        // longer reach the branch that handles them, and the road keeps the verticals it has.
        m_inProfile = 0;
        CString text;
        text.Format(L"More than one <ProfAlign> element was encountered in profile \"%s\".  Additional <ProfAlign> "
                    L"elements ignored.\n",
                    m_curAlignInfo.m_name.GetString());
        WriteToLog(xmlfile_ErrorEntry, text.GetString(), 1, 1);
      }
    } else if (Is(L"ProfSurf") && m_profileType == xlmprofile_ProfSurf) {
      WriteToLog(xmlfile_Text, L"\nBeginning new profile surface....\n", 0, 1);
      m_inProfSurf = 1;
    } else if (Is(L"PntList2D") && m_inProfSurf) {
      m_inPntList2D = 1;
    } else if (m_inProfAlign) {
      if (Is(L"PVI")) {
        // A vertical element is put together in three steps: the start tag fixes type and
        // attributes, the text gives station and elevation through PointText, and the end tag adds
        // it to the road. The types are 0 for a PVI, 1 for a parabolic and 2 for a circular curve.
        m_vertType = 0;
        m_pointDataSeen = 0;
        m_inPVI = 1;
      } else if (Is(L"ParaCurve")) {
        if (!m_road || m_road->NumberVerticalElements() == 0) {
          CString text;
          text.Format(L"A parabolic curve cannot appear as the first element in a vertical alignment. Importing of "
                      L"profile \"%s\" aborted.\n",
                      m_profileName + 0);
          WriteToLog(xmlfile_ErrorEntry, text.GetString(), 1, 1);
          AbortProfileAlignment();
          return;
        }
        m_vertType = 1;
        if (GetVertCurveAtt(a)) {
          m_pointDataSeen = 0;
          m_inParaCurve = 1;
        } else {
          AbortProfileAlignment();
        }
      } else if (Is(L"CircCurve")) {
        m_vertType = 2;
        if (GetVertCurveAtt(a)) {
          m_pointDataSeen = 0;
          m_inCircCurve = 1;
        } else {
          AbortProfileAlignment();
        }
      }
    }
    return;
  }
  if (Is(L"Profile")) {
    m_inProfile = 1;
  } else if (Is(L"CoordGeom")) {
    m_inCoordGeom = 1;
  } else if (m_inCoordGeom && Is(L"Line")) {
    m_inLine = 1;
    GetLineAtt(a);
  } else if (m_inCoordGeom && Is(L"Curve")) {
    m_inCurve = 1;
    if (!GetCurveAtt(a))
      AbortAlignment(m_nextSelected);
  } else if (m_inCoordGeom && Is(L"Spiral")) {
    m_inSpiral = 1;
    if (!GetSpiralAtt(a)) {
      AbortAlignment(m_nextSelected);
      return;
    }
    // Type 2 becomes an entry spiral and type 3 an exit spiral in BuildSpiral. An infinite radius
    // at one end decides at once; otherwise the curve must tighten to be an entry. Radii 500 to
    // 200 give 2, while 200 to 500, and equal radii, give 3.
    if (m_spiralRadiusStart == kInfinite)
      m_lastHorzType = 2;
    else if (m_spiralRadiusEnd == kInfinite)
      m_lastHorzType = 3;
    else
      m_lastHorzType = m_spiralRadiusStart > m_spiralRadiusEnd ? 2 : 3;
  } else if (Is(L"Start") || Is(L"Center") || Is(L"End") || Is(L"PI")) {
    // Cleared at the start of each point and set by PointText, so the end tag can tell an element
    // without text from one that had some.
    m_pointDataSeen = 0;
    (Is(L"Start") ? m_inStart : Is(L"Center") ? m_inCenter : Is(L"End") ? m_inEnd : m_inPI) = 1;
  } else if (m_inGradeModel && !m_inCrossSects) {
    StartGradeModel(a);
  } else if (m_inAlignment) {
    StartCrossSectionsRead(a);
  }
}

void CXMLFile::EndRead()
{
  if (Is(L"Alignment")) {
    if (m_inAlignment) {
      if (m_road && m_road->NumberHorizontalElements() > 0 && m_project) {
        CGeoRoad* road = m_road;
        // The project takes the road over. The member is cleared before the call so that
        // DeleteRoad below cannot free a road that the project now holds; if the project refuses
        // it, the local pointer is the only one left and is deleted here.
        m_road = nullptr;
        m_roadOwned = false;
        if (!m_project->AddSurface(geosurf_Road, road, 0xFFFF, 0x100, 0, 0, nullptr))
          delete road;
      }
      DeleteRoad();
      // Design cross-sections still waiting for a profile end with their alignment, and so does
      // the cross-section state (a grade model after the alignment is read again).
      m_designXSects.clear();
      m_xSectsPending = 0;
      m_inCrossSects = m_inCrossSect = 0;
      // Moves to the next marked alignment. When none is left, m_nextSelected ends at the list
      // size, which the index of a listed alignment never reaches, so the rest of the alignments
      // are skipped. With marks 1, 0, 1 it goes from 0 to 2.
      ++m_nextSelected;
      while (m_nextSelected < m_alignmentInfo.GetSize() && !m_alignmentInfo[m_nextSelected].m_import)
        ++m_nextSelected;
      ++m_alignIndex;
    }
    m_inAlignment = 0;
    return;
  }
  if (Is(L"GradeModel")) {
    m_inGradeModel = 0;
    return;
  }
  if (!m_inAlignment && !m_inGradeModel)
    return;

  if (m_inProfile || m_inProfAlign || m_inProfSurf) {
    if (Is(L"Profile")) {
      m_inProfile = 0;
    } else if (Is(L"ProfAlign")) {
      // Only a ProfAlign that was really begun completes the profile. This same end tag then falls
      // through to the last test of EndRead and releases waiting design cross-sections.
      if (m_inProfAlign)
        m_profileComplete = 1;
      m_inProfAlign = 0;
    } else if (Is(L"ProfSurf")) {
      m_inProfSurf = 0;
    } else if (Is(L"PntList2D") && m_inProfSurf) {
      m_inPntList2D = 0;
    } else if (Is(L"PVI") && m_inPVI) {
      if (!m_pointDataSeen) {
        MissingPointDataHandler();
      } else if (m_profileType == xlmprofile_ProfAlign && m_road) {
        georoad_Error error{};
        m_road->AddVertical(m_vertType, m_vertStation, m_vertElevation, m_vertLength, &error);
        ResetVertCurve();
      }
      m_inPVI = 0;
    } else if (Is(L"ParaCurve") && m_inParaCurve) {
      EndVerticalCurve(true);
    } else if (Is(L"CircCurve") && m_inCircCurve) {
      EndVerticalCurve(false);
    }
  } else if (Is(L"CoordGeom")) {
    if (!m_road || m_road->NumberHorizontalElements() == 0) {
      // Copied before the abort, so the message does not depend on what AbortAlignment leaves in
      // m_curAlignInfo.
      CString name = m_curAlignInfo.m_name;
      if (m_inAlignment)
        AbortAlignment(m_nextSelected);
      CString text;
      text.Format(L"A </CoordGeom> tag was reached in alignment %s before any valid horizontal elements were read. "
                  L"Importing of this alignment is aborted.",
                  name.GetString());
      WriteToLog(xmlfile_ErrorEntry, text.GetString(), 1, 1);
    } else {
      // The horizontal geometry is complete at this tag, so the iterator is set on the finished
      // road. One left from an earlier CoordGeom is freed first.
      delete m_roadIter;
      m_roadIter = new CGeoRoadIterator;
      m_roadIter->Set(m_road);
    }
    m_inCoordGeom = 0;
  } else if (m_inCoordGeom && (Is(L"Line") || Is(L"Curve") || Is(L"Spiral"))) {
    (Is(L"Line") ? m_inLine : Is(L"Curve") ? m_inCurve : m_inSpiral) = 0;
  } else if (Is(L"Start") || Is(L"Center") || Is(L"PI")) {
    int& flag = Is(L"Start") ? m_inStart : Is(L"Center") ? m_inCenter : m_inPI;
    if (flag && !m_pointDataSeen)
      MissingPointDataHandler();
    flag = 0;
  } else if (Is(L"End")) {
    if (!m_inEnd)
      return;
    if (!m_pointDataSeen)
      MissingPointDataHandler();
    m_inEnd = 0;
    if (!m_road)
      return;
    // The plan element is built when its End point closes, not at its own end tag. Start, Center
    // and PI must therefore stand before End in the document; a point after it comes too late for
    // the element. The road may be gone after an abort, hence the test above.
    if (m_inLine)
      BuildLine();
    else if (m_inCurve)
      BuildCurve();
    else if (m_inSpiral)
      BuildSpiral();
  } else if (m_inGradeModel && !m_inCrossSects) {
    EndGradeModel();
  } else if (m_inAlignment) {
    EndCrossSectionsRead();
  }
  // Covers documents in which the cross-sections stand before the profile. EndCrossSectionsRead
  // left them pending, and the end tag of ProfAlign brings control here with the profile complete.
  if (m_xSectsPending && m_profileComplete) {
    ConvertDesignXSects();
    m_xSectsPending = 0;
    m_inCrossSects = 0; // the CrossSects element ended before the profile did
  }
}

// Adds the curve that the start tag and PointText prepared. First it removes a tiny overlap with
// the previous vertical element, of the kind that rounded stations and lengths produce.
void CXMLFile::EndVerticalCurve(bool parabolic)
{
  if (m_profileType == xlmprofile_ProfAlign && m_road) {
    int count = m_road->NumberVerticalElements();
    if (count > 0) {
      unsigned n = static_cast<unsigned>(count - 1);
      double v[8] = {};
      m_road->GetNthVertical(n, m_road->NthVerticalType(n), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
      double previousLength = v[7] == GEO_UNSET ? 0.0 : v[7];
      double length = m_vertLength == GEO_UNSET ? 0.0 : m_vertLength;
      // Distance from the end of the previous element to the start of this one, each reaching half
      // its length from its station. Previous: station 100, length 40, ends at 120. New parabola:
      // station 160, length 80.0005, starts at 119.99975. So d is -0.00025, and taking off twice
      // that gives length 80 and a start at exactly 120. Gaps and overlaps of 0.001 or more are
      // passed on unchanged.
      double d = (m_vertStation - length / 2.0) - (v[0] - previousLength / 2.0);
      if (d > -0.001 && d < -1e-10)
        m_vertLength -= parabolic ? 2.0 * std::fabs(d) : 0.001;
    }
    georoad_Error error{};
    m_road->AddVertical(m_vertType, m_vertStation, m_vertElevation, m_vertLength, &error);
    ResetVertCurve();
  }
  (parabolic ? m_inParaCurve : m_inCircCurve) = 0;
}

void CXMLFile::ReadText(const wchar_t* text, int n)
{
  // A PntList2D means profile points, template points or TIN points, depending on which element
  // encloses it and on the import mode. In any other place its text is ignored.
  if (m_inPntList2D) {
    if (m_inProfSurf && m_profileType == xlmprofile_ProfSurf && m_road) {
      // Numbers need at least one separator between them, so n characters hold at most (n + 1) / 2
      // values. The seven characters "1 2 3 4" hold four, and the buffer gets eight places.
      std::vector<double> buffer(static_cast<std::size_t>(n + 3) / 2 + 3);
      DWORD count = 0;
      ParsePntList2D(text, n, buffer.data(), count, 1);
      // count is in pairs, not values. Each pair is a station and an elevation, added as a plain
      // vertical point of length 0. m_profileType admits either ProfSurf or ProfAlign, so the two
      // kinds are not mixed while it stays the same.
      for (DWORD k = 0; k < count; ++k) {
        georoad_Error error{};
        m_road->AddVertical(0, buffer[2 * k], buffer[2 * k + 1], 0.0, &error);
      }
    } else if (m_inCrossSectSurf) {
      if (m_xSectSurfFlag == xmlfile_xSectTemplates)
        XSectTemplates(text, n);
      else if (m_xSectSurfFlag == xmlfile_xSectTins)
        XSectTinPoints(text, n);
    }
    return;
  }
  if (m_inStart || m_inEnd || m_inCenter || m_inPI || m_inPVI || m_inParaCurve || m_inCircCurve ||
      m_inCrossSectPnt)
    PointText(text, n);
}

// Works out from the open elements what the text describes, reads and scales its values, and
// stores them for the end tag to use. Nothing is added to the road here.
void CXMLFile::PointText(const wchar_t* text, int n)
{
  // Set even if the text turns out to be unusable. That case is reported below, and the end tag
  // would otherwise report the same element again.
  m_pointDataSeen = 1;
  CGeoPoint* target = nullptr;
  if (m_inLine)
    target = m_inStart ? &m_lineStart : m_inEnd ? &m_lineEnd : nullptr;
  else if (m_inCurve)
    target = m_inStart ? &m_curveStart : m_inEnd ? &m_curveEnd : m_inCenter ? &m_curveCenter : nullptr;
  else if (m_inSpiral)
    target = m_inStart ? &m_spiralStart : m_inPI ? &m_spiralPI : m_inEnd ? &m_spiralEnd : nullptr;
  // A profile point (station, elevation) and a cross-section point as offset and elevation hold
  // their height second, in the height unit; a plan point holds it third.
  const bool heightSecond = !target && (m_inPVI || m_inParaCurve || m_inCircCurve ||
                                        (m_inCrossSectPnt && m_curXSectPnt.m_dataFormat == 0));
  // A cross-section point in the other form holds a slope first, a ratio in no unit, and its
  // offset second.
  const bool slopeFirst = !target && !heightSecond && m_inCrossSectPnt;
  // All three start at zero because the finiteness test below reads all of them, whatever number
  // of values the text gave.
  double v[3] = {0.0, 0.0, 0.0};
  const unsigned short count =
      heightSecond || slopeFirst ? ParseValues(text, n, v, 1.0, 1.0) : ParsePoint(text, n, v);
  // These two forms were parsed with factors of 1, so the values are still in document units and
  // each is scaled here by the factor for what it means. ParsePoint is the path for plan points
  // and is not scaled again.
  if (heightSecond) {
    v[0] *= m_linearFactor;
    v[1] *= m_heightFactor;
    v[2] *= m_heightFactor;
  } else if (slopeFirst) {
    v[1] *= m_linearFactor;
  }
  // A value beyond the range of a double ("1e999") reads as infinity, which would carry on into
  // the geometry and the cross-section distances after it: such a text gives no point.
  if (count == 0 || !std::all_of(std::begin(v), std::end(v), [](double x) { return std::isfinite(x); })) {
    MissingPointDataHandler();
    return;
  }
  if (target) {
    target->SetGrid(v[0], v[1], v[2]);
  } else if (m_inPVI || m_inParaCurve || m_inCircCurve) {
    m_vertStation = v[0];
    m_vertElevation = v[1];
  } else if (m_inCrossSectPnt) {
    if (m_curXSectPnt.m_dataFormat == 0) {
      // The sign of the offset is dropped: -3.5 and 3.5 are both stored as 3.5.
      m_curXSectPnt.offset = std::fabs(v[0]);
      m_curXSectPnt.elevation = v[1];
    } else {
      // In this form the elevation field carries the slope, and readers of the point must look at
      // m_dataFormat first. With a linear factor of 1, the text "-0.02 5" gives offset 5 and
      // elevation -0.02.
      m_curXSectPnt.offset = std::fabs(v[1]);
      m_curXSectPnt.elevation = v[0];
    }
    m_curDesignXSect.points.push_back(m_curXSectPnt);
  }
}

void CXMLFile::BuildLine()
{
  // The first element fixes where the road begins, together with the alignment's start station. If
  // that line is then dropped as too short, the count stays 0 and the next element sets the
  // beginning again from its own start point.
  if (m_road->NumberHorizontalElements() == 0)
    m_road->SetPOBInfo(m_curAlignInfo.m_staStart, m_lineStart.Northing(), m_lineStart.Easting(), 15.24, false);
  CGeoLine line;
  // Direction and length are used only when both were given and coordinates do not take
  // precedence. The gradient still comes from the two end points.
  if (!m_useCoordinates && m_lineDir != GEO_UNSET && m_lineLength != GEO_UNSET)
    line.Set(m_lineStart, m_lineDir, m_lineLength, geo_gradient(m_lineEnd.Grid(), m_lineStart.Grid()));
  else
    line.Set(m_lineStart, m_lineEnd);
  // A line whose ends agree in plan to within 0.001 is not added, and m_lastHorzType keeps the
  // type of the element before it.
  if (!m_lineStart.Is2DGridEqual(m_lineEnd, 0.001)) {
    m_road->AddHorizontal(0, &line);
    m_lastHorzType = 0;
  }
  ResetLine();
}

void CXMLFile::BuildCurve()
{
  // The two refusals differ in reach: 1 gives up the whole alignment, while 2 leaves out this
  // curve alone and reading goes on. Both return before the road is used, which matters after an
  // abort, when m_road may no longer be there.
  int check = ValidateCurveCoordinates(m_curveStart, m_curveCenter, m_curveEnd);
  if (check == 1) {
    CString text;
    text.Format(L"A curve element in alignment \"%s\" has inconsistent start, end, and radius point coordinates. "
                L"Importing of this alignment aborted.",
                m_curAlignInfo.m_name.GetString());
    WriteToLog(xmlfile_Warning, text.GetString(), 1, 1);
    AbortAlignment(m_nextSelected);
    ResetCurve();
    m_inCurve = 0;
    return;
  }
  if (check == 2) {
    CString text;
    text.Format(L"A curve element in alignment \"%s\" has the same start and end coordinates. Curve not imported",
                m_curAlignInfo.m_name.GetString());
    WriteToLog(xmlfile_Warning, text.GetString(), 1, 1);
    ResetCurve();
    m_inCurve = 0;
    return;
  }
  if (m_road->NumberHorizontalElements() == 0)
    m_road->SetPOBInfo(m_curAlignInfo.m_staStart, m_curveStart.Northing(), m_curveStart.Easting(), 15.24, false);
  // Only the exact text "cw" gives 1; any other value gives 0.
  int direction = std::wcscmp(m_curveRot, L"cw") == 0 ? 1 : 0;
  // Without a radius attribute, the plan distance from start to center serves as the radius.
  if (m_curveRadius == GEO_UNSET)
    m_curveRadius = Points2DLength(m_curveStart, m_curveCenter);
  CGeoArc arc;
  if (!m_useCoordinates && m_curveLength != GEO_UNSET) {
    arc.Set(m_curveStart, m_curveDirStart, m_curveRadius, m_curveLength, direction,
            geo_gradient(m_curveEnd.Grid(), m_curveStart.Grid()));
  } else {
    if (nee_equal(m_curveStart.Grid(), m_curveEnd.Grid()) && m_curveLength != GEO_UNSET && m_curveLength > 0.0 &&
        m_curveDirStart != GEO_UNSET && m_curveDirEnd != GEO_UNSET && m_curveDirStart == m_curveDirEnd) {
      // A full circle: its end is moved back along the start direction by 0.0001.
      CGeoLine back(m_curveStart, m_curveDirStart, -0.0001, 0.0);
      m_curveEnd = back.EndPt();
    }
    // Must follow the full-circle step, because it works from the end point that step may have
    // moved. The arc is then set from the resulting radius and delta.
    CalcCurveDirAndRadius(m_curveStart, m_curveCenter, m_curveEnd);
    arc.Set(m_curveStart, m_curveEnd, m_curveRadius, m_curveDelta, direction);
  }
  m_road->AddHorizontal(1, &arc);
  m_lastHorzType = 1;
  ResetCurve();
}

void CXMLFile::BuildSpiral()
{
  m_inSpiral = 0;
  int direction = std::wcscmp(m_spiralRot, L"cw") == 0 ? 1 : 0;
  if (m_useCoordinates || m_spiralDirStart == GEO_UNSET) {
    // The start tangent points from the spiral's start to its PI. If any part of the PI is unset,
    // the spiral instead continues in the direction in which the road ends so far.
    geo_nee pi = m_spiralPI.Grid();
    if (pi.north != GEO_UNSET && pi.east != GEO_UNSET && pi.elev != GEO_UNSET)
      m_spiralDirStart = geo_grid_bearing(m_spiralStart.Grid(), pi);
    else
      m_spiralDirStart = m_road->EndAzimuthHorizontal();
  }
  if (m_road->NumberHorizontalElements() == 0)
    m_road->SetPOBInfo(m_curAlignInfo.m_staStart, m_spiralStart.Northing(), m_spiralStart.Easting(), 15.24,
                       false);
  // StartRead set the type from the radii. In both calls the tighter radius goes before the length
  // and the flatter one after it, so the order of start and end radius is reversed between the two
  // kinds.
  if (m_lastHorzType == 2) {
    CGeoEntrySpiral spiral;
    spiral.Set(m_spiralStart, m_spiralDirStart, direction, m_spiralRadiusEnd, m_spiralLength, m_spiralRadiusStart);
    m_road->AddHorizontal(2, &spiral);
  } else if (m_lastHorzType == 3) {
    CGeoExitSpiral spiral;
    spiral.Set(m_spiralStart, m_spiralDirStart, direction, m_spiralRadiusStart, m_spiralLength, m_spiralRadiusEnd);
    m_road->AddHorizontal(3, &spiral);
  }
  ResetSpiral();
}

// --- Cross-sections in the alignment read ---

void CXMLFile::StartCrossSectionsRead(MSXML2::ISAXAttributes* a)
{
  bool surfaces = m_xSectSurfFlag == xmlfile_xSectTemplates || m_xSectSurfFlag == xmlfile_xSectTins;
  if (Is(L"CrossSects")) {
    m_inCrossSects = 1;
  } else if (Is(L"CrossSect") && m_inCrossSects) {
    GetXSectAtt(a);
    if (surfaces) {
      m_sectionSurfaces.clear();
      m_curXSectSurf.m_station = m_xSectStation;
    }
    m_inCrossSect = 1;
  } else if (Is(L"CrossSectSurf") && m_inCrossSect && surfaces) {
    if (!GetXSectSurfAtt(a))
      return;
    FormLayer(m_curXSectSurf);
    m_sectionSurfaces.push_back(m_curXSectSurf);
    // Cleared first, so that each early return below leaves the surface closed and its point lists
    // are ignored. It is set again only for a layer marked for import.
    m_inCrossSectSurf = 0;
    int at = GetXSectSurfInfoIndex(m_curXSectSurf.m_layer);
    if (at < 0 || m_xSectSurfInfo[at].m_import != 1 || !m_project)
      return;
    m_inCrossSectSurf = 1;
    m_sectionSurfaces.back().m_import = 1;
    m_curXSectSurf.m_import = 1;
    const CString& layer = m_curXSectSurf.m_layer;
    if (m_xSectSurfFlag == xmlfile_xSectTins) {
      // Cross-sections of one layer share a TIN, found by name. The first section creates it and
      // the later ones find it here, so their points gather in one surface.
      for (unsigned short i = 0; i < m_project->NumberOfTins(); ++i) {
        CGeoTIN* tin = m_project->Tin(i);
        if (tin && tin->Name() == layer) {
          m_curTin = i;
          return;
        }
      }
      auto* tin = new CGeoTIN;
      tin->SetName(layer);
      // Read before the TIN is added: the count at this moment is the index that a surface added
      // at the end will have.
      unsigned short index = m_project->NumberOfTins();
      if (!m_project->AddSurface(geosurf_TIN, tin, 0xFFFF, 0x100, 0, 0, nullptr)) {
        delete tin;
        m_inCrossSectSurf = 0;
        return;
      }
      m_createdTins.push_back(tin);
      ++m_tinsAdded;
      m_curTin = index;
    }
    // Template mode: the templates go to the alignment's own road; no empty road is made for the
    // layer.
  } else if (Is(L"PntList2D") && m_inCrossSectSurf) {
    m_inPntList2D = 1;
  } else if (Is(L"DesignCrossSectSurf") && m_inCrossSect) {
    m_curDesignXSect.station = m_xSectStation;
    m_inDesignCrossSectSurf = GetDesignCrossSectSurfAtt(a);
  } else if (Is(L"CrossSectPnt") && m_inDesignCrossSectSurf) {
    m_inCrossSectPnt = 1;
    m_pointDataSeen = 0;
    GetCrossSectPntAtt(a);
  }
}

void CXMLFile::EndCrossSectionsRead()
{
  if (Is(L"CrossSectSurf")) {
    m_inCrossSectSurf = 0;
  } else if (Is(L"DesignCrossSectSurf")) {
    // A design cross-section without points is not kept. Storing a copy and resetting the working
    // one keeps points of this section out of the next.
    if (!m_curDesignXSect.points.empty()) {
      m_designXSects.push_back(m_curDesignXSect);
      ResetDesignXSect();
    }
    m_inDesignCrossSectSurf = 0;
  } else if (Is(L"CrossSect")) {
    m_inCrossSect = 0;
  } else if (Is(L"CrossSectPnt") && m_inDesignCrossSectSurf) {
    if (m_inCrossSectPnt && !m_pointDataSeen)
      MissingPointDataHandler();
    m_inCrossSectPnt = 0;
  } else if (Is(L"PntList2D")) {
    if (m_inPntList2D && m_inCrossSect && !m_xSectPointsTaken) {
      CString text;
      text.Format(L"A cross section with less than two points was encountered in alignment \"%s.\" This cross "
                  L"section data ignored.\n",
                  m_curAlignInfo.m_name.GetString());
      WriteToLog(xmlfile_ErrorEntry, text.GetString(), 1, 1);
    }
    m_inPntList2D = 0;
    m_xSectPointsTaken = 0;
  } else if (Is(L"CrossSects")) {
    // Design cross-sections are converted only with a finished profile. Without one they wait in
    // m_designXSects, and EndRead converts them when ProfAlign ends or drops them with the
    // alignment.
    if (!m_profileComplete) {
      m_xSectsPending = 1;
    } else {
      ConvertDesignXSects();
      m_inCrossSects = 0;
    }
  }
}

// --- Grade model ---

void CXMLFile::StartGradeModel(MSXML2::ISAXAttributes* a)
{
  if (Is(L"GradeSurface")) {
    // Zones and cut and fill slopes of an earlier grade surface are dropped before this one is
    // matched to its road, so they cannot be mixed with the new zones.
    m_curZone.Reset();
    FreeZoneInfoArray();
    ResetGradeSurface();
    ResetZoneCFSlopes();
    int index = -1;
    // The surface must belong to an alignment that the project already holds. If there is none,
    // m_inGradeSurface stays 0 and all zone elements inside are skipped.
    if (GetGradeSurfaceAtt(a, index) && index != -1 && m_project) {
      m_gradeRoad = m_project->Alignment(static_cast<unsigned short>(index));
      m_inGradeSurface = m_gradeRoad ? 1 : 0;
    } else {
      m_gradeRoad = nullptr;
      m_inGradeSurface = 0;
    }
  } else if (!m_inGradeSurface) {
    return;
  } else if (Is(L"Zones")) {
    m_inZones = 1;
    GetZonesAtt(a);
  } else if (Is(L"Zone")) {
    if (GetZoneAtt(a)) {
      m_curZone.m_side = m_zoneSide;
      m_inZone = 1;
    } else {
      m_curZone.Reset();
      m_inZone = 0;
    }
  } else if (!m_inZone) {
    return;
  } else if (Is(L"ZoneSlope")) {
    if (GetZoneSlopeAtt(a)) {
      // One element yields two entries, the slope at its start station and the one at its end
      // station, each with its own kind of vertical value. ZoneWidth works the same way.
      m_curZone.AddSlope(m_zoneSlope.staStart, m_zoneSlope.startVertValue,
                         static_cast<xml_zoneVertType>(m_startVertType));
      m_curZone.AddSlope(m_zoneSlope.staEnd, m_zoneSlope.endVertValue, static_cast<xml_zoneVertType>(m_endVertType));
    }
  } else if (Is(L"ZoneWidth")) {
    if (GetZoneWidthAtt(a)) {
      m_curZone.AddWidth(m_zoneWidth.staStart, m_zoneWidth.startWidth);
      m_curZone.AddWidth(m_zoneWidth.staEnd, m_zoneWidth.endWidth);
    }
  } else if (Is(L"ZoneCutFill")) {
    if (GetZoneCutFillAtt(a))
      m_cfSlopes.push_back(m_curCutFill);
  }
}

void CXMLFile::EndGradeModel()
{
  if (Is(L"GradeSurface")) {
    m_inGradeSurface = 0;
    // The road belongs to the project, so the pointer is cleared and nothing is deleted.
    m_gradeRoad = nullptr;
  } else if (!m_inGradeSurface) {
    return;
  } else if (Is(L"ZoneSlope")) {
    ResetZone(m_zoneSlope);
  } else if (Is(L"ZoneWidth")) {
    ResetZone(m_zoneWidth);
  } else if (Is(L"Zone")) {
    // The closing width and slope must be added before the two conversion steps, which otherwise
    // would not see the zone's end. InsertZoneInfo comes before Reset, which clears the zone it
    // takes its data from.
    CXMLZoneInfo& z = m_curZone;
    if (z.m_endWidth != GEO_UNSET)
      z.AddWidth(z.m_staEnd, z.m_endWidth);
    if (z.m_endVertValue != GEO_UNSET)
      z.AddSlope(z.m_staEnd, z.m_endVertValue, static_cast<xml_zoneVertType>(z.m_endVertType));
    z.VertDist2Slopes();
    z.ComputeStations();
    InsertZoneInfo();
    z.Reset();
    m_inZone = 0;
  } else if (Is(L"Zones")) {
    EndZones();
  }
}

// Turns the zones collected since the Zones start tag into templates. Neighbours are worked out
// and the zones expanded only once their priorities are known to be unique.
void CXMLFile::EndZones()
{
  bool clash = !AreZonePrioritiesUnique();
  if (!clash) {
    SetAdjacentZones();
    ExpandZoneArrayInfo();
    if (CheckZoneElements() == 1)
      Zones2Templates();
    else
      clash = true;
  }
  if (clash) {
    WriteToLog(xmlfile_ErrorEntry,
               L"Not all zone priorities within a <Zones> element are unique. Importing of this alignment aborted.",
               1, 1);
    // State 4 makes the element handlers ignore everything that follows in the document.
    m_state = 4;
  }
  // Done on success and on failure alike, so the next Zones element starts with empty lists.
  FreeZoneInfoArray();
  ResetZoneCFSlopes();
  m_inZones = 0;
}

// --- TIN passes ---

namespace {
// A face's "i" attribute is 1: the face is a hole or lies outside the surface's boundary. Faces
// come by the million: only that attribute is looked at.
bool IsInvisibleFace(MSXML2::ISAXAttributes* a)
{
  const int count = a ? a->getLength() : 0;
  for (int i = 0; i < count; ++i) {
    const wchar_t* name = nullptr;
    int nameLength = 0;
    a->getLocalName(i, &name, &nameLength);
    // The parser hands over strings with lengths and need not end them with a null character, so
    // the comparison goes by length. A negative length counts as 0.
    if (!name || std::wstring_view(name, static_cast<std::size_t>(std::max(nameLength, 0))) != L"i")
      continue;
    const wchar_t* value = nullptr;
    int valueLength = 0;
    a->getValue(i, &value, &valueLength);
    std::wstring_view v(value ? value : L"", value ? static_cast<std::size_t>(std::max(valueLength, 0)) : 0);
    while (!v.empty() && (v.front() == L' ' || v.front() == L'\t'))
      v.remove_prefix(1);
    while (!v.empty() && (v.back() == L' ' || v.back() == L'\t'))
      v.remove_suffix(1);
    // The first "i" attribute decides. Blanks and tabs around the value do not matter, so " 1 "
    // marks a hole, but "01" does not.
    return v == L"1";
  }
  return false;
}
} // namespace

// State 2 only counts, so that the arrays can be sized; state 3 fills them. The two must agree on
// what counts as a point, a face or a breakline, or the second pass runs into the capacities.
void CXMLFile::StartTin(MSXML2::ISAXAttributes* a)
{
  if (m_state == 2) {
    if (Is(L"Surface")) {
      // Each record counts its own surface's lists.
      m_curTinInfo.m_numPoints = m_curTinInfo.m_numFaces = 0;
      m_curTinInfo.m_numBreaklines = m_curTinInfo.m_numBreaklinePoints = 0;
      m_surfaceOpen = true;
      wchar_t name[xml_tinInfo::kNameLength];
      if (GetSurfaceAtt(a, name))
        std::wcscpy(m_curTinInfo.m_name, name);
    } else if (Is(L"P")) {
      ++m_curTinInfo.m_numPoints;
    } else if (Is(L"F")) {
      ++m_curTinInfo.m_numFaces;
    } else if (Is(L"Breakline")) {
      m_inBreakline = 1;
    } else if (m_inBreakline && Is(L"PntList2D")) {
      m_inPntList2D = 1;
    } else if (m_inBreakline && Is(L"PntList3D")) {
      m_inPntList3D = 1;
    }
    return;
  }
  if (!m_tinProcessing)
    return;
  if (Is(L"Surface")) {
    // Surfaces are matched to the records of the counting pass by their order in the document.
    // With marks 1, 0, 1 the second surface switches processing off, its end tag switches it on
    // again in EndTin, and the third is looked up at index 2.
    m_tinProcessing = m_tinIndex < m_tinInfo.GetSize() && m_tinInfo[m_tinIndex].m_import == 1;
    ++m_tinIndex;
    // Notes where this surface's points and faces begin, as all marked surfaces share the same
    // arrays.
    if (m_tinProcessing)
      m_tinBlocks.push_back({m_pointCount, m_faceCount});
  } else if (Is(L"P")) {
    GetSurfacePointAtt(a);
    // Cleared at the start tag, so a point without text counts as refused and does not pass with
    // the values of the one before.
    m_curPointValid = false;
  } else if (Is(L"F")) {
    m_curFaceValid = false;
    m_curFaceInvisible = IsInvisibleFace(a);
  } else if (Is(L"Pnts")) {
    m_inPnts = 1;
  } else if (Is(L"Faces")) {
    m_inFaces = 1;
  } else if (Is(L"Breakline")) {
    m_inBreakline = 1;
  } else if (m_inBreakline && Is(L"PntList2D")) {
    m_inPntList2D = 1;
  } else if (m_inBreakline && Is(L"PntList3D")) {
    m_inPntList3D = 1;
  }
}

// Each kind has its own bit, so its message is logged once however many items are dropped. Kind 2
// uses the bit with value 4.
bool CXMLFile::StoreOverflow(int kind, const wchar_t* what)
{
  if (!(m_overflowLogged & (1 << kind))) {
    m_overflowLogged |= 1 << kind;
    CString text;
    text.Format(L"The document holds more %s than the TIN query counted for the marked surfaces. The excess was "
                L"dropped.",
                what);
    WriteToLog(xmlfile_ErrorEntry, text.GetString(), 1, 1);
  }
  return false;
}

void CXMLFile::EndTin()
{
  if (m_state == 2) {
    if (Is(L"Surface")) {
      m_tinInfo.Add(m_curTinInfo);
      m_surfaceOpen = false;
    } else if (Is(L"Breakline")) {
      m_inBreakline = 0;
    } else if (m_inBreakline && Is(L"PntList2D")) {
      m_inPntList2D = 0;
    } else if (m_inBreakline && Is(L"PntList3D")) {
      m_inPntList3D = 0;
    }
    return;
  }
  if (!m_tinProcessing) {
    // Ends the skipping of an unmarked surface, so that the next Surface start tag is looked at
    // again.
    if (Is(L"Surface"))
      m_tinProcessing = 1;
    return;
  }
  if (Is(L"P")) {
    // Refused points are counted before the capacity is tested, so they neither use a place nor
    // set off the overflow message.
    if (!m_curPointValid) {
      ++m_refusedPoints;
      return;
    }
    if (m_pointCount >= m_capPoints) {
      StoreOverflow(0, L"points");
      return;
    }
    m_outPointIds[m_pointCount] = m_curPointId;
    // The first two coordinates change places: a point held as 5000, 2000, 30 is stored as 2000,
    // 5000, 30.
    m_outPoints[3 * m_pointCount] = m_curPoint[1];
    m_outPoints[3 * m_pointCount + 1] = m_curPoint[0];
    m_outPoints[3 * m_pointCount + 2] = m_curPoint[2];
    ++m_pointCount;
  } else if (Is(L"F")) {
    // Tested before validity, so an invisible face is counted as invisible even if its text is
    // unusable.
    if (m_curFaceInvisible) {
      ++m_invisibleFaces;
      return;
    }
    if (!m_curFaceValid) {
      ++m_refusedFaces;
      return;
    }
    if (m_faceCount >= m_capFaces) {
      StoreOverflow(1, L"faces");
      return;
    }
    for (int k = 0; k < 3; ++k)
      m_outFaces[3 * m_faceCount + static_cast<DWORD>(k)] = m_curFace[k];
    ++m_faceCount;
  } else if (Is(L"Pnts")) {
    m_inPnts = 0;
  } else if (Is(L"Faces")) {
    m_inFaces = 0;
  } else if (Is(L"Breakline")) {
    m_inBreakline = 0;
  } else if (Is(L"PntList2D")) {
    m_inPntList2D = 0;
  } else if (Is(L"PntList3D")) {
    m_inPntList3D = 0;
  }
}

void CXMLFile::TinText(const wchar_t* text, int n)
{
  if (m_state == 2) {
    if (m_inBreakline && (m_inPntList2D || m_inPntList3D)) {
      // One text is one breakline. The storing pass below also adds one for each text, so the
      // capacity taken from this count fits.
      ++m_curTinInfo.m_numBreaklines;
      m_curTinInfo.m_numBreaklinePoints += m_inPntList2D ? CountPntList2D(text, n) : CountPntList3D(text, n);
    }
    return;
  }
  if (!m_tinProcessing)
    return;
  if (m_inPnts) {
    // A point needs three finite values within the bound of a site; nothing of the point before
    // stands in for a value this text does not give.
    double v[3];
    m_curPointValid = ParsePoint(text, n, v) == 3 && std::all_of(std::begin(v), std::end(v), [](double x) {
                        return std::isfinite(x) && std::fabs(x) < kMaxTinCoordinate;
                      });
    if (m_curPointValid) {
      m_curPoint[0] = v[0];
      m_curPoint[1] = v[1];
      m_curPoint[2] = v[2];
    }
  } else if (m_inFaces) {
    // Corner ids are whole numbers: unit factors do not apply, and a value that is no 32-bit id
    // is refused rather than cast out of range.
    double v[3];
    m_curFaceValid = ParseValues(text, n, v, 1.0, 1.0) == 3;
    if (m_curFaceValid) {
      for (int k = 0; k < 3; ++k) {
        // A fraction is cut off, so 12.7 becomes corner id 12. The range test comes before the
        // cast because converting an out-of-range double to an integer is undefined in C++.
        double t = std::trunc(v[k]);
        if (std::isfinite(t) && t >= 0.0 && t <= 4294967295.0) {
          m_curFace[k] = static_cast<DWORD>(t);
        } else {
          // The face stays valid and keeps its place with this marker as its corner. The message
          // is logged only for the first such corner.
          m_curFace[k] = 0xFFFFFFFFu;
          if (!m_faceRangeLogged++)
            WriteToLog(xmlfile_ErrorEntry, L"A face corner is not a point id from 0 to 4294967295.", 1, 1);
        }
      }
    }
  } else if (m_inBreakline && (m_inPntList2D || m_inPntList3D)) {
    std::vector<double> buffer(static_cast<std::size_t>(n + 3) / 2 + 3);
    DWORD count = 0;
    int group = m_inPntList2D ? 2 : 3;
    // A plan list holds northings and eastings, no heights.
    if (m_inPntList2D)
      ParsePntList2D(text, n, buffer.data(), count, 0);
    else
      ParsePntList3D(text, n, buffer.data(), count);
    // Without a free place for its count, the whole breakline is left out, since its points could
    // not be told apart from those of others.
    if (m_breaklineCount >= m_capBreaklines) {
      StoreOverflow(2, L"breaklines");
      return;
    }
    // The subtraction is unsigned but does not wrap, because the clamp keeps the stored total
    // within the capacity. With room for 100 points and 97 used, a list of 5 is cut to its first
    // 3.
    if (count > m_capBreaklinePoints - m_breaklinePointCount) {
      StoreOverflow(3, L"breakline points");
      count = m_capBreaklinePoints - m_breaklinePointCount;
    }
    // The points of all breaklines lie end to end in one array, and these counts are what divides
    // them again.
    m_outBreaklineCounts[m_breaklineCount] = count;
    for (DWORD k = 0; k < count; ++k) {
      // group is the step from one point to the next in the buffer. Only the first two values are
      // taken, so the height of a 3D list is not stored.
      m_outBreaklinePoints[2 * (m_breaklinePointCount + k)] = buffer[static_cast<std::size_t>(group) * k];
      m_outBreaklinePoints[2 * (m_breaklinePointCount + k) + 1] = buffer[static_cast<std::size_t>(group) * k + 1];
    }
    m_breaklinePointCount += count;
    ++m_breaklineCount;
  }
}
