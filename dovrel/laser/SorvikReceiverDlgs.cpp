/*
 * Dialogs and tab pages that edit laser receiver settings: channel, sensitivity, port, two check
 * boxes and the hand-off rules. Shared helpers fill the combos, find entries by their item data
 * and store the common controls, so that a combo left blank changes nothing. The sheet gives its
 * pages copies of the settings, and the page for all receivers works on those same copies. Pages
 * load when they become active and store when they are left; the sheet's OK then copies everything
 * back. The stand-alone dialogs write into the settings they were given when OK is pressed.
 */
#include "dovrel/laser/SorvikReceiverDlgs.h"

#include "dovrel/gnss/SorvikReceiverParams.h"
#include "dovrel/laser/SorvikTxShared.h"
#include "pemrin/BitmapButton.h"

#include <algorithm>
#include <cwchar>

namespace {

using namespace sorvik_rx;

// These ids serve as item data here, while the texts are literals. The hand-off dialog recognises
// a choice by its id, so they have to differ within one combo.
constexpr UINT IDS_CONSTANT = 15587;
constexpr UINT IDS_DISAPPEARING = 15588;
constexpr UINT IDS_OFF = 15629;
constexpr UINT IDS_BEST_VISIBLE_AUTO = 15580;
constexpr UINT IDS_BEST_VISIBLE_ARRANGE = 15579;
constexpr UINT IDS_BEST_RMS = 15592;

// The text is not owned and must stay valid until Fill has handed it to the combo.
struct Item {
  const wchar_t* text;
  int data;
};

// Auto carries 9 although it stands at position 4, so a gain must be converted through the item
// data and never taken from the position.
constexpr Item kSensitivities[] = {{L"Low", 0}, {L"Medium", 1}, {L"High", 2}, {L"Maximum", 3}, {L"Auto", 9}};
// Ports have no item data: the position in this list is the stored port number, so the order must
// not change.
constexpr const wchar_t* kPorts[] = {L"Serial Port A", L"Serial Port B", L"Serial Port C", L"Serial Port D"};

void Fill(CComboBox& combo, const std::vector<Item>& items)
{
  combo.ResetContent();
  for (const Item& item : items) {
    const int at = combo.AddString(item.text);
    // The position comes from AddString, which keeps text and data together even in a sorting
    // combo. The cast through LONG_PTR keeps the sign of -1 and -2 so that Data can recover them.
    combo.SetItemData(at, static_cast<DWORD_PTR>(static_cast<LONG_PTR>(item.data)));
  }
}

// The channel items: 1 to 4, then the "any channel" item under its own name, then the extras.
void FillChannels(CComboBox& combo, const wchar_t* anyName, bool withAuto)
{
  // Positions 0 to 3 hold the channels and position 4 the "any" entry with data -1. Callers pass
  // that 4 as a fallback, so new entries belong at the end.
  std::vector<Item> items{{L"1", 1}, {L"2", 2}, {L"3", 3}, {L"4", 4}, {anyName, -1}};
  if (withAuto)
    items.push_back({L"Auto", -2});
  Fill(combo, items);
}

void FillSensitivities(CComboBox& combo)
{
  Fill(combo, std::vector<Item>(std::begin(kSensitivities), std::end(kSensitivities)));
}

void FillPorts(CComboBox& combo)
{
  combo.ResetContent();
  for (const wchar_t* port : kPorts)
    combo.AddString(port);
}

// For an invalid item GetItemData yields CB_ERR, which is -1 and also the data of the "any"
// channel. Callers therefore make sure of the item before asking.
int Data(CComboBox& combo, int item)
{
  return static_cast<int>(static_cast<LONG_PTR>(combo.GetItemData(item)));
}

// The item whose data is `value`, or -1.
int ItemOf(CComboBox& combo, int value)
{
  for (int i = 0; i < combo.GetCount(); ++i)
    if (Data(combo, i) == value)
      return i;
  return -1;
}

// Selects the item holding `value`, else item `fallback` (no change of selection when negative).
void SelectData(CComboBox& combo, int value, int fallback)
{
  const int item = ItemOf(combo, value);
  if (item >= 0)
    combo.SetCurSel(item);
  else if (fallback >= 0)
    combo.SetCurSel(fallback);
}

// Callers choose what "nothing selected" means: StoreCommon passes the present setting to keep it,
// the hand-off dialog passes 0, which matches none of its ids.
int SelectedData(CComboBox& combo, int none)
{
  const int item = combo.GetCurSel();
  return item == CB_ERR ? none : Data(combo, item);
}

void SetCheck(CWnd& dialog, UINT id, bool checked)
{
  dialog.CheckDlgButton(static_cast<int>(id), checked ? BST_CHECKED : BST_UNCHECKED);
}

bool Checked(CWnd& dialog, UINT id)
{
  return dialog.IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
}

// The port position shown for a stored port: the stored one when the combo lists it, else
// `fallback`.
int PortItem(int port, int fallback)
{
  return port >= 0 && port < kPortCount ? port : fallback;
}

// The null test is needed because the dialog's constructor already reads the settings. The result
// of DoModal can be ignored, as the dialog writes only on its own OK.
void RunHandoff(CSorvikReceiverParams* settings, CWnd* parent)
{
  if (!settings)
    return;
  CSorvikHandoffDlg dlg(settings, parent);
  dlg.DoModal();
}

// The time an OK leaves of one the dialog was given. The real edit shows three decimals and every
// save reads them back; a time still at what it shows was left alone and keeps its own decimals.
double TimeOf(const CRealEdit& edit, double given)
{
  CString shown;
  shown.Format(L"%0.*f", 3, given);
  // A given 2.00049 is shown as 2.000 and read back as 2.0, which equals the parsed text, so
  // 2.00049 is returned unchanged. A typed 2.5 matches neither and is taken.
  if (edit.Value() == given || edit.Value() == std::wcstod(shown.GetString(), nullptr))
    return given;
  return edit.Value();
}

// Stores what the five common controls show, as every single-receiver dialog does.
void StoreCommon(CWnd& dialog, CComboBox& channel, CComboBox& sensitivity, CComboBox& port, UINT aided,
                 UINT weighted, CSorvikReceiverParams& settings)
{
  settings.m_nGain = SelectedData(sensitivity, settings.m_nGain);
  // A stored port outside the list leaves the combo blank; skipping the blank keeps that port
  // instead of replacing it with -1.
  if (port.GetCurSel() != CB_ERR)
    settings.m_nPort = port.GetCurSel();
  settings.m_nTransmitter = static_cast<short>(SelectedData(channel, settings.m_nTransmitter));
  settings.m_bFilterOn = Checked(dialog, aided);
  settings.m_bGPSDownWeight = Checked(dialog, weighted);
}

} // namespace

