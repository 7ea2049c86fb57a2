/*
 * Turns the user's choice of data into a single file, queues it with the site client and follows
 * that transfer until it ends. Send calls MakeCopy, which picks one of three sources and gives
 * back a path and data flags; Send adds the option flags, submits the file and removes it.
 * m_enables holds which options are live and is worked out again whenever the choice, the file or
 * the set-active check changes. m_transferId ties progress messages and Cancel to the transfer
 * queued last. A single button both sends and cancels, and its caption decides which of the two a
 * click does.
 */
#include "velmora/site/TarvelloFileTransferDlg.h"

#include "project/QJ3FileFormat.h"
#include "project/wizard/QJ3Wizard.h"
#include "project/wizard/QJ3WizardRoute.h"
#include "rigvane/site/SiteMachineClient.h"
#include "tessam/DesignFileBytes.h"
#include "velmora/site/SendToMachinesWizard.h"
#include "velmora/SiteReport.h"
#include "velmora/StringManager.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/SiteTransfersResource.h"
#include "vesk/protocol/TransferItems.h"
#include "zentha/EpochTime.h"
#include "zentha/Paths.h"
#include "platform/mfc/WaitCursor.h"
#include "vesk/data/SiteClients.h"

using namespace site_transfer;
using namespace qelv_vesk;

namespace {

// Other files bigger than this are not sent (the site client copies them whole as well).
constexpr std::uint64_t kOtherFileLimit = std::uint64_t(1) << 31;

// ON_REGISTERED_MESSAGE stores the address of its argument, since the number of a registered
// message is only known at run time. It therefore needs a variable that lives as long as the
// message map, not a plain constant.
const UINT kSendFileProgress = qelv_vesk::CVesk::WM_VESK_SEND_FILE_PROGRESS;

} // namespace

BEGIN_MESSAGE_MAP(CTarvelloFileTransferDlg, CPropertyPage)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_XFER_COMPLETE_PROJECT, &CTarvelloFileTransferDlg::OnChoiceChanged)
ON_BN_CLICKED(IDC_XFER_SELECTED_DATA, &CTarvelloFileTransferDlg::OnChoiceChanged)
ON_BN_CLICKED(IDC_XFER_OTHER_FILE, &CTarvelloFileTransferDlg::OnChoiceChanged)
ON_BN_CLICKED(IDC_XFER_BROWSE, &CTarvelloFileTransferDlg::OnBrowse)
ON_BN_CLICKED(IDC_XFER_SELECT_DATA, &CTarvelloFileTransferDlg::OnSelectProjectData)
ON_BN_CLICKED(IDC_SITE_SEND, &CTarvelloFileTransferDlg::OnSendOrCancel)
ON_BN_CLICKED(IDC_XFER_SET_ACTIVE, &CTarvelloFileTransferDlg::OnOptionChanged)
ON_CBN_SELENDOK(IDC_XFER_FILE_COMBO, &CTarvelloFileTransferDlg::OnOptionChanged)
ON_REGISTERED_MESSAGE(kSendFileProgress, &CTarvelloFileTransferDlg::OnSendFileProgress)
END_MESSAGE_MAP()

CTarvelloFileTransferDlg::CTarvelloFileTransferDlg(std::uint32_t clientId)
    : CPropertyPage(IDD_TARVELLO_FILE_TRANSFER), m_clientId(clientId)
{
}

// Keeps the pointer and not a copy: Send reads the list at the moment of sending, so the vector
// must outlive the page and may still be filled after construction. While the pointer is set,
// m_clientId plays no part.
CTarvelloFileTransferDlg::CTarvelloFileTransferDlg(std::vector<std::uint32_t>* recipients)
    : CPropertyPage(IDD_TARVELLO_DATA_EXPORT), m_recipients(recipients)
{
}

CTarvelloFileTransferDlg::~CTarvelloFileTransferDlg() = default;

qelv_vesk::CVesk* CTarvelloFileTransferDlg::Site()
{
  return CSiteMachineClient::Instance();
}

// Without a site client the result is -1 and the id stays as passed in. Send treats every non-zero
// result alike: nothing was queued, so the button and the followed transfer stay as they were.
long CTarvelloFileTransferDlg::SubmitFile(std::uint32_t& id, const CString& path,
                                          const std::vector<std::uint32_t>& recipients, const CString& message,
                                          std::uint32_t flags)
{
  qelv_vesk::CVesk* site = Site();
  return site ? site->SendFile(id, path.GetString(), recipients, message.GetString(), flags) : -1;
}

