// CDozerDimensionsDlg ("Dozer Dimensions"): the list of dozers the dozer production knows, kept
// in the application settings: per dozer its database radio id, a description, whether it is
// the active one, where its receiver sits (from the blade, the left side and the ground) and its
// length, width and height. New and Delete change the settings' list at once; Save stores the
// record shown. Lengths are in the user's horizontal distance unit.
#pragma once

#include "pemrin/DistanceEdit.h"
#include "pemrin/StringEdit.h"
#include "platform/mfc/Afx.h"
#include "velmora/SettingsRecords.h"

class CAppSettings;
class CQuantityUnits;

class CDozerDimensionsDlg : public CDialog {
public:
  CDozerDimensionsDlg(CAppSettings& settings, CQuantityUnits* units, CWnd* parent = nullptr);

  // The record the controls show (a working copy).
  const DozerDimensions& Current() const { return m_current; }

  // Puts the current record into the controls' values (the caller moves them into the windows).
  void ShowRecord();
  // Takes the controls' values back into the current record.
  void SaveRecord();

  // The combo box's item text of a dozer: its id right-aligned in 30 characters, then its
  // description, so that the sorted list runs in id order.
  static CString ItemText(const DozerDimensions& record);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  afx_msg void OnRadioIdChosen();
  afx_msg void OnActive();
  afx_msg void OnNew();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

private:
  bool AnyDistanceUnset() const;

  CAppSettings& m_settings;
  CQuantityUnits* m_units;
  DozerDimensions m_current;
  CComboBox m_radioIds;
  CString m_radioIdText;
  BOOL m_active = FALSE;
  CDescriptionEdit m_description;
  CHorizontalDistanceEdit m_fromGround;
  CHorizontalDistanceEdit m_fromLeft;
  CHorizontalDistanceEdit m_fromBlade;
  CHorizontalDistanceEdit m_length;
  CHorizontalDistanceEdit m_width;
  CHorizontalDistanceEdit m_height;
};