// ---- hand-off rules -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSorvikHandoffDlg, VU21GenericDlg)
ON_BN_CLICKED(sorvik_rx::kOk, &CSorvikHandoffDlg::OnOK)
ON_BN_CLICKED(sorvik_rx::kCancel, &CSorvikHandoffDlg::OnCancel)
END_MESSAGE_MAP()

CSorvikHandoffDlg::CSorvikHandoffDlg(CSorvikReceiverParams* settings, CWnd* parent, UINT id)
    : VU21GenericDlg(id, parent), m_pSettings(settings)
{
  // The settings are read here, so the pointer must not be null. The values wait in the edits
  // until OnInitDialog's UpdateData(FALSE) shows them.
  m_searchTime.SetValue(settings->m_dSearchTime);
  m_holdTime.SetValue(settings->m_dHoldTime);
}

void CSorvikHandoffDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kHeightCompensation, m_heightCompensation);
  DDX_Control(pDX, kLossStrategy, m_lossStrategy);
  DDX_RealControl(pDX, kSearchTime, m_searchTime);
  DDX_RealControl(pDX, kHoldTime, m_holdTime);
}

BOOL CSorvikHandoffDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"Advanced Settings";
  SetTitle(kTitle, title);
  Fill(m_heightCompensation, {{L"Constant", IDS_CONSTANT}, {L"Disappearing", IDS_DISAPPEARING}, {L"Off", IDS_OFF}});
  // The positions follow the order of the Fill call above and must change with it. A value that is
  // neither Constant nor Disappearing is shown as Off.
  switch (m_pSettings->m_eHeightCompensation) {
  case SorvikHeightConstant: m_heightCompensation.SetCurSel(0); break;
  case SorvikHeightDisappearing: m_heightCompensation.SetCurSel(1); break;
  default: m_heightCompensation.SetCurSel(2); break;
  }
  Fill(m_lossStrategy, {{L"Best Visible-Amvrell(Auto)", IDS_BEST_VISIBLE_AUTO},
                        {L"Best Visible-GPS(Arr.)", IDS_BEST_VISIBLE_ARRANGE},
                        {L"Best RMS (Perm.)", IDS_BEST_RMS}});
  // Same dependence on the fill order; an unknown strategy is shown as Best RMS.
  switch (m_pSettings->m_eLossStrategy) {
  case SorvikLossAuto: m_lossStrategy.SetCurSel(0); break;
  case SorvikLossArrange: m_lossStrategy.SetCurSel(1); break;
  default: m_lossStrategy.SetCurSel(2); break;
  }
  UpdateData(FALSE);
  return TRUE;
}

