#include "velmora/dialogs/TextFileTransferPage.h"

#include "project/SiteParameters.h"
#include "velmora/AppSettings.h"
#include "velmora/StringManager.h"
#include "velmora/resources/TextTransfersResource.h"
#include "zentha/EnvironmentNumber.h"
#include "zentha/Paths.h"

#include <algorithm>

namespace {

constexpr UINT_PTR kEndTimer = 1;

} // namespace

BEGIN_MESSAGE_MAP(CTextFileTransferPage, CPropertyPage)
ON_MESSAGE(party3_MsgProgress, &CTextFileTransferPage::OnProgress)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTextFileTransferPage::CTextFileTransferPage(UINT templateId, C3rdPartyFormat* format, CPropertySheet* sheet,
                                             CAppSettings* settings, CQuantityUnits* units)
    : CPropertyPage(templateId), m_format(format), m_sheet(sheet), m_settings(settings), m_units(units)
{
  // A test of the running program shortens the pause that shows the finished progress before
  // the wizard ends: VELMORA_TRANSFER_END_DELAY_MS, in milliseconds.
  if (const auto delay = qelv_util::EnvironmentNumber("VELMORA_TRANSFER_END_DELAY_MS", 0, 60000))
    m_endDelay = static_cast<UINT>(*delay);
}

CTextFileTransferPage::~CTextFileTransferPage() = default;

void CTextFileTransferPage::DoDataExchange(CDataExchange* pDX)
{
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TT_PROGRESS, m_progress);
}

BOOL CTextFileTransferPage::OnSetActive()
{
  if (m_sheet) {
    // The wizard's title is the page's caption.
    CString caption;
    GetWindowText(caption);
    m_sheet->SetTitle(caption);
    m_sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  }
  return CPropertyPage::OnSetActive();
}

BOOL CTextFileTransferPage::OnWizardFinish()
{
  // The wizard goes only once the conversion has ended; the page's own press after the end
  // message lets it.
  if (m_ended)
    return TRUE;
  if (Running())
    return FALSE;
  StartTransfer();
  return FALSE;
}

BOOL CTextFileTransferPage::OnQueryCancel()
{
  if (Running()) {
    m_cancelled = true;
    // Waits for the thread, answering a question it may be sending meanwhile.
    m_format->AbortConversion();
    UndoCancelled();
  }
  return CPropertyPage::OnQueryCancel();
}

void CTextFileTransferPage::OnDestroy()
{
  KillTimer(kEndTimer);
  if (m_started && m_format) {
    // A wizard that goes while the conversion still runs (or before its thread was joined)
    // leaves no thread behind that writes into its data object.
    if (m_format->ConversionInProgress())
      m_cancelled = true;
    m_format->AbortConversion();
  }
  CPropertyPage::OnDestroy();
}

bool CTextFileTransferPage::Start(party3_Conversion conversion, const CString& source, const CString& target,
                                  int append, void* data, int last, party3_Error* failure)
{
  if (!m_format)
    return false;
  m_progress.SetRange(0, 100);
  m_progress.SetPos(0);
  CGeoSurfaceIterator* surface = m_surfaceSet ? m_surface : CSiteParameters::Instance()->m_pSurfaceIterators;
  party3_Error error = party3_NoError;
  m_cancelled = false;
  m_ended = false;
  const bool started = m_format->StartConversion(conversion, m_units, nullptr, source.GetString(), target.GetString(),
                                                append, this, data, surface, error, last) != 0;
  m_started = m_started || started;
  if (failure)
    *failure = error;
  return started;
}

void CTextFileTransferPage::EndWizard(UINT delay)
{
  m_ended = true;
  if (delay == 0) {
    if (m_sheet)
      m_sheet->PressButton(PSBTN_FINISH);
    return;
  }
  SetTimer(kEndTimer, delay, nullptr);
}

void CTextFileTransferPage::OnTimer(UINT_PTR id)
{
  if (id != kEndTimer) {
    CPropertyPage::OnTimer(id);
    return;
  }
  KillTimer(kEndTimer);
  if (m_sheet)
    m_sheet->PressButton(PSBTN_FINISH);
}

LRESULT CTextFileTransferPage::OnProgress(WPARAM, LPARAM done)
{
  if (m_cancelled)
    return 0;
  const std::uint64_t position = static_cast<std::uint64_t>(done) * 100 / m_total;
  SetProgress(static_cast<int>(std::min<std::uint64_t>(position, 100)));
  return 0;
}

void CTextFileTransferPage::SetProgress(int position)
{
  if (m_progress.m_hWnd)
    m_progress.SetPos(position);
}

int CTextFileTransferPage::ProgressPosition() const
{
  return m_progress.m_hWnd ? m_progress.GetPos() : 0;
}

CString CTextFileTransferPage::DefaultExtension() const
{
  return m_format ? m_format->Extension() : CString();
}

CString CTextFileTransferPage::Filter() const
{
  CString filter;
  const CString extension = DefaultExtension();
  filter.Format(velmora::ResourceString(IDS_TT_FILE_FILTER), m_format ? m_format->Name().GetString() : L"",
                extension.GetString(), extension.GetString());
  return filter;
}

CString CTextFileTransferPage::FolderOf(const CString& path)
{
  const int cut = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return cut < 0 ? CString() : path.Left(cut);
}

CString CTextFileTransferPage::TextFolder() const
{
  const CString folder = m_settings ? m_settings->textFileDir : CString();
  return folder.IsEmpty() ? CString(_halvexOrvanPath()) : folder;
}

void CTextFileTransferPage::RememberFolder(const CString& path)
{
  if (m_settings)
    m_settings->textFileDir = FolderOf(path);
}

bool CTextFileTransferPage::FileExists(const CString& path)
{
  if (path.IsEmpty())
    return false;
  const DWORD attributes = ::GetFileAttributesW(path.GetString());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
