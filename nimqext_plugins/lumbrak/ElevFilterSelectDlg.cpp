/*
 * Maps three radio buttons to the query object's elevation flag word and back. Serialise carries
 * the choice both ways: a load checks the button that fits the stored flags, a save writes the
 * flags of the checked button. A load that comes before the window exists is noted in m_flags, and
 * OnInitDialog carries it out once the buttons are there. OnWizardNext saves before the base class
 * moves on.
 */
#include "nimqext_plugins/lumbrak/ElevFilterSelectDlg.h"

#include "nimqext_plugins/common/PageFrame.h"
#include "nimqext_plugins/common/PluginLibrary.h"
#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"
#include "nimqext_plugins/lumbrak/resources/LumbrakResources.h"

namespace grd_upd {

namespace {

constexpr int kButtons[] = {IDC_ELEVATION_ANY, IDC_ELEVATION_LOWER, IDC_ELEVATION_HIGHER};

} // namespace

int ElevationButtonOf(std::uint32_t flags)
{
  // The order of the tests settles mixed words: 5 (1 and 4) shows any, 12 (4 and 8) shows higher,
  // and 0 or 8 falls through to lower.
  if (flags & kAcceptAnyElevation)
    return IDC_ELEVATION_ANY;
  if (flags & Nimbrel::guLumbrakr::kKeepHighest)
    return IDC_ELEVATION_HIGHER;
  return IDC_ELEVATION_LOWER;
}

std::uint32_t ElevationFlagsOf(int button)
{
  switch (button) {
  case IDC_ELEVATION_LOWER:
    return Nimbrel::guLumbrakr::kKeepLowest;
  case IDC_ELEVATION_HIGHER:
    return Nimbrel::guLumbrakr::kKeepHighest;
  default:
    return kAcceptAnyElevation;
  }
}

CWPElevFilterSelectDlg::CWPElevFilterSelectDlg()
    : nimq_ext::CWizardPage(IDD_ELEVATION_FILTER, PluginResources())
{
  m_flags |= kPluginPageBit;
}

CWPElevFilterSelectDlg::~CWPElevFilterSelectDlg() = default;

CString CWPElevFilterSelectDlg::GetTitle()
{
  return LoadPluginString(IDS_ELEVATION_TITLE);
}

LumbrakQueryObject* CWPElevFilterSelectDlg::Object() const
{
  return dynamic_cast<LumbrakQueryObject*>(ActiveQueryObject());
}

void CWPElevFilterSelectDlg::Check(int button)
{
  for (int id : kButtons)
    CheckDlgButton(id, id == button ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CWPElevFilterSelectDlg::OnInitDialog()
{
  nimq_ext::CWizardPage::OnInitDialog();
  // A pending load is tried first; Serialise(true) resets the page itself before it checks the
  // stored button.
  if (TakePendingLoad(m_flags))
    Serialise(true);
  else if (m_flags & kResetPendingBit)
    ResetState();
  return TRUE;
}

void CWPElevFilterSelectDlg::ResetState()
{
  if (DeferResetWithoutWindow(m_flags, m_hWnd != nullptr))
    return;
  Check(IDC_ELEVATION_ANY);
  ResetDone(m_flags);
}

bool CWPElevFilterSelectDlg::Serialise(bool load)
{
  LumbrakQueryObject* object = Object();
  if (!object)
    return false;
  // Without a window there is no button to read or check: a load is put off, a save leaves the
  // object's flags as they are, and both return true.
  if (!m_hWnd) {
    if (load)
      m_flags |= kLoadPendingBit;
    return true;
  }
  if (load) {
    ResetState();
    Check(ElevationButtonOf(object->ElevationFlags()));
    return true;
  }
  // Stays the choice when neither of the other two buttons is checked.
  int chosen = IDC_ELEVATION_ANY;
  if (IsDlgButtonChecked(IDC_ELEVATION_LOWER) == BST_CHECKED)
    chosen = IDC_ELEVATION_LOWER;
  else if (IsDlgButtonChecked(IDC_ELEVATION_HIGHER) == BST_CHECKED)
    chosen = IDC_ELEVATION_HIGHER;
  object->SetElevationFlags(ElevationFlagsOf(chosen));
  return true;
}

BOOL CWPElevFilterSelectDlg::OnSetActive()
{
  const BOOL shown = nimq_ext::CWizardPage::OnSetActive();
  if (nimq_ext::CWizardDialog* wizard = GetWizardDialog()) {
    wizard->SetExecuteButtons(true);
    wizard->EnableSaveQuery(true);
  }
  return shown;
}

LRESULT CWPElevFilterSelectDlg::OnWizardNext()
{
  Serialise(false);
  return nimq_ext::CWizardPage::OnWizardNext();
}

} // namespace grd_upd
