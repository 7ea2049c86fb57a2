/*
 * Offers the language libraries found in a folder as flag cells and swaps the application's
 * resource module for the chosen one. OnInitDialog fills m_entries, lays out the cells and marks
 * the current language; from then on m_selected, an index into m_entries or -1, links painting,
 * pen and keys. Input moves only that index, and no language is loaded until OnOK. OnOK releases
 * the old library, tries the landscape variant, then the plain one, and passes what it loaded to
 * Adopt; when nothing is adopted, RestoreBuiltIn sets the state the getters report.
 */
#include "pemrin/LanguageSelectionDlg.h"
#include "pemrin/AudioReporter.h"

#include "pemrin/ControlFonts.h"
#include "pemrin/LanguageSelectionIds.h"
#include "pemrin/PemrinStrings.h"
#include "pemrin/V21MessageBox.h"
#include "platform/base/File.h"
#include "platform/base/Module.h"
#include "platform/gui/Bitmap.h"
#include "platform/mfc/WaitCursor.h"
#include "zentha/DrawingHelpers.h"
#include "zentha/FilePaths.h"
#include "zentha/VersionInfo.h"

namespace {

constexpr UINT kTemplate = IDD_LANGUAGE_SELECTION;
constexpr UINT kOk = IDC_LANGUAGE_OK;
constexpr UINT kCancel = IDC_LANGUAGE_CANCEL;
constexpr UINT kUnknownFlag = 10211;
constexpr UINT kLibraryFlag = 10213;
constexpr int kCellWidth = 75;
constexpr int kCellHeight = 55;
constexpr int kFrameWidth = 4;

// This library's module, whose resources hold the flags.
HINSTANCE OwnModule()
{
  // Taking the module from the address of a function in it finds the flags whatever
  // AfxSetResourceHandle has made current.
  return platform::ModuleOfAddress(reinterpret_cast<const void*>(&OwnModule));
}

// The name with "_LSC.dll" in place of its ".dll".
CString LandscapeName(const CString& fileName)
{
  // resourcesDEU.dll becomes resourcesDEU_LSC.dll; a name without the ending just gets the suffix
  // added, so an empty one gives _LSC.dll.
  CString name = fileName;
  if (name.Right(4).CompareNoCase(L".dll") == 0)
    name = name.Left(name.GetLength() - 4);
  return name + L"_LSC.dll";
}

} // namespace

BEGIN_MESSAGE_MAP(CLanguageSelectionDlg, VU21GenericDlg)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
ON_BN_CLICKED(kOk, &CLanguageSelectionDlg::OnOK)
ON_BN_CLICKED(kCancel, &CLanguageSelectionDlg::OnCancel)
END_MESSAGE_MAP()

CLanguageSelectionDlg::CLanguageSelectionDlg(HINSTANCE resourceHandle, CString folder, CString resourceFile,
                                             UINT captionId, CString versionPrefix, CWnd* parent, UINT flags)
    : VU21GenericDlg(kTemplate, parent, flags), m_resourceHandle(resourceHandle), m_folder(folder),
      m_resourceFile(resourceFile), m_captionId(captionId), m_versionPrefix(versionPrefix)
{
}

CLanguageSelectionDlg::~CLanguageSelectionDlg() = default;

const std::map<CString, LanguageInfo>& CLanguageSelectionDlg::MapLanguageResourceToCountry()
{
  // Keys are upper case because the look-up is case-sensitive and GetIDfromLanguageFileName
  // returns upper case. The table is built on the first call and shared by later ones.
  static const std::map<CString, LanguageInfo> table = {
      {L"BRA", {17, L"Brazilian"}},  {L"CHS", {20, L"Chinese"}},
      {L"CSY", {1, L"Czech"}},       {L"DAN", {19, L"Danish"}},
      {L"DAE", {22, L"Austrian"}},   {L"DEU", {5, L"German"}},
      {L"ELL", {21, L"Greek"}},      {L"ENA", {14, L"Australian English"}},
      {L"ENG", {15, L"English"}},    {L"ESP", {11, L"Spanish"}},
      {L"FIN", {3, L"Finnish"}},     {L"FRC", {29, L"Canadian French"}},
      {L"FRE", {4, L"French"}},      {L"IND", {26, L"Indonesian"}},
      {L"ISL", {6, L"Icelandic"}},   {L"ITA", {7, L"Italian"}},
      {L"JAP", {13, L"Japanese"}},   {L"KOR", {25, L"Korean"}},
      {L"LIT", {27, L"Lithuanian"}}, {L"MON", {28, L"Mongolian"}},
      {L"NLD", {2, L"Dutch"}},       {L"NOR", {8, L"Norwegian"}},
      {L"PLK", {9, L"Polish"}},      {L"POR", {16, L"Portuguese"}},
      {L"RUS", {10, L"Russian"}},    {L"SVE", {12, L"Swedish"}},
      {L"THA", {23, L"Thai"}},       {L"TUR", {18, L"Turkish"}},
      {L"VIT", {24, L"Vietnamese"}},
  };
  return table;
}

