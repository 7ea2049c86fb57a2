/*
 * Finds the scale factor between the current distance units and a target unit, or takes one typed
 * by the user. The target list works on a private unit system, so trying out units leaves the
 * shared one alone. ApplyTarget writes the factor into the edit, and OnOK reads it back from
 * there, which makes the edit's text the value that counts.
 */
#include "velmora/dialogs/FeetMetersConversionDlg.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/StringManager.h"
#include "velmora/commands/CommandSupport.h"
#include "velmora/dialogs/NullValueRefusal.h"
#include "velmora/resources/PointDialogsResource.h"

#include <cmath>
#include <cwchar>

BEGIN_MESSAGE_MAP(CFeetMetersConversionDlg, CDialog)
  ON_WM_DESTROY()
  ON_CBN_SELENDOK(IDC_PD_TARGET_UNITS, &CFeetMetersConversionDlg::OnTargetSelected)
END_MESSAGE_MAP()

CFeetMetersConversionDlg::CFeetMetersConversionDlg()
    : CDialog(IDD_FEET_METERS_CONVERSION), m_pUnits(CQuantityUnits::Instance())
{
}

CFeetMetersConversionDlg::~CFeetMetersConversionDlg()
{
  CQuantityUnits::DestroyLocalInstance(m_pPrivateUnits);
  m_pPrivateUnits = nullptr;
}

int CFeetMetersConversionDlg::CustomItem() const
{
  return m_customItem;
}

void CFeetMetersConversionDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  // Bound only: the lists never write a choice back into a unit system when the dialog saves.
  DDX_Control(pDX, IDC_PD_CURRENT_UNITS, m_currentUnits);
  DDX_Control(pDX, IDC_PD_TARGET_UNITS, m_targetUnits);
  DDX_Control(pDX, IDC_PD_SCALE_FACTOR, m_factorEdit);
}

BOOL CFeetMetersConversionDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  m_currentUnits.Initialise(m_pUnits, false);
  m_currentUnits.EnableWindow(FALSE);
  // A private system left from an earlier run of the same object is released before a new one is
  // made.
  CQuantityUnits::DestroyLocalInstance(m_pPrivateUnits);
  m_pPrivateUnits = CQuantityUnits::LocalInstance();
  m_targetUnits.Initialise(m_pPrivateUnits, false);
  // Added after Initialise has filled the list with units; its index is kept because ApplyTarget
  // knows the custom entry by position.
  m_customItem = m_targetUnits.VU21ComboBox::AddString(velmora::ResourceString(IDS_PD_CUSTOM_SCALE_FACTOR), 0, 0);
  ApplyTarget();
  return TRUE;
}

void CFeetMetersConversionDlg::OnTargetSelected()
{
  ApplyTarget();
}

void CFeetMetersConversionDlg::ApplyTarget()
{
  const int selected = m_targetUnits.GetCurSel();
  const bool custom = selected == m_customItem;
  m_factorEdit.EnableWindow(custom ? TRUE : FALSE);
  // For a custom factor the edit keeps its last text as a starting point.
  if (custom || selected < 0 || !m_pPrivateUnits || !m_pUnits)
    return;
  m_pPrivateUnits->SetHorizontalDistance(static_cast<units_HorizontalDistance>(m_targetUnits.GetItemData(selected)));
  m_factor = velmora::commands::FeetMetersFactor(m_pUnits->HDistanceToMetres(1.0),
                                                 m_pPrivateUnits->HDistanceToMetres(1.0));
  CString text;
  // Seven decimals are shown, and OnOK returns what is shown: 0.3048 appears as 0.3048000.
  text.Format(L"%0.7f", m_factor);
  m_factorEdit.SetWindowText(text);
}

void CFeetMetersConversionDlg::OnOK()
{
  CString text;
  m_factorEdit.GetWindowText(text);
  // The leading number of the text; a text without one reads as 0.
  const double factor = std::wcstod(text.GetString(), nullptr);
  // 0 is refused, and so is a text such as "inf" or "nan", which would wreck every coordinate.
  if (factor == 0.0 || !std::isfinite(factor)) {
    velmora::dialogs::RefuseNullValue();
    // The dialog stays open and m_factor keeps its earlier value.
    return;
  }
  m_factor = factor;
  EndDialog(IDOK);
}

void CFeetMetersConversionDlg::OnDestroy()
{
  CQuantityUnits::DestroyLocalInstance(m_pPrivateUnits);
  m_pPrivateUnits = nullptr;
  CDialog::OnDestroy();
}
