// The conversions of a user-defined text format that fill a TIN: DXF faces or points through the
// DXF reader's thread, and text files of points through a load thread of the format's own.
#include "wendlo/3rdPartyFormat.h"

#include "morvath/StdTransform.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/CodePage.h"
#include "platform/base/Path.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/gui/WinUser.h"
#include "platform/mfc/Afx.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"
#include "tessam/DesignFileBytes.h"
#include "tessam/GeoPoint.h"
#include "tessam/GeoTIN.h"
#include "wendlo/ImportDialogs.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <unistd.h>

namespace {

int TinProgress(void* self, double percent)
{
  const auto* window = static_cast<const HWND*>(self);
  if (*window && percent >= 0.0 && percent <= 1e9)
    ::PostMessageW(*window, party3_MsgTinProgress, 0, static_cast<LPARAM>(percent));
  return 1;
}

// The characters of a control point's name that its record holds.
constexpr int kControlPointNameChars = 32;

// A made name cut to what the record holds by shortening the part before its number, so that
// the record keeps the number that makes it unique instead of the taken name it came from.
CString FitControlPointName(const CString& name)
{
  if (name.GetLength() <= kControlPointNameChars)
    return name;
  const int dash = name.ReverseFind(L'-');
  const CString number = dash < 0 ? CString() : name.Mid(dash);
  if (number.GetLength() >= kControlPointNameChars)
    return name.Left(kControlPointNameChars);
  return name.Left(kControlPointNameChars - number.GetLength()) + number;
}

// Whether nothing but blanks and line ends is left in `file`; the file's position is kept.
bool OnlyBlanksFollow(std::FILE* file)
{
  const long at = std::ftell(file);
  int c;
  while ((c = std::fgetc(file)) == ' ' || c == '\r' || c == '\n') {
  }
  std::fseek(file, at, SEEK_SET);
  return c == EOF;
}

} // namespace

void C3rdPartyFormat::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
  if (m_window)
    ::PostMessageW(m_window, message, wParam, lParam);
}

bool C3rdPartyFormat::AskElevationZero()
{
  if (m_elevationAnswer < 0)
    m_elevationAnswer =
        m_window && ::SendMessageW(m_window, party3_MsgError, m_processed.load(), party3_LinesSkipped) ? 1 : 0;
  return m_elevationAnswer == 1;
}

