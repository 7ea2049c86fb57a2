#include "dovrel/dialogs/KomatsuBoostDlg.h"

#include "dovrel/dialogs/KordelDialogParts.h"
#include "dovrel/implement/KnobEmuButtonDlg.h"
#include "dovrel/kordel/Kordel.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

using namespace sensordlg;
using namespace valvedlg;

namespace {

// The direction entries; the item data of each is its index, the box's direction value.
constexpr const wchar_t* kDirections[] = {
    L"Apply Boost to both directions", L"Apply Boost to Raise direction only",
    L"Apply Boost to Lower direction only", L"Apply Boost to neither direction"};
constexpr int kTwoDirections = 2;

// The box's factory boost, in Row order.
constexpr WORD kFactoryBoost[4] = {25, 999, 0, 0};

} // namespace

const std::array<CKomatsuBoostDlg::RowIds, 4> CKomatsuBoostDlg::kRows{{
    {kDuration, kDurationSet, 500},
    {kAmplitude, kAmplitudeSet, 999},
    {kDurationSlope, kDurationSlopeSet, 500},
    {kAmplitudeSlope, kAmplitudeSlopeSet, 999},
}};

BEGIN_MESSAGE_MAP(CKomatsuBoostDlg, VU21GenericDlg)
ON_WM_DESTROY()
ON_BN_CLICKED(CKomatsuBoostDlg::kOk, &CKomatsuBoostDlg::OnOK)
ON_BN_CLICKED(CKomatsuBoostDlg::kCancel, &CKomatsuBoostDlg::OnCancel)
ON_BN_CLICKED(CKomatsuBoostDlg::kDurationSet, &CKomatsuBoostDlg::OnDurationSet)
ON_BN_CLICKED(CKomatsuBoostDlg::kAmplitudeSet, &CKomatsuBoostDlg::OnAmplitudeSet)
ON_BN_CLICKED(CKomatsuBoostDlg::kDurationSlopeSet, &CKomatsuBoostDlg::OnDurationSlopeSet)
ON_BN_CLICKED(CKomatsuBoostDlg::kAmplitudeSlopeSet, &CKomatsuBoostDlg::OnAmplitudeSlopeSet)
ON_BN_CLICKED(CKomatsuBoostDlg::kDefaults, &CKomatsuBoostDlg::OnDefaults)
ON_EN_CHANGE(CKomatsuBoostDlg::kDuration, &CKomatsuBoostDlg::OnChangeDuration)
ON_EN_CHANGE(CKomatsuBoostDlg::kAmplitude, &CKomatsuBoostDlg::OnChangeAmplitude)
ON_EN_CHANGE(CKomatsuBoostDlg::kDurationSlope, &CKomatsuBoostDlg::OnChangeDurationSlope)
ON_EN_CHANGE(CKomatsuBoostDlg::kAmplitudeSlope, &CKomatsuBoostDlg::OnChangeAmplitudeSlope)
ON_CBN_SELCHANGE(CKomatsuBoostDlg::kDirection, &CKomatsuBoostDlg::OnSelchangeDirection)
ON_MESSAGE(CKnobEmuButtonDlg::kKnobMessage, &CKomatsuBoostDlg::OnKnob)
END_MESSAGE_MAP()

CKomatsuBoostDlg::CKomatsuBoostDlg(CKordel* box, bool allDirections, CWnd* parent, UINT centreControlId)
    : VU21GenericDlg(IDD, parent, centreControlId), m_box(box), m_allDirections(allDirections)
{
  for (CIntegerEdit& edit : m_edits) {
    edit.m_value = kEmpty;
    edit.SetIntegersOnly(true);
    edit.SetPositiveOnly(true);
  }
}

CKomatsuBoostDlg::~CKomatsuBoostDlg()
{
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
}

void CKomatsuBoostDlg::DoDataExchange(CDataExchange* pDX)
{
  VU21GenericDlg::DoDataExchange(pDX);
  for (size_t i = 0; i < kRows.size(); ++i)
    DDX_IntegerControl(pDX, static_cast<int>(kRows[i].edit), m_edits[i]);
  DDX_Control(pDX, kDirection, m_direction);
}

bool CKomatsuBoostDlg::Highlighted(UINT id) const
{
  const VU21BitmapButton* button = Button(id);
  return button && button->FaceColor() == kordeldlg::kSetFace;
}

WORD CKomatsuBoostDlg::Read(int row)
{
  switch (row) {
  case DURATION:
    return m_box->ValveBoostDuration();
  case AMPLITUDE:
    return m_box->ValveBoostAmplitude();
  case DURATION_SLOPE:
    return m_box->ValveBoostDurationSlope();
  default:
    return m_box->ValveBoostAmplitudeSlope();
  }
}

void CKomatsuBoostDlg::Send(int row, WORD value)
{
  switch (row) {
  case DURATION:
    m_box->SetValveBoostDuration(value);
    break;
  case AMPLITUDE:
    m_box->SetValveBoostAmplitude(value);
    break;
  case DURATION_SLOPE:
    m_box->SetValveBoostDurationSlope(value);
    break;
  default:
    m_box->SetValveBoostAmplitudeSlope(value);
    break;
  }
}

std::optional<WORD> CKomatsuBoostDlg::SelectedDirection()
{
  const int selected = m_direction.GetSafeHwnd() ? m_direction.GetCurSel() : CB_ERR;
  if (selected == CB_ERR)
    return std::nullopt;
  return static_cast<WORD>(selected);
}

