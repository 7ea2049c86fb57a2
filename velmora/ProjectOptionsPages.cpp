/*
 * Edits a project's connection record through two property pages and decides what the options
 * command does with the result. Each page holds a pointer to the live record and a full copy taken
 * at construction: data exchange writes straight into the record, change tests compare it with the
 * copy, and Cancel assigns the copy back. Two free functions follow, one choosing between
 * reconnecting and storing, the other turning an enrolment result into a message.
 */
#include "velmora/ProjectOptionsPages.h"

#include "pemrin/enrolment/BootstrapErrors.h"
#include "velmora/AppSettings.h"
#include "velmora/StringManager.h"
#include "velmora/VelmoraApp.h"
#include "velmora/resources/ProjectLinkResource.h"

// ----- QJ3ProjectCommentPage --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(QJ3ProjectCommentPage, ToolTipSimpleControlDecorator<CPropertyPage>)
ON_EN_CHANGE(IDC_PROJECT_COMMENT, &QJ3ProjectCommentPage::OnCommentChange)
END_MESSAGE_MAP()

QJ3ProjectCommentPage::QJ3ProjectCommentPage(TarvelloConnectionParams& record)
    : ToolTipSimpleControlDecorator<CPropertyPage>(static_cast<UINT>(IDD_PROJECT_COMMENT)), m_record(&record),
      m_saved(record)
{
}

void QJ3ProjectCommentPage::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PROJECT_COMMENT, m_record->comment);
}

BOOL QJ3ProjectCommentPage::OnInitDialog()
{
  const BOOL result = ToolTipSimpleControlDecorator<CPropertyPage>::OnInitDialog();
  m_toolTips[IDC_PROJECT_COMMENT] = velmora::ResourceString(IDS_PROJECT_COMMENT_TIP);
  return result;
}

void QJ3ProjectCommentPage::OnCommentChange()
{
  // Runs on each edit of the text, so the record follows the typing; SetModified then enables the
  // sheet's Apply button.
  UpdateData(TRUE);
  SetModified(TRUE);
}

void QJ3ProjectCommentPage::OnOK()
{
  // The framework's default Apply handling calls OnOK too, so this also runs on Apply. The saved
  // copy is not renewed, so Cancel afterwards still goes back to the state at construction.
  UpdateData(TRUE);
}

void QJ3ProjectCommentPage::OnCancel()
{
  *m_record = m_saved;
  // The assignment above restores the whole record, not just the comment, so edits made on the
  // connection page are undone with it.
  SetModified(FALSE);
}

// ----- QJ3ProjectVeskConnectionPage -------------------------------------------------------------

BEGIN_MESSAGE_MAP(QJ3ProjectVeskConnectionPage,
                  AddTimerEventDialogClass<ToolTipSimpleControlDecorator<CPropertyPage>>)
END_MESSAGE_MAP()

QJ3ProjectVeskConnectionPage::QJ3ProjectVeskConnectionPage(TarvelloConnectionParams& record,
                                                           const CString& siteName, int siteState)
    : AddTimerEventDialogClass<ToolTipSimpleControlDecorator<CPropertyPage>>(
          static_cast<UINT>(IDD_PROJECT_VESK_CONNECTION)),
      m_record(&record), m_saved(record)
{
  // Both texts are built once, here; a change of site state while the sheet is open does not reach
  // them.
  m_siteName.Format(velmora::ResourceString(IDS_SITE_NAME_FORMAT), static_cast<LPCWSTR>(siteName));
  m_status.Format(velmora::ResourceString(IDS_CONNECTION_STATUS_FORMAT),
                  static_cast<LPCWSTR>(TarvelloStateText(siteState)));
}

