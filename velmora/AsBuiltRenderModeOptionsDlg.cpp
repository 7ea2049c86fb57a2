/*
 * Lets the user edit the colours of each as-built render mode and, for the ramp modes, the offset
 * and interval of the bands. The edits pass through two stages: the members colours, offset and
 * interval hold the mode on screen, and settings holds the JSON of all modes. Switching modes
 * saves the members into settings and loads the next mode from it; OnOK does a last save, stores
 * settings in the project's configuration and refreshes the view. Until then the project is
 * untouched, so cancelling drops everything. Steps that touch the JSON run inside Guarded, because
 * stored values of a wrong type throw.
 */
#include "velmora/AsBuiltRenderModeOptionsDlg.h"

#include "AsBuiltClientView/ClientView.h"
#include "AsBuiltClientViewOrvan/RenderCacheConfigureorvan.h"
#include "AsBuiltCore/Json.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/ColorDlg.h"
#include "pemrin/QuantityUnits.h"
#include "velmora/resources/VelmoraResource.h"
#include "zentha/DrawingHelpers.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <cstdlib>
#include <string>

using asbuilt_client_view_orvan::RenderCacheConfigureorvan;
namespace modes = asbuilt_client_view_orvan;

namespace {

// All bits set, a value RGB() cannot produce, so it never equals a picked colour.
constexpr COLORREF kDefaultColour = static_cast<COLORREF>(-1);
// The empty-text marker of the vertical-distance edits.
constexpr double kEmptyValue = 2e-308;

CString LoadText(UINT id)
{
  CString text;
  text.LoadString(id);
  return text;
}

// Two hex digits of a colour text at pair index; missing characters read as nothing.
BYTE HexPair(const std::string& text, std::size_t pair)
{
  // The start is held at the text's length because substr throws beyond it. In "FF8000FF" pair 1
  // is "80", so 128; in "FF80" pair 2 is empty and gives 0.
  const std::string digits = text.substr(std::min(text.size(), pair * 2), 2);
  return BYTE(std::strtoul(digits.c_str(), nullptr, 16) & 0xFF);
}

} // namespace

// The two id ranges may cover ids with no colour or mode behind them. Their handlers turn the id
// into an index and return when it lies outside the list, so that check must stay.
BEGIN_MESSAGE_MAP(CAsBuiltRenderModeOptionsDlg, CDialog)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_ASBUILT_COLOUR_FIRST, IDC_ASBUILT_OFFSET_LABEL, &CAsBuiltRenderModeOptionsDlg::OnColourButton)
  ON_BN_CLICKED(IDC_ASBUILT_RESTORE, &CAsBuiltRenderModeOptionsDlg::OnRestoreDefaultColours)
  ON_BN_CLICKED(IDC_ASBUILT_ADD, &CAsBuiltRenderModeOptionsDlg::OnAddColour)
  ON_BN_CLICKED(IDC_ASBUILT_REMOVE, &CAsBuiltRenderModeOptionsDlg::OnRemoveColour)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_ASBUILT_MODE_FIRST, IDC_ASBUILT_MODE_LAST + 1, &CAsBuiltRenderModeOptionsDlg::OnRenderModeRadio)
  ON_EN_CHANGE(IDC_ASBUILT_INTERVAL, &CAsBuiltRenderModeOptionsDlg::OnIntervalChange)
  ON_EN_CHANGE(IDC_ASBUILT_OFFSET, &CAsBuiltRenderModeOptionsDlg::OnOffsetChange)
  ON_EN_KILLFOCUS(IDC_ASBUILT_INTERVAL, &CAsBuiltRenderModeOptionsDlg::OnIntervalKillFocus)
  ON_EN_KILLFOCUS(IDC_ASBUILT_OFFSET, &CAsBuiltRenderModeOptionsDlg::OnOffsetKillFocus)
END_MESSAGE_MAP()