int C3rdPartyFormat::StartConversion(party3_Conversion conversion, CQuantityUnits* units,
                                     jp_Calvoro::CStdTransform* transformation, const wchar_t* source,
                                     const wchar_t* destination, int append, CWnd* progressWindow, void* target,
                                     CGeoSurfaceIterator* surface, party3_Error& err, int createLayersByName)
{
  err = party3_NoError;
  if (ConversionInProgress()) {
    err = party3_BadConversion;
    return 0;
  }
  AbortConversion(); // joins the thread of a conversion that ended by itself
  m_units = units;
  m_transformation = transformation;
  m_surface = surface;
  m_createLayersByName = createLayersByName;
  m_window = progressWindow ? progressWindow->m_hWnd : nullptr;
  const bool toFile = conversion == party3_TextToPointFile || conversion == party3_PointFileToText ||
                      conversion == party3_TextToOtherPointFile || conversion == party3_OtherPointFileToText;
  const bool toProject = conversion == party3_TextToControlPoints || conversion == party3_ControlPointsToText;
  m_tin = toFile || toProject ? nullptr : static_cast<CGeoTIN*>(target);
  m_file = toFile ? static_cast<CQJ3File*>(target) : nullptr;
  m_project = toProject ? static_cast<CProject*>(target) : nullptr;
  m_source = source ? source : L"";
  m_destination = destination ? destination : L"";
  m_append = append;
  m_processed = 0;
  m_elevationAnswer = -1;
  m_acceptAllNames = false;
  m_importCancelled = false;
  m_nextControlNumber = 1000;
  m_points.clear();
  switch (conversion) {
  case party3_DWGFacesToTIN:
  case party3_DWGPointsToTIN:
    // DWG drawings are not read here: refused rather than reported as converted.
    err = party3_SourceError;
    return 0;
  case party3_DXFFacesToTIN:
  case party3_DXFPointsToTIN: {
    if (!m_tin) {
      err = party3_SourceError;
      return 0;
    }
    if (!append)
      m_tin->Reset();
    m_running = conversion;
    m_dxf = std::make_unique<CDxfFile>();
    dxffile_Error dxfError = dxffile_OpenFailed;
    if (!m_dxf->Open(m_source.GetString(), units, &dxfError, &DxfCount, &DxfError, &DxfEnd, this) ||
        !m_dxf->StartLoading()) {
      m_dxf.reset();
      m_tin->Reset();
      m_running = party3_Idle;
      err = party3_SourceError;
      return 0;
    }
    return 1;
  }
  case party3_TextToPointFile:
  case party3_TextToOtherPointFile:
  case party3_TextToTIN:
  case party3_TextToControlPoints: {
    CRedUruvoformation* controls = m_project ? m_project->Transformation() : nullptr;
    if (!m_tin && !m_file && !controls) {
      err = party3_SourceError;
      return 0;
    }
    // The file is opened by the thread; an unreadable source is refused here.
    std::FILE* probe = std::fopen(platform::MapPath(m_source.GetString()).c_str(), "rb");
    if (!probe) {
      err = party3_SourceError;
      return 0;
    }
    std::fclose(probe);
    if (!append) {
      if (m_tin)
        m_tin->Reset();
      else if (m_file)
        m_file->Reset();
      else
        controls->Reset();
    }
    if (m_file) {
      m_layersAtStart = m_file->NumberOfLayers();
      m_defaultLayerAtStart = m_file->DefaultLayer();
    }
    m_running = conversion;
    m_stopLoading = false;
    m_loadThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &LoadThread, this, 0, nullptr));
    if (!m_loadThread) {
      m_running = party3_Idle;
      err = party3_SourceError;
      return 0;
    }
    ::SetThreadPriority(m_loadThread, THREAD_PRIORITY_LOWEST);
    return 1;
  }
  case party3_PointFileToText:
  case party3_OtherPointFileToText:
  case party3_TINToText:
  case party3_ControlPointsToText: {
    const bool hasSource = m_tin || m_file || (m_project && m_project->Transformation());
    if (!hasSource || m_destination.IsEmpty()) {
      err = party3_DestinationError;
      return 0;
    }
    // The destination is opened by the thread; a folder that cannot take it is refused here.
    const std::filesystem::path folder =
        std::filesystem::path(platform::MapPath(m_destination.GetString())).parent_path();
    std::error_code ignored;
    if (!std::filesystem::is_directory(folder.empty() ? std::filesystem::path(".") : folder, ignored)) {
      err = party3_DestinationError;
      return 0;
    }
    m_running = conversion;
    m_stopWriting = false;
    m_writeThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &WriteThread, this, 0, nullptr));
    if (!m_writeThread) {
      m_running = party3_Idle;
      err = party3_DestinationError;
      return 0;
    }
    ::SetThreadPriority(m_writeThread, THREAD_PRIORITY_LOWEST);
    return 1;
  }
  default:
    err = party3_BadConversion;
    return 0;
  }
}

void C3rdPartyFormat::AbortConversion()
{
  // Only a conversion still running is undone; one that ended keeps its TIN.
  const bool running = ConversionInProgress();
  if (m_dxf) {
    m_dxf->StopLoading();
    m_dxf.reset();
  }
  if (m_loadThread)
    StopLoading(running);
  if (m_writeThread) {
    StopWriting(running);
    m_running = party3_Idle;
    return; // an export leaves its TIN alone
  }
  if (running && m_tin && !m_append)
    m_tin->Reset();
  if (running && m_file && !m_append)
    m_file->Reset();
  if (running && m_project && m_project->Transformation() && !m_append)
    m_project->Transformation()->Reset();
  m_running = party3_Idle;
}