CString CTarvelloFileTransferDlg::OwnClientName(qelv_vesk::CVesk* site)
{
  CString name = velmora::ResourceString(IDS_INBOX_UNKNOWN_SENDER);
  if (!site)
    return name;
  // The lock spans both the lookup and the copying of the name into the CString, so the entry is
  // used only while the lists are held.
  qelv_vesk::CVeskListsLock lock(site);
  if (qelv_vesk::CVeskClient* own = site->Clients()->Find(site->ClientId()))
    name = own->GetName().c_str();
  return name;
}

void CTarvelloFileTransferDlg::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  // The value is the zero-based place of the chosen button in its radio group, or -1 when none is
  // set. MakeCopy switches on it, so the order of the buttons in both templates has to agree with
  // CompleteProject, SelectedData and OtherFile.
  DDX_Radio(pDX, IDC_XFER_COMPLETE_PROJECT, m_choice);
  DDX_Check(pDX, IDC_XFER_SET_ACTIVE, m_setActive);
  DDX_Check(pDX, IDC_XFER_OVERWRITE_PROJECT, m_overwriteProject);
  DDX_Check(pDX, IDC_XFER_REMOVE_POINTS, m_removePoints);
  DDX_Check(pDX, IDC_XFER_REMOVE_LINEWORK, m_removeLinework);
  DDX_Check(pDX, IDC_XFER_OVERWRITE_SURFACES, m_overwriteSurfaces);
  DDX_Text(pDX, IDC_XFER_STATUS, m_status);
  DDX_Text(pDX, IDC_SITE_MESSAGE, m_message);
  DDX_Text(pDX, IDC_XFER_SUMMARY, m_summary);
  DDX_Control(pDX, IDC_XFER_FILE_COMBO, m_fileCombo);
  DDX_Control(pDX, IDC_XFER_BROWSE, m_browse);
  DDX_Control(pDX, IDC_XFER_SELECT_DATA, m_selectData);
  DDX_Control(pDX, IDC_XFER_PROGRESS, m_progress);
  DDX_Control(pDX, IDC_XFER_OVERWRITE_PROJECT, m_overwriteProjectCheck);
  DDX_Control(pDX, IDC_XFER_OVERWRITE_SURFACES, m_overwriteSurfacesCheck);
  DDX_Control(pDX, IDC_XFER_REMOVE_POINTS, m_removePointsCheck);
  DDX_Control(pDX, IDC_XFER_REMOVE_LINEWORK, m_removeLineworkCheck);
  DDX_Control(pDX, IDC_XFER_SET_ACTIVE, m_setActiveCheck);
  DDX_Control(pDX, IDC_SITE_MESSAGE, m_messageEdit);
}

BOOL CTarvelloFileTransferDlg::OnInitDialog()
{
  // The base call runs the first data exchange, which attaches the control members to their
  // windows; nothing below can use them before it.
  CPropertyPage::OnInitDialog();
  if (qelv_vesk::CVesk* site = Site()) {
    site->RegisterInterest(this);
    // Remembers the handle that was registered, so OnDestroy gives up exactly that one, and
    // nothing if there was no site client here.
    m_registeredWith = m_hWnd;
  }
  m_progress.SetRange(0, 100);
  m_messageEdit.LimitText(255);
  if (CRecentFileList* recent = AfxGetApp() ? AfxGetApp()->m_pRecentFileList : nullptr)
    for (int i = 0; i < recent->GetSize(); ++i)
      m_fileCombo.AddString((*recent)[i]);
  // On an empty list this selects nothing, and SelectedFile falls back to the text of the box.
  m_fileCombo.SetCurSel(0);
  // The active project takes the place of one handed over through SetProject; without an active
  // one, the handed-over project stays.
  if (CQJ3File* active = ActiveProjectFile())
    m_project = active;
  // Comes after the combo box is filled, because the rules depend on the extension of the selected
  // file as well as on the radio choice.
  ApplyDataChoice();
  return TRUE;
}

BOOL CTarvelloFileTransferDlg::OnSetActive()
{
  // Finish is not offered on entering the page; it comes with the end of a transfer or a cancel.
  PostWizardButtons(PSWIZB_BACK);
  return CPropertyPage::OnSetActive();
}

