// CPOISetupDialog: the setup wizard's page on which a custom machine's points of interest are
// listed, added, edited and deleted. The page reads the machine file's points on every
// activation (a file without any gets "Left Edge" and "Right Edge") and writes the whole list
// back on every exit. Two points never share a name (names compare case-sensitively).
//
// The page asks for one point through its entry dialog, which the top floor of the library hands
// it (SetEntryDialog); without one, Add and Edit do nothing.
#pragma once

#include "pemrin/ListCtrl.h"
#include "pemrin/machinefile/XMLGeometryRecords.h"
#include "rigvane/setup/RigvanePage.h"

#include <functional>
#include <memory>
#include <vector>

class VU21BitmapButton;

class CPOISetupDialog : public CRigvanePage {
public:
  static constexpr UINT IDD = 13070;
  static constexpr UINT kTitle = 13199;
  static constexpr UINT kList = 14047;
  static constexpr UINT kAdd = 13076;
  static constexpr UINT kEdit = 13112;
  static constexpr UINT kDelete = 13102;
  // Texts of the string table.
  static constexpr UINT IDS_POINTS_OF_INTEREST = 13769;
  static constexpr UINT IDS_ADD = 13199;
  static constexpr UINT IDS_EDIT = 13208;
  static constexpr UINT IDS_DELETE = 13205;
  static constexpr UINT IDS_NAME_EXISTS = 13763;

  // Asks the user for one point: `point` holds the point to edit (`editing`) and, on true (OK),
  // what the user entered.
  using EntryDialog = std::function<bool(XMLOffset3D& point, bool editing, CWnd* parent)>;

  CPOISetupDialog();
  ~CPOISetupDialog() override;

  void SetEntryDialog(EntryDialog dialog) { m_entryDialog = std::move(dialog); }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;

  const std::vector<XMLOffset3D>& Points() const { return m_points; }
  VU21ListCtrl& List() { return m_list; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnAdd();
  afx_msg void OnEdit();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

private:
  void FillList();
  // True when a point other than the one at `skip` (-1: none) is named `name`.
  bool NameTaken(const CString& name, int skip) const;
  int SelectedRow();

  VU21ListCtrl m_list;
  std::vector<XMLOffset3D> m_points;
  std::vector<std::unique_ptr<VU21BitmapButton>> m_buttons;
  EntryDialog m_entryDialog;
};