void CSorvikHandoffDlg::OnOK()
{
  UpdateData(TRUE);
  // Saving goes by id, not position. With nothing selected the 0 falls to the default branch, the
  // same one that handles Off.
  switch (SelectedData(m_heightCompensation, 0)) {
  case IDS_CONSTANT: m_pSettings->m_eHeightCompensation = SorvikHeightConstant; break;
  case IDS_DISAPPEARING: m_pSettings->m_eHeightCompensation = SorvikHeightDisappearing; break;
  default: m_pSettings->m_eHeightCompensation = SorvikHeightOff; break;
  }
  switch (SelectedData(m_lossStrategy, 0)) {
  case IDS_BEST_VISIBLE_ARRANGE: m_pSettings->m_eLossStrategy = SorvikLossArrange; break;
  case IDS_BEST_VISIBLE_AUTO: m_pSettings->m_eLossStrategy = SorvikLossAuto; break;
  default: m_pSettings->m_eLossStrategy = SorvikLossPermanent; break;
  }
  // The settings still hold the old time while TimeOf compares, which is what lets an untouched
  // time keep its full precision.
  m_pSettings->m_dSearchTime = TimeOf(m_searchTime, m_pSettings->m_dSearchTime);
  m_pSettings->m_dHoldTime = TimeOf(m_holdTime, m_pSettings->m_dHoldTime);
  EndDialog(IDOK);
}

void CSorvikHandoffDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

// ---- one receiver as a page -----------------------------------------------------------------

IMPLEMENT_DYNCREATE(CSorvikReceiverPage, VU21TabDialog)

BEGIN_MESSAGE_MAP(CSorvikReceiverPage, VU21TabDialog)
ON_BN_CLICKED(sorvik_rx::kAdvanced, &CSorvikReceiverPage::OnAdvanced)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSorvikReceiverPage::CSorvikReceiverPage(CSorvikReceiverParams* settings, VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_pSettings(settings)
{
}

// IMPLEMENT_DYNCREATE needs a constructor without arguments. The load and store methods below test
// for null settings.
CSorvikReceiverPage::CSorvikReceiverPage() : VU21TabDialog(IDD, nullptr) {}

CSorvikReceiverPage::~CSorvikReceiverPage()
{
  delete m_pAdvanced;
}

void CSorvikReceiverPage::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kSensitivity, m_sensitivity);
  DDX_Control(pDX, kPort, m_port);
}