CAsBuiltRenderModeOptionsDlg::CAsBuiltRenderModeOptionsDlg(RenderCacheConfigureorvan& configure, CQuantityUnits& units)
    : CDialog(IDD_ASBUILT_OPTIONS), configure(configure), units(units)
{
  // Without a project, settings stays null, which OnInitDialog reports before it builds anything.
  if (configure.project)
    settings = configure.project->GetConfig()["RenderCache"];
}

CAsBuiltRenderModeOptionsDlg::~CAsBuiltRenderModeOptionsDlg()
{
  // Covers a dialog whose window never went through PostNcDestroy. Both places set the pointers to
  // null, so whichever runs second deletes nothing.
  for (VU21BitmapButton*& button : colourButtons) {
    delete button;
    button = nullptr;
  }
}

CString CAsBuiltRenderModeOptionsDlg::ColorToHex(COLORREF colour)
{
  // The order is red, green, blue and a fixed FF: RGB(255, 128, 0) becomes "FF8000FF".
  // LoadModeSettings reads back the first three pairs and ignores the fourth.
  CString text;
  text.Format(L"%.2X%.2X%.2XFF", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

// True for the modes whose colours form a ramp of height bands. They alone use offset and
// interval, and their buttons run in the opposite order to colours.
bool CAsBuiltRenderModeOptionsDlg::HeightLike() const
{
  return currentMode == modes::kCutFill || currentMode == modes::kHeight;
}

// Runs a step and turns a standard exception into a message that also ends the dialog. On false
// the caller must return at once; what the step changed before it threw stays changed.
template <typename Step> bool CAsBuiltRenderModeOptionsDlg::Guarded(Step step)
{
  try {
    step();
    return true;
  } catch (const std::exception& error) {
    // Stored settings of the wrong JSON type: reported, never the end of the program.
    ShowCriticalError(CString(error.what()));
    return false;
  }
}

void CAsBuiltRenderModeOptionsDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ASBUILT_RESTORE, restoreButton);
  DDX_Control(pDX, IDC_ASBUILT_ADD, addButton);
  DDX_Control(pDX, IDC_ASBUILT_REMOVE, removeButton);
  // The radio ids must be consecutive in the template, since the position in modeRadios is added
  // to the first id.
  for (int i = 0; i < kModeRadios; ++i)
    DDX_Control(pDX, IDC_ASBUILT_MODE_FIRST + i, modeRadios[std::size_t(i)]);
  DDX_Control(pDX, IDC_ASBUILT_INTERVAL_LABEL, intervalLabel);
  DDX_Control(pDX, IDC_ASBUILT_OFFSET_LABEL, offsetLabel);
  DDX_VerticalDistanceControl(pDX, IDC_ASBUILT_INTERVAL, intervalEdit);
  DDX_VerticalDistanceControl(pDX, IDC_ASBUILT_OFFSET, offsetEdit);
}

