/*
 * Collects report text in memory, shows it in an edit control and writes it to a file the user
 * picks. AddText has to fill m_report before the dialog opens, because OnInitDialog copies it into
 * the edit just once. The save button leaves the dialog open, so a report can be saved again; the
 * close button ends it.
 */
#include "pemrin/ReportViewerDlg.h"

#include "pemrin/ControlFonts.h"
#include "pemrin/PemrinStrings.h"
#include "platform/base/AtomicFile.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/mfc/WndAs.h"

#include <string>

namespace {

constexpr UINT kReportTemplate = 10011;
constexpr UINT kReportEdit = 10056;
constexpr UINT kSaveButton = 10050;
constexpr UINT kCloseButton = 10040;

} // namespace

BEGIN_MESSAGE_MAP(CReportViewerDlg, VU21GenericDlg)
ON_BN_CLICKED(kSaveButton, &CReportViewerDlg::OnOK)
ON_BN_CLICKED(kCloseButton, &CReportViewerDlg::OnCancel)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CReportViewerDlg::CReportViewerDlg(CWnd* parent) : VU21GenericDlg(kReportTemplate, parent, 0) {}

CReportViewerDlg::~CReportViewerDlg() = default;

// A null pointer adds nothing but still returns 1. A report of exactly 32000 characters still
// accepts text, one of 32001 does not.
int CReportViewerDlg::AddText(const wchar_t* text)
{
  if (m_report.GetLength() > kTextLimit)
    return 0;
  m_report += text ? text : L"";
  return 1;
}

BOOL CReportViewerDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  // The size is in tenths of a point, so 90 gives 9 points. The font is a member because the edit
  // goes on using it after this method returns.
  m_font.CreatePointFont(90, _V21DefaultFont());
  CEdit* edit = platform::mfc::WndAs<CEdit>(::GetDlgItem(m_hWnd, kReportEdit));
  if (edit)
    edit->SetFont(&m_font);
  SetOKCancelButtons(kSaveButton, kCloseButton);
  if (edit) {
    edit->SetTabStops(5);
    edit->SetWindowText(m_report);
    if (m_readOnly)
      edit->SetReadOnly(TRUE);
  }
  if (OkButton())
    OkButton()->Update(PemrinString(10021), static_cast<COLORREF>(-1), static_cast<COLORREF>(-1),
                       static_cast<COLORREF>(-1), nullptr, static_cast<COLORREF>(-1), TRUE);
  return TRUE;
}

void CReportViewerDlg::OnOK()
{
  CFileDialog save(FALSE, L"txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, PemrinString(10138), this);
  if (save.DoModal() != IDOK)
    return;
  // This first call only measures. The explicit length keeps a terminating null out of the count;
  // an empty report gives 0 and so an empty file.
  const int size =
      ::WideCharToMultiByte(CP_ACP, 0, m_report, m_report.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0)
    ::WideCharToMultiByte(CP_ACP, 0, m_report, m_report.GetLength(), bytes.data(), size, nullptr, nullptr);
  // Saved whole or not at all: a save cut short leaves the file an earlier save wrote.
  platform::WriteFileAtomically(save.GetPathName().GetString(), bytes);
}

void CReportViewerDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CReportViewerDlg::OnDestroy()
{
  VU21GenericDlg::OnDestroy();
  m_font.DeleteObject();
}