BOOL CSorvikReceiverPage::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  FillChannels(m_channel, L"Any", false);
  FillSensitivities(m_sensitivity);
  FillPorts(m_port);
  // Loads the settings only after the combos are filled, because the selection is found by
  // searching their items.
  OnSetActive();
  m_pAdvanced = sorvik_ui::TextButton(this, kAdvanced, L"Advanced...");
  UpdateData(FALSE);
  return TRUE;
}

int CSorvikReceiverPage::OnSetActive()
{
  // The tab may be activated before its window exists; the channel combo's handle stands for all
  // the controls.
  if (!m_pSettings || !m_channel.GetSafeHwnd())
    return TRUE;
  SelectData(m_channel, m_pSettings->m_nTransmitter, 0);
  // With a fallback of -1 an unlisted gain leaves the selection alone rather than pretending to be
  // another level.
  SelectData(m_sensitivity, m_pSettings->m_nGain, -1);
  // A position outside the list clears the selection, and StoreCommon then leaves the stored port
  // as it is.
  m_port.SetCurSel(m_pSettings->m_nPort);
  SetCheck(*this, kAided, m_pSettings->m_bFilterOn);
  SetCheck(*this, kWeighted, m_pSettings->m_bGPSDownWeight);
  SetDlgItemText(kFirmware, m_pSettings->m_strIdentification);
  return TRUE;
}

// Stores the controls when the page is left. The sheet's OnOK calls it directly for the page still
// on show.
int CSorvikReceiverPage::OnKillActive()
{
  if (!m_pSettings || !m_channel.GetSafeHwnd())
    return TRUE;
  UpdateData(TRUE);
  StoreCommon(*this, m_channel, m_sensitivity, m_port, kAided, kWeighted, *m_pSettings);
  return TRUE;
}

void CSorvikReceiverPage::OnAdvanced()
{
  RunHandoff(m_pSettings, this);
}

void CSorvikReceiverPage::OnDestroy()
{
  delete m_pAdvanced;
  // The destructor deletes this pointer too; clearing it keeps the button from being freed twice.
  m_pAdvanced = nullptr;
  VU21TabDialog::OnDestroy();
}

// ---- every receiver as one page -------------------------------------------------------------

IMPLEMENT_DYNCREATE(CAllSorvikReceiverPage, VU21TabDialog)

BEGIN_MESSAGE_MAP(CAllSorvikReceiverPage, VU21TabDialog)
ON_BN_CLICKED(sorvik_rx::kAdvanced, &CAllSorvikReceiverPage::OnAdvanced)
ON_BN_CLICKED(sorvik_rx::kAided, &CAllSorvikReceiverPage::OnAidedClicked)
ON_BN_CLICKED(sorvik_rx::kWeighted, &CAllSorvikReceiverPage::OnWeightedClicked)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAllSorvikReceiverPage::CAllSorvikReceiverPage(std::vector<CSorvikReceiverParams*> settings,
                                               VU21GenericDlg* parent)
    : VU21TabDialog(IDD, parent), m_settings(std::move(settings))
{
  // Receivers without settings are dropped once here, so the loops below can dereference each
  // entry without a test.
  std::erase(m_settings, nullptr);
}

CAllSorvikReceiverPage::CAllSorvikReceiverPage() : VU21TabDialog(IDD, nullptr) {}

CAllSorvikReceiverPage::~CAllSorvikReceiverPage()
{
  delete m_pAdvanced;
}

void CAllSorvikReceiverPage::DoDataExchange(CDataExchange* pDX)
{
  VU21TabDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kSensitivity, m_sensitivity);
  DDX_Control(pDX, kPort, m_port);
}

