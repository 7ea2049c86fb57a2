// CNewControlPointDlg: the user names a point given by its offsets (right, ahead, above, metres)
// from a reference chosen from a list. The caller adds the reference choices, each a group and an
// item (shown "group: item", or the item alone without a group), and reads the results after OK.
#pragma once

#include "pemrin/ComboBox.h"
#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/StringEdit.h"

#include <utility>
#include <vector>

class CNewControlPointDlg : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13067;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kName = 13806;
  static constexpr UINT kRight = 13889;
  static constexpr UINT kAhead = 13464;
  static constexpr UINT kAbove = 13458;
  static constexpr UINT kReference = 13357;
  static constexpr UINT kReferenceLabel = 14058;
  static constexpr UINT kAheadLabel = 14057;
  static constexpr UINT kRightLabel = 14059;
  static constexpr UINT kAboveLabel = 14056;
  static constexpr UINT kNameLabel = 14055;
  // Texts of the string table.
  static constexpr UINT IDS_OFFSET_FROM = 13720;
  static constexpr UINT IDS_OFFSET_AHEAD = 13087;
  static constexpr UINT IDS_OFFSET_RIGHT = 13858;
  static constexpr UINT IDS_OFFSET_ABOVE = 13041;
  static constexpr UINT IDS_NAME = 13499;
  static constexpr UINT IDS_TITLE = 14209;

  using Choice = std::pair<CString, CString>; // group, item

  explicit CNewControlPointDlg(CWnd* parent = nullptr, int flags = 0);

  void AddChoice(const CString& group, const CString& item) { m_choices.emplace_back(group, item); }
  // The combo's text of a choice.
  static CString ChoiceText(const Choice& choice);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // ---- The results after OK ----
  CString m_name;
  double m_right = 0.0;
  double m_ahead = 0.0;
  double m_above = 0.0;
  bool m_hasChoice = false; // false when no choice showed the combo's text
  Choice m_choice;

  VU21ComboBox& Reference() { return m_reference; }
  CHorizontalDistanceEdit& Right() { return m_rightEdit; }
  CHorizontalDistanceEdit& Ahead() { return m_aheadEdit; }
  CHorizontalDistanceEdit& Above() { return m_aboveEdit; }

protected:
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  std::vector<Choice> m_choices;
  CDescriptionEdit m_nameEdit;
  CHorizontalDistanceEdit m_rightEdit;
  CHorizontalDistanceEdit m_aheadEdit;
  CHorizontalDistanceEdit m_aboveEdit;
  VU21ComboBox m_reference;
};
