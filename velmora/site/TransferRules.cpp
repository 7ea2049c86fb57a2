/*
 * Turns the transfer page's choices into enabled controls and send flags, and supplies the name
 * and file access for a transfer copy. ChoiceEnables builds the control state, using
 * ApplyOptionRule for another file, and OptionFlags combines that state with the checked boxes.
 * The data flags come from an extension, a project header's counts or a loaded selection,
 * depending on the function called. Nothing is kept between calls.
 */
#include "velmora/site/TransferRules.h"

#include "project/QJ3File.h"
#include "project/QJ3FileFormat.h"
#include "tessam/DesignFileBytes.h"
#include "velmora/resources/SiteTransfersResource.h"
#include "vesk/protocol/TransferItems.h"

namespace site_transfer {
namespace {

using namespace qelv_vesk;

// A case-sensitive substring test, so L"QJ3" matches ".QJ3" with its dot but not ".qj3";
// extensions must arrive upper-cased, as UpperExtension returns them.
bool Holds(const CString& text, const wchar_t* part)
{
  return text.Find(part) >= 0;
}

bool HoldsAny(const CString& text, std::initializer_list<const wchar_t*> parts)
{
  for (const wchar_t* p : parts)
    if (Holds(text, p))
      return true;
  return false;
}

// Block types of a project file's header counts.
constexpr std::uint16_t kPointsBlock = 1, kPLinesBlock = 12, kCalibrationBlock = 15, kTinsBlock = 17,
                        kAlignmentsBlock = 19, kPlanesBlock = 20, kGridsBlock = 23;

// Gives -1 when the path has neither separator. BaseName relies on this: adding 1 then starts at
// the first character.
int LastSeparator(const CString& path)
{
  return std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
}

} // namespace

Enables ChoiceEnables(int choice, bool setActiveChecked, const CString& extension)
{
  Enables e;
  e.setActive = true;
  switch (choice) {
  case CompleteProject:
    e.overwriteProject = true;
    break;
  case SelectedData:
    e.selectData = e.removePoints = e.removeLinework = e.overwriteSurfaces = true;
    break;
  case OtherFile:
    e.combo = e.browse = true;
    // Replaces the set-active state assigned above with one that depends on the extension.
    ApplyOptionRule(e, choice, setActiveChecked, extension);
    break;
  default:
    break;
  }
  return e;
}

void ApplyOptionRule(Enables& e, int choice, bool c, const CString& extension)
{
  e.overwriteProject = e.removePoints = e.removeLinework = e.overwriteSurfaces = c;
  if (choice != OtherFile)
    return;
  // With the check on, ".TN3" enables only the surface option, while ".GC3" enables none of the
  // four yet still leaves set-active enabled below.
  e.overwriteProject = c && Holds(extension, L"QJ3");
  e.removePoints = c && Holds(extension, L"PT3");
  e.removeLinework = c && Holds(extension, L"LN3");
  e.overwriteSurfaces = c && HoldsAny(extension, {L"TN3", L"PL3", L"RD3", L"GD3"});
  e.setActive = HoldsAny(extension, {L"QJ3", L"GC3", L"PT3", L"LN3", L"TN3", L"PL3", L"RD3", L"GD3"});
}

std::uint32_t OptionFlags(const Enables& e, const Checks& k)
{
  // An option counts only when it is both enabled and checked, so a tick left in a disabled box
  // adds no flag. Set-active gates all the others.
  if (!(e.setActive && k.setActive))
    return 0;
  std::uint32_t flags = SendFile_ForceSetActive;
  if (e.overwriteProject && k.overwriteProject)
    flags |= SendFile_OverwriteProject;
  if (e.removePoints && k.removePoints)
    flags |= SendFile_OverwritePointsInLayer;
  if (e.removeLinework && k.removeLinework)
    flags |= SendFile_OverwriteLinesInLayer;
  if (e.overwriteSurfaces && k.overwriteSurfaces)
    flags |= SendFile_OverwriteDuplicateSurface;
  return flags;
}

CString UpperExtension(const CString& path)
{
  const int dot = path.ReverseFind(L'.');
  // A dot before the last separator belongs to a folder name: in "C:\a.b\file" the dot is at 4 and
  // the separator at 6, so the result is empty.
  if (dot < 0 || dot < LastSeparator(path))
    return CString();
  CString extension = path.Mid(dot);
  extension.MakeUpper();
  return extension;
}

CString BaseName(const CString& path)
{
  CString name = path.Mid(LastSeparator(path) + 1);
  const int dot = name.ReverseFind(L'.');
  // Only the last extension is dropped: "site.v2.tn3" gives "site.v2".
  return dot < 0 ? name : name.Left(dot);
}

std::uint32_t ExtensionFlags(const CString& ext, bool& isProject)
{
  isProject = false;
  if (HoldsAny(ext, {L"TN3", L"RD3", L"PL3"}))
    return SendFile_GradingSurface;
  if (Holds(ext, L"GD3"))
    return SendFile_AsBuiltSurface;
  if (Holds(ext, L"PT3"))
    return SendFile_PointData;
  if (Holds(ext, L"GC3"))
    return SendFile_ControlData;
  if (Holds(ext, L"LN3"))
    return SendFile_LineworkData;
  isProject = Holds(ext, L"QJ3");
  return 0;
}

std::uint32_t HeaderFlags(const qj3def_FileHeader& h)
{
  std::uint32_t flags = 0;
  // Alignments count twice: a header with one alignment and nothing else yields both the grading
  // and the steering flag.
  const std::uint32_t alignments = h.Count(kAlignmentsBlock);
  if (h.Count(kTinsBlock) || alignments || h.Count(kPlanesBlock))
    flags |= SendFile_GradingSurface;
  if (alignments)
    flags |= SendFile_SteeringSurface;
  if (h.Count(kGridsBlock))
    flags |= SendFile_AsBuiltSurface;
  if (h.Count(kPointsBlock))
    flags |= SendFile_PointData;
  if (h.Count(kCalibrationBlock))
    flags |= SendFile_ControlData;
  if (h.Count(kPLinesBlock))
    flags |= SendFile_LineworkData;
  return flags;
}

std::uint32_t SelectedDataFlags(CQJ3File& data)
{
  std::uint32_t flags = 0;
  if (!data.Surfaces().empty())
    flags |= SendFile_GradingSurface;
  if (data.NumberOfAlignments())
    flags |= SendFile_SteeringSurface;
  if (data.NumberOfGrids())
    flags |= SendFile_AsBuiltSurface;
  if (data.NumberOfPoints(qjfile_AllLayers, 0))
    flags |= SendFile_PointData;
  auto& transformation = data.Transformation();
  // A projection in use counts as control data even when the transformation has no points.
  if (transformation.NumberOfPoints() > 0 || transformation.IsProjectionUsed())
    flags |= SendFile_ControlData;
  if (data.NumberOfPLines(qjfile_AllLayers, 0))
    flags |= SendFile_LineworkData;
  return flags;
}

CString SafeFileComponent(const CString& text)
{
  // Cut first, then replaced one character for one, so the result never exceeds 200 characters.
  // For example, "..\a" becomes "_._a": only a dot in first place is replaced.
  CString safe = text.Left(200);
  for (int i = 0; i < safe.GetLength(); ++i) {
    const wchar_t c = safe[i];
    if (c < 0x20 || c == 0x7F || wcschr(L"\\/:*?\"<>|", c) || (i == 0 && c == L'.'))
      safe.SetAt(i, L'_');
  }
  return safe.IsEmpty() ? CString(L"_") : safe;
}

CString CopyName(const CString& name, const CString& sender, const SYSTEMTIME* local)
{
  // "Plan" from "Cab" on 5 March 2024 at 14:07:09 becomes "Plan(Cab_05032024_140709)". With a null
  // time these defaults give "Plan(Cab_00000_-1-1-1)".
  int day = 0, month = 0, year = 0, hour = -1, minute = -1, second = -1;
  if (local) {
    day = local->wDay;
    month = local->wMonth;
    year = local->wYear;
    hour = local->wHour;
    minute = local->wMinute;
    second = local->wSecond;
  }
  CString text;
  text.Format(L"%s(%s_%02i%02i%i_%02i%02i%02i)", name.GetString(), sender.GetString(), day, month, year, hour,
              minute, second);
  // Cleaning the finished text covers both the name and the sender, and the length limit applies
  // to the whole.
  return SafeFileComponent(text);
}

CString SenderName(const CString& ownName)
{
  CString sender = ownName;
  sender.Remove(L':');
  return sender;
}

ProgressStep ProgressFor(unsigned percent, bool cancelled)
{
  ProgressStep step;
  if (percent == 100) {
    // The position keeps its default of 0, so completion sets the bar back to the start instead of
    // leaving it full.
    step.setPosition = true;
    step.text = IDS_XFER_COMPLETED;
    step.ends = true;
  } else if (percent == 0) {
    // A report of 0 ends the transfer rather than starting it; the bar is left where it was, and
    // `cancelled` only selects the text.
    step.text = cancelled ? IDS_XFER_CANCELLED : IDS_XFER_FAILED;
    step.ends = true;
  } else {
    step.setPosition = true;
    step.position = static_cast<int>(percent);
    step.text = IDS_XFER_TRANSFERRING;
  }
  return step;
}

bool ReadFileBytes(const CString& path, std::vector<std::uint8_t>& bytes, std::uint64_t limit)
{
  bytes.clear();
  // Sharing only for reading means the open fails while another process has the file open for
  // writing, and no new writer can open it until the handle closes.
  HANDLE file = ::CreateFileW(path.GetString(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  LARGE_INTEGER size{};
  // The size is checked before any memory is reserved; a file of exactly `limit` bytes is
  // accepted, and an empty one succeeds with no bytes.
  bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart >= 0 && static_cast<std::uint64_t>(size.QuadPart) <= limit;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (ok && done < bytes.size()) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
      // Reading nothing before the expected size is reached counts as failure, which also keeps
      // the loop from running forever.
      ok = ::ReadFile(file, bytes.data() + done, want, &got, nullptr) && got > 0;
      done += got;
    }
  }
  ::CloseHandle(file);
  if (!ok)
    bytes.clear();
  return ok;
}

bool WriteExclusiveFile(const CString& path, const std::vector<std::uint8_t>& bytes)
{
  // CREATE_NEW fails if the path exists, and that failure returns before the delete below, so a
  // file already there is neither overwritten nor removed.
  HANDLE file = ::CreateFileW(path.GetString(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_OWNER_ONLY, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    ok = ::WriteFile(file, bytes.data() + done, want, &wrote, nullptr) && wrote > 0;
    done += wrote;
  }
  // CloseHandle stands first so that it runs even after a failed write; in the other order &&
  // would skip it and leave the handle open during the delete. A failed close also counts as a
  // failed write.
  ok = ::CloseHandle(file) && ok;
  if (!ok)
    ::DeleteFileW(path.GetString());
  return ok;
}

} // namespace site_transfer