BOOL CAllSorvikReceiverPage::OnInitDialog()
{
  VU21TabDialog::OnInitDialog();
  // Unlike the single-receiver dialogs, this one also offers Auto, stored as -2.
  FillChannels(m_channel, L"Any", true);
  FillSensitivities(m_sensitivity);
  FillPorts(m_port);
  m_pAdvanced = sorvik_ui::TextButton(this, kAdvanced, L"Advanced...");
  UpdateData(FALSE);
  return TRUE;
}

namespace {

// The value every receiver holds, when they all hold the same one.
template <class Get> auto Common(const std::vector<CSorvikReceiverParams*>& all, Get get, bool& shared)
{
  // An empty list counts as not shared. The decltype is not evaluated, so front() is never called
  // on an empty vector; a default value is returned instead. The result means something only when
  // `shared` is true: gains 1, 1 and 2 return 1 with `shared` false.
  shared = !all.empty();
  auto first = all.empty() ? decltype(get(*all.front())){} : get(*all.front());
  for (const CSorvikReceiverParams* s : all)
    if (get(*s) != first)
      shared = false;
  return first;
}

} // namespace

// Shows a value only where all receivers agree. Combos with mixed values go blank, which
// OnKillActive later reads as "leave alone".
int CAllSorvikReceiverPage::OnSetActive()
{
  if (!m_channel.GetSafeHwnd())
    return TRUE;
  bool shared = false;
  const int channel = Common(m_settings, [](const CSorvikReceiverParams& s) { return int{s.m_nTransmitter}; }, shared);
  // -1 clears the selection for mixed channels. A shared channel that is not listed makes ItemOf
  // return -1, which max raises to 0, the first entry.
  m_channel.SetCurSel(shared ? std::max(ItemOf(m_channel, channel), 0) : -1);
  const int gain = Common(m_settings, [](const CSorvikReceiverParams& s) { return s.m_nGain; }, shared);
  m_sensitivity.SetCurSel(shared ? ItemOf(m_sensitivity, gain) : -1);
  const int port = Common(m_settings, [](const CSorvikReceiverParams& s) { return s.m_nPort; }, shared);
  m_port.SetCurSel(shared ? PortItem(port, -1) : -1);
  const bool aided = Common(m_settings, [](const CSorvikReceiverParams& s) { return s.m_bFilterOn; }, shared);
  // Mixed check boxes look just like a common "off", so the box alone cannot tell whether to
  // store; the clicked flags settle that.
  SetCheck(*this, kAided, shared && aided);
  const bool weighted = Common(m_settings, [](const CSorvikReceiverParams& s) { return s.m_bGPSDownWeight; }, shared);
  SetCheck(*this, kWeighted, shared && weighted);
  return TRUE;
}

// Writes one choice to every receiver, but only for controls that carry one. With channels 1 and 3
// left blank, each receiver keeps its own channel.
int CAllSorvikReceiverPage::OnKillActive()
{
  if (!m_channel.GetSafeHwnd())
    return TRUE;
  UpdateData(TRUE);
  const int channel = m_channel.GetCurSel();
  const int gain = m_sensitivity.GetCurSel();
  const int port = m_port.GetCurSel();
  const bool aided = Checked(*this, kAided);
  const bool weighted = Checked(*this, kWeighted);
  for (CSorvikReceiverParams* s : m_settings) {
    if (channel != CB_ERR)
      s->m_nTransmitter = static_cast<short>(Data(m_channel, channel));
    if (gain != CB_ERR)
      s->m_nGain = Data(m_sensitivity, gain);
    if (port != CB_ERR)
      s->m_nPort = port;
    // Without this condition, merely visiting the page would switch the option off on receivers
    // whose settings differ.
    if (m_bAidedClicked)
      s->m_bFilterOn = aided;
    if (m_bWeightedClicked)
      s->m_bGPSDownWeight = weighted;
  }
  return TRUE;
}

// A button notifies this handler when the operator clicks it, whereas CheckDlgButton sends no
// notification. Loading the page therefore does not count as a choice.
void CAllSorvikReceiverPage::OnAidedClicked()
{
  m_bAidedClicked = true;
}

