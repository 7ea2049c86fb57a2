#include "dovrel/dialogs/LinearSensorCalibrationDlg.h"

#include "dovrel/dialogs/DialogParts.h"
#include "dovrel/vendrak/DistanceSensor.h"
#include "pemrin/BitmapButton.h"
#include "pemrin/QuantityUnits.h"
#include "pemrin/V21MessageBox.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

using Dlg = CLinearSensorCalibrationDlg;

BEGIN_MESSAGE_MAP(CLinearSensorCalibrationDlg, CSensorAdjustDlg)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_BN_CLICKED(Dlg::kOk, &Dlg::OnButtonOk)
ON_BN_CLICKED(Dlg::kCancel, &Dlg::OnButtonCancel)
ON_BN_CLICKED(Dlg::kSet, &Dlg::OnButtonSetDistance)
ON_BN_CLICKED(Dlg::kTitle, &Dlg::OnTitleClicked)
ON_BN_CLICKED(Dlg::kInverted, &Dlg::OnInvertedClicked)
ON_EN_CHANGE(Dlg::kDistance, &Dlg::OnDistanceChanged)
ON_EN_CHANGE(Dlg::kOffset, &Dlg::OnOffsetChanged)
END_MESSAGE_MAP()

double CLinearSensorCalibrationDlg::LengthEdit::Typed()
{
  CString text;
  GetWindowText(text);
  return text.IsEmpty() ? kEmpty : ParseText(text);
}

CLinearSensorCalibrationDlg::CLinearSensorCalibrationDlg(vendrak::CDistanceSensor* sensor, CString attachedTo,
                                                         bool applyOffset, CWnd* parent, UINT centreControlId)
    : CSensorAdjustDlg(nullptr, IDD, parent, centreControlId), m_sensor(sensor), m_applyOffset(applyOffset),
      m_attachedTo(attachedTo), m_units(CQuantityUnits::LocalInstance())
{
  for (LengthEdit* edit : {&m_distance, &m_offset}) {
    edit->SetUnits(m_units);
    edit->m_value = kEmpty;
  }
  m_serial.SetUnits(m_units);
  m_attachedToEdit.SetUnits(m_units);
}

CLinearSensorCalibrationDlg::~CLinearSensorCalibrationDlg()
{
  CQuantityUnits::DestroyLocalInstance(m_units);
  delete m_setButton;
}

void CLinearSensorCalibrationDlg::DoDataExchange(CDataExchange* pDX)
{
  const bool was = m_writing;
  m_writing = true;
  CSensorAdjustDlg::DoDataExchange(pDX);
  DDX_NameControl(pDX, kSerial, m_serial);
  DDX_NameControl(pDX, kAttachedTo, m_attachedToEdit);
  DDX_LengthControl(pDX, kDistance, m_distance);
  DDX_LengthControl(pDX, kOffset, m_offset);
  DDX_V21CheckBoxControl(pDX, kInverted, m_invertedBox);
  m_writing = was;
}

BOOL CLinearSensorCalibrationDlg::OnInitDialog()
{
  m_writing = true;
  CSensorAdjustDlg::OnInitDialog();
  SetOKCancelButtons(kOk, kCancel);
  const wchar_t* labels[] = {L"Attached To:", L"Serial #:", L"Distance:", L"Offset:"};
  for (std::size_t i = 0; i < std::size(kLabels); ++i)
    SetDlgItemText(static_cast<int>(kLabels[i]), labels[i]);
  SetDlgItemText(static_cast<int>(kInverted), L"Direction inverted:");
  LoadConfig();
  UpdateButtonTitle();
  for (CEdit* edit : std::initializer_list<CEdit*>{&m_serial, &m_attachedToEdit, &m_distance})
    edit->SetReadOnly(TRUE);
  m_setButton = sensordlg::MakeTextButton(this, kSet, L"Set");
  m_setButton->ShowWindow(SW_HIDE);
  if (CWnd* title = GetDlgItem(static_cast<int>(kTitle)))
    title->EnableWindow(TRUE);
  if (m_sensor) {
    ToggleControlsEnabled(m_sensor->IsOnline());
    m_invertedBox.SetCheck(m_inverted ? BST_CHECKED : BST_UNCHECKED);
  }
  m_writing = false;
  m_active = true;
  SetTimer(1, kTimerMs, nullptr);
  return TRUE;
}

void CLinearSensorCalibrationDlg::LoadConfig()
{
  if (m_sensor) {
    m_offsetConfigured = m_sensor->CalibrationOffset();
    m_inverted = m_sensor->DirectionInverted();
  }
  m_attachedToEdit.SetValue(m_attachedTo);
  m_attachedToEdit.Refresh();
  m_offset.m_value = m_offsetConfigured;
  Show(m_offset);
}

void CLinearSensorCalibrationDlg::SaveConfig()
{
  if (m_applyOffset) {
    m_offsetConfigured = m_offset.m_value;
    m_pending = 0.0;
  }
}

