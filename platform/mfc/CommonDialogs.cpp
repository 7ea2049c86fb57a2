/*
 * Runs the standard file, colour and print dialogs by filling a window-layer structure, passing it
 * to the matching call and reading the answer back from it. The derived constructors prepare
 * m_ofn, m_cc or m_pd, DoModal adds the owner window, and most getters decode what the last call
 * left there. The file structure points into buffers of its own object, which must stay in place.
 * The print dialog also owns the handles in m_pd and replaces them between runs.
 */
#include "platform/mfc/CommonDialogs.h"

#include "platform/gui/GdiPrint.h"

#include <algorithm>
#include <cwchar>

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)

namespace {

// Room for a multiple choice: a folder and many names.
constexpr size_t kMultiSelectChars = 32 * 1024;

// "A|*.a|B|*.b||" into the window layer's "A\0*.a\0B\0*.b\0\0".
std::vector<wchar_t> ConvertFilter(LPCTSTR filter)
{
  std::vector<wchar_t> out;
  if (!filter || !*filter)
    return out;
  for (const wchar_t* p = filter; *p; ++p)
    out.push_back(*p == L'|' ? L'\0' : *p);
  // Two nulls are added even after closing bars, so a filter written without "||" still ends
  // correctly.
  out.push_back(L'\0');
  out.push_back(L'\0');
  return out;
}

CString NameOfPath(const CString& path)
{
  // ReverseFind gives -1 when there is no separator, so Mid(0) then returns the whole string.
  int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
  return path.Mid(slash + 1);
}

} // namespace

CCommonDialog::CCommonDialog(CWnd* pParentWnd)
{
  m_pParentWnd = pParentWnd;
}

HWND CCommonDialog::OwnerWindow() const
{
  CWnd* owner = GetSafeOwner(m_pParentWnd);
  return SafeHwnd(owner);
}

// ---------------------------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog)
{
  m_filter = ConvertFilter(lpszFilter);
  m_defExt = lpszDefExt ? lpszDefExt : L"";
  m_fileName.assign((dwFlags & OFN_ALLOWMULTISELECT) ? kMultiSelectChars : MAX_PATH, L'\0');
  if (lpszFileName) {
    // One character is held back so that the zero-filled buffer stays terminated; a longer name is
    // cut.
    size_t n = std::min(std::wcslen(lpszFileName), m_fileName.size() - 1);
    std::copy_n(lpszFileName, n, m_fileName.begin());
  }
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.data();
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrFile = m_fileName.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_fileName.size());
  m_ofn.lpstrFileTitle = m_fileTitle;
  m_ofn.nMaxFileTitle = MAX_PATH;
  m_ofn.lpstrDefExt = lpszDefExt ? static_cast<LPCWSTR>(m_defExt) : nullptr;
  // With OFN_EXPLORER a multiple choice comes back separated by nulls, the form GetNextPathName
  // splits.
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
}

INT_PTR CFileDialog::DoModal()
{
  m_ofn.hwndOwner = OwnerWindow();
  BOOL ok = m_bOpenFileDialog ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
  return m_ofn.lpstrFile ? CString(m_ofn.lpstrFile) : CString();
}

CString CFileDialog::GetFileName() const
{
  if (!m_ofn.lpstrFile || !m_ofn.lpstrFile[0])
    return CString();
  return NameOfPath(GetPathName());
}