void CLanguageSelectionDlg::PopulateFlagMap()
{
  // Ids of bitmaps in this module. PLK and POL share one flag; OnPaint falls back to kUnknownFlag
  // for a code not listed here.
  m_flags = {{L"BRA", 10206},           {L"CHS", 10209}, {L"CSY", 10009}, {L"DAN", 10203}, {L"DAE", 10214},
             {L"DEU", 10011},           {L"ELL", 10210}, {L"ENA", 10205}, {L"ENG", 10010}, {L"ESP", 10012},
             {L"FIN", 10202},           {L"FRC", 10315}, {L"FRE", 10013}, {L"IND", 10197}, {L"ISL", 10014},
             {L"ITA", 10016},           {L"JAP", 10017}, {L"KOR", 10198}, {L"LIT", 10314}, {L"MON", 10313},
             {L"NLD", 10018},           {L"NOR", 10201}, {L"PLK", 10019}, {L"POR", 10207}, {L"RUS", 10015},
             {L"SVE", 10020},           {L"THA", 10200}, {L"TUR", 10208}, {L"VIT", 10199}, {L"POL", 10019},
             {L"UNKNOWN", kUnknownFlag}};
}

CString CLanguageSelectionDlg::GetIDfromLanguageFileName(const CString& fileName)
{
  const qelv_util::CFilePath path(fileName);
  const CString ext = path.Extension();
  if (ext.CompareNoCase(L"dll") != 0)
    return CString();
  CString name = path.FileName();
  if (name.IsEmpty())
    name = path.FileNameOnly() + L"." + ext;
  // The code lies between the nine characters of "resources" and the dot or the _LSC suffix. In
  // resourcesDEU_LSC.dll, "dll" starts at 17, so end is 16, then 12 where _lsc starts, and Mid(9,
  // 3) gives DEU.
  int end = name.Find(ext) - 1;
  CString lower = name;
  lower.MakeLower();
  const int lsc = lower.Find(L"_lsc");
  if (lsc > 0 && lsc < end)
    end = lsc;
  // resources.dll has its dot at 9, so it carries no code and the result is empty.
  if (end <= 9)
    return CString();
  CString code = name.Mid(9, end - 9);
  code.MakeUpper();
  return code;
}

Zentha_language CLanguageSelectionDlg::GetCountry(const CString& fileName)
{
  const CString code = GetIDfromLanguageFileName(fileName);
  if (code.IsEmpty())
    return ZENTHA_LANGUAGE_DEFAULT;
  const auto& table = MapLanguageResourceToCountry();
  const auto found = table.find(code);
  return found == table.end() ? 0 : found->second.language;
}

CString CLanguageSelectionDlg::GetLanguageName(const CString& fileName)
{
  const auto& table = MapLanguageResourceToCountry();
  const auto found = table.find(GetIDfromLanguageFileName(fileName));
  return found == table.end() ? CString() : found->second.name;
}

HBITMAP CLanguageSelectionDlg::GetFlagFromLanguageDLL(const CString& fileName)
{
  HMODULE library = ::LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!library)
    return nullptr;
  // LoadBitmapW creates a GDI object of its own, so the bitmap outlives the library freed next.
  HBITMAP flag = ::LoadBitmapW(library, MAKEINTRESOURCE(kLibraryFlag));
  ::FreeLibrary(library);
  if (!flag)
    flag = ::LoadBitmapW(OwnModule(), MAKEINTRESOURCE(kUnknownFlag));
  return flag;
}

