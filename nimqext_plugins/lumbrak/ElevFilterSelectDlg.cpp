#include "nimqext_plugins/lumbrak/ElevFilterSelectDlg.h"

#include "nimqext_plugins/lumbrak/LumbrakQueryObject.h"
#include "nimqext_plugins/lumbrak/resources/LumbrakResources.h"

namespace grd_upd {

namespace {

constexpr int kButtons[] = {IDC_ELEVATION_ANY, IDC_ELEVATION_LOWER, IDC_ELEVATION_HIGHER};

} // namespace

int ElevationButtonOf(std::uint32_t flags)
{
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
    : CPluginSettingsPage(IDD_ELEVATION_FILTER, IDS_ELEVATION_TITLE)
{
}

CWPElevFilterSelectDlg::~CWPElevFilterSelectDlg() = default;

void CWPElevFilterSelectDlg::Check(int button)
{
  for (int id : kButtons)
    CheckDlgButton(id, id == button ? BST_CHECKED : BST_UNCHECKED);
}

void CWPElevFilterSelectDlg::ResetControls()
{
  Check(IDC_ELEVATION_ANY);
}

void CWPElevFilterSelectDlg::LoadControls(LumbrakQueryObject& object)
{
  ResetState();
  Check(ElevationButtonOf(object.ElevationFlags()));
}

void CWPElevFilterSelectDlg::SaveControls(LumbrakQueryObject& object)
{
  int chosen = IDC_ELEVATION_ANY;
  if (IsDlgButtonChecked(IDC_ELEVATION_LOWER) == BST_CHECKED)
    chosen = IDC_ELEVATION_LOWER;
  else if (IsDlgButtonChecked(IDC_ELEVATION_HIGHER) == BST_CHECKED)
    chosen = IDC_ELEVATION_HIGHER;
  object.SetElevationFlags(ElevationFlagsOf(chosen));
}

void CWPElevFilterSelectDlg::UpdateExecuteButtons()
{
  OfferExecute(GetWizardDialog(), true);
}

LRESULT CWPElevFilterSelectDlg::OnWizardBack()
{
  return nimq_ext::CWizardPage::OnWizardBack();
}

} // namespace grd_upd