CString CFileDialog::GetFileExt() const
{
  CString name = GetFileName();
  // Only the last dot counts: "a.tar.gz" gives "gz" here and "a.tar" as the title.
  int dot = name.ReverseFind(L'.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
  CString name = GetFileName();
  int dot = name.ReverseFind(L'.');
  return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const
{
  CString path = GetPathName();
  // A null just before nFileOffset marks a multiple choice. For "C:\pics", null, "a.png" the
  // offset is 8 and character 7 is null; for the single path "C:\pics\a.png" character 7 is the
  // backslash.
  if (GetStartPosition() && m_ofn.nFileOffset > 0 && m_ofn.lpstrFile[m_ofn.nFileOffset - 1] == L'\0')
    return path; // a multiple choice starts with its folder
  int slash = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
  if (slash < 0)
    return CString();
  // A file directly under the root, such as "/a.txt", has its slash at 0 and would otherwise give
  // an empty folder.
  return slash == 0 ? CString(L"/") : path.Left(slash);
}

BOOL CFileDialog::GetReadOnlyPref() const
{
  return (m_ofn.Flags & OFN_READONLY) ? TRUE : FALSE;
}

POSITION CFileDialog::GetStartPosition() const
{
  if (!m_ofn.lpstrFile || !m_ofn.lpstrFile[0])
    return nullptr;
  // The position is a pointer into the file buffer, so it must not be used after another DoModal.
  return reinterpret_cast<POSITION>(m_ofn.lpstrFile);
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
  const wchar_t* p = reinterpret_cast<const wchar_t*>(pos);
  const wchar_t* buffer = m_ofn.lpstrFile;
  if (!p || !buffer) {
    pos = nullptr;
    return CString();
  }
  bool multi = m_ofn.nFileOffset > 0 && buffer[m_ofn.nFileOffset - 1] == L'\0';
  if (!multi) {
    pos = nullptr;
    return CString(buffer);
  }
  // The first position points at the folder, so the walk moves on to the first name.
  if (p == buffer)
    p = buffer + m_ofn.nFileOffset;
  CString folder(buffer);
  CString name(p);
  // Steps over the name and its null; a second null there ends the list.
  p += std::wcslen(p) + 1;
  pos = *p ? reinterpret_cast<POSITION>(const_cast<wchar_t*>(p)) : nullptr;
  bool endsWithSeparator = !folder.IsEmpty() && (folder.Right(1) == L"/" || folder.Right(1) == L"\\");
  return endsWithSeparator ? folder + name : folder + L"/" + name;
}

// ---------------------------------------------------------------------------------------------

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd)
{
  m_cc.lStructSize = sizeof m_cc;
  m_cc.lpCustColors = GetSavedCustomColors();
  m_cc.Flags = dwFlags;
  m_cc.rgbResult = clrInit;
  // Zero is also the default argument, so it requests no starting colour. SetCurrentColor sets the
  // flag even for black.
  if (clrInit != 0)
    m_cc.Flags |= CC_RGBINIT;
}

INT_PTR CColorDialog::DoModal()
{
  m_cc.hwndOwner = OwnerWindow();
  return ChooseColorW(&m_cc) ? IDOK : IDCANCEL;
}

COLORREF CColorDialog::GetColor() const
{
  return m_cc.rgbResult;
}

void CColorDialog::SetCurrentColor(COLORREF clr)
{
  m_cc.rgbResult = clr;
  m_cc.Flags |= CC_RGBINIT;
}

COLORREF* PASCAL CColorDialog::GetSavedCustomColors()
{
  static COLORREF colors[16] = {
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  return colors;
}

// ---------------------------------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bPrintSetupOnly(bPrintSetupOnly)
{
  m_pd.lStructSize = sizeof m_pd;
  m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0u);
  m_pd.nCopies = 1;
  m_pd.nMinPage = 1;
  m_pd.nMaxPage = 0xFFFF;
  m_pd.nFromPage = 1;
  m_pd.nToPage = 0xFFFF;
}

CPrintDialog::~CPrintDialog()
{
  DeletePrinterDC();
  if (m_pd.hDevNames)
    ::GlobalFree(m_pd.hDevNames);
}

void CPrintDialog::DeletePrinterDC()
{
  if (m_pd.hDC)
    ::DeleteDC(m_pd.hDC);
  // Cleared because this runs again before each new dialog and in the destructor.
  m_pd.hDC = nullptr;
}

void CPrintDialog::OfferOutput()
{
  if (m_pd.hDevNames)
    ::GlobalFree(m_pd.hDevNames);
  const std::wstring output = m_strOutput.IsEmpty() ? platform::gui::DefaultPdfOutput(nullptr)
                                                    : std::wstring(m_strOutput.GetString());
  m_pd.hDevNames = platform::gui::CreateDevNames(platform::gui::kPdfPrinterName, output.c_str());
}

void CPrintDialog::TakeOutput()
{
  std::wstring device, output;
  if (platform::gui::ReadDevNames(m_pd.hDevNames, device, output))
    m_strOutput = output.c_str();
}

INT_PTR CPrintDialog::DoModal()
{
  // The previous DC has to go before PrintDlgW stores a new one in the same field.
  DeletePrinterDC();
  OfferOutput();
  m_pd.hwndOwner = OwnerWindow();
  if (!::PrintDlgW(&m_pd))
    return IDCANCEL;
  // Must precede CreatePrinterDC, which opens its DC on m_strOutput.
  TakeOutput();
  // PrintDlgW returns a DC only when PD_RETURNDC was set, so its presence tells whether the caller
  // wants one.
  if (m_pd.hDC) { // the DC on this dialog's paper and resolution
    DeletePrinterDC();
    m_pd.hDC = CreatePrinterDC();
  }
  return IDOK;
}

BOOL CPrintDialog::GetDefaults()
{
  DeletePrinterDC();
  if (m_pd.hDevNames)
    ::GlobalFree(m_pd.hDevNames);
  // PD_RETURNDEFAULT requires this handle to be null on entry.
  m_pd.hDevNames = nullptr;
  const DWORD flags = m_pd.Flags;
  m_pd.Flags |= PD_RETURNDEFAULT;
  const BOOL ok = ::PrintDlgW(&m_pd);
  // Restored on failure too, so that a later DoModal shows the dialog instead of returning the
  // defaults.
  m_pd.Flags = flags;
  // An output file already set takes precedence over the default one.
  if (ok && m_strOutput.IsEmpty())
    TakeOutput();
  return ok;
}

namespace {

CString DevNamesText(HGLOBAL devNames, bool device)
{
  std::wstring deviceName, output;
  if (!platform::gui::ReadDevNames(devNames, deviceName, output))
    return CString();
  return CString((device ? deviceName : output).c_str());
}

} // namespace

CString CPrintDialog::GetDeviceName() const
{
  return DevNamesText(m_pd.hDevNames, true);
}

CString CPrintDialog::GetDriverName() const
{
  return m_pd.hDevNames ? CString(L"pdf") : CString();
}

CString CPrintDialog::GetPortName() const
{
  // The name comes from m_strOutput, not the names block, so a change made by the caller shows
  // here at once.
  return m_pd.hDevNames ? m_strOutput : CString();
}

HDC CPrintDialog::CreatePrinterDC()
{
  if (!m_pd.hDevNames || m_strOutput.IsEmpty())
    return nullptr;
  return platform::gui::CreatePdfDC(m_strOutput, m_paperWidthMm, m_paperHeightMm, m_dpi);
}