BOOL CLanguageSelectionDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  // The order matters: the grid needs the entries, and the highlight needs both the entries and
  // their cells to draw its frame.
  FindLanguages();
  CalculateGrid();
  PopulateFlagMap();
  HighlightCurrentLanguage();
  // The cells are no controls: the dialog itself takes the keys.
  SetFocus();
  return FALSE;
}

bool CLanguageSelectionDlg::VersionMatches(const CString& path) const
{
  qelv_util::VersionInfo version;
  // A file without version information is refused even when the prefix is empty.
  if (!version.InitVersionInfo(path))
    return false;
  return version.GetFileVersion().Find(m_versionPrefix) == 0 || m_versionPrefix.IsEmpty();
}

void CLanguageSelectionDlg::FindLanguages()
{
  CWaitCursor wait;
  m_entries.clear();
  WIN32_FIND_DATAW found{};
  HANDLE find = ::FindFirstFileW(m_folder + L"resources*.dll", &found);
  bool english = false;
  if (find != INVALID_HANDLE_VALUE) {
    // A continue in this loop jumps to the FindNextFileW condition, so a skipped file does not
    // stall the search.
    do {
      const CString file = found.cFileName;
      if (!VersionMatches(m_folder + file))
        continue;
      CString lower = file;
      lower.MakeLower();
      if (lower.Find(L".dll") < 1)
        continue;
      if (lower.Find(L"_lsc") >= 0 && !HandheldSupportsLandscape())
        continue;
      CString code = GetIDfromLanguageFileName(lower);
      code.MakeUpper();
      if (code.IsEmpty())
        continue;
      english = english || code == L"ENG";
      bool known = false;
      // resourcesDEU.dll and resourcesDEU_LSC.dll both yield DEU and must share one cell.
      for (const LanguageEntry& e : m_entries)
        known = known || e.code == code;
      if (!known)
        m_entries.push_back(LanguageEntry{code, CRect()});
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
  }
  // Keeps the list from being empty. English needs no library of its own, as OnOK falls back to
  // the built-in resources.
  if (!english)
    m_entries.push_back(LanguageEntry{L"ENG", CRect()});
}

void CLanguageSelectionDlg::CalculateGrid()
{
  // In a 480 x 400 client with 7 entries and no task bar to subtract, usable is 360, which gives 5
  // columns and 2 rows, a horizontal gap of 105 / 10 = 10 and a vertical gap of 250 / 3 = 83.
  // Entry 6 falls in column 1, row 1, with its left edge at 75 + 3 * 10 = 105 and its top at 55 +
  // 2 * 83 = 221.
  CRect client;
  GetClientRect(&client);
  int usable = client.Height() - 40;
  if (_handheldVersion() == 9)
    usable -= _taskbarheight();
  m_columns = client.Width() > usable ? 5 : 3;
  // At least 1, so that k is not 0 as a divisor below, even without entries.
  const int n = std::max(1, static_cast<int>(m_entries.size()));
  m_rows = (n + m_columns - 1) / m_columns;
  const int k = n < m_columns ? n : m_columns;
  m_hGap = (client.Width() - k * kCellWidth) / (2 * k);
  m_vGap = (usable - m_rows * kCellHeight) / (m_rows + 1);
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const int c = static_cast<int>(i) % m_columns;
    const int r = static_cast<int>(i) / m_columns;
    const int left = kCellWidth * c + (2 * c + 1) * m_hGap;
    const int top = kCellHeight * r + (r + 1) * m_vGap;
    m_entries[i].cell = CRect(left, top, left + kCellWidth, top + kCellHeight);
  }
}

void CLanguageSelectionDlg::OnPaint()
{
  CPaintDC dc(this);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  HINSTANCE own = OwnModule();
  for (const LanguageEntry& e : m_entries) {
    const auto flag = m_flags.find(e.code);
    const UINT id = flag == m_flags.end() ? kUnknownFlag : flag->second;
    HBITMAP bitmap = ::LoadBitmapW(own, MAKEINTRESOURCE(id));
    if (!bitmap)
      continue;
    // A bitmap still selected into a device context cannot be deleted, so the old one goes back
    // before DeleteObject.
    HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), bitmap);
    dc.BitBlt(e.cell.left, e.cell.top, e.cell.Width(), e.cell.Height(), &memory, 0, 0, SRCCOPY);
    ::SelectObject(memory.GetSafeHdc(), old);
    ::DeleteObject(bitmap);
  }
  if (m_selected >= 0)
    DrawSelectionRect(m_selected, kFrameColour);
}