void CAllSorvikReceiverPage::OnWeightedClicked()
{
  m_bWeightedClicked = true;
}

void CAllSorvikReceiverPage::OnAdvanced()
{
  if (!m_settings.empty())
    RunHandoff(m_settings.front(), this);
}

void CAllSorvikReceiverPage::OnDestroy()
{
  delete m_pAdvanced;
  m_pAdvanced = nullptr;
  VU21TabDialog::OnDestroy();
}

// ---- the sheet ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSorvikReceiverSheet, VU21GenericDlg)
ON_BN_CLICKED(sorvik_rx::kOk, &CSorvikReceiverSheet::OnOK)
ON_BN_CLICKED(sorvik_rx::kCancel, &CSorvikReceiverSheet::OnCancel)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSorvikReceiverSheet::CSorvikReceiverSheet(CWnd* parent, UINT id) : VU21GenericDlg(id, parent) {}

CSorvikReceiverSheet::~CSorvikReceiverSheet() = default;

// The sheet takes ownership, so the page must come from the heap and not be deleted by the caller.
// Pages have to be added before the sheet opens, since its initialisation builds the tabs.
void CSorvikReceiverSheet::AddSorvikReceiverPage(CSorvikReceiverPage* page)
{
  if (!page)
    return;
  m_pages.emplace_back(page);
}

void CSorvikReceiverSheet::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
}

BOOL CSorvikReceiverSheet::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  // Every page edits a copy, so that Cancel leaves the receivers untouched and OK returns each
  // copy to its own receiver.
  m_targets.clear();
  // m_targets and m_owned are filled in step with m_pages, one entry per page even when it has no
  // settings. OnOK pairs them by index.
  m_owned.clear();
  std::vector<CSorvikReceiverParams*> copies;
  for (auto& page : m_pages) {
    CSorvikReceiverParams* target = page->Settings();
    m_targets.push_back(target);
    m_owned.push_back(target ? std::make_unique<CSorvikReceiverParams>(*target) : nullptr);
    // The page is redirected to its copy before it is added to the tabs, so it never loads or
    // stores the receiver itself.
    page->m_pSettings = m_owned.back().get();
    // The same copies go to the page for all receivers, so a change made there appears on a single
    // page when that one is activated, and the other way round. Null entries are removed by that
    // page's constructor.
    copies.push_back(m_owned.back().get());
  }
  m_pAllPage = std::make_unique<CAllSorvikReceiverPage>(copies, this);
  int number = 0;
  for (auto& page : m_pages) {
    // Tabs are found by caption: an unnamed page gets a name of its own.
    CString caption = page->PageName().c_str();
    // Named pages are counted too: an unnamed page in third place becomes "Receiver 3" whatever
    // the first two are called.
    ++number;
    if (caption.IsEmpty())
      caption.Format(L"Receiver %d", number);
    m_tabs.AddDialogToTab(page.get(), caption);
  }
  m_tabs.AddDialogToTab(m_pAllPage.get(), L"All");
  m_tabs.Initialize(0, 0, 0, 0);
  return TRUE;
}

void CSorvikReceiverSheet::OnOK()
{
  // The page on show has not been left yet: it stores its controls now.
  const int active = m_tabs.GetActiveTab();
  auto& entries = m_tabs.getTabDialogs();
  // Needed because storing otherwise happens only on leaving a tab. It must run before the copies
  // are transferred, or the last edits would be lost.
  if (active >= 0 && static_cast<std::size_t>(active) < entries.size() && entries[active].dialog)
    entries[active].dialog->OnKillActive();
  for (std::size_t i = 0; i < m_targets.size(); ++i) {
    CSorvikReceiverParams* target = m_targets[i];
    const CSorvikReceiverParams* edited = m_owned[i].get();
    // A page without settings has neither target nor copy, and there is nothing to return.
    if (!target || !edited)
      continue;
    // Assignment keeps the hand-off rules of the target; those are edited here too.
    *target = *edited;
    target->m_eHeightCompensation = edited->m_eHeightCompensation;
    target->m_eLossStrategy = edited->m_eLossStrategy;
    target->m_dSearchTime = edited->m_dSearchTime;
    target->m_dHoldTime = edited->m_dHoldTime;
  }
  EndDialog(IDOK);
}

