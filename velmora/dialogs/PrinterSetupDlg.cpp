#include "velmora/dialogs/PrinterSetupDlg.h"

#include "project/QJ3File.h"

#include <iterator>
#include "velmora/AppSettings.h"
#include "velmora/resources/UnitsPrintResource.h"

BEGIN_MESSAGE_MAP(CPrinterSetupDlg, CDialog)
END_MESSAGE_MAP()

CPrinterSetupDlg::CPrinterSetupDlg(CAppSettings& settings, CQJ3File* project, const CString& comment,
                                   CWnd* pParent)
    : CDialog(static_cast<UINT>(IDD_PRINTER_SETUP), pParent), m_comment(comment), m_settings(&settings),
      m_project(project)
{
}

CPrinterSetupDlg::~CPrinterSetupDlg() = default;

int CPrinterSetupDlg::EntryOfSize(int size)
{
  for (int entry = 0; entry < static_cast<int>(std::size(kFontSizes)); ++entry)
    if (kFontSizes[entry] == size)
      return entry;
  return 2;
}

int CPrinterSetupDlg::SizeOfEntry(int entry)
{
  if (entry < 0 || entry >= static_cast<int>(std::size(kFontSizes)))
    return 10;
  return kFontSizes[entry];
}

void CPrinterSetupDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PS_TEXT_FONT, m_textFont);
  DDX_Control(pDX, IDC_PS_MAP_FONT, m_mapFont);
  DDX_Text(pDX, IDC_PS_COMPANY, m_company);
  DDV_MaxChars(pDX, m_company, kMaxText);
  DDX_Text(pDX, IDC_PS_COMMENT, m_comment);
  DDV_MaxChars(pDX, m_comment, kMaxText);
}

BOOL CPrinterSetupDlg::OnInitDialog()
{
  if (m_project)
    m_comment = m_project->Description();
  m_company = m_settings->printTitleCompany;
  const BOOL result = CDialog::OnInitDialog();
  for (const int size : kFontSizes) {
    CString text;
    text.Format(L"%d", size);
    m_textFont.AddString(text);
    m_mapFont.AddString(text);
  }
  m_textFont.SetCurSel(EntryOfSize(m_settings->printFontSize));
  m_mapFont.SetCurSel(EntryOfSize(m_settings->mapFontSize));
  return result;
}

int CPrinterSetupDlg::MapFontEntry() const
{
  CString shown;
  m_mapFont.GetWindowText(shown);
  const int entry = m_mapFont.FindStringExact(-1, shown);
  return entry == CB_ERR ? -1 : entry;
}

void CPrinterSetupDlg::OnOK()
{
  // A text over the limit is refused with the standard message and the dialog stays open.
  if (!UpdateData(TRUE))
    return;
  if (m_project)
    m_project->SetDescription(m_comment);
  m_settings->printTitleComment = m_comment;
  m_settings->printTitleCompany = m_company;
  m_settings->printFontSize = SizeOfEntry(m_textFont.GetCurSel());
  m_settings->mapFontSize = SizeOfEntry(MapFontEntry());
  EndDialog(IDOK);
}