BOOL CAsBuiltRenderModeOptionsDlg::OnInitDialog()
{
  if (!settings.isObject() || settings.isNull()) {
    ShowCriticalError(LoadText(IDS_ASBUILT_NO_PROJECT));
    return TRUE;
  }
  // The colour buttons stand over the template's owner-drawn buttons, which they hide.
  HFONT font = static_cast<HFONT>(GetFont() ? GetFont()->GetSafeHandle() : nullptr);
  // Button k gets the first id plus k; OnColourButton relies on this to get from an id back to a
  // colour.
  for (int k = 0; k < kColourButtons; ++k)
    colourButtons[std::size_t(k)] = new VU21BitmapButton(this, UINT(IDC_ASBUILT_COLOUR_FIRST + k), L"", kDefaultColour,
                                                         kDefaultColour, kDefaultColour, font, kDefaultColour, 1, false);
  CDialog::OnInitDialog();

  if (toolTip.Create(this)) {
    toolTip.AddTool(&restoreButton, LoadText(IDS_ASBUILT_RESTORE_TIP));
    toolTip.AddTool(&addButton, LoadText(IDS_ASBUILT_ADD_TIP));
    toolTip.AddTool(&removeButton, LoadText(IDS_ASBUILT_REMOVE_TIP));
    toolTip.Activate(TRUE);
  }
  // Taken before the small buttons are first moved. UpdateColourButtons falls back to this row
  // when every colour button is in use.
  restoreButton.GetWindowRect(&buttonRowRect);
  ScreenToClient(&buttonRowRect);

  currentMode = configure.renderMode;
  for (CButton& radio : modeRadios)
    radio.ShowWindow(SW_HIDE);
  // radioModes[i] is the mode behind radio i. Skipped modes take no radio, so the position in
  // availableModes is not the radio's index: none, height, pass count puts height on radio 0 and
  // pass count on radio 1.
  radioModes.clear();
  for (int mode : configure.availableModes) {
    // Stiffness and temperature have no display text and no settings this dialog can edit.
    if (mode == modes::kNone || mode == modes::kStiffness || mode == modes::kTemperature)
      continue;
    if (radioModes.size() == std::size_t(kModeRadios)) {
      ShowCriticalError(LoadText(IDS_ASBUILT_TOO_MANY_MODES));
      return TRUE;
    }
    CButton& radio = modeRadios[radioModes.size()];
    radio.SetWindowText(RenderCacheConfigureorvan::RenderModeDisplayName(mode).c_str());
    radio.ShowWindow(SW_SHOW);
    // When the view has no mode yet, the first one offered here becomes current.
    if (currentMode == modes::kNone)
      currentMode = mode;
    // The mode is not in radioModes yet, so the list's size is still this radio's index.
    if (mode == currentMode)
      CheckRadioButton(IDC_ASBUILT_MODE_FIRST, IDC_ASBUILT_MODE_LAST + 1, IDC_ASBUILT_MODE_FIRST + int(radioModes.size()));
    radioModes.push_back(mode);
  }
  // The mode equals currentMode here, so nothing is saved and the empty members cannot overwrite
  // the stored settings.
  SelectRenderMode(currentMode);
  return TRUE;
}

void CAsBuiltRenderModeOptionsDlg::SelectRenderMode(int mode)
{
  // The save must come before currentMode and the members change, as they still describe the old
  // mode. If it fails, the old mode stays current.
  if (mode != currentMode && !Guarded([&] { SaveModeSettings(currentMode); }))
    return;
  currentMode = mode;
  if (!Guarded([&] {
        // The defaults go into settings first because LoadModeSettings reads its values from
        // there.
        RenderCacheConfigureorvan::SetRenderModeConfigDefaults(false, mode, settings);
        LoadModeSettings(mode);
      }))
    return;
  UpdateColourButtons();
  if (!m_hWnd)
    return;
  const int show = HeightLike() ? SW_SHOW : SW_HIDE;
  for (CWnd* control : {static_cast<CWnd*>(&offsetLabel), static_cast<CWnd*>(&offsetEdit),
                        static_cast<CWnd*>(&intervalLabel), static_cast<CWnd*>(&intervalEdit)})
    control->ShowWindow(show);
  if (HeightLike()) {
    // The values go into the edits before UpdateData(FALSE), which turns them into the visible
    // texts.
    offsetEdit.m_value = offset;
    intervalEdit.m_value = interval;
  }
  UpdateData(FALSE);
}

void CAsBuiltRenderModeOptionsDlg::LoadModeSettings(int mode)
{
  colours.clear();
  const Json::Value& all = asbuilt_core::JsonGetObject(settings, "RenderModeConfigs");
  const Json::Value& own = asbuilt_core::JsonGetObject(all, RenderCacheConfigureorvan::RenderModeName(mode));
  std::vector<std::string> pieces;
  const std::string text = asbuilt_core::JsonGetString(own, "Colors");
  // An empty text splits into one empty piece, so it gives a single black colour and not an empty
  // list.
  boost::algorithm::split(pieces, text, boost::algorithm::is_any_of(","));
  for (const std::string& piece : pieces)
    colours.push_back(RGB(HexPair(piece, 0), HexPair(piece, 1), HexPair(piece, 2)));
  // In other modes offset and interval keep their earlier values; SaveModeSettings skips them
  // under the same condition.
  if (mode == modes::kCutFill || mode == modes::kHeight) {
    offset = asbuilt_core::JsonGetReal(own, "Offset");
    interval = asbuilt_core::JsonGetReal(own, "Interval");
  }
}

