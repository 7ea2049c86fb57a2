/*
 * Fills the comparison dialog once, as it opens, from the members its opener has set. Nothing is
 * copied back to them on closing.
 */
#include "velmora/dialogs/GridCompare.h"

#include "pemrin/QuantityUnits.h"
#include "velmora/StringManager.h"
#include "velmora/resources/GridTinDialogsResource.h"

CGridCompare::CGridCompare(CWnd* parent) : CDialog(IDD_GRID_COMPARE, parent), m_pUnits(CQuantityUnits::Instance()) {}

CString CGridCompare::VolumeText(const CQuantityUnits& units, double cubicMetres)
{
  // Returning the buffer builds a CString from it, so the text outlives this local array.
  wchar_t text[64] = {};
  units.FormatVolume(cubicMetres, 0, text, 64);
  return text;
}

BOOL CGridCompare::OnInitDialog()
{
  CDialog::OnInitDialog();
  const CString& format = velmora::ResourceString(IDS_GT_GRID_NAME_FORMAT);
  CString name;
  name.Format(format, m_currentName.GetString());
  SetDlgItemText(IDC_GT_CURRENT_GRID, name);
  name.Format(format, m_comparedName.GetString());
  SetDlgItemText(IDC_GT_COMPARED_GRID, name);
  // An opener may set the units pointer to null; the shared instance then serves, so the four
  // volumes still share one unit system.
  const CQuantityUnits& units = m_pUnits ? *m_pUnits : *CQuantityUnits::Instance();
  SetDlgItemText(IDC_GT_CUT_BEFORE, VolumeText(units, m_cutBefore));
  SetDlgItemText(IDC_GT_FILL_BEFORE, VolumeText(units, m_fillBefore));
  SetDlgItemText(IDC_GT_CUT_AFTER, VolumeText(units, m_cutAfter));
  SetDlgItemText(IDC_GT_FILL_AFTER, VolumeText(units, m_fillAfter));
  return TRUE;
}