void CTarvelloFileTransferDlg::OnDestroy()
{
  if (m_registeredWith)
    if (qelv_vesk::CVesk* site = Site())
      site->LoseInterest(m_registeredWith);
  m_registeredWith = nullptr;
  CPropertyPage::OnDestroy();
}

CString CTarvelloFileTransferDlg::SelectedFile()
{
  // The index is negative when the path was typed instead of picked from the list; the text of the
  // box is then the path.
  const int at = m_fileCombo.GetCurSel();
  CString text;
  if (at >= 0)
    m_fileCombo.GetLBText(at, text);
  else
    m_fileCombo.GetWindowText(text);
  return text;
}

void CTarvelloFileTransferDlg::ApplyEnables()
{
  m_fileCombo.EnableWindow(m_enables.combo);
  m_browse.EnableWindow(m_enables.browse);
  m_selectData.EnableWindow(m_enables.selectData);
  m_setActiveCheck.EnableWindow(m_enables.setActive);
  m_overwriteProjectCheck.EnableWindow(m_enables.overwriteProject);
  m_overwriteSurfacesCheck.EnableWindow(m_enables.overwriteSurfaces);
  m_removePointsCheck.EnableWindow(m_enables.removePoints);
  m_removeLineworkCheck.EnableWindow(m_enables.removeLinework);
}

void CTarvelloFileTransferDlg::ApplyDataChoice()
{
  UpdateData(TRUE);
  // Works the enables out from nothing for a new radio choice, whereas ApplyOptionRule adjusts the
  // set that is already there.
  m_enables = ChoiceEnables(m_choice, m_setActive != FALSE, UpperExtension(SelectedFile()));
  ApplyEnables();
}

void CTarvelloFileTransferDlg::ApplyOptionRule()
{
  UpdateData(TRUE);
  // The namespace must be spelled out: inside the class the plain name finds this method, which
  // hides the free function.
  site_transfer::ApplyOptionRule(m_enables, m_choice, m_setActive != FALSE, UpperExtension(SelectedFile()));
  ApplyEnables();
}

void CTarvelloFileTransferDlg::OnChoiceChanged()
{
  ApplyDataChoice();
}

void CTarvelloFileTransferDlg::OnOptionChanged()
{
  ApplyOptionRule();
}

CString CTarvelloFileTransferDlg::BrowseForFile()
{
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_EXPLORER,
                     velmora::ResourceString(IDS_XFER_OPEN_FILTER), this);
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

void CTarvelloFileTransferDlg::OnBrowse()
{
  const CString path = BrowseForFile();
  if (path.IsEmpty())
    return;
  m_fileCombo.InsertString(0, path);
  m_fileCombo.SetCurSel(0);
  // Selecting an entry from code sends no CBN_SELENDOK, so the rule for the new file has to be
  // applied by hand.
  ApplyOptionRule();
}

// The summary is written only on Finish; after any other result the caller's text is unchanged.
int CTarvelloFileTransferDlg::RunProjectWizard(std::uint64_t pageMask, CString& summary)
{
  CQJ3Wizard wizard(m_project, &m_workingCopy, pageMask);
  const int result = wizard.RunWizard();
  if (result == ID_WIZFINISH)
    summary = wizard.SummaryText();
  return result;
}

void CTarvelloFileTransferDlg::OnSelectProjectData()
{
  if (!m_project)
    return;
  // Fetches what has been typed and ticked so far. The UpdateData(FALSE) at the end writes every
  // member back, and would otherwise put an old message over the new one.
  UpdateData(TRUE);
  std::uint64_t mask = qj3wiz_Export;
  if (m_project->NumberOfPLines(qjfile_AllLayers, 0))
    mask |= qj3wiz_AddLines;
  if (m_project->NumberOfPoints(qjfile_AllLayers, 0))
    mask |= qj3wiz_AddPoints;
  if (!m_project->Surfaces().empty())
    mask |= qj3wiz_AddSurface;
  CString siteId, first, second, server;
  std::int32_t port = 0, interval = 0;
  // The call fills in the server, so it must stand left of the test for an empty one. A call that
  // fails counts as no server.
  const bool noServer =
      !m_project->GetTarvelloConnectionParams(siteId, first, second, server, port, interval, 0) || server.IsEmpty();
  auto& transformation = m_project->Transformation();
  // The control page is offered if at least one of the four is present: a projection,
  // transformation points, station data or a server. With only a server set, noServer is false,
  // the inner condition fails and its negation adds the page.
  if (!(!transformation.IsProjectionSet() && transformation.NumberOfPoints() == 0 &&
        m_project->SorvikStationData().empty() && noServer))
    mask |= qj3wiz_AddControl;
  // Emptied before the wizard runs, so that an earlier selection does not mix with the new one.
  m_workingCopy.Reset();
  CString summary;
  if (RunProjectWizard(mask, summary) != ID_WIZFINISH)
    return;
  m_summary = summary;
  // The name is needed later, since WriteProjectCopy builds the file name from it. The owner id
  // set below is stamped again at sending.
  m_workingCopy.SetName(m_project->Name());
  m_workingCopy.CopyTarvelloConnectionParams(m_project);
  m_workingCopy.SetOwnerId(OwnClientName(Site()));
  UpdateData(FALSE);
}

