// The laser-augmented receiver's menu entries and set-up dialogs: the "Transmitters..." entry
// that every such receiver of a machine shares, its dialog and what confirming it does, the
// transmitters' set-up dialog, and the beam receiver's settings page.
#include "dovrel/gnss/ReceiverVariants.h"

#include "dovrel/gnss/GNSSAntenna.h"
#include "dovrel/laser/SorvikReceiverDlgs.h"
#include "dovrel/laser/SorvikTXSetupDlg.h"
#include "dovrel/laser/SorvikTransmittersDlg.h"
#include "dovrel/sensor/MenuTree.h"
#include "pemrin/V21MessageBox.h"
#include "project/QJ3File.h"
#include "project/SiteParameters.h"

#include <algorithm>

namespace {

constexpr UINT kTransmittersText = 15524; // "Transmitters..."
constexpr UINT kReceiverGroupText = 15535; // "pzGPS"
constexpr UINT kReceiverBitmap = 15071;
constexpr UINT kTransmittersBitmap = 15073;
constexpr UINT kStationText = 15522; // "Amvrell-MC receiver..."

constexpr UINT kUpdatingText = 16005;    // "Updating settings..."
constexpr UINT kCaptionText = 15005;
constexpr UINT kNoLocalizationText = 15212;
constexpr UINT kErrorIcon = 16;

// The settings page's caption by the receiver's mount.
constexpr struct {
  const wchar_t* mount;
  UINT caption;
} kPageCaptions[] = {
    {L"Implement Left", 15466}, // "Left"
    {L"Implement Right", 15726}, // "Right"
    {L"Mold", 15704},            // "Rear"
    {L"Body", 15319},            // "Front"
};

CString Loaded(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// The site's design file written back where it was read from (its result is not shown).
void WriteDesignFileBack()
{
  // Any of site parameters, project and file path may be missing; nothing is written then, so the
  // callers below need no check of their own.
  CSiteParameters* site = CSiteParameters::Instance();
  CQJ3File* project = site ? site->m_pProject : nullptr;
  if (project && !project->FilePath().IsEmpty())
    project->Write(project->FilePath(), nullptr);
}

} // namespace

// Common to all receivers, because several of them can serve one confirmation of the shared entry.
// GetControlMenuIDs sets the counts up and EndMenuRequest counts against them.
std::atomic<int> CpzGPS::m_sorvikTxUploadTotal{0};
std::atomic<int> CpzGPS::m_sorvikTxUploadCount{0};

// Ids are handed out upwards from first. With first = 100 the transmitters entry takes 100, this
// receiver's station 101, and the base starts at 102. MenuRequest and EndMenuRequest later
// recognise their entries by the two ids stored here.
int CpzGPS::GetControlMenuIDs(int first, std::vector<MenuTree>& menus)
{
  m_nFirstMenuId = first;
  const CString transmitters = Loaded(kTransmittersText);
  // The entry is recognised by its loaded text, so that text has to be the same for each receiver.
  // A receiver that finds it takes over the existing id, and its own first stays unused.
  auto shared = std::find_if(menus.begin(), menus.end(), [&](const MenuTree& m) { return m.text == transmitters; });
  if (shared != menus.end()) {
    m_nTxMenuId = static_cast<int>(shared->commandId);
    ++m_sorvikTxUploadTotal;
  } else {
    MenuTree entry;
    entry.commandId = static_cast<UINT>(first);
    entry.text = transmitters;
    entry.groupText = Loaded(kReceiverGroupText);
    entry.bitmapId = kReceiverBitmap;
    entry.groupBitmapId = kTransmittersBitmap;
    menus.push_back(entry);
    m_nTxMenuId = first;
    // Adding the entry starts both counts anew: one sharer, this receiver, and none served. Each
    // later receiver that finds the entry adds one to the total.
    m_sorvikTxUploadTotal.store(1);
    m_sorvikTxUploadCount.store(0);
  }
  MenuTree station;
  station.commandId = static_cast<UINT>(first + 1);
  station.text = Loaded(kStationText);
  station.groupText = Loaded(kReceiverGroupText);
  station.bitmapId = kReceiverBitmap;
  station.groupBitmapId = kReceiverBitmap;
  menus.push_back(station);
  return CGPS::GetControlMenuIDs(first + 2, menus) + 1;
}

bool CpzGPS::MenuRequest(UINT id, CWnd** dialog, CWnd* parent, UINT arg, UINT& result)
{
  // Ids that were never set must not match: m_nTxMenuId starts at -1, and m_nFirstMenuId at 0,
  // which without its own test would make id 1 look like the station entry.
  const bool transmitters = m_nTxMenuId >= 0 && id == static_cast<UINT>(m_nTxMenuId);
  const bool station = m_nFirstMenuId != 0 && id == static_cast<UINT>(m_nFirstMenuId + 1);
  if (!transmitters && !station)
    return CGPS::MenuRequest(id, dialog, parent, arg, result);
  if (dialog)
    *dialog = nullptr;
  CSiteParameters* site = CSiteParameters::Instance();
  if (site && site->LocalizationIsCalibrated()) {
    CWnd* made = nullptr;
    if (transmitters) {
      m_pTransmittersDlg = std::make_unique<CSorvikTransmittersDlg>(parent);
      made = m_pTransmittersDlg.get();
    } else {
      m_pStationDlg = std::make_unique<CSorvikStationDlg>(ReceiverParams(), parent);
      made = m_pStationDlg.get();
    }
    if (dialog)
      *dialog = made;
    result = kUpdatingText;
    return true;
  }
  // The caller gets a bare pointer, so the box has to outlive this call; the member holds it until
  // EndMenuRequest destroys it. The caller's result stays as it was on this path.
  m_pNoLocalizationMsg =
      std::make_unique<VU21MessageBox>(Loaded(kCaptionText), Loaded(kNoLocalizationText), kErrorIcon, nullptr);
  if (dialog)
    *dialog = m_pNoLocalizationMsg.get();
  return true;
}

bool CpzGPS::EndMenuRequest(UINT id, int result, bool& changed)
{
  if (m_nFirstMenuId != 0 && id == static_cast<UINT>(m_nFirstMenuId + 1)) {
    m_pNoLocalizationMsg.reset();
    // Should the message box end with 1 as well, no dialog was made, and the pointer test keeps
    // that from being taken for confirmed settings.
    if (result == 1 && m_pStationDlg) {
      EndSorvikReceiverConfiguration(true);
      WriteDesignFileBack();
      changed = true;
    }
    m_pStationDlg.reset();
    return true;
  }
  if (m_nTxMenuId < 0 || id != static_cast<UINT>(m_nTxMenuId))
    return CGPS::EndMenuRequest(id, result, changed);
  m_pNoLocalizationMsg.reset();
  if (result == 1 && m_pTransmittersDlg) {
    // With two sharers, the first to get here counts 1, which differs from the total of 2, so it
    // configures on an update thread. The second counts 2 and configures before this call returns.
    const int served = ++m_sorvikTxUploadCount;
    UpdateSorvikConfiguration(served != m_sorvikTxUploadTotal.load(), true);
    WriteDesignFileBack();
    changed = true;
  }
  m_pTransmittersDlg.reset();
  // Other receivers can hold this same id, and false comes back even after the dialog was handled
  // here. The station branch, whose id is this receiver's alone, returns true.
  return false;
}

CSorvikRXSetupDlg* CpzGPS::GetRXSetupDialog()
{
  // Emptying the pointer first destroys the old dialog before the new one is built; assigning
  // alone would let both exist for a moment. A pointer from an earlier call is dead from here on.
  m_pRxSetupDlg.reset();
  m_pRxSetupDlg = std::make_unique<CSorvikRXSetupDlg>(ReceiverParams(), nullptr);
  if (CGNSSAntenna* antenna = PrimaryAntenna(); antenna && antenna->IsIntegratedAntennaAndGPSAndPZ())
    m_pRxSetupDlg->m_bShowPort = false;
  return m_pRxSetupDlg.get();
}

CSorvikTXSetupDlg* CpzGPS::GetSetupDialog()
{
  m_pTxSetupDlg.reset();
  m_pTxSetupDlg = std::make_unique<CSorvikTXSetupDlg>(this, ReceiverParams());
  return m_pTxSetupDlg.get();
}

CSorvikReceiverPage* CpzGPS::GetSorvikReceiverPage(VU21GenericDlg* parent)
{
  m_pReceiverPage.reset();
  m_pReceiverPage = std::make_unique<CSorvikReceiverPage>(ReceiverParams(), parent);
  for (const auto& entry : kPageCaptions)
    if (Name() == entry.mount) {
      m_pReceiverPage->SetPageName(Loaded(entry.caption).GetString());
      break;
    }
  return m_pReceiverPage.get();
}

void CpzGPS::SorvikReceiverPageFinished(int result)
{
  // As with the station dialog, only a page this receiver handed out is confirmed.
  if (result == 1 && m_pReceiverPage) {
    EndSorvikReceiverConfiguration(true);
    WriteDesignFileBack();
  }
  m_pReceiverPage.reset();
}
