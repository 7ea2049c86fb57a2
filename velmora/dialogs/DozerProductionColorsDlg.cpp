/*
 * Ties colours, pickers and control ids together by one index, so the same number selects a colour
 * in the set, its picker and its window. The exchange runs both ways between m_colours and the
 * pickers.
 */
#include "velmora/dialogs/DozerProductionColorsDlg.h"

#include "velmora/resources/DozerProductionResource.h"

namespace {

// The order must follow the Colour enumerators. A new colour needs an id here too: the array would
// still compile with one too few and hold 0 in the last place.
constexpr int kPickerIds[CDozerProductionColors::kColourCount] = {
    IDC_DPC_BACKGROUND, IDC_DPC_BOUNDARY,     IDC_DPC_PIVOT, IDC_DPC_TO_PIVOT,       IDC_DPC_PAST_PIVOT,
    IDC_DPC_CUT,        IDC_DPC_CUT_REHANDLE, IDC_DPC_FILL,  IDC_DPC_FILL_REHANDLE, IDC_DPC_UNKNOWN_POINT,
};

// The pickers' default-button text, loaded once.
const CString& DefaultText()
{
  // Loading on first use keeps the resource lookup out of static initialisation.
  static const CString text = [] {
    CString loaded;
    loaded.LoadString(IDS_DPC_DEFAULT);
    return loaded;
  }();
  return text;
}

} // namespace

CDozerProductionColorsDlg::CDozerProductionColorsDlg(CWnd* parent) : CDialog(IDD_DOZER_PRODUCTION_COLORS, parent) {}

int CDozerProductionColorsDlg::PickerId(CDozerProductionColors::Colour c)
{
  return kPickerIds[c];
}

BOOL CDozerProductionColorsDlg::OnInitDialog()
{
  for (int c = 0; c < CDozerProductionColors::kColourCount; ++c) {
    CColourPicker& picker = m_pickers[static_cast<std::size_t>(c)];
    picker.SetDefaultText(DefaultText());
    picker.SetDefaultColour(CDozerProductionColors::DefaultColour(static_cast<CDozerProductionColors::Colour>(c)));
  }
  return CDialog::OnInitDialog();
}

void CDozerProductionColorsDlg::DoDataExchange(CDataExchange* pDX)
{
  CDialog::DoDataExchange(pDX);
  for (int c = 0; c < CDozerProductionColors::kColourCount; ++c) {
    const auto colour = static_cast<CDozerProductionColors::Colour>(c);
    CColourPicker& picker = m_pickers[static_cast<std::size_t>(c)];
    // The picker must be attached to its window before its colour is read or set below; on later
    // exchanges this call finds it attached already.
    DDX_Control(pDX, kPickerIds[c], picker);
    if (pDX->m_bSaveAndValidate)
      m_colours[colour] = picker.GetColour();
    else
      picker.SetColour(m_colours[colour]);
  }
}
