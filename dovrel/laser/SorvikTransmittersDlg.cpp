/*
 * Edits a working copy of the project's stations on four channel tabs and one list tab, and hands
 * the copy to the project on OK. The tabs share one window: HideAll hides the controls of the tab
 * being left, TabEntered shows and fills those of the new one. Apply moves the controls of a
 * channel tab into its station and has to run while m_nTab still names that tab. Stations are
 * addressed by their index in the working copy, which is also the list row; in the transmitter
 * combo they sit one entry lower, after the entry for no transmitter.
 */
#include "dovrel/laser/SorvikTransmittersDlg.h"

#include "dovrel/laser/CopySorvikDataDlg.h"
#include "dovrel/laser/SorvikTxShared.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/EnglishKeypad.h"
#include "platform/base/Module.h"
#include "platform/gui/ResourceDialog.h"
#include "project/QJ3File.h"

namespace {

using sorvik_ui::Show;
using sorvik_ui::TextButton;

constexpr double kUnset = GEO_UNSET;
constexpr UINT kTransmitterLabel = 16279;
constexpr UINT kControlPointLabel = 16229;
constexpr UINT kMeasuredToLabel = 16174;
constexpr UINT kHeightLabel = 16135;
// The controls of the shared template that only the setup dialog's page uses.
constexpr UINT kPageOnly[] = {15003, 15032, 15005, 15252};
// Shown and hidden as a group. The search button is a separate object and is handled next to it.
constexpr UINT kChannelControls[] = {kTransmitterLabel,
                                     CSorvikTransmittersDlg::kTransmitter,
                                     kControlPointLabel,
                                     CSorvikTransmittersDlg::kControlPoint,
                                     kMeasuredToLabel,
                                     CSorvikTransmittersDlg::kMeasuredTo,
                                     CSorvikTransmittersDlg::kType,
                                     CSorvikTransmittersDlg::kHeight,
                                     kHeightLabel};

} // namespace

BEGIN_MESSAGE_MAP(CSorvikTransmittersDlg, VU21GenericDlg)
ON_BN_CLICKED(CSorvikTransmittersDlg::kOk, &CSorvikTransmittersDlg::OnOK)
ON_BN_CLICKED(CSorvikTransmittersDlg::kCancel, &CSorvikTransmittersDlg::OnCancel)
ON_BN_CLICKED(CSorvikTransmittersDlg::kCopy, &CSorvikTransmittersDlg::OnCopy)
ON_BN_CLICKED(CSorvikTransmittersDlg::kDelete, &CSorvikTransmittersDlg::OnDelete)
ON_BN_CLICKED(CSorvikTransmittersDlg::kSearch, &CSorvikTransmittersDlg::OnSearch)
ON_CBN_SELENDOK(CSorvikTransmittersDlg::kTransmitter, &CSorvikTransmittersDlg::OnTransmitterChosen)
ON_CBN_SELENDOK(CSorvikTransmittersDlg::kControlPoint, &CSorvikTransmittersDlg::OnControlPointChosen)
ON_NOTIFY(TCN_SELCHANGING, CSorvikTransmittersDlg::kTabs, &CSorvikTransmittersDlg::OnTabChanging)
ON_NOTIFY(TCN_SELCHANGE, CSorvikTransmittersDlg::kTabs, &CSorvikTransmittersDlg::OnTabChanged)
ON_EN_CHANGE(CSorvikTransmittersDlg::kHeight, &CSorvikTransmittersDlg::OnHeightChanged)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSorvikTransmittersDlg::CSorvikTransmittersDlg(CWnd* parent) : VU21GenericDlg(IDD, parent)
{
  m_height.m_value = kUnset;
}

CSorvikTransmittersDlg::~CSorvikTransmittersDlg()
{
  delete m_pCopy;
  delete m_pDelete;
  delete m_pSearch;
}

INT_PTR CSorvikTransmittersDlg::DoModal()
{
  const LPCWSTR name = MAKEINTRESOURCE(IDD);
  std::optional<platform::gui::DialogTemplate> shared =
      platform::gui::LoadDialogTemplate(AfxFindResourceHandle(name, RT_DIALOG), name);
  if (!shared)
    return -1;
  // The template is shared with a page of the setup dialog. A modal dialog of its own cannot be a
  // child window, so the child style gives way to a popup with a caption and system menu.
  shared->style =
      (shared->style & ~static_cast<DWORD>(WS_CHILD)) | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  shared->caption = L"pzGPS Transmitters";
  // Has to come before the base DoModal, which then runs the adjusted template. A failure gives
  // -1, as a dialog that cannot be created does.
  if (!InitModalFromTemplate(*shared, m_pParentWnd))
    return -1;
  return VU21GenericDlg::DoModal();
}

void CSorvikTransmittersDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  DDX_Control(pDX, kTabs, m_tabs);
  DDX_Control(pDX, kTransmitter, m_transmitter);
  DDX_Control(pDX, kControlPoint, m_controlPoint);
  DDX_Control(pDX, kMeasuredTo, m_measuredTo);
  DDX_Control(pDX, kType, m_type);
  DDX_Control(pDX, kList, m_list);
  DDX_VerticalDistanceControl(pDX, kHeight, m_height);
}

BOOL CSorvikTransmittersDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  CString title = L"pzGPS Transmitters";
  SetTitle(kTitle, title);
  SetWindowText(title);
  // The dialog changes this copy, so Cancel only has to close. Without a station list the copy
  // stays empty.
  if (const std::vector<CSorvikTransmitterParams>* stations = sorvik_ui::Stations())
    m_working = *stations;
  m_nStationIndex = 0;
  for (int tab = 0; tab < 4; ++tab) {
    CString name;
    name.Format(L"Ch-%d", tab + 1);
    m_tabs.InsertItem(tab, name);
  }
  m_tabs.InsertItem(kTransmittersTab, L"Transmitters");
  SetDlgItemText(kTransmitterLabel, L"Transmitter");
  SetDlgItemText(kControlPointLabel, L"Control point");
  SetDlgItemText(kMeasuredToLabel, L"Measured to :");
  SetDlgItemText(kHeightLabel, L"TX height :");
  CRect client;
  m_list.GetClientRect(&client);
  // A quarter, a quarter and a half together fill the client width.
  m_list.InsertColumn(0, L"S/N", LVCFMT_LEFT, client.Width() / 4);
  m_list.InsertColumn(1, L"Firmware", LVCFMT_LEFT, client.Width() / 4);
  m_list.InsertColumn(2, L"Adjusted", LVCFMT_LEFT, client.Width() / 2);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_pCopy = TextButton(this, kCopy, L"Copy...");
  m_pDelete = TextButton(this, kDelete, L"Delete");
  m_pSearch = TextButton(this, kSearch, L"Search Control Points");
  sorvik_ui::FillMeasuredToCombo(m_measuredTo);
  sorvik_ui::FillTypeCombo(m_type);
  FillLists();
  for (UINT id : kPageOnly)
    Show(GetDlgItem(static_cast<int>(id)), false);
  HideAll();
  // SetCurSel on a tab control sends no selection notification, so the first tab is entered by
  // hand.
  m_nTab = 0;
  m_tabs.SetCurSel(0);
  TabEntered();
  return TRUE;
}

// List and combo are filled from the same vector. This has to run again after stations are added
// or removed, or rows and entries no longer match the indexes.
void CSorvikTransmittersDlg::FillLists()
{
  sorvik_ui::FillTransmitterList(m_list, m_working);
  sorvik_ui::FillTransmitterCombo(m_transmitter, m_working);
}

void CSorvikTransmittersDlg::HideAll()
{
  for (UINT id : kChannelControls)
    Show(GetDlgItem(static_cast<int>(id)), false);
  Show(m_pSearch, false);
  Show(&m_list, false);
  Show(m_pCopy, false);
  Show(m_pDelete, false);
}

void CSorvikTransmittersDlg::OnTabChanging(NMHDR*, LRESULT* result)
{
  // This notification comes before the selection moves, so m_nTab is still the tab being left and
  // Apply stores into the right channel. Result 0 permits the change.
  Apply();
  HideAll();
  RedrawWindow();
  if (result)
    *result = 0;
}

void CSorvikTransmittersDlg::OnTabChanged(NMHDR*, LRESULT* result)
{
  m_nTab = m_tabs.GetCurSel();
  TabEntered();
  if (result)
    *result = 0;
}