void CAsBuiltRenderModeOptionsDlg::SaveModeSettings(int mode)
{
  // A reference into settings, so the assignments below change the dialog's JSON directly. Missing
  // objects on the way are created.
  Json::Value& own = settings["RenderModeConfigs"][RenderCacheConfigureorvan::RenderModeName(mode)];
  std::wstring joined;
  for (std::size_t i = 0; i < colours.size(); ++i)
    joined += (i ? L"," : L"") + std::wstring(static_cast<LPCWSTR>(ColorToHex(colours[i])));
  // The text holds only hex digits and commas, so narrowing each character loses nothing.
  own["Colors"] = std::string(joined.begin(), joined.end());
  if (mode == modes::kCutFill || mode == modes::kHeight) {
    own["Offset"] = offset;
    own["Interval"] = interval;
  }
}

// Rebuilds the row of colour buttons from colours, offset, interval and currentMode. It first
// collects a label and a colour per button in faces, then applies them, so it must be called after
// every change to one of those members.
void CAsBuiltRenderModeOptionsDlg::UpdateColourButtons()
{
  if (!m_hWnd)
    return;
  for (VU21BitmapButton* button : colourButtons)
    if (button) {
      button->ShowWindow(SW_HIDE);
      // Pass count disables button 0; without this it would stay disabled after a switch to a ramp
      // mode.
      button->EnableWindow(TRUE);
    }
  const int n = int(colours.size());
  std::vector<std::pair<CString, COLORREF>> faces;
  if (HeightLike()) {
    // The bands are centred on offset and listed from the top. With offset 0, interval 2 and five
    // colours, upper starts at 5 and the labels are "> 3", "1 .. 3", "-1 .. 1", "-3 .. -1" and "<
    // -3", each number in the units' own format. The outer bands are open, so the computed limits
    // 5 and -5 are not shown.
    double upper = offset + n * 0.5 * interval;
    const int decimals = units.VDistPrecision();
    for (int k = 0; k < n; ++k) {
      const double lower = upper - interval;
      wchar_t low[128], high[128];
      units.FormatVDistance(lower, decimals, low, 128);
      units.FormatVDistance(upper, decimals, high, 128);
      CString label;
      // A single colour covers every height and gets no label.
      if (n > 1) {
        if (k == 0)
          label = CString(L"> ") + low;
        else if (k == n - 1)
          label = CString(L"< ") + high;
        else
          label = CString(low) + L" .. " + high;
      }
      // colours runs from the lowest band to the highest while the buttons run downwards, so
      // button 0 shows the last colour.
      faces.push_back({label, colours[std::size_t(n - 1 - k)]});
      upper -= interval;
    }
  } else if (currentMode == modes::kPassCount) {
    // Here the index is the pass count itself, and the last colour stands for that count and all
    // above it: three colours give "0", "1" and "2 +". Button 0 shows the system's button colour
    // whatever colours[0] holds.
    for (int k = 0; k < n; ++k) {
      CString label;
      label.Format(k == n - 1 ? L"%d +" : L"%d", k);
      faces.push_back({label, k == 0 ? ::GetSysColor(COLOR_BTNFACE) : colours[std::size_t(k)]});
    }
  } else {
    ShowCriticalError(LoadText(IDS_ASBUILT_UNSUPPORTED_MODE));
    return;
  }
  HFONT font = static_cast<HFONT>(GetFont() ? GetFont()->GetSafeHandle() : nullptr);
  // Colours beyond the last button are not shown but stay in the list and are saved with the rest.
  const int used = std::min<int>(int(faces.size()), kColourButtons);
  for (int k = 0; k < used; ++k) {
    VU21BitmapButton* button = colourButtons[std::size_t(k)];
    if (!button)
      continue;
    const COLORREF face = faces[std::size_t(k)].second;
    button->Update(faces[std::size_t(k)].first, face, kDefaultColour, kDefaultColour, font, _complementarycolor(face),
                   TRUE);
    if (currentMode == modes::kPassCount && k == 0)
      button->EnableWindow(FALSE); // pass count 0 is not edited here
    button->ShowWindow(SW_SHOW);
  }
  // The small buttons follow the last colour in use.
  CRect row = buttonRowRect;
  // The first unused button is hidden but still has its rectangle, which gives the row below the
  // last colour. Only top and height are taken from it; each small button keeps its own left edge
  // and width.
  if (used < kColourButtons && colourButtons[std::size_t(used)]) {
    colourButtons[std::size_t(used)]->GetWindowRect(&row);
    ScreenToClient(&row);
  }
  for (CButton* small : {&restoreButton, &addButton, &removeButton}) {
    CRect own;
    small->GetWindowRect(&own);
    ScreenToClient(&own);
    small->MoveWindow(own.left, row.top, own.Width(), row.Height());
  }
}