void C3rdPartyFormat::WaitForWorker(HANDLE thread)
{
  // The thread may be waiting for the answer to a sent question: the wait handles sent messages.
  for (;;) {
    const DWORD result = ::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
    if (result != WAIT_OBJECT_0 + 1)
      break;
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

void C3rdPartyFormat::StopWriting(bool report)
{
  m_stopWriting = true;
  WaitForWorker(m_writeThread);
  ::CloseHandle(m_writeThread);
  m_writeThread = nullptr;
  m_running = party3_Idle;
  if (report)
    Post(party3_MsgError, m_processed.load(), party3_Cancelled);
}

unsigned C3rdPartyFormat::WriteThread(void* self)
{
  static_cast<C3rdPartyFormat*>(self)->WriteText();
  return 0;
}

void C3rdPartyFormat::WriteText()
{
  // A new file replaces the destination only when complete; an appended file that is stopped or
  // fails goes back to its old length, so the user's file is never lost.
  const std::string path = platform::MapPath(m_destination.GetString());
  platform::AtomicFile fresh;
  std::FILE* appended = nullptr;
  long oldLength = 0;
  if (m_append) {
    appended = std::fopen(path.c_str(), "ab");
    if (appended) {
      std::fseek(appended, 0, SEEK_END);
      oldLength = std::ftell(appended);
    }
  }
  if (m_append ? !appended : !fresh.Open(path)) {
    m_running = party3_Idle;
    Post(party3_MsgError, 0, party3_DestinationError);
    return;
  }
  bool ok = true;
  const auto write = [&](const std::string& line) {
    const std::string out = line + "\r\n";
    if (ok)
      ok = appended ? std::fwrite(out.data(), 1, out.size(), appended) == out.size() : fresh.Write(out);
  };
  const auto rules = [&](WORD kind) {
    for (const Entry& rule : m_export)
      if (rule.kind == kind) {
        // The line's UTF-16 units up to its zero (500 at most), a surrogate pair one character.
        const CString text = designfile::GetText(rule.payload.data(), rule.payload.size() / 2, 500);
        write(platform::ToAnsi(text.GetString(), static_cast<std::size_t>(text.GetLength())));
      }
  };
  rules(party3_RuleHeaderLine);
  bool numbered = false;
  std::uint32_t number = 0;
  for (const Entry& rule : m_export)
    if (rule.kind == party3_RuleRenumberNullNames) {
      std::int32_t first = 0;
      std::memcpy(&first, rule.payload.data() + 4, sizeof first);
      numbered = true;
      number = static_cast<std::uint32_t>(first < 0 ? 0 : first);
    }
  WritePoints([&](const std::string& line) {
    write(line);
    if (ok) {
      ++m_processed;
      Post(party3_MsgProgress, 0, m_processed.load());
    }
  }, numbered, number);
  if (!m_stopWriting.load())
    rules(party3_RuleFooterLine);
  const bool stopped = m_stopWriting.load();
  if (appended) {
    const bool flushed = std::fflush(appended) == 0;
    std::fclose(appended);
    if (stopped || !ok || !flushed) {
      if (::truncate(path.c_str(), oldLength) != 0)
        ok = false;
      ok = false;
    }
  } else if (!stopped && ok) {
    ok = fresh.Commit();
  }
  m_running = party3_Idle;
  if (stopped)
    return; // the stop reports it
  if (!ok)
    Post(party3_MsgError, m_processed.load(), party3_DestinationError);
  else
    Post(party3_MsgFinished, m_processed.load(), m_processed.load());
}

geo_llh C3rdPartyFormat::Geodetic(jp_Calvoro::CStdTransform* transformation, const geo_nee& grid)
{
  geo_llh llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  if (!transformation || !transformation->IsCalibrated() || !transformation->Reverse(grid, llh))
    return geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  return llh;
}

bool C3rdPartyFormat::WritePoints(const std::function<void(const std::string&)>& write, bool numbered,
                                  std::uint32_t& number)
{
  const auto nameOf = [&](const CString& own) {
    CString name = own;
    if (name.IsEmpty() && numbered)
      name.Format(L"%u", number++);
    return name;
  };
  std::string line;
  if (m_tin) {
    for (std::uint32_t i = 0; i < m_tin->NumberOfPoints(); ++i) {
      if (m_stopWriting.load())
        return false;
      const geo_nee& grid = m_tin->NthPoint(i)->nee;
      const geo_llh llh = Geodetic(m_transformation, grid);
      FormatNEZLine(line, nameOf(CString()).GetString(), nullptr, nullptr, &grid, &llh, 0, nullptr);
      write(line);
    }
    return true;
  }
  if (m_project) {
    // The control points: their names, descriptions, grid and (when they have one) geodetic
    // positions; no layer, time or codes.
    const CRedUruvoformation* controls = m_project->Transformation();
    for (int i = 0; controls && i < controls->NumberOfPoints(); ++i) {
      if (m_stopWriting.load())
        return false;
      const morvath_CalibrationPoint* point = controls->NthPoint(i);
      if (!point)
        continue;
      const geo_llh llh =
          point->flags & CALPT_HAS_WGS84 ? point->wgs84 : geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
      const CString name(point->name, static_cast<int>(wcsnlen(point->name, 32)));
      const CString description(point->description, static_cast<int>(wcsnlen(point->description, 66)));
      FormatNEZLine(line, nameOf(name).GetString(), description.GetString(), nullptr, &point->local, &llh,
                    0, nullptr);
      write(line);
    }
    return true;
  }
  // The project's point file takes its geodetic values from the conversion's transformation,
  // another point file from its own when that is calibrated.
  jp_Calvoro::CStdTransform* geodetic =
      m_running.load() == party3_OtherPointFileToText ? &m_file->Transformation() : m_transformation;
  for (std::uint16_t layer = 0; layer < m_file->NumberOfLayers(); ++layer)
    for (std::uint32_t i = 0; i < m_file->NumberOfPoints(layer, 1); ++i) {
      if (m_stopWriting.load())
        return false;
      CString name, description;
      CGeoPoint position;
      std::uint32_t flags = 0;
      std::uint64_t time = 0;
      std::vector<CString> codes;
      wchar_t format[68] = {};
      if (!m_file->GetPoint(layer, i, name, description, position, flags, time, nullptr, format, &codes) ||
          (flags & 0x20))
        continue;
      const geo_nee grid = position.Grid();
      const geo_llh llh = Geodetic(geodetic, grid);
      FormatNEZLine(line, nameOf(name).GetString(), description.GetString(), m_file->LayerName(layer), &grid,
                    &llh, time, &codes, format);
      write(line);
    }
  return true;
}

bool C3rdPartyFormat::AddToPointFile(const geo_nee& nee, const CString& name, const CString& description,
                                     const CString& layer, const CString attributes[6])
{
  const bool other = m_running.load() == party3_TextToOtherPointFile;
  if (m_file->NumberOfLayers() == 0)
    m_file->CreateNewLayer(L"Default", 6, nullptr, nullptr);
  std::uint16_t index = m_file->DefaultLayer();
  // The project's point file takes the layer a line names, made when missing; another point file
  // only when asked to, else its default layer.
  if (!layer.IsEmpty() && (!other || m_createLayersByName)) {
    index = m_file->NamedLayerIndex(layer.GetString());
    if (index == qjfile_None16)
      index = m_file->CreateNewLayer(layer, 6, nullptr, nullptr);
  }
  CGeoPoint point(nee.north, nee.east, nee.elev);
  const std::uint32_t flags = 0x01 | (!name.IsEmpty() || !description.IsEmpty() ? 0x08 : 0);
  if (!other)
    return m_file->AddPoint(name.GetString(), description.GetString(), point, index, flags, 0, 6, nullptr,
                            static_cast<std::vector<CString>*>(nullptr)) != 0;
  std::vector<CString> codes(attributes, attributes + 6);
  return m_file->AddPoint(name.GetString(), description.GetString(), point, index, flags, 0, 6, nullptr, &codes) !=
         0;
}

WORD C3rdPartyFormat::CleanUpOnFail(WORD layersAdded)
{
  // The layers this conversion added are the last ones; those it left empty go, newest first.
  for (WORD k = 0; k < layersAdded && m_file->NumberOfLayers() > m_layersAtStart; ++k) {
    const auto last = static_cast<std::uint16_t>(m_file->NumberOfLayers() - 1);
    if (m_file->NumberOfPoints(last, 1) != 0)
      break;
    m_file->DeleteLayer(last);
  }
  if (m_defaultLayerAtStart < m_file->NumberOfLayers())
    m_file->SetDefaultLayer(m_defaultLayerAtStart);
  return m_file->NumberOfLayers();
}

bool C3rdPartyFormat::IsUniqueName(CString& name)
{
  if (name.GetLength() > 32)
    name = name.Left(32);
  const CString asRead = name;
  while (!m_project->IsControlPointNameUnique(name))
    name = FitControlPointName(GenerateUniqueName(name));
  if (name == asRead || m_acceptAllNames)
    return true;
  const CString offered = name;
  int answer = IDOK;
  if (m_nameQuestion) {
    answer = m_nameQuestion(asRead, name);
  } else {
    CPointFileImportNewNameDlg dialog(CString(), nullptr);
    std::wstring old(asRead.GetString());
    dialog.m_bNameMode = true;
    dialog.SetOldPointName(old.data());
    dialog.SetNewPointName(name);
    answer = static_cast<int>(dialog.DoModal());
    if (answer == IDOK)
      name = dialog.GetNewPointName();
  }
  // A name typed in place of the one offered is checked as a read one is: cut to the record,
  // made unique and, unless all names are accepted, asked about again.
  switch (answer) {
  case IDOK:
    return name == offered || IsUniqueName(name);
  case kNameOkAll:
    m_acceptAllNames = true;
    return name == offered || IsUniqueName(name);
  case kNameSkip:
    return false;
  default:
    m_importCancelled = true;
    return false;
  }
}

bool C3rdPartyFormat::AddControlPoint(const geo_nee& nee, const geo_llh& llh, const CString& name,
                                      const CString& description)
{
  CRedUruvoformation* controls = m_project->Transformation();
  morvath_CalibrationPoint point{};
  CString own = name;
  // A point without a name is numbered, passing over the numbers other control points bear.
  if (own.IsEmpty()) {
    do
      own.Format(L"%i", m_nextControlNumber++);
    while (!m_project->IsControlPointNameUnique(own));
  }
  wcsncpy(point.name, own.Left(32).GetString(), 32);
  wcsncpy(point.description, description.Left(64).GetString(), 64);
  point.local = nee;
  point.alternate = point.projected = geo_nee{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  point.hResidual = point.vResidual = GEO_UNSET;
  point.flags = CALPT_ENTERED;
  if (llh.lat != GEO_UNSET && llh.lon != GEO_UNSET && llh.height != GEO_UNSET) {
    point.wgs84 = llh;
    point.flags |= CALPT_HAS_WGS84;
  } else {
    point.wgs84 = geo_llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
  }
  morvath_Error error{};
  return controls->AddPoint(&point, &error) != 0;
}

void C3rdPartyFormat::StopLoading(bool report)
{
  m_stopLoading = true;
  WaitForWorker(m_loadThread);
  ::CloseHandle(m_loadThread);
  m_loadThread = nullptr;
  m_running = party3_Idle;
  if (report)
    Post(party3_MsgError, m_processed.load(), party3_Cancelled);
}

unsigned C3rdPartyFormat::LoadThread(void* self)
{
  static_cast<C3rdPartyFormat*>(self)->LoadText();
  return 0;
}

void C3rdPartyFormat::LoadText()
{
  int skipLines = 0;
  std::vector<std::string> prefixes;
  for (const Entry& rule : m_import) {
    if (rule.kind == party3_RuleSkipHeaderLines) {
      std::int32_t count = 0;
      std::memcpy(&count, rule.payload.data(), sizeof count);
      skipLines = count;
    } else if (rule.kind == party3_RuleSkipPrefixedLines) {
      const char* text = reinterpret_cast<const char*>(rule.payload.data());
      prefixes.emplace_back(text, strnlen(text, 32));
    }
  }
  std::FILE* file = std::fopen(platform::MapPath(m_source.GetString()).c_str(), "rb");
  if (!file) {
    Post(party3_MsgError, 0, party3_SourceError);
    m_running = party3_Idle;
    return;
  }
  // The first line starts after a UTF-8 byte-order mark.
  unsigned char mark[3] = {};
  if (std::fread(mark, 1, 3, file) != 3 || mark[0] != 0xEF || mark[1] != 0xBB || mark[2] != 0xBF)
    std::rewind(file);
  bool skipped = false;
  int failure = -1; // the error that ended the reading
  int number = 0;
  std::string line;
  bool more = true;
  while (more && !m_stopLoading.load()) {
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n' && c != '\r')
      line.push_back(static_cast<char>(c));
    // A CR ends a line as an LF does (the lines of old Mac files); the CRs and the one LF right
    // after it belong to the same line end.
    if (c == '\r') {
      int next;
      while ((next = std::fgetc(file)) == '\r') {
      }
      if (next != '\n' && next != EOF)
        std::ungetc(next, file);
    }
    if (c == EOF) {
      more = false;
      if (line.empty())
        break;
    }
    ++number;
    if (number <= skipLines)
      continue;
    bool prefixed = false;
    for (const std::string& p : prefixes)
      prefixed = prefixed || (!p.empty() && line.compare(0, p.size(), p) == 0);
    if (prefixed)
      continue;
    const int conversion = m_running.load();
    if (IsLineBlank(line.c_str())) {
      if (conversion == party3_TextToOtherPointFile)
        continue;
      // Blank lines that end the file (as editors and spreadsheets leave them) hold no point.
      if (OnlyBlanksFollow(file))
        break;
    }
    geo_nee nee{};
    geo_llh llh{GEO_UNSET, GEO_UNSET, GEO_UNSET};
    CString name, description, layer, attributes[6];
    party3_Error err = party3_NoError;
    // A NUL in the line ends the text the parser sees; longer lines than the format allows fail.
    if (!ParseNEZLine(line.c_str(), nee, llh, name, description, layer, err, attributes)) {
      failure = party3_LineMismatch;
      if (conversion == party3_TextToOtherPointFile)
        CleanUpOnFail(static_cast<WORD>(m_file->NumberOfLayers() - m_layersAtStart));
      break;
    }
    if (conversion == party3_TextToControlPoints) {
      if (!IsUniqueName(name)) {
        if (m_importCancelled)
          break; // a cancel from the name question ends the import as a normal finish
        continue;
      }
      if (!AddControlPoint(nee, llh, name, description)) {
        failure = party3_NoError; // a point the transformation refuses ends the reading with error 0
        break;
      }
      ++m_processed;
      Post(party3_MsgProgress, 0, m_processed.load());
      continue;
    }
    // A line with only a geodetic position takes its grid position from the site localization.
    if (conversion == party3_TextToPointFile && nee.north == GEO_UNSET && nee.east == GEO_UNSET &&
        nee.elev == GEO_UNSET && llh.lat != GEO_UNSET && llh.lon != GEO_UNSET && llh.height != GEO_UNSET) {
      jp_Calvoro::CStdTransform* site = CSiteParameters::Instance()->Localization();
      geo_nee grid{GEO_UNSET, GEO_UNSET, GEO_UNSET};
      if (site && site->IsCalibrated() && site->Forward(llh, grid))
        nee = grid;
    }
    if (nee.north == GEO_UNSET || nee.east == GEO_UNSET) {
      skipped = true;
      continue;
    }
    if (nee.elev == GEO_UNSET) {
      if (!AskElevationZero()) {
        skipped = true;
        continue;
      }
      nee.elev = 0.0;
    }
    if (m_file) {
      if (!AddToPointFile(nee, name, description, layer, attributes)) {
        failure = party3_NoError; // a point the file refuses ends the reading with error 0
        break;
      }
    } else {
      try {
        if (m_points.size() % 500 == 0)
          m_points.reserve(m_points.size() + 500);
        m_points.push_back(nee);
      } catch (const std::bad_alloc&) {
        failure = party3_OutOfMemory;
        break;
      }
    }
    ++m_processed;
    Post(party3_MsgProgress, 0, m_processed.load());
  }
  std::fclose(file);
  // The state is idle before the last message goes, so that a window acting on it finds the
  // conversion ended.
  if (m_stopLoading.load() || failure >= 0) {
    std::vector<geo_nee>().swap(m_points);
    m_running = party3_Idle;
    if (failure >= 0)
      Post(party3_MsgError, m_processed.load(), failure);
    return;
  }
  if (m_file || m_project) {
    m_running = party3_Idle;
    Post(party3_MsgFinished, m_processed.load(), skipped ? party3_LinesSkipped : party3_NoError);
    return;
  }
  geotin_Error tinError = geotin_NoError;
  Post(party3_MsgAddingPoints, 0, 0);
  bool ok = m_tin->AddPoints(static_cast<std::uint32_t>(m_points.size()), m_points.data(), &tinError, 1) != 0;
  if (ok) {
    Post(party3_MsgTriangulating, 0, 0);
    ok = m_tin->Triangulate(2, 0.0, 0.0, &tinError) != 0;
  }
  std::vector<geo_nee>().swap(m_points);
  m_running = party3_Idle;
  // A failed TIN build is reported as such, never followed by the finish message.
  if (!ok)
    Post(party3_MsgError, m_processed.load(), tinError);
  else
    Post(party3_MsgFinished, m_processed.load(), skipped ? party3_LinesSkipped : party3_NoError);
}

void C3rdPartyFormat::DxfCount(int count, void* self)
{
  auto* f = static_cast<C3rdPartyFormat*>(self);
  f->m_processed = static_cast<unsigned>(count);
  f->Post(party3_MsgProgress, 0, count);
}

void C3rdPartyFormat::DxfError(dxffile_Error error, void* self)
{
  auto* f = static_cast<C3rdPartyFormat*>(self);
  f->m_running = party3_Idle;
  f->Post(party3_MsgError, f->m_processed.load(), error == dxffile_Stopped ? party3_Cancelled : party3_SourceError);
}

void C3rdPartyFormat::DxfEnd(void* self)
{
  static_cast<C3rdPartyFormat*>(self)->FinishDxf();
}

void C3rdPartyFormat::FinishDxf()
{
  geotin_Error tinError = geotin_NoError;
  const int conversion = m_running.load();
  bool ok = true;
  WPARAM count = 100;
  if (conversion == party3_DXFFacesToTIN) {
    // Appending: the TIN's own triangles first, each as its three corners.
    std::vector<geo_nee> corners;
    try {
      if (m_append)
        for (std::uint32_t i = 0; i < m_tin->NumberOfTriangles(); ++i) {
          const geotin_Triangle* t = m_tin->NthTriangle(i);
          for (int k = 0; k < 3; ++k)
            corners.push_back(m_tin->NthPoint(t->point[k])->nee);
        }
      corners.insert(corners.end(), m_dxf->Triangles(), m_dxf->Triangles() + 3 * m_dxf->NumberOfTriangles());
    } catch (const std::bad_alloc&) {
      m_running = party3_Idle;
      Post(party3_MsgError, m_processed.load(), party3_OutOfMemory);
      return;
    }
    m_tin->Reset();
    ok = m_tin->CreateTriangles(static_cast<std::uint32_t>(corners.size() / 3), corners.data(), &TinProgress,
                                &m_window, &tinError, 0.0) != 0;
    if (!ok)
      tinError = static_cast<geotin_Error>(party3_DestinationError);
  } else {
    if (!m_append)
      m_tin->Reset();
    const int n = m_dxf->NumberOfPoints();
    if (n == 0) {
      m_running = party3_Idle;
      Post(party3_MsgError, 0, party3_NoPoints);
      return;
    }
    ok = m_tin->AddPoints(static_cast<std::uint32_t>(n), m_dxf->Points(), &tinError, 1) != 0 &&
         m_tin->Triangulate(2, 0.0, 0.0, &tinError) != 0;
    if (!ok)
      tinError = geotin_NoError; // the error message carries 0 for a failed point TIN
    count = static_cast<WPARAM>(n);
  }
  m_running = party3_Idle;
  if (!ok)
    Post(party3_MsgError, m_processed.load(), tinError);
  else
    Post(party3_MsgFinished, count, 0);
}
