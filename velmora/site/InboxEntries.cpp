/*
 * Turns the design files of a folder into plain InboxEntry records and answers from them what the
 * list shows, how it sorts and which buttons are enabled. LoadInboxEntries finds the files and has
 * ReadInboxEntry fill one record for each; the cell, sort and button functions then work from the
 * record alone. ControlInformationInUse goes back to the file, and the merge works on an already
 * opened preview and the project. Nothing is kept between calls, so a record shows the file as it
 * was when it was read.
 */
#include "velmora/site/InboxEntries.h"

#include "morvath/StdTransform.h"
#include "platform/base/File.h"
#include "platform/base/WinTime.h"
#include "project/QJ3File.h"
#include "project/QJ3FileFormat.h"
#include "project/QJ3Surface.h"
#include "rigvane/dialogs/FileHelpers.h"
#include "zentha/EpochTime.h"

#include <cstdlib>

namespace {

// Record counts of the header by block type.
enum : uint16_t {
  kPointBlock = 1,
  kLayerBlock = 11,
  kPolylineBlock = 12,
  kCalibrationBlock = 15,
  kTinBlock = 17,
  kAlignmentBlock = 19,
  kPlaneBlock = 20,
  kGridBlock = 23
};

// Saturates instead of wrapping: a header count of 70000 gives 65535, where a bare cast would give
// 4464.
uint16_t Count16(const qj3def_FileHeader& header, uint16_t block)
{
  const uint32_t n = header.Count(block);
  return static_cast<uint16_t>(n > 0xFFFF ? 0xFFFF : n);
}

// Needs a non-null, zero-terminated text. Each UTF-16 unit is copied as it is, so a surrogate pair
// stays a pair in the 16-bit wchar_t of Windows.
CString Text(const char16_t* text)
{
  CString out;
  for (const char16_t* c = text; *c; ++c)
    out += static_cast<wchar_t>(*c);
  return out;
}

// Reads the header of a file opened for reading, shared for reading; the creation time with it.
bool ReadHeader(const CString& path, qj3def_FileHeader& header, int64_t& created)
{
  // Sharing for reading only makes the open fail while another handle has the file open for
  // writing, so a file still being written counts as not readable.
  HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  const bool read = qjfile_ReadHeader(file, "Halvex QJ3", &header) != 0;
  FILETIME creation{};
  SYSTEMTIME st{};
  // When either time call fails, `created` keeps the caller's value. An entry starts with 0 there,
  // which the Received column shows as an empty cell.
  if (read && ::GetFileTime(file, &creation, nullptr, nullptr) && ::FileTimeToSystemTime(&creation, &st))
    created = static_cast<int64_t>(_systime2javatime(&st));
  ::CloseHandle(file);
  return read;
}

// The bounds check matters because selectedSurface is 0 by default, even for an entry without
// surfaces; such an index gives an empty text.
CString NameAt(const std::vector<CString>& names, int index)
{
  return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<size_t>(index)] : CString();
}

} // namespace

InboxEntry ReadInboxEntry(const CString& path)
{
  InboxEntry entry;
  entry.path = path;
  qj3def_FileHeader header;
  // On failure the entry goes back with its path only and `readable` false, which InboxButtonRules
  // turns into "delete only".
  if (!ReadHeader(path, header, entry.received))
    return entry;
  entry.readable = true;
  entry.internalName = Text(header.seedName);
  entry.from = Text(header.ownerId);
  entry.description = Text(header.description);
  entry.layerCount = Count16(header, kLayerBlock);
  entry.pointCount = header.Count(kPointBlock);
  entry.lineCount = header.Count(kPolylineBlock);
  entry.tinCount = Count16(header, kTinBlock);
  entry.alignmentCount = Count16(header, kAlignmentBlock);
  entry.gridCount = Count16(header, kGridBlock);
  entry.planeCount = Count16(header, kPlaneBlock);
  entry.controlPointCount = Count16(header, kCalibrationBlock);
  std::vector<qjfile_LayerInfo> layers;
  // The names are read through the path, after ReadHeader has closed its own handle. If this fails
  // the list stays empty but the entry remains readable, so layerCount and layerNames.size() need
  // not agree.
  if (qjfile_GetLayerInfo(path, layers))
    for (const qjfile_LayerInfo& layer : layers)
      entry.layerNames.push_back(layer.name);
  std::vector<qjfile_SurfaceInfo> surfaces;
  if (qjfile_GetSurfaceInfo(path, surfaces))
    for (const qjfile_SurfaceInfo& surface : surfaces)
      entry.surfaceNames.push_back(surface.name);
  return entry;
}