void CSorvikTransmittersDlg::TabEntered()
{
  if (m_nTab == kTransmittersTab) {
    Show(&m_list, true);
    Show(m_pCopy, true);
    Show(m_pDelete, true);
  } else if (m_nTab >= 0 && m_nTab < kTransmittersTab) {
    for (UINT id : kChannelControls)
      Show(GetDlgItem(static_cast<int>(id)), true);
    Show(m_pSearch, true);
    // With no station on the channel the index is -1, which selects entry 0 below.
    m_nStationIndex = sorvik_ui::StationOnChannel(m_working, Channel());
    m_transmitter.SetCurSel(m_nStationIndex + 1);
    // Setting the combo from code sends no notification, so the enabling of the controls and the
    // channel assignment are triggered here.
    TransmitterChosen();
    sorvik_ui::FillControlPointCombo(m_controlPoint);
    if (m_nStationIndex >= 0) {
      const CSorvikTransmitterParams& station = m_working[static_cast<std::size_t>(m_nStationIndex)];
      // The combo has just been refilled, so the point is looked up again by the station's
      // position.
      sorvik_ui::SelectControlPointAt(m_controlPoint, sorvik_ui::StationPosition(station));
      m_height.m_value = station.m_measuredHeight;
      m_measuredTo.SetCurSel(station.m_slantHeight ? 1 : 0);
      m_type.SetCurSel(static_cast<int>(station.m_type));
    } else {
      m_height.m_value = kUnset;
    }
    // Brings m_height to the screen; the combos were set directly.
    UpdateData(FALSE);
  }
  // The tab control stays below the other controls.
  m_tabs.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CSorvikTransmittersDlg::OnTransmitterChosen()
{
  TransmitterChosen();
}

void CSorvikTransmittersDlg::TransmitterChosen()
{
  const int entry = m_transmitter.GetCurSel();
  // Entry 0 and no selection both become -1, while entry 3 is station 2.
  m_nStationIndex = entry == CB_ERR ? -1 : entry - 1;
  const bool chosen = m_nStationIndex >= 0 && static_cast<std::size_t>(m_nStationIndex) < m_working.size();
  if (!chosen) {
    m_controlPoint.SetCurSel(-1);
    m_measuredTo.SetCurSel(-1);
  }
  m_controlPoint.EnableWindow(chosen);
  m_measuredTo.EnableWindow(chosen);
  for (UINT id : {kType, kHeight, kTransmitterLabel, kControlPointLabel, kMeasuredToLabel, kHeightLabel})
    if (CWnd* item = GetDlgItem(static_cast<int>(id)))
      item->EnableWindow(chosen);
  if (m_pSearch && m_pSearch->GetSafeHwnd())
    m_pSearch->EnableWindow(chosen);
  // The station found on the channel is released before the chosen one is marked. If both are the
  // same, the marking below restores it; if none is chosen, the channel stays free.
  const int current = sorvik_ui::StationOnChannel(m_working, Channel());
  if (current >= 0)
    m_working[static_cast<std::size_t>(current)].m_stationSetUp = 0;
  if (chosen) {
    CSorvikTransmitterParams& station = m_working[static_cast<std::size_t>(m_nStationIndex)];
    station.m_stationSetUp = 1;
    // A station holds a single channel number, so choosing one that was used on another channel
    // moves it here.
    station.m_channel = Channel();
    UpdateData(FALSE);
  }
}

void CSorvikTransmittersDlg::OnControlPointChosen()
{
  // Fetches the typed height first, because it is stored together with the control point.
  UpdateData(TRUE);
  if (m_nStationIndex < 0 || static_cast<std::size_t>(m_nStationIndex) >= m_working.size())
    return;
  CSorvikTransmitterParams& station = m_working[static_cast<std::size_t>(m_nStationIndex)];
  const int point = m_controlPoint.GetCurSel();
  // With no point selected the station keeps its position here, whereas Apply clears it.
  if (point != CB_ERR)
    sorvik_ui::SetPosition(station, sorvik_ui::CalibrationPointPosition(point));
  station.m_measuredHeight = m_height.m_value;
  // Entry 1 is the slant height; any other entry, or no selection, counts as not slant.
  station.m_slantHeight = m_measuredTo.GetCurSel() == 1 ? 1 : 0;
  const int type = m_type.GetCurSel();
  station.m_type = static_cast<sorvik_TransmitterType>(type == CB_ERR ? 0 : type);
}

void CSorvikTransmittersDlg::Apply()
{
  UpdateData(TRUE);
  // The list tab has no fields to store.
  if (m_nTab < 0 || m_nTab >= kTransmittersTab)
    return;
  const int entry = m_transmitter.GetCurSel();
  // With no transmitter chosen there is nothing to fill in; TransmitterChosen has already released
  // the channel.
  if (entry <= 0 || static_cast<std::size_t>(entry - 1) >= m_working.size())
    return;
  // The same release-then-mark order as in TransmitterChosen, so it does no harm when the station
  // is already on this channel.
  const int current = sorvik_ui::StationOnChannel(m_working, Channel());
  if (current >= 0)
    m_working[static_cast<std::size_t>(current)].m_stationSetUp = 0;
  CSorvikTransmitterParams& station = m_working[static_cast<std::size_t>(entry - 1)];
  station.m_stationSetUp = 1;
  station.m_measuredHeight = m_height.m_value;
  station.m_slantHeight = m_measuredTo.GetCurSel() == 1 ? 1 : 0;
  const int type = m_type.GetCurSel();
  station.m_type = static_cast<sorvik_TransmitterType>(type == CB_ERR ? 0 : type);
  station.m_channel = Channel();
  CString serial;
  m_transmitter.GetLBText(entry, serial);
  station.m_name = serial;
  // Cleared first, so that a station without a selected control point ends up without a position
  // instead of keeping an old one.
  sorvik_ui::ClearPosition(station);
  const int point = m_controlPoint.GetCurSel();
  if (point != CB_ERR)
    sorvik_ui::SetPosition(station, sorvik_ui::CalibrationPointPosition(point));
}

void CSorvikTransmittersDlg::OnOK()
{
  // The fields of the open tab are otherwise stored only when the tab is left, so they are
  // collected before the whole list replaces the project's.
  Apply();
  if (CQJ3File* project = sorvik_ui::Project())
    project->SetSorvikStationData(m_working);
  EndDialog(IDOK);
}

void CSorvikTransmittersDlg::OnCancel()
{
  EndDialog(IDCANCEL);
}

void CSorvikTransmittersDlg::OnCopy()
{
  // The copy dialog works on the same vector, so after OK the list, the combo and the current tab
  // are rebuilt from it.
  CCopySorvikDataDlg copy(&m_working, this);
  if (copy.DoModal() == IDOK) {
    FillLists();
    TabEntered();
    RedrawWindow();
  }
}

void CSorvikTransmittersDlg::OnDelete()
{
  // Gives -1 when no row is selected. The row serves directly as the station index.
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || static_cast<std::size_t>(row) >= m_working.size())
    return;
  if (sorvik_ui::Message(this, L"Delete transmitter information ?", MB_OKCANCEL) != IDOK)
    return;
  // Later stations move down by one, so the views are refilled at once. m_nStationIndex is worked
  // out again when a channel tab is next entered.
  m_working.erase(m_working.begin() + row);
  FillLists();
  TabEntered();
}

