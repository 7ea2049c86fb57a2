// The LandXML reader's driver: construction, the four passes, the log, the resets and the
// abandoning of an alignment or a profile.
#include "wendlo/XMLFile.h"

#include "platform/base/Path.h"
#include "platform/base/Utf8.h"
#include "platform/com/Com.h"
#include "project/QJ3File.h"
#include "tessam/GeoTIN.h"
#include "tessam/road/GeoRoad.h"
#include "tessam/road/GeoRoadIterator.h"
#include "zentha/GeoTypes.h"

#include <cstring>
#include <ctime>
#include <cwchar>

namespace {

// Stands for the radius of a straight line: ResetSpiral gives it to both spiral ends, so an end
// whose radius was never read counts as straight rather than unset.
constexpr double kInfinite = 2e+100;

// Collects the parser's report of a malformed document, so the pass can log it with its line.
class ParseErrorSink final : public SAXErrorHandler {
public:
  HRESULT raw_error(MSXML2::ISAXLocator* locator, const wchar_t* message, HRESULT) override
  {
    return Keep(locator, message);
  }
  HRESULT raw_fatalError(MSXML2::ISAXLocator* locator, const wchar_t* message, HRESULT) override
  {
    return Keep(locator, message);
  }
  // Stays -1 when the parser gave no locator or the locator could not tell the line.
  int line = -1;
  std::wstring message;

private:
  HRESULT Keep(MSXML2::ISAXLocator* locator, const wchar_t* text)
  {
    // Only the first report is kept; later ones are ignored. A non-empty message doubles as the
    // sign that something was reported, both here and in RunParser.
    if (!message.empty())
      return 0;
    int l = -1;
    if (locator && FAILED(locator->raw_getLineNumber(&l)))
      l = -1;
    line = l;
    // A null or empty text is replaced, because an empty message would read as "nothing reported"
    // and the next report would overwrite this one.
    message = text && *text ? text : L"not well-formed";
    return 0;
  }
};

// Copies at most `cap - 1` characters and terminates.
void CopyCut(wchar_t* target, const wchar_t* source, int cap)
{
  // With cap 5, "alignment" becomes "alig" plus the terminator. A null source gives an empty
  // string. The target must have room for at least one character, since the terminator is written
  // in every case.
  int n = 0;
  if (source)
    for (; n < cap - 1 && source[n]; ++n)
      target[n] = source[n];
  target[n] = 0;
}

} // namespace

