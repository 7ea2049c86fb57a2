// CAddPOIDialog: the user adds or edits one point of interest of a machine, a name and the
// offsets measured from the point to the GNSS antenna (above, ahead, right, metres). The dialog
// keeps no list and reads no file: its caller preloads it for editing and takes the entry back
// after OK, and decides whether a name may repeat.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/GenericDlg.h"
#include "pemrin/StringEdit.h"

// One point of interest as it passes in and out of the dialog.
struct POIEntry {
  CString name;
  int id = 0; // the point's string id, kept through an edit; 0 for a point the user made
  double above = 0.0;
  double ahead = 0.0;
  double right = 0.0;
};

class CAddPOIDialog : public VU21GenericDlg {
public:
  static constexpr UINT IDD = 13068;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kOk = 13143;
  static constexpr UINT kCancel = 13091;
  static constexpr UINT kName = 13806;
  static constexpr UINT kRight = 13889;
  static constexpr UINT kAhead = 13464;
  static constexpr UINT kAbove = 13458;
  static constexpr UINT kNameLabel = 14475;
  static constexpr UINT kRightLabel = 14579;
  static constexpr UINT kAheadLabel = 14131;
  static constexpr UINT kAboveLabel = 14123;
  static constexpr UINT kNote = 14509;
  // Texts of the string table.
  static constexpr UINT IDS_NAME = 13499;
  static constexpr UINT IDS_OFFSET_ABOVE = 13041;
  static constexpr UINT IDS_OFFSET_AHEAD = 13087;
  static constexpr UINT IDS_OFFSET_RIGHT = 13858;
  static constexpr UINT IDS_NOTE = 13766;
  static constexpr UINT IDS_ADD_TITLE = 13764;
  static constexpr UINT IDS_EDIT_TITLE = 13765;
  static constexpr UINT IDS_NULL_VALUE = 13713;

  explicit CAddPOIDialog(CWnd* parent = nullptr, int flags = 0);

  // Preloads the dialog with `entry`; the dialog then edits.
  void SetPOI(const POIEntry& entry);
  // The entry: after OK what the user entered, with the id it was given.
  void GetPOI(POIEntry& out) const { out = m_entry; }
  bool Editing() const { return m_editing; }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CDescriptionEdit& Name() { return m_name; }
  CHorizontalDistanceEdit& Right() { return m_right; }
  CHorizontalDistanceEdit& Ahead() { return m_ahead; }
  CHorizontalDistanceEdit& Above() { return m_above; }

protected:
  void OnOK() override;
  void OnCancel() override;
  DECLARE_MESSAGE_MAP()

private:
  POIEntry m_entry;
  bool m_editing = false;
  CDescriptionEdit m_name;
  CHorizontalDistanceEdit m_right;
  CHorizontalDistanceEdit m_ahead;
  CHorizontalDistanceEdit m_above;
};