void CTarvelloFileTransferDlg::OnSendOrCancel()
{
  // Brings the message, the radio choice and the checks into the members that Send and MakeCopy
  // read.
  UpdateData(TRUE);
  CString text;
  GetDlgItemText(IDC_SITE_SEND, text);
  // The caption is the state here, so it has to come from the same string resource that Send puts
  // on the button.
  if (text == velmora::ResourceString(IDS_XFER_CANCEL))
    Cancel();
  else
    Send();
}

void CTarvelloFileTransferDlg::Cancel()
{
  qelv_vesk::CVesk* site = Site();
  if (!site || site->CancelFileTransfer(m_transferId, 0) != 0)
    return;
  // m_transferId is kept, so late reports of this transfer still arrive, and ProgressFor is told
  // that they belong to a cancelled one.
  m_cancelled = true;
  SetButtonText(IDS_XFER_SEND);
  PostWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
}

void CTarvelloFileTransferDlg::Send()
{
  std::vector<std::uint32_t> recipients = m_recipients ? *m_recipients : std::vector<std::uint32_t>{m_clientId};
  qelv_vesk::CVesk* site = Site();
  const CString sender = SenderName(OwnClientName(site));
  SYSTEMTIME utc{}, local{};
  // If the clock cannot be read or converted, MakeCopy gets a null time instead of a zeroed one.
  const bool timed = _javatime2systemtime(_currentjavatime(), &utc) && utc.wYear != 0 &&
                     ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  CString path;
  std::uint32_t flags = 0;
  Copy made = Copy::NoFile;
  {
    CWaitCursor wait;
    made = MakeCopy(sender, m_message, timed ? &local : nullptr, path, flags);
  }
  if (made == Copy::Failed) {
    ShowStatus(IDS_XFER_FAILED);
    return;
  }
  if (made == Copy::NoFile)
    return;
  // Added to the data flags that MakeCopy has already set, hence the |= and the order of the two
  // steps.
  flags |= OptionFlags(m_enables, Checks{m_setActive != FALSE, m_overwriteProject != FALSE,
                                         m_overwriteSurfaces != FALSE, m_removePoints != FALSE,
                                         m_removeLinework != FALSE});
  std::uint32_t id = 0;
  if (SubmitFile(id, path, recipients, m_message, flags) == 0) {
    // Taken over only when the transfer was queued; progress messages are compared with it. Zero
    // stands for no transfer yet.
    m_transferId = id;
    SetButtonText(IDS_XFER_CANCEL);
    m_cancelled = false;
    // Takes Back and Finish away while the transfer runs.
    PostWizardButtons(0);
  }
  // The site client has taken its own copy.
  ::DeleteFileW(path.GetString());
}

CTarvelloFileTransferDlg::Copy CTarvelloFileTransferDlg::MakeCopy(const CString& sender, const CString& message,
                                                                  const SYSTEMTIME* local, CString& path,
                                                                  std::uint32_t& flags)
{
  flags = 0;
  switch (m_choice) {
  case CompleteProject: {
    if (!m_project)
      return Copy::NoFile;
    // Works on a local copy, because WriteProjectCopy sets owner id and description on what it is
    // given and the open project must not change.
    CQJ3File copy;
    copy = *m_project;
    flags = SendFile_EntireProject;
    return WriteProjectCopy(copy, sender, message, local, path) ? Copy::Made : Copy::Failed;
  }
  case SelectedData:
    // The working copy belongs to this page, so it can be stamped directly. Its flags follow from
    // what the wizard put into it.
    flags = SelectedDataFlags(m_workingCopy);
    return WriteProjectCopy(m_workingCopy, sender, message, local, path) ? Copy::Made : Copy::Failed;
  case OtherFile:
    return CopyOtherFile(sender, message, path, flags);
  default:
    return Copy::NoFile;
  }
}

