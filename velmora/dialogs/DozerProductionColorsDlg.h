// CDozerProductionColorsDlg ("Dozer Production Colors"): a colour picker for each of the ten
// colours the plan views draw the dozer production in; its "Default" button gives back the
// colour the production starts with.
#pragma once

#include "platform/mfc/Afx.h"
#include "velmora/dialogs/ColourPicker.h"
#include "velmora/production/DozerProductionColors.h"

#include <array>

class CDozerProductionColorsDlg : public CDialog {
public:
  explicit CDozerProductionColorsDlg(CWnd* parent = nullptr);

  // The colour set shown; loaded and saved by the opener.
  CDozerProductionColors m_colours;

  // The picker of each colour, in the colour set's order.
  static int PickerId(CDozerProductionColors::Colour c);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

private:
  std::array<CColourPicker, CDozerProductionColors::kColourCount> m_pickers;
};