// Nothing is written back: the edits exist only in the sheet's copies.
void CSorvikReceiverSheet::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CSorvikReceiverSheet::OnDestroy()
{
  VU21GenericDlg::OnDestroy();
}

// ---- stand-alone set-up of one receiver -----------------------------------------------------

BEGIN_MESSAGE_MAP(CSorvikRXSetupDlg, VU21GenericDlg)
ON_BN_CLICKED(sorvik_rx::kOk, &CSorvikRXSetupDlg::OnOK)
ON_BN_CLICKED(sorvik_rx::kCancel, &CSorvikRXSetupDlg::OnCancel)
END_MESSAGE_MAP()

CSorvikRXSetupDlg::CSorvikRXSetupDlg(CSorvikReceiverParams* settings, CWnd* parent)
    : VU21GenericDlg(IDD, parent), m_pSettings(settings)
{
}

void CSorvikRXSetupDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kSensitivity, m_sensitivity);
  DDX_Control(pDX, kPort, m_port);
}

namespace {

CString WithColon(const wchar_t* text)
{
  CString label = text;
  // The empty test has to come first, since the last character of an empty text would be at index
  // -1. "Channel" becomes "Channel :", while "GPS port :" stays as it is.
  if (label.IsEmpty() || label[label.GetLength() - 1] != L':')
    label += L" :";
  return label;
}

} // namespace

BOOL CSorvikRXSetupDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetDlgItemText(kPortLabel, WithColon(L"GPS port :"));
  SetDlgItemText(kSensitivityLabel, WithColon(L"Sensitivity :"));
  SetDlgItemText(kChannelLabel, WithColon(L"Channel"));
  SetDlgItemText(kFirmwareLabel, WithColon(L"Firmware"));
  SetDlgItemText(kAdvancedGroup, L"Advanced");
  SetDlgItemText(kAided, L"pzGPS aided init.");
  SetDlgItemText(kWeighted, L"Calc weighted pzGPS/GPS elev.");
  SetOKCancelButtons(kOk, kCancel);
  FillChannels(m_channel, L"All", false);
  FillSensitivities(m_sensitivity);
  FillPorts(m_port);
  // The fallback 4 is the position of "All" in the channel combo and of "Auto" in the sensitivity
  // combo, so an unlisted value is shown as one of these.
  SelectData(m_channel, m_pSettings->m_nTransmitter, 4);
  SelectData(m_sensitivity, m_pSettings->m_nGain, 4);
  m_port.SetCurSel(m_pSettings->m_nPort);
  // The combo is hidden but keeps its selection, so OK stores the same port back and does not
  // report it as changed.
  if (!m_bShowPort) {
    SetDlgItemText(kPortLabel, L"");
    m_port.ShowWindow(SW_HIDE);
  }
  SetCheck(*this, kAided, m_pSettings->m_bFilterOn);
  SetCheck(*this, kWeighted, m_pSettings->m_bGPSDownWeight);
  SetDlgItemText(kFirmware, m_pSettings->m_strIdentification);
  UpdateData(FALSE);
  return TRUE;
}

