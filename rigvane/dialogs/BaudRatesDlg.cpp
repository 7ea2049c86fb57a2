#include "rigvane/dialogs/BaudRatesDlg.h"

#include "platform/mfc/DataExchange.h"
#include "platform/mfc/MessageMap.h"

namespace baud_rates {

constexpr int kFastest = CBaudRatesDlg::kRates - 1; // 115200

} // namespace baud_rates

using namespace baud_rates;

BEGIN_MESSAGE_MAP(CBaudRatesDlg, VU21GenericDlg)
  ON_BN_CLICKED(CBaudRatesDlg::kAllowIds[0], &CBaudRatesDlg::OnCheck9600)
  ON_BN_CLICKED(CBaudRatesDlg::kAllowIds[1], &CBaudRatesDlg::OnCheck19200)
  ON_BN_CLICKED(CBaudRatesDlg::kAllowIds[2], &CBaudRatesDlg::OnCheck38400)
  ON_BN_CLICKED(CBaudRatesDlg::kAllowIds[3], &CBaudRatesDlg::OnCheck57600)
  ON_BN_CLICKED(CBaudRatesDlg::kAllowIds[4], &CBaudRatesDlg::OnCheck115200)
END_MESSAGE_MAP()

CBaudRatesDlg::CBaudRatesDlg(CWnd* parent) : VU21GenericDlg(IDD, parent) {}

CBaudRatesDlg::~CBaudRatesDlg() = default;

bool& CBaudRatesDlg::Allowed(int rate)
{
  bool* flags[kRates] = {&m_bCheck9600, &m_bCheck19200, &m_bCheck38400, &m_bCheck57600, &m_bCheck115200};
  return *flags[rate];
}

CBaudRatesDlg::Values CBaudRatesDlg::Current()
{
  Values values;
  for (int rate = 0; rate < kRates; ++rate)
    values.allowed[rate] = Allowed(rate);
  values.selected = m_nSelected;
  return values;
}

void CBaudRatesDlg::Restore(const Values& values)
{
  for (int rate = 0; rate < kRates; ++rate)
    Allowed(rate) = values.allowed[rate];
  m_nSelected = values.selected;
}

bool CBaudRatesDlg::Preferred(int rate) const
{
  return IsDlgButtonChecked(static_cast<int>(kPreferredIds[rate])) == BST_CHECKED;
}

void CBaudRatesDlg::SetPreferred(int rate, bool preferred)
{
  CheckDlgButton(static_cast<int>(kPreferredIds[rate]), preferred ? BST_CHECKED : BST_UNCHECKED);
}

void CBaudRatesDlg::DoDataExchange(CDataExchange* dx)
{
  VU21GenericDlg::DoDataExchange(dx);
  // The preferred-rate buttons are set and read by position (CheckDlgButton), not exchanged.
  for (int rate = 0; rate < kRates; ++rate) {
    int allowed = Allowed(rate) ? 1 : 0;
    DDX_Check(dx, static_cast<int>(kAllowIds[rate]), allowed);
    if (dx->m_bSaveAndValidate)
      Allowed(rate) = allowed != 0;
  }
}

BOOL CBaudRatesDlg::OnInitDialog()
{
  VU21GenericDlg::OnInitDialog();
  int position = 0;
  for (int rate = kFastest; rate >= 0; --rate) {
    SetPreferred(rate, Allowed(rate) && position == m_nSelected);
    if (Allowed(rate))
      ++position;
  }
  OnCheck115200();
  OnCheck57600();
  OnCheck38400();
  OnCheck19200();
  OnCheck9600();
  m_started = Current();
  return TRUE;
}

void CBaudRatesDlg::OnAllowClicked(int rate)
{
  Allowed(rate) = IsDlgButtonChecked(static_cast<int>(kAllowIds[rate])) == BST_CHECKED;
  if (CWnd* button = GetDlgItem(static_cast<int>(kPreferredIds[rate])))
    button->EnableWindow(Allowed(rate));
  ValidateRadioSelection();
}

void CBaudRatesDlg::OnCheck9600() { OnAllowClicked(0); }
void CBaudRatesDlg::OnCheck19200() { OnAllowClicked(1); }
void CBaudRatesDlg::OnCheck38400() { OnAllowClicked(2); }
void CBaudRatesDlg::OnCheck57600() { OnAllowClicked(3); }
void CBaudRatesDlg::OnCheck115200() { OnAllowClicked(4); }

void CBaudRatesDlg::ValidateRadioSelection()
{
  bool anyAllowed = false;
  for (int rate = 0; rate < kRates; ++rate)
    anyAllowed = anyAllowed || Allowed(rate);
  if (!anyAllowed)
    return;
  // A preference on a rate no longer allowed moves up to the next faster rate, and on until an
  // allowed one or the fastest.
  for (int rate = 0; rate < kFastest; ++rate)
    if (!Allowed(rate) && Preferred(rate)) {
      SetPreferred(rate, false);
      SetPreferred(rate + 1, true);
    }
  if (!Allowed(kFastest) && Preferred(kFastest)) {
    SetPreferred(kFastest, false);
    for (int rate = kFastest - 1; rate >= 0; --rate)
      if (Allowed(rate)) {
        SetPreferred(rate, true);
        break;
      }
  }
}

void CBaudRatesDlg::OnOK()
{
  UpdateData(TRUE);
  // The position of the preferred rate among the allowed ones, fastest first; 9600 when none of
  // the faster rates is preferred.
  int position = 0;
  int selected = -1;
  for (int rate = kFastest; rate >= 1 && selected < 0; --rate) {
    if (Preferred(rate))
      selected = position;
    else if (Allowed(rate))
      ++position;
  }
  m_nSelected = selected >= 0 ? selected : position;
  EndDialog(IDOK);
}

void CBaudRatesDlg::OnCancel()
{
  Restore(m_started);
  EndDialog(IDCANCEL);
}