std::vector<InboxEntry> LoadInboxEntries(const CString& inboxFolder)
{
  std::vector<InboxEntry> entries;
  CString folder = inboxFolder;
  // "C:\Data\Inbox" gets its backslash before the pattern and the file names are appended. An
  // empty folder stays empty, which makes the search relative to the current directory.
  if (!folder.IsEmpty() && folder.Right(1) != L"\\" && folder.Right(1) != L"/")
    folder += L"\\";
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(folder + L"*.QJ3", &found);
  if (search == INVALID_HANDLE_VALUE)
    return entries;
  // FindFirstFileW has already delivered the first match, hence the test at the end. The size is
  // checked before the next file is fetched, so the list stops at exactly kMaxInboxEntries;
  // directories are skipped and do not count towards it.
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      entries.push_back(ReadInboxEntry(folder + found.cFileName));
  } while (entries.size() < kMaxInboxEntries && ::FindNextFileW(search, &found));
  ::FindClose(search);
  return entries;
}

CString InboxCellText(const InboxEntry& entry, int column)
{
  CString text;
  switch (column) {
  case kInboxFrom:
    return entry.from;
  case kInboxReceived:
    return entry.received == 0 ? text : dlgfile_LocalTimeText(static_cast<std::uint64_t>(entry.received));
  case kInboxDescription:
    return entry.description;
  case kInboxLayer:
    return entry.selectedLayer == -2 ? CString(L"<All layers>") : NameAt(entry.layerNames, entry.selectedLayer);
  case kInboxPoints:
    // Control points are counted in: 3 control points and 120 points show as 123. The cast is
    // needed because Format takes its arguments untyped and "%i" expects an int.
    text.Format(L"%i", static_cast<int>(entry.controlPointCount + entry.pointCount));
    return text;
  case kInboxLines:
    text.Format(L"%i", static_cast<int>(entry.lineCount));
    return text;
  case kInboxSurfaces:
    return NameAt(entry.surfaceNames, entry.selectedSurface);
  default:
    return text;
  }
}

CString InboxSortText(const InboxEntry& entry, int column)
{
  // Only Received needs a sort text of its own, since its cell is a formatted date; the two count
  // columns already show plain decimal numbers.
  if (column != kInboxReceived)
    return InboxCellText(entry, column);
  CString text;
  text.Format(L"%lld", static_cast<long long>(entry.received));
  return text;
}