void CLinearSensorCalibrationDlg::UpdateButtonTitle()
{
  CString node;
  if (m_sensor)
    node.Format(L"Node %i, ID %i", static_cast<int>(m_sensor->GetNodeID()), static_cast<int>(m_sensor->GetSensorID()));
  CString title;
  title.Format(L"Sensor Calibration (%s)", node.GetString());
  SetTitle(kTitle, title);
}

void CLinearSensorCalibrationDlg::Show(CQuantityEdit& edit)
{
  sensordlg::Redisplay(edit, m_writing);
}

void CLinearSensorCalibrationDlg::PaintSetButton()
{
  if (m_setButton && m_setButton->GetSafeHwnd())
    m_setButton->Update(L"Set", sensordlg::kDefaultColour, sensordlg::kDefaultColour, sensordlg::kDefaultColour,
                        nullptr, m_setMode ? kHighlight : sensordlg::kDefaultColour, TRUE);
}

void CLinearSensorCalibrationDlg::OnTimer(UINT_PTR)
{
  if (m_setButton && m_setButton->GetSafeHwnd())
    m_setButton->ShowWindow(SW_SHOW);
  if (!m_sensor)
    return;
  const bool online = m_sensor->IsOnline();
  if (online != m_enabled)
    ToggleControlsEnabled(online);
  if (!online)
    return;
  const double latest = m_sensor->GetDistance();
  if (latest == kEmpty || m_setMode)
    return;
  const double d = m_applyOffset ? latest + m_offsetConfigured : latest;
  m_distance.m_value = d + m_pending;
  if (m_active)
    Show(m_distance);
}

void CLinearSensorCalibrationDlg::OnButtonSetDistance()
{
  m_setMode = !m_setMode;
  PaintSetButton();
  m_distance.SetReadOnly(m_setMode ? FALSE : TRUE);
  m_offset.SetReadOnly(m_setMode ? TRUE : FALSE);
  Show(m_distance);
  Show(m_offset);
}

void CLinearSensorCalibrationDlg::OnDistanceChanged()
{
  if (m_writing || !m_setMode)
    return;
  const double typed = m_distance.Typed();
  m_distance.m_value = typed;
  if (typed == kEmpty || !m_sensor)
    return;
  const double latest = m_sensor->GetDistance();
  if (latest == kEmpty)
    return;
  m_pending = m_applyOffset ? typed - (latest + m_offsetConfigured) : typed - latest;
  m_offset.m_value = m_offsetConfigured + m_pending;
  Show(m_offset);
}

void CLinearSensorCalibrationDlg::OnOffsetChanged()
{
  if (m_writing)
    return;
  const double typed = m_offset.Typed();
  m_offset.m_value = typed;
  if (typed != kEmpty)
    m_pending = typed - m_offsetConfigured;
}

void CLinearSensorCalibrationDlg::OnInvertedClicked()
{
  m_inverted = m_invertedBox.GetCheck() == BST_CHECKED;
}

void CLinearSensorCalibrationDlg::ToggleControlsEnabled(bool on)
{
  m_enabled = on;
  const BOOL enable = on ? TRUE : FALSE;
  for (CWnd* control : std::initializer_list<CWnd*>{&m_distance, &m_offset, &m_serial, &m_attachedToEdit})
    if (control->GetSafeHwnd())
      control->EnableWindow(enable);
  for (UINT label : kLabels)
    if (CWnd* item = GetDlgItem(static_cast<int>(label)))
      item->EnableWindow(enable);
  if (on && m_setMode)
    PaintSetButton();
  if (VU21BitmapButton* ok = OkButton(); ok && ok->GetSafeHwnd())
    ok->ShowWindow(on ? SW_SHOW : SW_HIDE);
  if (CWnd* title = GetDlgItem(static_cast<int>(kTitle)))
    title->EnableWindow(enable);
}

void CLinearSensorCalibrationDlg::OnButtonOk()
{
  // The edits' values are taken as they are typed (their change handlers).
  if (m_distance.m_value == kEmpty || m_offset.m_value == kEmpty) {
    CString caption;
    caption.Format(L"Sensor Calibration (%s)", L"");
    V21MessageBox(caption, L"Null value not allowed", MB_OK | MB_ICONSTOP, this);
    return;
  }
  m_inverted = m_invertedBox.GetCheck() == BST_CHECKED;
  const double offset = m_offset.m_value;
  SaveConfig();
  // The operator's offset and direction go to the sensor, where the machine reads them.
  if (m_sensor)
    m_sensor->SetCalibration(offset, m_inverted);
  OnOK();
}

void CLinearSensorCalibrationDlg::OnButtonCancel()
{
  OnCancel();
}

void CLinearSensorCalibrationDlg::OnDestroy()
{
  KillTimer(1);
  delete m_setButton;
  m_setButton = nullptr;
  m_active = false;
  CSensorAdjustDlg::OnDestroy();
}