HRESULT SAXContentHandler::QueryInterface(REFIID iid, void** object)
{
  if (!object)
    return E_POINTER;
  // The cast to the interface matters, because a void pointer must hold the address of the
  // interface part and not that of the whole object. An unknown interface sets the caller's
  // pointer to null, so a failed query leaves no stale value behind.
  if (iid == __uuidof(IUnknown) || iid == __uuidof(MSXML2::ISAXContentHandler)) {
    *object = static_cast<MSXML2::ISAXContentHandler*>(this);
    return 0;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT SAXErrorHandler::QueryInterface(REFIID iid, void** object)
{
  if (!object)
    return E_POINTER;
  // Follows the same pattern as the content handler, but answers to ISAXErrorHandler, so
  // RunParser's sink can be handed to the reader.
  if (iid == __uuidof(IUnknown) || iid == __uuidof(MSXML2::ISAXErrorHandler)) {
    *object = static_cast<MSXML2::ISAXErrorHandler*>(this);
    return 0;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

CXMLDesignXSect::CXMLDesignXSect() : station(GEO_UNSET) {}

// Puts the element records into their unset state but opens neither log nor document. SetFilename
// has to come first; until it has accepted a name, each pass returns xmlfile_NoFileName.
CXMLFile::CXMLFile()
{
  ResetLine();
  ResetCurve();
  ResetSpiral();
  ResetVertCurve();
  ResetZone(m_zoneSlope);
  ResetZone(m_zoneWidth);
  ResetZoneCFSlopes();
  ResetSurfaceVars();
  ResetGradeSurface();
  ResetDesignXSect();
}

CXMLFile::~CXMLFile()
{
  if (m_logFile)
    std::fclose(m_logFile);
  DeleteRoad();
}

void CXMLFile::DeleteRoad()
{
  // The iterator goes before the road, so it never outlives the road it was made for. All three
  // members are cleared afterwards, which makes a second call harmless; the passes and
  // AbortAlignment rely on that.
  delete m_roadIter;
  m_roadIter = nullptr;
  // The road is deleted only while this object owns it. Otherwise the pointer is merely dropped,
  // because someone else is responsible for the road.
  if (m_roadOwned)
    delete m_road;
  m_road = nullptr;
  m_roadOwned = false;
}

void CXMLFile::SetFilename(const wchar_t* path)
{
  // The log is opened before the path is looked at, so that the refusal of an overlong name below
  // has somewhere to go. A null path therefore still starts a new log, but leaves the earlier file
  // name in force.
  OpenLog();
  if (!path)
    return;
  // A path of exactly kMaxPath characters is refused too, because the terminator needs the last
  // place in the buffer.
  if (std::wcslen(path) >= static_cast<std::size_t>(kMaxPath)) {
    // A cut path would name another file: the name is refused and every pass reports 1.
    m_fileNameSet = 0;
    m_url[0] = m_fileName[0] = 0;
    CString text;
    text.Format(L"The file name %s is longer than %d characters and cannot be read.", path, kMaxPath - 1);
    WriteToLog(xmlfile_CriticalError, text.GetString(), 0, 1);
    return;
  }
  CopyCut(m_url, path, kMaxPath);
  CopyCut(m_fileName, path, kMaxPath);
  m_fileNameSet = 1;
}

void CXMLFile::OpenLog()
{
  // A later SetFilename starts a new log.
  if (m_logFile) {
    std::fclose(m_logFile);
    m_logFile = nullptr;
  }
  wchar_t folder[kMaxPath];
  DWORD n = GetTempPathW(kMaxPath, folder);
  // GetTempPathW returns 0 on failure and the size it needs when the buffer is too short. In both
  // cases m_logFile stays null, and WriteToLog then returns without writing, so the passes run
  // without a log.
  if (n == 0 || n >= static_cast<DWORD>(kMaxPath))
    return;
  std::wstring path = std::wstring(folder) + L"LandXML.log";
  m_logFile = std::fopen(platform::PathToUtf8(path).c_str(), "w");
}

xmlfile_xSectSurfFlag CXMLFile::SetXSectSurfFlag(xmlfile_xSectSurfFlag flag)
{
  // The old flag is returned so that a caller can put it back later.
  xmlfile_xSectSurfFlag previous = m_xSectSurfFlag;
  m_xSectSurfFlag = flag;
  return previous;
}

int CXMLFile::CurrentLine()
{
  // Gives -1 when no locator is held, which is the case once RunParser has finished, or when the
  // locator cannot answer.
  int line = -1;
  if (!m_locator || FAILED(m_locator->raw_getLineNumber(&line)))
    return -1;
  return line;
}

void CXMLFile::WriteToLog(int kind, const wchar_t* text, int withLine, int lineFeeds)
{
  // Null text is accepted only for the runtime entry, which builds its own text. Any other kind
  // reaches wcslen below, which needs a real string.
  if (!m_logFile || (!text && kind != xmlfile_RunTime))
    return;
  if (kind == xmlfile_RunTime) {
    std::time_t now = std::time(nullptr);
    // The text from ctime already ends in a line feed, so lineFeeds is not used for this kind.
    std::fprintf(m_logFile, "Runtime: %s", std::ctime(&now));
    std::fflush(m_logFile);
    return;
  }
  // Only these kinds get a label and set m_messagesLogged, which later turns a pass's success into
  // xmlfile_MessagesLogged. Plain text entries leave the result alone. The label is picked by kind
  // - 1, so the enumerators must stay consecutive from xmlfile_Warning at 1, in the order of
  // kLabels.
  if (kind >= xmlfile_Warning && kind <= xmlfile_CriticalError) {
    char prefix[32] = "";
    if (withLine)
      std::snprintf(prefix, sizeof prefix, "(line: %6d) ", m_textLine >= 0 ? m_textLine : CurrentLine());
    static const char* const kLabels[] = {"Warning: ", "Error: ", "Critical error: "};
    std::fprintf(m_logFile, "%s%s ", prefix, kLabels[kind - 1]);
    m_messagesLogged = 1;
  }
  std::string utf8 = platform::ToUtf8(text, std::wcslen(text));
  std::fwrite(utf8.data(), 1, utf8.size(), m_logFile);
  for (int i = 0; i < lineFeeds; ++i)
    std::fputc('\n', m_logFile);
  // Flushing after each entry keeps the log readable up to the last message if the program stops
  // in the middle of a pass.
  std::fflush(m_logFile);
}

// --- Passes ---

int CXMLFile::RunParser()
{
  MSXML2::ISAXXMLReader* raw = nullptr;
  HRESULT hr = CoCreateInstance(MSXML2::CLSID_SAXXMLReader, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(MSXML2::ISAXXMLReader), reinterpret_cast<void**>(&raw));
  // A missing parser is reported as a return value, whereas a failed parse is thrown further down.
  // Callers have to deal with both.
  if (FAILED(hr) || !raw) {
    WriteToLog(xmlfile_CriticalError,
               L"The Microsoft XML parser failed to initiate. Check that the file msxml3.dll resides in your "
               L"Window's directory.",
               0, 1);
    return xmlfile_NoParser;
  }
  // Declared before the reader so that it is destroyed after it; the reader holds a pointer to
  // this local object.
  ParseErrorSink sink;
  // The false argument makes the smart pointer take over the reference from CoCreateInstance
  // without adding another, so the reader is released when this method is left, also by the throw.
  MSXML2::ISAXXMLReaderPtr reader(raw, false);
  m_text.clear();
  m_textLine = -1;
  hr = reader->raw_putContentHandler(this);
  // Each step runs only if the one before succeeded, so hr ends up holding the first failure or
  // the result of the parse.
  if (SUCCEEDED(hr))
    hr = reader->raw_putErrorHandler(&sink);
  if (SUCCEEDED(hr))
    hr = reader->raw_parseURL(m_url);
  // The locator is good only during the parse. Dropping it here, before any failure is handled,
  // means CurrentLine cannot reach a dead object afterwards.
  m_locator = nullptr;
  m_text.clear();
  m_textLine = -1;
  if (FAILED(hr)) {
    std::wstring description;
    if (!sink.message.empty()) {
      CString text;
      text.Format(L"The document %s is not well-formed: %s", m_fileName + 0, sink.message.c_str());
      // The locator is already gone, so the line kept by the sink is lent to WriteToLog through
      // m_textLine and taken back right after the entry.
      m_textLine = sink.line;
      WriteToLog(xmlfile_CriticalError, text.GetString(), 1, 1);
      m_textLine = -1;
      CString full;
      full.Format(L"line %d: %s", sink.line, sink.message.c_str());
      description = full.GetString();
    }
    // The exception skips whatever the calling pass does after RunParser, including its Reset. The
    // TIN passes catch it to save partial results and throw it on; StartPass clears the leftovers
    // the next time.
    throw _com_error(hr, description);
  }
  // Reached only with a success code other than 0, which is treated as a parser error without an
  // exception.
  if (hr != 0) {
    CString text;
    text.Format(L"The Microsoft XML parser encountered an error in file %s", m_fileName + 0);
    WriteToLog(xmlfile_CriticalError, text.GetString(), 0, 1);
    return xmlfile_ParserError;
  }
  return xmlfile_Success;
}

xmlfile_Error CXMLFile::QueryDocumentForAlignments(CArray<CXMLAlignmentInfo>& alignments,
                                                   CArray<CXMLCrossSectSurfInfo>& surfaces)
{
  if (!m_fileNameSet)
    return xmlfile_NoFileName;
  StartPass();
  // The state tells which pass is running: 0 alignment query, 1 alignment import, 2 TIN query, 3
  // TIN import. It must be set after StartPass, which puts it to 4.
  m_state = 0;
  m_alignmentInfo.RemoveAll();
  m_xSectSurfInfo.RemoveAll();
  CString text;
  text.Format(L"Beginning alignment query for file %s....\n", m_fileName + 0);
  WriteToLog(xmlfile_Text, text.GetString(), 0, 1);
  int result = RunParser();
  if (result == xmlfile_Success) {
    // Units are checked before alignments, so a document lacking both reports the units.
    // Incomplete units get their own code and no further entry here.
    if (!m_unitsFound) {
      if (!m_unitsIncomplete) {
        text.Format(L"The LandXML file %s does not contain a valid unit element. No entities were imported.\n",
                    m_fileName + 0);
        WriteToLog(xmlfile_Text, text.GetString(), 0, 1);
        result = xmlfile_NoUnits;
      } else {
        result = xmlfile_UnitsIncomplete;
      }
    } else if (m_alignmentInfo.GetSize() == 0) {
      text.Format(L"No alignments were found during the query of file %s.", m_fileName + 0);
      WriteToLog(xmlfile_CriticalError, text.GetString(), 0, 1);
      result = xmlfile_NoAlignments;
    } else {
      result = m_messagesLogged ? xmlfile_MessagesLogged : xmlfile_Success;
      // The caller's arrays are replaced only on this branch; after an error they keep their
      // former contents. The member arrays stay filled, and ReadAlignments later picks its
      // alignments from m_alignmentInfo.
      alignments.RemoveAll();
      surfaces.RemoveAll();
      for (INT_PTR i = 0; i < m_alignmentInfo.GetSize(); ++i)
        alignments.Add(m_alignmentInfo[i]);
      for (INT_PTR i = 0; i < m_xSectSurfInfo.GetSize(); ++i)
        surfaces.Add(m_xSectSurfInfo[i]);
    }
  }
  Reset();
  WriteToLog(xmlfile_Text, L"\nAlignment query function finished....\n", 0, 1);
  return static_cast<xmlfile_Error>(result);
}

xmlfile_Error CXMLFile::ReadAlignments(CQJ3File* project)
{
  if (!m_fileNameSet)
    return xmlfile_NoFileName;
  StartPass();
  ResetLine();
  ResetCurve();
  ResetSpiral();
  ResetVertCurve();
  ResetXSect();
  DeleteRoad();
  m_createdTins.clear();
  m_designXSects.clear();
  m_xSectsPending = m_profileComplete = 0;
  CString text;
  text.Format(L"\nBeginning alignment import for file %s....\n", m_fileName + 0);
  WriteToLog(xmlfile_Text, text.GetString(), 0, 1);
  WriteToLog(xmlfile_RunTime, nullptr, 0, 1);
  // Finds the first alignment marked for import. Marks of 0, 0, 1 give 2; with none marked the
  // index ends at the array's size, which stands for "no more".
  m_nextSelected = 0;
  while (m_nextSelected < m_alignmentInfo.GetSize() && !m_alignmentInfo[m_nextSelected].m_import)
    ++m_nextSelected;
  m_state = 1;
  m_project = project;
  int result = RunParser();
  // An alignment left open by a document that ended early is not handed to the project.
  DeleteRoad();
  if (result == xmlfile_Success) {
    if (m_alignIndex == 0) {
      text.Format(L"No alignments were imported from file %s.", m_fileName + 0);
      WriteToLog(xmlfile_CriticalError, text.GetString(), 0, 1);
      result = xmlfile_NothingImported;
    } else {
      bool failed = false;
      for (CGeoTIN* tin : m_createdTins) {
        tin->CreateHolesAndRegions();
        geotin_Error error = geotin_NoError;
        // A zero return and a reported error both count as failure. The loop goes on regardless,
        // so each failing surface gets its own log entry.
        int ok = tin->Triangulate(64, 0.0, 1e12, &error);
        if (!ok || error != geotin_NoError) {
          text.Format(L"A TIN triangulation error was encountered for imported surface %s.",
                      tin->Name().GetString());
          WriteToLog(xmlfile_ErrorEntry, text.GetString(), 0, 1);
          failed = true;
        }
      }
      // A triangulation failure outranks logged messages, which outrank plain success.
      result = failed ? xmlfile_TriangulationError : m_messagesLogged ? xmlfile_MessagesLogged : xmlfile_Success;
    }
  }
  m_createdTins.clear();
  WriteToLog(xmlfile_Text, L"\nAlignment import function finished....\n", 0, 1);
  return static_cast<xmlfile_Error>(result);
}

xmlfile_Error CXMLFile::QueryDocumentForTins(CArray<xml_tinInfo>& tins)
{
  if (!m_fileNameSet)
    return xmlfile_NoFileName;
  StartPass();
  ResetSurfaceVars();
  tins.RemoveAll();
  CString text;
  text.Format(L"Beginning  TIN query for file %s...\n", m_fileName + 0);
  WriteToLog(xmlfile_Text, text.GetString(), 0, 1);
  WriteToLog(xmlfile_RunTime, nullptr, 0, 1);
  m_state = 2;
  int result = xmlfile_Success;
  try {
    result = RunParser();
  } catch (...) {
    // A document cut inside a surface still lists it, with what it held up to the cut, so that
    // what was whole can be read.
    if (m_state == 2 && m_surfaceOpen) {
      m_tinInfo.Add(m_curTinInfo);
      WriteToLog(xmlfile_ErrorEntry,
                 L"The file ended inside a TIN surface. The surface is listed with what it held.", 0, 1);
    }
    m_surfaceOpen = false;
    // The caller gets the records gathered so far even though the exception travels on, so the
    // array is worth reading after a failed query.
    for (INT_PTR i = 0; i < m_tinInfo.GetSize(); ++i)
      tins.Add(m_tinInfo[i]);
    throw;
  }
  if (result == xmlfile_Success)
    result = m_messagesLogged ? xmlfile_MessagesLogged : xmlfile_Success;
  // Reset touches the state and the counters but not m_tinInfo, so the records can still be copied
  // out below.
  Reset();
  WriteToLog(xmlfile_Text, L"\nTIN query function finished....\n", 0, 1);
  for (INT_PTR i = 0; i < m_tinInfo.GetSize(); ++i)
    tins.Add(m_tinInfo[i]);
  return static_cast<xmlfile_Error>(result);
}

xmlfile_Error CXMLFile::ReadTins(CArray<xml_tinInfo>& tins, DWORD* pointIds, double* points, DWORD* faces,
                                 DWORD* breaklineCounts, double* breaklinePoints)
{
  if (!m_fileNameSet)
    return xmlfile_NoFileName;
  StartPass();
  // Must come before the buffers are stored, because it nulls the output pointers and zeroes the
  // capacities.
  ResetSurfaceVars();
  m_outPointIds = pointIds;
  m_outPoints = points;
  m_outFaces = faces;
  m_outBreaklineCounts = breaklineCounts;
  m_outBreaklinePoints = breaklinePoints;
  // The buffers were sized from the marked records: nothing is stored beyond those sums.
  // A null buffer has no room.
  for (INT_PTR i = 0; i < tins.GetSize(); ++i) {
    m_tinInfo.Add(tins[i]);
    // Marked surfaces of 100 and 50 points with an unmarked one of 30 between them give a capacity
    // of 150. Points count only when both the id and the coordinate buffers are present, as each
    // point fills both.
    if (tins[i].m_import == 1) {
      m_capPoints += pointIds && points ? tins[i].m_numPoints : 0;
      m_capFaces += faces ? tins[i].m_numFaces : 0;
      m_capBreaklines += breaklineCounts ? tins[i].m_numBreaklines : 0;
      m_capBreaklinePoints += breaklinePoints ? tins[i].m_numBreaklinePoints : 0;
    }
  }
  CString text;
  text.Format(L"Beginning TIN import for file %s...\n", m_fileName + 0);
  WriteToLog(xmlfile_Text, text.GetString(), 0, 1);
  WriteToLog(xmlfile_RunTime, nullptr, 0, 1);
  m_state = 3;
  int result = xmlfile_Success;
  try {
    result = RunParser();
  } catch (...) {
    // A document cut inside its surfaces (or stopped by the parser) keeps what was read whole:
    // its faces are turned into positions as at the document's end.
    if (m_state == 3) {
      // Without points, ids or faces there is nothing to convert.
      if (m_pointCount > 0 && m_outPointIds && m_outFaces)
        IdToIndex();
      CString text;
      text.Format(
          L"The file ended before its TIN surfaces did. The %lu points and %lu faces read whole were kept.",
          static_cast<unsigned long>(m_pointCount), static_cast<unsigned long>(m_faceCount));
      WriteToLog(xmlfile_ErrorEntry, text.GetString(), 0, 1);
      FinishTinRead(tins);
    }
    throw;
  }
  FinishTinRead(tins);
  if (result == xmlfile_Success)
    result = m_messagesLogged ? xmlfile_MessagesLogged : xmlfile_Success;
  Reset();
  WriteToLog(xmlfile_Text, L"Tin import function finished...\n", 0, 1);
  return static_cast<xmlfile_Error>(result);
}

// Replaces the announced point and face counts of the marked surfaces with what was really stored,
// so the caller can cut the shared buffers into surfaces. Unmarked records keep their counts.
void CXMLFile::FinishTinRead(CArray<xml_tinInfo>& tins)
{
  std::size_t block = 0;
  for (INT_PTR i = 0; i < tins.GetSize(); ++i) {
    if (tins[i].m_import != 1)
      continue;
    // Blocks are matched to marked records by order, and block advances only for those. If blocks
    // start at points 0 and 100 and 140 were stored, the first surface gets 100 and the second 140
    // - 100 = 40. A marked surface without a block starts at the total and so gets 0.
    const bool read = block < m_tinBlocks.size();
    const bool last = block + 1 >= m_tinBlocks.size();
    const DWORD p0 = read ? m_tinBlocks[block].firstPoint : m_pointCount;
    const DWORD f0 = read ? m_tinBlocks[block].firstFace : m_faceCount;
    tins[i].m_numPoints = (read && !last ? m_tinBlocks[block + 1].firstPoint : m_pointCount) - p0;
    tins[i].m_numFaces = (read && !last ? m_tinBlocks[block + 1].firstFace : m_faceCount) - f0;
    ++block;
  }
  if (m_refusedPoints == 0 && m_invisibleFaces == 0 && m_refusedFaces == 0)
    return;
  CString text;
  text.Format(L"TIN import: %lu points refused (not three finite values within 1e9 m), %lu invisible faces "
              L"left out, %lu faces without three corners dropped.",
              static_cast<unsigned long>(m_refusedPoints), static_cast<unsigned long>(m_invisibleFaces),
              static_cast<unsigned long>(m_refusedFaces));
  WriteToLog(xmlfile_ErrorEntry, text.GetString(), 0, 1);
}

// --- Resets ---

void CXMLFile::Reset()
{
  // State 4 belongs to none of the four passes, so it marks the reader as idle.
  m_state = 4;
  m_nextSelected = m_alignIndex = m_xSectSurfCount = 0;
  m_tinsAdded = m_curTin = m_roadsAdded = m_curRoad = 0;
}

void CXMLFile::ResetLine()
{
  // GEO_UNSET rather than 0 lets a value that was never read be told from a real zero.
  m_lineDir = m_lineLength = m_lineStaStart = GEO_UNSET;
  m_lineStart.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_lineEnd.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
}

void CXMLFile::ResetCurve()
{
  m_curveDelta = m_curveDirStart = m_curveDirEnd = m_curveLength = m_curveRadius = GEO_UNSET;
  m_curveStaStart = GEO_UNSET;
  m_curveStart.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_curveEnd.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_curveCenter.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
}

void CXMLFile::ResetSpiral()
{
  m_spiralLength = m_spiralDirStart = GEO_UNSET;
  m_spiralRadiusEnd = m_spiralRadiusStart = kInfinite;
  m_spiralStart.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_spiralEnd.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
  m_spiralPI.SetGrid(GEO_UNSET, GEO_UNSET, GEO_UNSET);
}

void CXMLFile::ResetVertCurve()
{
  m_vertLength = m_vertStation = m_vertElevation = m_vertRadius = GEO_UNSET;
  m_vertType = 3;
}

void CXMLFile::ResetXSect()
{
  m_xSectStation = m_xSectSkew = 0.0;
}

void CXMLFile::ResetZone(xml_ZoneElem& record)
{
  record.m_type = 0;
  // Ending the text at its first character empties it; the rest of the buffer is left as it was.
  record.m_text[0] = 0;
  record.staStart = record.staEnd = record.startWidth = record.endWidth = GEO_UNSET;
  record.startVertValue = record.endVertValue = GEO_UNSET;
}

void CXMLFile::ResetGradeSurface()
{
  m_gradeSurfAlignRef.Empty();
  m_gradeSurfType.Empty();
}

void CXMLFile::ResetZoneCFSlopes()
{
  m_cfSlopes.clear();
  m_curCutFill = {GEO_UNSET, GEO_UNSET, GEO_UNSET, GEO_UNSET};
}

void CXMLFile::ResetSurfaceVars()
{
  m_tinProcessing = 1;
  m_tinInfo.RemoveAll();
  m_curPoint[0] = m_curPoint[1] = m_curPoint[2] = 0.0;
  m_tinIndex = 0;
  // The output buffers belong to the caller, so the pointers are only forgotten here and nothing
  // is freed.
  m_outPointIds = nullptr;
  m_outPoints = nullptr;
  m_outFaces = nullptr;
  m_curFace[0] = m_curFace[1] = m_curFace[2] = 0;
  m_faceCount = m_pointCount = 0;
  m_outBreaklinePoints = nullptr;
  m_outBreaklineCounts = nullptr;
  m_breaklinePointCount = m_breaklineCount = 0;
  // Clearing by bytes requires xml_tinInfo to remain plain data. A member with its own
  // constructor, such as a CString, would be corrupted by this.
  std::memset(&m_curTinInfo, 0, sizeof m_curTinInfo);
  m_curTinInfo.m_name[0] = L'\n';
  m_capPoints = m_capFaces = m_capBreaklines = m_capBreaklinePoints = 0;
  m_tinBlocks.clear();
  m_overflowLogged = 0;
  m_faceRangeLogged = 0;
  m_curPointValid = m_curFaceValid = m_curFaceInvisible = m_surfaceOpen = false;
  m_refusedPoints = m_invisibleFaces = m_refusedFaces = 0;
}

// A pass that ended with an exception leaves its flags and counters behind; every pass starts
// from none.
void CXMLFile::StartPass()
{
  // The alignment and section surface lists are left alone on purpose of this order of calls: the
  // import pass needs the selection that the query pass gathered.
  Reset();
  m_inAlignment = m_inCoordGeom = m_inLine = m_inCurve = m_inSpiral = m_inStart = m_inEnd = m_inCenter = m_inPI =
      0;
  m_inProfile = m_inProfAlign = m_inProfSurf = m_inPVI = m_inCircCurve = m_inParaCurve = 0;
  m_inCrossSect = m_inCrossSects = m_inCrossSectSurf = m_inDesignCrossSectSurf = m_inCrossSectPnt = 0;
  m_inPntList2D = m_inPntList3D = m_inGradeModel = m_inGradeSurface = m_inZones = m_inZone = 0;
  m_inPnts = m_inFaces = m_inBreakline = 0;
  m_gradeRoad = nullptr;
  m_zones.clear();
  m_curZone.Reset();
  m_sectionSurfaces.clear();
}

int CXMLFile::AbortAlignment(unsigned short index)
{
  // An index outside the list returns 0 and changes nothing; a completed abort returns 1.
  if (index >= m_alignmentInfo.GetSize())
    return 0;
  m_alignmentInfo[index].m_import = 0;
  m_inAlignment = m_inCoordGeom = m_inLine = m_inCurve = m_inSpiral = m_inStart = m_inEnd = m_inCenter = m_inPI =
      0;
  m_inProfile = m_inProfAlign = m_inProfSurf = m_inPVI = m_inCircCurve = m_inParaCurve = 0;
  m_inCrossSect = m_inCrossSects = m_inCrossSectSurf = m_inDesignCrossSectSurf = m_inCrossSectPnt = 0;
  m_inPntList2D = m_inPntList3D = m_inGradeModel = 0;
  m_inZones = m_inZone = 0;
  m_zoneSide = xml_SideInvalid;
  ResetLine();
  ResetCurve();
  ResetSpiral();
  ResetVertCurve();
  ResetXSect();
  ResetDesignXSect();
  m_designXSects.clear();
  m_xSectsPending = 0;
  DeleteRoad();
  for (INT_PTR i = 0; i < m_xSectSurfInfo.GetSize(); ++i) {
    // Stopping early relies on the records being in ascending order of alignment number. For
    // numbers 0, 0, 1, 1, 2 and index 1, the first two are passed over, the next two lose their
    // mark and the loop ends at 2.
    if (m_xSectSurfInfo[i].m_alignmentNum > index)
      break;
    if (m_xSectSurfInfo[i].m_alignmentNum == index)
      m_xSectSurfInfo[i].m_import = 0;
  }
  // Steps past the abandoned alignment and on to the next marked one, as ReadAlignments does at
  // its start. From position 0 with later marks 0, 1 it arrives at 2.
  ++m_nextSelected;
  while (m_nextSelected < m_alignmentInfo.GetSize() && !m_alignmentInfo[m_nextSelected].m_import)
    ++m_nextSelected;
  ++m_alignIndex;
  return 1;
}

void CXMLFile::AbortProfileAlignment()
{
  // From the last PVI back: the first may not go while a curve follows it.
  if (m_road)
    while (m_road->NumberVerticalElements() > 0 &&
           m_road->DeleteNthVertical(static_cast<unsigned>(m_road->NumberVerticalElements() - 1))) {
    }
  ResetVertCurve();
  m_inProfile = m_inProfAlign = m_inProfSurf = m_inPVI = m_inParaCurve = m_inCircCurve = m_inPntList2D = 0;
}
