/*
 * Hosts the transmitters page and the channel page over one shared station list and receiver. The
 * list is copied on opening, so Cancel can restore it after the pages have edited it in place.
 * m_bStationChanged makes OK upload, while m_bReceiverChanged makes Cancel upload again, so that
 * the receiver does not keep abandoned settings.
 */
#include "dovrel/laser/SorvikTXSetupDlg.h"

#include "dovrel/gnss/ReceiverVariants.h"
#include "dovrel/laser/SorvikTxSetupPages.h"
#include "dovrel/laser/SorvikTxShared.h"
#include "pemrin/ProgressCtrl.h"
#include "platform/base/WinTime.h"
#include "project/QJ3File.h"

BEGIN_MESSAGE_MAP(CSorvikTXSetupDlg, VU21GenericDlg)
ON_BN_CLICKED(CSorvikTXSetupDlg::kOk, &CSorvikTXSetupDlg::OnOK)
ON_BN_CLICKED(CSorvikTXSetupDlg::kCancel, &CSorvikTXSetupDlg::OnCancel)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSorvikTXSetupDlg::CSorvikTXSetupDlg(CpzGPS* receiver, CSorvikReceiverParams* receiverSettings, CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_pReceiver(receiver), m_pReceiverSettings(receiverSettings)
{
}

// Defined here, where the page classes are complete, as destroying the owned pages requires.
CSorvikTXSetupDlg::~CSorvikTXSetupDlg() = default;

void CSorvikTXSetupDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
}

BOOL CSorvikTXSetupDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  if (const std::vector<CSorvikTransmitterParams>* stations = sorvik_ui::Stations())
    m_savedStations = *stations;
  m_pTransmittersPage = std::make_unique<CSorvikTxSetupTabDlg>(this);
  m_pChannelPage = std::make_unique<CSorvikChannelSetupTabDlg>(this);
  m_pTransmittersPage->SetReceiver(m_pReceiver);
  m_pChannelPage->SetReceiver(m_pReceiver);
  m_tabs.AddDialogToTab(m_pTransmittersPage.get(), L"Transmitters");
  m_tabs.AddDialogToTab(m_pChannelPage.get(), L"Channel");
  m_tabs.Initialize(0, 0, 0, 0);
  return TRUE;
}

// Works only over a link that is already open and returns false without a message when there is
// none. A failed configuration closes the link.
bool CSorvikTXSetupDlg::Upload()
{
  UpdateData(TRUE);
  if (!m_pReceiver)
    return false;
  if (m_pReceiver->Simulator())
    return true;
  if (!m_pReceiver->CommsConnected())
    return false;
  bool configured = false;
  bool restored = false;
  {
    VU21WaitCursor wait;
    restored = sorvik_ui::ConfigureReceiver(*m_pReceiver, m_bUploadTransmitters, configured);
    if (!configured)
      m_pReceiver->CloseComms();
  }
  if (!configured) {
    sorvik_ui::Message(this, L"Failed to upload!", MB_ICONSTOP);
    return false;
  }
  // Cleared only once the receiver is configured, so a failed attempt leaves the changes pending.
  m_bUploadTransmitters = false;
  m_bStationChanged = false;
  m_bReceiverChanged = true;
  return restored;
}

void CSorvikTXSetupDlg::OnOK()
{
  UpdateData(TRUE);
  // The result is not checked: the dialog closes and keeps the edits even when the upload fails.
  if (m_bStationChanged)
    Upload();
  Sleep(m_closePauseMs);
  if (CQJ3File* project = sorvik_ui::Project())
    project->SetModifiedFlag(1);
  EndDialog(IDOK);
}

void CSorvikTXSetupDlg::OnCancel()
{
  // The list goes back before Upload, so that the upload follows the restored stations.
  if (CQJ3File* project = sorvik_ui::Project())
    project->SetSorvikStationData(m_savedStations);
  if (m_bReceiverChanged)
    Upload();
  // A successful Upload raises this flag again, so it can only be cleared afterwards.
  m_bReceiverChanged = false;
  EndDialog(IDCANCEL);
}

void CSorvikTXSetupDlg::OnTimer(UINT_PTR id)
{
  if (id != kBluetoothTimer) {
    VU21GenericDlg::OnTimer(id);
    return;
  }
  // The handheld's Bluetooth device and passkey windows, which the timer brings forward, do not
  // exist on this system: the timer has nothing to watch and stops.
  KillTimer(kBluetoothTimer);
}

void CSorvikTXSetupDlg::OnDestroy()
{
  // Stops the timer while the window handle is still valid; KillTimer merely fails if it is not
  // running.
  KillTimer(kBluetoothTimer);
  VU21GenericDlg::OnDestroy();
}