void QJ3ProjectVeskConnectionPage::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  static const int ports[3] = {IDC_PROJECT_PORT_0, IDC_PROJECT_PORT_1, IDC_PROJECT_PORT_2};
  static const int servers[3] = {IDC_PROJECT_SERVER_0, IDC_PROJECT_SERVER_1, IDC_PROJECT_SERVER_2};
  // Three of the record's four servers are shown. The fourth keeps its value, and IsChanged leaves
  // it out too.
  for (int i = 0; i < 3; ++i) {
    DDX_Text(pDX, ports[i], m_record->serverPort[static_cast<std::size_t>(i)]);
    // A range check must follow the exchange of its own control, because a failure puts the focus
    // on the control exchanged last. 65000 passes, 65001 does not. A failed check ends the
    // exchange, so the fields after it are not read.
    DDV_MinMaxInt(pDX, m_record->serverPort[static_cast<std::size_t>(i)], 0, 65000);
  }
  DDX_Text(pDX, IDC_PROJECT_TIMEOUT, m_record->timeout);
  DDV_MinMaxInt(pDX, m_record->timeout, 0, 1000000);
  for (int i = 0; i < 3; ++i)
    DDX_Text(pDX, servers[i], m_record->serverAddress[static_cast<std::size_t>(i)]);
  DDX_Text(pDX, IDC_PROJECT_STATUS, m_status);
  DDX_Text(pDX, IDC_PROJECT_SITE_NAME, m_siteName);
  DDX_Text(pDX, IDC_PROJECT_CLIENT_NAME, m_record->clientName);
}

BOOL QJ3ProjectVeskConnectionPage::OnInitDialog()
{
  return AddTimerEventDialogClass<ToolTipSimpleControlDecorator<CPropertyPage>>::OnInitDialog();
}

void QJ3ProjectVeskConnectionPage::OnOK()
{
  UpdateData(TRUE);
  // The client name is the name this program shows to the site service: it is stored in the
  // settings for the next start, and the projects opened from now on register under it.
  if (CMyVelmoraApp* app = GetTheApp())
    if (CAppSettings* settings = app->Settings())
      settings->localMachineName = m_record->clientName;
  // Set even when there is no application object or settings to store the name in.
  SetTarvelloDefaultClientName(m_record->clientName);
  if (IsChanged())
    SetModified(TRUE);
}

void QJ3ProjectVeskConnectionPage::OnCancel()
{
  *m_record = m_saved;
  SetModified(FALSE);
}

bool QJ3ProjectVeskConnectionPage::IsChanged() const
{
  const TarvelloConnectionParams& a = m_saved;
  const TarvelloConnectionParams& b = *m_record;
  if (a.clientName != b.clientName || a.timeout != b.timeout)
    return true;
  for (std::size_t i = 0; i < 3; ++i)
    if (a.serverAddress[i] != b.serverAddress[i] || a.serverPort[i] != b.serverPort[i])
      return true;
  return false;
}

// ----- The options command's decision and the enrolment's message --------------------------------

ProjectOptionsOutcome DecideProjectOptions(int siteState, bool connectionChanged, bool commentChanged)
{
  // States 4 and 5 count as offline and always give reconnect and store. In state 1 with just the
  // comment changed the result is no reconnect but store; with nothing changed, neither.
  const bool online = siteState != 4 && siteState != 5;
  if (online && !connectionChanged)
    return ProjectOptionsOutcome{false, commentChanged};
  return ProjectOptionsOutcome{true, true};
}

CString RegistrationOutcomeText(int result, const CString& organisation, const CString& serverError,
                                int lastHttpCode)
{
  // Converted once for all branches, since each message contains the error's text.
  const CString error(bootstrap::ErrorCodeToString(result).c_str());
  CString text;
  // Format is variadic: the order and types of the arguments must match the placeholders of each
  // resource string. Code 5 passes a number last where 9 passes a string, so the texts cannot be
  // swapped.
  switch (result) {
  case 10:
    text.Format(velmora::ResourceString(IDS_REGISTRATION_COMPLETE), static_cast<LPCWSTR>(organisation),
                static_cast<LPCWSTR>(error));
    break;
  case 9:
    text.Format(velmora::ResourceString(IDS_REGISTRATION_FAILED_SERVER), static_cast<LPCWSTR>(error),
                static_cast<LPCWSTR>(serverError));
    break;
  case 5:
    text.Format(velmora::ResourceString(IDS_REGISTRATION_FAILED_CODE), static_cast<LPCWSTR>(error),
                lastHttpCode);
    break;
  default:
    text.Format(velmora::ResourceString(IDS_REGISTRATION_FAILED), static_cast<LPCWSTR>(error));
    break;
  }
  return text;
}