void CSorvikRXSetupDlg::OnOK()
{
  UpdateData(TRUE);
  // The controls are stored into a copy first, because the change flags need the old and the new
  // values side by side.
  CSorvikReceiverParams edited(*m_pSettings);
  StoreCommon(*this, m_channel, m_sensitivity, m_port, kAided, kWeighted, edited);
  // Sensitivity gets its own flag, and a change of it also sets the general one. Both must be
  // worked out before the assignments below, after which nothing would differ.
  m_bSensitivityChanged = edited.m_nGain != m_pSettings->m_nGain;
  m_bSettingsChanged = m_bSensitivityChanged || edited.m_nPort != m_pSettings->m_nPort ||
                       edited.m_nTransmitter != m_pSettings->m_nTransmitter ||
                       edited.m_bFilterOn != m_pSettings->m_bFilterOn ||
                       edited.m_bGPSDownWeight != m_pSettings->m_bGPSDownWeight;
  // Copies exactly the five values that StoreCommon can change; all other settings stay untouched.
  m_pSettings->m_nGain = edited.m_nGain;
  m_pSettings->m_nPort = edited.m_nPort;
  m_pSettings->m_nTransmitter = edited.m_nTransmitter;
  m_pSettings->m_bFilterOn = edited.m_bFilterOn;
  m_pSettings->m_bGPSDownWeight = edited.m_bGPSDownWeight;
  EndDialog(IDOK);
}

void CSorvikRXSetupDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

// ---- the receiver dialog of the receiver's menu ---------------------------------------------

BEGIN_MESSAGE_MAP(CSorvikStationDlg, VU21GenericDlg)
ON_BN_CLICKED(sorvik_rx::kOk, &CSorvikStationDlg::OnOK)
ON_BN_CLICKED(sorvik_rx::kCancel, &CSorvikStationDlg::OnCancel)
ON_BN_CLICKED(sorvik_rx::kAdvanced, &CSorvikStationDlg::OnAdvanced)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSorvikStationDlg::CSorvikStationDlg(CSorvikReceiverParams* settings, CWnd* parent, UINT id)
    : VU21GenericDlg(id, parent), m_pSettings(settings)
{
}

CSorvikStationDlg::~CSorvikStationDlg()
{
  delete m_pAdvanced;
}

void CSorvikStationDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kChannel, m_channel);
  DDX_Control(pDX, kSensitivity, m_sensitivity);
  DDX_Control(pDX, kPort, m_port);
}

BOOL CSorvikStationDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"Amvrell-MC Receiver";
  SetTitle(kTitle, title);
  FillChannels(m_channel, L"Any", false);
  FillSensitivities(m_sensitivity);
  FillPorts(m_port);
  SelectData(m_channel, m_pSettings->m_nTransmitter, 4);
  SelectData(m_sensitivity, m_pSettings->m_nGain, 4);
  // A stored port outside the list is shown as position 2, Serial Port C, and OK then stores that.
  // Elsewhere such a port leaves the combo blank.
  m_port.SetCurSel(PortItem(m_pSettings->m_nPort, 2));
  SetCheck(*this, kAided, m_pSettings->m_bFilterOn);
  SetCheck(*this, kWeighted, m_pSettings->m_bGPSDownWeight);
  SetDlgItemText(kFirmware, m_pSettings->m_strIdentification);
  m_pAdvanced = sorvik_ui::TextButton(this, kAdvanced, L"Advanced...");
  UpdateData(FALSE);
  return TRUE;
}

void CSorvikStationDlg::OnOK()
{
  UpdateData(TRUE);
  // Writes straight into the caller's settings without a copy, so the new values are in place when
  // DoModal returns.
  StoreCommon(*this, m_channel, m_sensitivity, m_port, kAided, kWeighted, *m_pSettings);
  EndDialog(IDOK);
}

void CSorvikStationDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CSorvikStationDlg::OnAdvanced()
{
  RunHandoff(m_pSettings, this);
}

void CSorvikStationDlg::OnDestroy()
{
  // The button is released while the dialog is being destroyed, before the base class does its
  // part; clearing the pointer makes the destructor's delete harmless.
  delete m_pAdvanced;
  m_pAdvanced = nullptr;
  VU21GenericDlg::OnDestroy();
}