void CLanguageSelectionDlg::DrawSelectionRect(int index, COLORREF colour)
{
  if (index < 0 || index >= static_cast<int>(m_entries.size()))
    return;
  CClientDC dc(this);
  CRect frame = m_entries[static_cast<size_t>(index)].cell;
  frame.InflateRect(kFrameWidth, kFrameWidth);
  CPen pen(PS_SOLID, kFrameWidth, colour);
  CPen* oldPen = dc.SelectObject(&pen);
  CGdiObject* oldBrush = dc.SelectStockObject(HOLLOW_BRUSH);
  dc.Rectangle(&frame);
  dc.SelectObject(oldBrush);
  // The pen must leave the device context before its destructor deletes it.
  dc.SelectObject(oldPen);
}

void CLanguageSelectionDlg::HighlightLanguage(const CString& code)
{
  // Painting over the old frame in the background colour is what removes it, since
  // Invalidate(FALSE) below erases nothing.
  DrawSelectionRect(m_selected, GetBkColor());
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].code == code) {
      m_selected = static_cast<int>(i);
      DrawSelectionRect(m_selected, _complementarycolor(kFrameColour));
      Invalidate(FALSE);
      return;
    }
}

void CLanguageSelectionDlg::HighlightCurrentLanguage()
{
  // resources.dll and an empty name stand for the built-in English; otherwise characters 9 to 11
  // are the code, DEU in resourcesDEU.dll. When no entry has that code, m_selected stays -1.
  CString code = L"ENG";
  if (!m_resourceFile.IsEmpty() && m_resourceFile != L"resources.dll")
    code = m_resourceFile.Mid(9, 3);
  HighlightLanguage(code);
}

void CLanguageSelectionDlg::Select(int index)
{
  if (index >= 0 && index < static_cast<int>(m_entries.size()))
    HighlightLanguage(m_entries[static_cast<size_t>(index)].code);
}

void CLanguageSelectionDlg::MoveSelectedIndex(int step)
{
  Select(m_selected + step);
}

void CLanguageSelectionDlg::OnLButtonDown(UINT flags, CPoint point)
{
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].cell.PtInRect(point)) {
      Select(static_cast<int>(i));
      return;
    }
  VU21GenericDlg::OnLButtonDown(flags, point);
}

BOOL CLanguageSelectionDlg::PreTranslateMessage(MSG* pMsg)
{
  if (pMsg->message == WM_KEYDOWN) {
    const int count = static_cast<int>(m_entries.size());
    switch (pMsg->wParam) {
    // Enter and Escape end here: the base would run OK or Cancel a second time (a second OK
    // frees the library just adopted and loads it again).
    case VK_RETURN:
      OnOK();
      return TRUE;
    case VK_ESCAPE:
      OnCancel();
      return TRUE;
    case VK_LEFT:
      // Left and right stay within the row: with 5 columns, index 5 does not go back to 4.
      if (m_selected >= 0 && m_selected % m_columns != 0)
        MoveSelectedIndex(-1);
      break;
    case VK_UP:
      if (m_selected - m_columns >= 0)
        MoveSelectedIndex(-m_columns);
      break;
    case VK_RIGHT:
      if (m_selected < 0)
        Select(0);
      else if (m_selected % m_columns != m_columns - 1 && m_selected + 1 < count)
        MoveSelectedIndex(1);
      break;
    case VK_DOWN:
      if (m_selected < 0)
        Select(m_columns - 1);
      else if (m_selected + m_columns < count)
        MoveSelectedIndex(m_columns);
      break;
    default:
      break;
    }
  }
  return VU21GenericDlg::PreTranslateMessage(pMsg);
}