void CAsBuiltRenderModeOptionsDlg::OnColourButton(UINT id)
{
  const int n = int(colours.size());
  // Undoes the reversal made for the ramp's buttons: with five colours the first button edits
  // colours[4]. For pass counts the index is used directly.
  const int index = HeightLike() ? n - 1 - int(id - IDC_ASBUILT_COLOUR_FIRST) : int(id - IDC_ASBUILT_COLOUR_FIRST);
  if (index < 0 || index >= n)
    return;
  VU21ColorDlg picker(colours[std::size_t(index)], false, false, false, this);
  if (picker.DoModal() == IDOK) {
    colours[std::size_t(index)] = picker.GetColor();
    UpdateColourButtons();
  }
}

void CAsBuiltRenderModeOptionsDlg::OnAddColour()
{
  const int n = int(colours.size());
  // The ramp grows by one band at each end, copying the outer colours. As offset stays the centre,
  // the existing bands keep their limits: going from five to seven colours at interval 2 moves the
  // top from 5 to 7. When two more would not fit, nothing is added.
  if (HeightLike() && n >= 1 && n + 2 <= kColourButtons) {
    colours.push_front(colours.front());
    colours.push_back(colours.back());
  } else if (currentMode == modes::kPassCount && n >= 1 && n + 1 <= kColourButtons) {
    // The former last count becomes a single one: "2 +" turns into "2", followed by "3 +" in the
    // same colour.
    colours.push_back(colours.back());
  }
  UpdateColourButtons();
}

void CAsBuiltRenderModeOptionsDlg::OnRemoveColour()
{
  const int n = int(colours.size());
  // The ramp keeps at least three colours, the pass counts at least two.
  if (HeightLike() && n > 3) {
    // Taking one colour from each end leaves the inner bands at their heights. The removed colours
    // are gone; adding again copies the new outer ones.
    colours.pop_front();
    colours.pop_back();
  } else if (currentMode == modes::kPassCount && n > 2) {
    colours.pop_back();
  }
  UpdateColourButtons();
}