BOOL CKomatsuBoostDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  if (!m_box) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  const CString set = Text(IDS_SET);
  for (size_t i = 0; i < kRows.size(); ++i)
    m_buttons[i] = MakeTextButton(this, kRows[i].set, set);
  m_buttons[4] = MakeTextButton(this, kDefaults, Text(IDS_DEFAULTS));
  m_normalFace = m_buttons[0]->FaceColor();
  SetOKCancelButtons(kOk, kCancel);
  CString title = Text(IDS_VALVE_BOOST);
  SetTitle(kTitle, title);
  FillControls(*this, m_writing);
  m_row = ROW_NONE;
  for (int row = DURATION; row < ROW_NONE; ++row) {
    m_edits[static_cast<size_t>(row)].SetReadOnly(TRUE);
    m_onEntry[static_cast<size_t>(row)] = Read(row);
    Show(m_edits[static_cast<size_t>(row)], m_onEntry[static_cast<size_t>(row)], m_writing);
  }
  m_directionOnEntry = m_box->BoostRaiseOnly();
  const int entries = m_allDirections ? static_cast<int>(std::size(kDirections)) : kTwoDirections;
  for (int i = 0; i < entries; ++i)
    m_direction.AddString(kDirections[i], 0, static_cast<DWORD>(i));
  m_direction.SetCurSel(m_directionOnEntry < entries ? m_directionOnEntry : -1);
  m_steps.Reset();
  m_knob = MakeHiddenKnob(this, m_knobWindow);
  m_writing = false;
  return TRUE;
}

void CKomatsuBoostDlg::Toggle(int row)
{
  const bool starting = m_row != row;
  m_row = starting ? row : ROW_NONE;
  for (size_t i = 0; i < kRows.size(); ++i) {
    sensordlg::Highlight(m_buttons[i], starting && static_cast<int>(i) == row, m_normalFace,
                         kordeldlg::kSetFace);
    m_edits[i].SetReadOnly(starting && static_cast<int>(i) == row ? FALSE : TRUE);
  }
  CIntegerEdit& edit = m_edits[static_cast<size_t>(row)];
  if (!starting) {
    if (m_knob && ::IsWindow(m_knobWindow))
      m_knob->Hide();
  } else {
    ShowKnobBeside(m_knob, m_knobWindow, GetDlgItem(static_cast<int>(kRows[static_cast<size_t>(row)].edit)));
    if (edit.m_value == kEmpty) {
      const WORD value = Read(row);
      if (value != kNoValue)
        Show(edit, value, m_writing);
    }
  }
  m_steps.Reset();
}

void CKomatsuBoostDlg::OnChange(int row)
{
  if (m_writing || !m_box)
    return;
  if (const std::optional<int> value =
          ReadTyped(m_edits[static_cast<size_t>(row)], 0, kRows[static_cast<size_t>(row)].high, m_writing))
    Send(row, static_cast<WORD>(*value));
}

LRESULT CKomatsuBoostDlg::OnKnob(WPARAM wParam, LPARAM)
{
  if (!wParam)
    return 0;
  const std::optional<int> delta = m_steps.Step(*reinterpret_cast<const int*>(wParam));
  if (!delta || m_row == ROW_NONE)
    return 0;
  // Every step reaches the box, as a typed value does.
  if (const std::optional<int> value =
          Dial(m_edits[static_cast<size_t>(m_row)], *delta, 0, kRows[static_cast<size_t>(m_row)].high, m_writing))
    Send(m_row, static_cast<WORD>(*value));
  return 0;
}

void CKomatsuBoostDlg::OnDefaults()
{
  for (int row = DURATION; row < ROW_NONE; ++row) {
    Show(m_edits[static_cast<size_t>(row)], kFactoryBoost[row], m_writing);
    Send(row, kFactoryBoost[row]);
  }
  m_direction.SetCurSel(0);
}

void CKomatsuBoostDlg::OnSelchangeDirection()
{
  if (const std::optional<WORD> direction = SelectedDirection())
    m_box->SetBoostRaiseOnly(*direction);
  FillControls(*this, m_writing);
}

void CKomatsuBoostDlg::OnOK()
{
  for (int row : {AMPLITUDE, DURATION, AMPLITUDE_SLOPE, DURATION_SLOPE}) {
    const int shown = m_edits[static_cast<size_t>(row)].m_value;
    if (shown != kEmpty)
      Send(row, static_cast<WORD>(shown));
  }
  // With no entry selected (a direction this dialog does not offer) the box keeps its own.
  if (const std::optional<WORD> direction = SelectedDirection())
    m_box->SetBoostRaiseOnly(*direction);
  sensordlg::EndKnob(m_knobWindow, m_knob);
  VU21GenericDlg::OnOK();
}

void CKomatsuBoostDlg::OnCancel()
{
  bool same = m_box->BoostRaiseOnly() == m_directionOnEntry;
  for (int row = DURATION; row < ROW_NONE; ++row)
    same = Read(row) == m_onEntry[static_cast<size_t>(row)] && same;
  if (!same &&
      V21MessageBox(Text(IDS_CAPTION), Text(IDS_SAVE_CHANGES), MB_YESNO | MB_ICONQUESTION, this) != IDYES) {
    for (int row = DURATION; row < ROW_NONE; ++row)
      if (m_onEntry[static_cast<size_t>(row)] != kNoValue)
        Send(row, m_onEntry[static_cast<size_t>(row)]);
    if (m_directionOnEntry != kNoValue)
      m_box->SetBoostRaiseOnly(m_directionOnEntry);
  }
  sensordlg::EndKnob(m_knobWindow, m_knob);
  VU21GenericDlg::OnCancel();
}

void CKomatsuBoostDlg::OnDestroy()
{
  sensordlg::EndKnob(m_knobWindow, m_knob);
  sensordlg::DeleteButtons(m_buttons);
  VU21GenericDlg::OnDestroy();
}