// Takes ownership of the library: on success it stays in m_resourceHandle, on a version mismatch
// it is freed here, so the caller must not use it after false. Null is refused first because
// GetModuleFileNameW would then name the program itself.
bool CLanguageSelectionDlg::Adopt(HINSTANCE library, const CString& fileName, const CString& code)
{
  if (!library)
    return false;
  wchar_t path[4096] = {};
  ::GetModuleFileNameW(library, path, 4096);
  if (!VersionMatches(path)) {
    ::FreeLibrary(library);
    return false;
  }
  m_resourceHandle = library;
  ::AfxSetResourceHandle(library);
  // The spoken reports take their words from the same library.
  CAudioReporter::Instance()->SetResourceModule(path);
  // The plain name is kept even when the landscape library was loaded, because
  // HighlightCurrentLanguage reads the code from it.
  m_resourceFile = fileName;
  const auto& table = MapLanguageResourceToCountry();
  const auto found = table.find(code);
  m_selectedLanguage = found == table.end() ? 0 : found->second.language;
  return true;
}

// Needs a valid m_selected, which indexes m_entries unchecked; OnOK tests it first. False leaves
// nothing loaded, so OnOK can go on to the plain library.
bool CLanguageSelectionDlg::LookForLandscape(const CString& fileName)
{
  if (!HandheldSupportsLandscape() || ::GetSystemMetrics(SM_CXSCREEN) <= ::GetSystemMetrics(SM_CYSCREEN))
    return false;
  HMODULE library = ::LoadLibraryExW(m_folder + LandscapeName(fileName), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  // English may also be stored without a code, as resources_LSC.dll, which is tried last.
  if (!library && (fileName.IsEmpty() || fileName == L"resources.dll" || fileName == L"resourcesENG.dll")) {
    library = ::LoadLibraryExW(m_folder + L"resourcesENG_LSC.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!library)
      library = ::LoadLibraryExW(m_folder + L"resources_LSC.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  }
  if (!Adopt(library, fileName, m_entries[static_cast<size_t>(m_selected)].code))
    return false;
  CAudioReporter::Instance()->SetResourceModule(LandscapeName(fileName));
  _setLanguageVersion(GetCountry(fileName));
  return true;
}

// Frees nothing: m_resourceHandle must already be released, as OnOK does before it loads.
void CLanguageSelectionDlg::RestoreBuiltIn()
{
  m_resourceFile = L"resources.dll";
  ::AfxSetResourceHandle(::AfxGetInstanceHandle());
  CAudioReporter::Instance()->SetResourceModule(nullptr);
  m_resourceHandle = nullptr;
  m_selectedLanguage = ZENTHA_LANGUAGE_DEFAULT;
}

void CLanguageSelectionDlg::OnOK()
{
  UpdateData(TRUE);
  // Without a valid selection OK does nothing and the dialog stays open.
  if (m_selected < 0 || m_selected >= static_cast<int>(m_entries.size()))
    return;
  const CString code = m_entries[static_cast<size_t>(m_selected)].code;
  CString fileName;
  fileName.Format(L"resources%s.dll", code.GetString());
  // This also frees the handle given to the constructor, so after IDOK the opener must use
  // getResourceHandle and not its old copy. Cancel leaves that handle loaded.
  if (m_resourceHandle) {
    // The built-in resources until another library is adopted.
    ::AfxSetResourceHandle(::AfxGetInstanceHandle());
    ::FreeLibrary(m_resourceHandle);
    m_resourceHandle = nullptr;
  }
  if (LookForLandscape(fileName)) {
    EndDialog(IDOK);
    return;
  }
  HMODULE library = ::LoadLibraryExW(m_folder + fileName, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!library && HandheldSupportsLandscape())
    library = ::LoadLibraryExW(m_folder + LandscapeName(fileName), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!Adopt(library, fileName, code)) {
    // For English a missing library is normal and needs no message.
    if (code != L"ENG") {
      CString text;
      text.Format(PemrinString(10230), GetLanguageName(fileName).GetString());
      V21MessageBox(nullptr, text, MB_OK | MB_ICONSTOP, this);
    }
    RestoreBuiltIn();
  }
  EndDialog(IDOK);
}

void CLanguageSelectionDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CLanguageSelectionDlg::OnDestroy()
{
  VU21GenericDlg::OnDestroy();
}