bool CTarvelloFileTransferDlg::WriteProjectCopy(CQJ3File& data, const CString& sender, const CString& message,
                                                const SYSTEMTIME* local, CString& path)
{
  data.SetOwnerId(sender);
  data.SetDescription(message);
  const CString folder = m_copyFolder.IsEmpty() ? _tempFilePath() : m_copyFolder;
  // Plain joining, so the folder must end in its separator: "C:\Out\" and the name "A" give
  // "C:\Out\A.QJ3".
  path = folder + CopyName(data.Name(), sender, local) + L".QJ3";
  std::vector<std::uint8_t> bytes;
  qjfile_Error error{};
  // The tests run from left to right: nothing is serialised without a folder, and no file is
  // created unless the project was serialised.
  return !folder.IsEmpty() && data.WriteToMemory(bytes, &error) && WriteExclusiveFile(path, bytes);
}

CTarvelloFileTransferDlg::Copy CTarvelloFileTransferDlg::CopyOtherFile(const CString& sender, const CString& message,
                                                                       CString& path, std::uint32_t& flags)
{
  const CString source = SelectedFile();
  if (source.IsEmpty())
    return Copy::NoFile;
  const CString extension = UpperExtension(source);
  bool isProject = false;
  flags = ExtensionFlags(extension, isProject);
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(source, bytes, kOtherFileLimit))
    return Copy::Failed;
  if (isProject) {
    qj3def_FileHeader header;
    designfile::MemorySource in(bytes.data(), bytes.size());
    // The flags from a decoded header replace those guessed from the extension; if the header does
    // not decode, the latter stay.
    if (qj3def_DecodeHeader(in, "Halvex QJ3", header))
      flags = HeaderFlags(header);
    CQJ3File project;
    qjfile_Error error{};
    std::vector<std::uint8_t> stamped;
    // A project that does not parse goes out with its bytes as read, without the sender and
    // message in it. One that parses but cannot be written again fails the copy.
    if (project.ReadFromMemory(bytes.data(), bytes.size(), &error)) {
      project.SetOwnerId(sender);
      project.SetDescription(message);
      if (!project.WriteToMemory(stamped, &error))
        return Copy::Failed;
      bytes.swap(stamped);
    }
    flags |= SendFile_EntireProject;
  }
  const CString folder = m_copyFolder.IsEmpty() ? _tempFilePath() : m_copyFolder;
  path = folder + SafeFileComponent(BaseName(source)) + extension;
  return !folder.IsEmpty() && WriteExclusiveFile(path, bytes) ? Copy::Made : Copy::Failed;
}

LRESULT CTarvelloFileTransferDlg::OnSendFileProgress(WPARAM percent, LPARAM transferId)
{
  // The site client tells every interested window of every transfer: the page follows the one
  // it handed over, and only once it has one.
  if (m_transferId == 0 || static_cast<std::uint32_t>(transferId) != m_transferId)
    return 0;
  // The step says separately whether the bar moves, whether the transfer is over and which text to
  // show, so a report can change the text alone.
  const ProgressStep step = ProgressFor(static_cast<unsigned>(percent), m_cancelled);
  if (step.setPosition)
    m_progress.SetPos(step.position);
  if (step.ends) {
    SetButtonText(IDS_XFER_SEND);
    PostWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  }
  ShowStatus(step.text);
  return 0;
}

void CTarvelloFileTransferDlg::ShowStatus(UINT text)
{
  // The member is set along with the control, since a later UpdateData(FALSE) would otherwise
  // bring the old status back.
  m_status = velmora::ResourceString(text);
  SetDlgItemText(IDC_XFER_STATUS, m_status);
  site_report::Transfer(m_status);
}

void CTarvelloFileTransferDlg::SetButtonText(UINT text)
{
  SetDlgItemText(IDC_SITE_SEND, velmora::ResourceString(text));
}

void CTarvelloFileTransferDlg::PostWizardButtons(DWORD buttons)
{
  // Posted and not sent, because a property sheet does not update its buttons properly when this
  // message is sent from within OnSetActive.
  if (CWnd* sheet = GetParent())
    sheet->PostMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(buttons));
}