void CAsBuiltRenderModeOptionsDlg::OnRestoreDefaultColours()
{
  if (AfxMessageBox(LoadText(IDS_ASBUILT_RESTORE_QUESTION), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return;
  if (!Guarded([&] {
        RenderCacheConfigureorvan::SetRenderModeConfigDefaults(true, currentMode, settings);
        LoadModeSettings(currentMode);
      }))
    return;
  // LoadModeSettings has just replaced offset and interval as well. Reading them back from the
  // edits limits the restore to the colours, and the next save writes these values over the
  // defaults in settings.
  if (HeightLike()) {
    UpdateData(TRUE);
    offset = offsetEdit.m_value;
    interval = intervalEdit.m_value;
  }
  UpdateColourButtons();
}

void CAsBuiltRenderModeOptionsDlg::OnRenderModeRadio(UINT id)
{
  const std::size_t index = id - IDC_ASBUILT_MODE_FIRST;
  // Rejects ids past the last radio that has a mode.
  if (index >= radioModes.size())
    return;
  UpdateData(TRUE);
  SelectRenderMode(radioModes[index]);
}

void CAsBuiltRenderModeOptionsDlg::OnIntervalChange()
{
  // The edit also reports the texts the data exchange writes, before a ramp mode is shown.
  if (!HeightLike())
    return;
  UpdateData(TRUE);
  // An emptied edit is not a value: the previous one stays, and the loss of focus puts it back.
  if (intervalEdit.m_value != kEmptyValue && intervalEdit.m_value != interval) {
    interval = intervalEdit.m_value;
    UpdateColourButtons();
  }
}

void CAsBuiltRenderModeOptionsDlg::OnOffsetChange()
{
  // The edit also reports the texts the data exchange writes, before a ramp mode is shown.
  if (!HeightLike())
    return;
  UpdateData(TRUE);
  // An emptied edit is not a value: the previous one stays, and the loss of focus puts it back.
  if (offsetEdit.m_value != kEmptyValue && offsetEdit.m_value != offset) {
    offset = offsetEdit.m_value;
    UpdateColourButtons();
  }
}

void CAsBuiltRenderModeOptionsDlg::OnIntervalKillFocus()
{
  UpdateData(TRUE);
  // Only an emptied edit needs repair: interval still holds the last real value, so that value is
  // written back into the text.
  if (intervalEdit.m_value == kEmptyValue) {
    intervalEdit.m_value = interval;
    UpdateData(FALSE);
    UpdateColourButtons();
  }
}

void CAsBuiltRenderModeOptionsDlg::OnOffsetKillFocus()
{
  UpdateData(TRUE);
  if (offsetEdit.m_value == kEmptyValue) {
    offsetEdit.m_value = offset;
    UpdateData(FALSE);
    UpdateColourButtons();
  }
}

void CAsBuiltRenderModeOptionsDlg::OnOK()
{
  // The view may have let go of its project while the dialog was open.
  if (!configure.project) {
    ShowCriticalError(LoadText(IDS_ASBUILT_NO_PROJECT));
    return;
  }
  UpdateData(TRUE);
  if (!Guarded([&] {
        // settings already holds the modes left earlier; only the one on screen is still in the
        // members. It must be saved before settings is copied into the project, and Refresh comes
        // last so that it runs with the new configuration in place.
        SaveModeSettings(currentMode);
        configure.project->GetConfig()["RenderCache"] = settings;
        configure.Refresh();
      }))
    return;
  // Reached only when every step succeeded. After a failure Guarded has already ended the dialog
  // with IDCANCEL.
  CDialog::OnOK();
}

BOOL CAsBuiltRenderModeOptionsDlg::PreTranslateMessage(MSG* pMsg)
{
  // The tooltip learns of mouse movement only through relayed messages. Messages can arrive before
  // OnInitDialog has created it, hence the check.
  if (toolTip.m_hWnd)
    toolTip.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CAsBuiltRenderModeOptionsDlg::PostNcDestroy()
{
  CDialog::PostNcDestroy();
  // The window and its children are gone at this point, so the button objects can be freed.
  for (VU21BitmapButton*& button : colourButtons) {
    delete button;
    button = nullptr;
  }
}

void CAsBuiltRenderModeOptionsDlg::ShowCriticalError(const CString& text)
{
  AfxMessageBox(LoadText(IDS_ASBUILT_CRITICAL) + text, MB_OK | MB_ICONEXCLAMATION);
  // EndDialog only marks the dialog for closing, and the code after this call still runs, so
  // callers must return themselves. IDCANCEL keeps a failure from looking like an accepted dialog.
  if (m_hWnd)
    EndDialog(IDCANCEL);
}
