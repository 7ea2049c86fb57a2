// CRegionsDlg: the project's regions in one list whose cells are edited in place (name, type,
// layer, visibility, colour, reference alignment), with buttons that add an empty region, copy
// the selected one, delete the selected ones and make every region visible or hidden. It edits a
// working copy: the opener fills m_regions before DoModal and takes it back after OK; nothing
// reaches the project while the dialog is open.
#pragma once

#include "pemrin/GenericDlg.h"
#include "pemrin/ListCtrl.h"
#include "project/QJ3File.h"

#include <cstdint>
#include <vector>

class CRegionsDlg : public VU21GenericDlg {
public:
  // Region types kept in bits 16-23 of a region's flags.
  enum RegionType : std::uint8_t { kUnknown = 0, kCut, kFill, kImport, kExport, kStockpile, kWaste };
  static constexpr std::uint32_t kReferenceAlignmentSet = 0x1;
  static constexpr std::uint32_t kOwnColour = qjfile_RegionColorSet;
  static constexpr std::uint16_t kNoAlignment = 0xFFFF;
  static constexpr std::uint16_t kVisible = 0x100, kHidden = 0x200, kAsPerLayer = 0x400;
  // The list's columns.
  enum Column {
    kName,
    kType,
    kLayer,
    kVisibleColumn,
    kColour,
    kArea,
    kAlignment,
    kStartStation,
    kEndStation,
    kColumns
  };

  // `current`: the region made current when the dialog opens (-1: none); `editName`: its name
  // cell is opened for typing as soon as the dialog shows.
  CRegionsDlg(CQJ3File* project, int current, bool editName, CWnd* parent = nullptr);

  // The working list, in project order.
  std::vector<CQJ3Region> m_regions;

  static std::uint8_t TypeOf(const CQJ3Region& region)
  {
    return static_cast<std::uint8_t>(region.flags >> 16);
  }
  static void SetType(CQJ3Region& region, std::uint8_t type)
  {
    region.flags = (region.flags & ~0x00FF0000u) | (std::uint32_t{type} << 16);
  }
  // The texts the list shows and sorts by (columns 0-based here).
  CString CellText(int region, int column) const;
  CString SortText(int region, int column) const;
  // The choices a choice column offers, in order (empty for other columns).
  std::vector<CString> Choices(int column) const;

  // What tests look at: the current region (-1 none) and the selected regions in the order in
  // which they became selected.
  int Current() const { return m_current; }
  const std::vector<int>& Selection() const { return m_selection; }
  VU21ListCtrl& List() { return m_list; }
  // The row that shows a region, and the region a row shows (-1 for none).
  int RowOf(int region) const;
  int RegionOf(int row) const;

protected:
  BOOL OnInitDialog() override;
  // The colour dialog on `start`; true with the chosen colour on OK.
  virtual bool PickColour(COLORREF start, COLORREF& chosen);
  // The deletion question; true to delete.
  virtual bool ConfirmDeletion();
  // A random id for a new region (the default draws `_random_uint16`).
  virtual std::uint16_t DrawRandomId();

  afx_msg void OnNew();
  afx_msg void OnCopy();
  afx_msg void OnDelete();
  afx_msg void OnAllVisible() { SetAllVisibility(kVisible); }
  afx_msg void OnAllHidden() { SetAllVisibility(kHidden); }
  afx_msg void OnGetDispInfo(NMHDR* header, LRESULT* result);
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnListClick(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnListKeyDown(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnGetChoices(WPARAM column, LPARAM list);
  afx_msg LRESULT OnEndEdit(WPARAM control, LPARAM info);
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

private:
  static CString SortTextOf(const void* data, int item, int column);
  static int CompareTexts(int column, const CString* a, const CString* b);
  static bool CellColour(const void* data, int row, int column, COLORREF& colour);

  void Refresh();
  void SelectCurrent();
  void EditCurrentName();
  void AppendAndEdit(CQJ3Region region);
  // An id that is neither 0 nor held by another region of the working list.
  std::uint16_t UnusedId();
  void SetAllVisibility(std::uint16_t visibility);
  void ApplyText(CQJ3Region& region, const wchar_t* text);
  void ApplyChoice(CQJ3Region& region, int column, int choice);
  CString LayerText(const CQJ3Region& region, const wchar_t* none) const;
  CString AlignmentText(const CQJ3Region& region) const;
  double AreaOf(const CQJ3Region& region) const;
  void AddSelected(int region);

  CQJ3File* m_project;
  int m_current;
  bool m_editName;
  std::vector<int> m_selection;
  VU21ListCtrl m_list;
};