int CompareInboxSortTexts(int column, const CString& a, const CString& b)
{
  if (column == kInboxReceived || column == kInboxPoints || column == kInboxLines) {
    // Compared as numbers because as text "10" would come before "9". The result comes from
    // comparisons, not from a subtraction, as a 64-bit difference may not fit an int. An empty
    // text counts as 0.
    const long long x = std::wcstoll(a, nullptr, 10), y = std::wcstoll(b, nullptr, 10);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  // Compare heeds case, so "Zeta" sorts before "alpha".
  return a.Compare(b);
}

bool TransformationInUse(jp_Calvoro::CStdTransform& transformation)
{
  return transformation.NumberOfPoints() > 0 || transformation.IsProjectionUsed();
}

// Opens the file again on each call, unlike the other questions about an entry. An unreadable
// entry is answered without touching the file, and a failed read counts as not in use.
bool ControlInformationInUse(const InboxEntry& entry)
{
  if (!entry.readable)
    return false;
  CString projection, projection2, geoid;
  jp_Calvoro::CStdTransform transformation;
  if (!qjfile_GetControlInfo(entry.path, projection, projection2, geoid, &transformation, nullptr))
    return false;
  return TransformationInUse(transformation);
}

InboxButtons InboxButtonRules(const InboxEntry* selected, bool hasEntries, bool hasDocument, bool controlInUse)
{
  InboxButtons b;
  b.remove = hasEntries && selected;
  // A file whose header does not read can only be deleted.
  const bool readable = hasEntries && selected && selected->readable;
  b.open = b.saveAs = readable;
  // `merge` implies a non-null selection through `readable`, so the lines below may dereference
  // `selected` behind it.
  const bool merge = readable && hasDocument;
  b.importAll = merge;
  b.linesOnly = merge && selected->lineCount > 0;
  // Control points do not count here, although the Points cell includes them: an entry with 3
  // control points and no points shows 3 and still has this button off.
  b.pointsOnly = merge && selected->pointCount > 0;
  b.surfaceOnly = merge && !selected->surfaceNames.empty();
  // Either source is enough: control points counted in the header, or the caller's answer about
  // the transformation, which the record does not hold.
  b.controlOnly = merge && (selected->controlPointCount > 0 || controlInUse);
  return b;
}

uint32_t InboxImportAllFlags(CQJ3File& preview)
{
  // The two flag sets differ in their lowest bit only.
  return TransformationInUse(preview.Transformation()) ? kInboxImportAllWithControl : kInboxImportAllWithoutControl;
}

CString InboxMergeQuestion(InboxMerge merge)
{
  switch (merge) {
  case InboxMerge::All:
    return L"All data from all layers will be added to the active project but no checks for duplicate data will be "
           L"done. Press 'OK' to continue...";
  case InboxMerge::PointsOnly:
    return L"Points from the selected layer will be added to the active project. Press 'OK' to continue...";
  case InboxMerge::LinesOnly:
    return L"Linework from the selected layer will be added to the active project. Press 'OK' to continue...";
  case InboxMerge::SurfaceOnly:
    return L"The selected surface will be added to the active project. Press 'OK' to continue...";
  case InboxMerge::ControlOnly:
    return L"All control points, PZGPS and localization information will be replaced! Press 'OK' to continue...";
  }
  return CString();
}

// Only the point and linework merges heed selectedLayer; the others ignore it. The cuts are worked
// out again after every kind of merge, even one that brought no points.
void MergeInboxPreview(InboxMerge merge, CQJ3File& preview, CQJ3File& project, int16_t selectedLayer)
{
  // -2 (all layers) is 0xFFFE as the copies take it.
  const auto source = static_cast<uint16_t>(selectedLayer);
  switch (merge) {
  case InboxMerge::All:
    project.ImportData(&preview, InboxImportAllFlags(preview));
    break;
  case InboxMerge::PointsOnly:
    project.CopyPoints(preview, nullptr, 0xFFFE, 0, source);
    break;
  case InboxMerge::LinesOnly:
    project.CopyPolylines(preview, nullptr, 0xFFFE, source);
    break;
  case InboxMerge::SurfaceOnly:
    // Takes the surface that is current in the preview, not the entry's selectedSurface, so the
    // caller has to make its choice current first. Without a current surface nothing is imported.
    if (CQJ3Surface* surface = preview.CurrentSurface())
      project.ImportData(static_cast<CGeoSurface*>(surface), 0);
    break;
  case InboxMerge::ControlOnly:
    project.ImportData(&preview, kInboxImportControl);
    break;
  }
  // Merged points come without cuts; they take theirs from where they are.
  project.RecalcPointSurfaceCuts(nullptr);
}