// Only moves the selection in the combo. That sends no notification, so the station gets the found
// point when Apply next runs.
void CSorvikTransmittersDlg::OnSearch()
{
  CEnglishKeypad keypad;
  if (keypad.DoModal() != IDOK)
    return;
  const CString& typed = keypad.m_text;
  const int count = m_controlPoint.GetCount();
  CString entry;
  for (int i = 0; i < count; ++i) {
    m_controlPoint.GetLBText(i, entry);
    // An exact match is looked for through the whole combo before an approximate one is accepted.
    if (entry == typed) {
      m_controlPoint.SetCurSel(i);
      return;
    }
  }
  // Otherwise the entry after which the text would sort, between two entries.
  CString before;
  // With the entries A10, A20 and A30 the text A25 falls between the last two and selects A20.
  // This relies on the entries being in ascending order; a text before the first or after the last
  // entry leaves the selection unchanged.
  for (int j = 1; j < count; ++j) {
    m_controlPoint.GetLBText(j - 1, before);
    m_controlPoint.GetLBText(j, entry);
    if (before.Compare(typed) < 0 && entry.Compare(typed) > 0) {
      m_controlPoint.SetCurSel(j - 1);
      return;
    }
  }
}

void CSorvikTransmittersDlg::OnDestroy()
{
  // The buttons are deleted before the base class handles the message, and nulled so that the
  // destructor does not delete them again.
  delete m_pCopy;
  m_pCopy = nullptr;
  delete m_pDelete;
  m_pDelete = nullptr;
  delete m_pSearch;
  m_pSearch = nullptr;
  VU21GenericDlg::OnDestroy();
}
