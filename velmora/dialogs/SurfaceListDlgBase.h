// What the surface list dialogs (TIN surfaces, alignments, grids, planes) share besides their
// windows: the working list the opener fills with copies of the project's surfaces of one kind,
// the current index, the order in which list items became selected, and the rules for new
// entries, deletion, the cell texts, the choice columns and their edits.
//
// The dialogs derive from different window bases, so this is a second base beside the window
// class. It never writes to the project: the opener writes the working list back after OK.
#pragma once

#include "velmora/commands/SurfaceLists.h"

#include "pemrin/ListCtrl.h"
#include "platform/mfc/Afx.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CGeoSurfaceImpl;
class CListCtrl;
class CQJ3File;
class CQJ3Surface;

// The visibility values of a working entry.
inline constexpr std::uint16_t surflist_Visible = 0x0100;
inline constexpr std::uint16_t surflist_Hidden = 0x0200;
inline constexpr std::uint16_t surflist_AsPerLayer = 0x0400;
// The layer of an entry on no layer (-1 as a 16-bit value).
inline constexpr std::uint16_t surflist_NoLayer = 0xFFFF;

class CSurfaceListDlgBase {
public:
  CSurfaceListDlgBase(CQJ3File* project, geosurf_SurfaceType kind);
  virtual ~CSurfaceListDlgBase();
  CSurfaceListDlgBase(const CSurfaceListDlgBase&) = delete;
  CSurfaceListDlgBase& operator=(const CSurfaceListDlgBase&) = delete;

  // Filled by the opener before DoModal and read back by it after OK; the entries left here are
  // freed with the dialog.
  velmora::commands::SurfaceEntries m_surfaces;
  // The working-list index of the current surface, -1 for none.
  int m_currentIndex = -1;

  CQJ3File* Project() const { return m_project; }
  geosurf_SurfaceType Kind() const { return m_kind; }
  // Item indices in the order in which they became selected.
  const std::vector<int>& Selection() const { return m_selection; }
  // The item clicked last, or given the selection by the dialog itself; -1 for none. The colour
  // buttons show its colours.
  int SelectedItem() const { return m_selectedItem; }
  // The item Copy, Set current and the colour buttons act on: the one selected item, however it
  // became selected (a click or the arrow keys); -1 unless exactly one item is selected.
  int SoleSelectedItem() const { return m_selection.size() == 1 ? m_selection.front() : -1; }
  int SortKey() const { return m_sortKey; }
  // The entry of a working-list index, null outside the list.
  CQJ3Surface* Entry(int index) const;

  // --- Selection tracking ---------------------------------------------------------------------
  // An item changed state: losing the selected state removes it (item -1 clears the selection),
  // gaining it appends it unless it is already there.
  void TrackItemChanged(int item, UINT oldState, UINT newState);
  // The items from..to of a virtual list changed state: those gaining the selected state are
  // appended unless already there.
  void TrackRangeChanged(int from, int to, UINT oldState, UINT newState);
  // After a click of any kind: the last selected item becomes the selected item, or -1.
  void TakeLastSelected();
  void ClearSelection();
  void SetSelectedItem(int item) { m_selectedItem = item; }

  // --- Working list -----------------------------------------------------------------------------
  // Wraps `surface` in a new entry bound to the project (no layer, visible, id 0, the given
  // creation time), appends it and returns its index. The entry owns the surface from here on.
  int AppendEntry(CGeoSurfaceImpl* surface, std::uint64_t created);
  // Removes and destroys the entries at the given working-list indices (in any order, repeats
  // ignored) in descending order, keeping the current index on the same surface, or -1 when the
  // current surface itself goes.
  void DeleteEntries(std::vector<int> indices);
  // Deletes the entries of the selected items (through the row map), then empties the selection
  // and the selected item.
  void DeleteSelected();
  // The row map: tag index -> working-list index, rebuilt as 0 .. n-1. With a list set up here,
  // an item (displayed row) reaches its tag through the list's sort tags.
  void RebuildRowMap();
  virtual int ListIndexOfItem(int item) const;
  virtual int ItemOfListIndex(int index) const;
  const std::vector<int>& RowMap() const { return m_rowMap; }

  // --- Texts ------------------------------------------------------------------------------------
  // Local date and time of a creation time (milliseconds since 1970 UTC): short date, blank, time.
  static CString CreatedText(std::uint64_t ms);
  static CString CreatedSortText(std::uint64_t ms);
  // "<No layer>" or the project layer's name.
  CString LayerText(std::uint16_t layer) const;
  // "Yes" for visible, "No" for hidden, "As per layer" for any other value.
  static CString VisibleText(std::uint16_t flags);
  // "As per layer" for 0x400, "Yes" for 0x100, "No" otherwise.
  static CString VisibleSortText(std::uint16_t flags);

  // Comparisons of sort texts: 1, 0 or -1.
  static int CompareNoCase(const CString& a, const CString& b);
  static int CompareInteger(const CString& a, const CString& b);
  static int CompareDecimal(const CString& a, const CString& b);

  // --- Choice columns -----------------------------------------------------------------------------
  // "<No layer>" and every project layer name in layer order.
  void LayerChoices(CStringList& choices) const;
  // "Yes", "No", "As per layer".
  static void VisibleChoices(CStringList& choices);
  // Choice k of the layer column: 0 no layer, k layer k-1. No choice (k < 0) keeps the layer, as
  // does an index past the project's layers. True when the entry changed.
  bool ApplyLayerChoice(CQJ3Surface& entry, int choice) const;
  // Choice k of the visibility column: 0 visible, 1 hidden, 2 as per layer; any other keeps it.
  static bool ApplyVisibleChoice(CQJ3Surface& entry, int choice);
  // Whether the top-left corner of the window with the keyboard focus lies inside `dialog`.
  static bool FocusInside(const CWnd& dialog);

  // --- Shared controls ----------------------------------------------------------------------------
  // Loads the tick images (white see-through) into `images` and gives them to the list as its
  // small images.
  static void AttachTickImages(CListCtrl& list, CImageList& images);
  // Answers a display-info request for the item of working-list index `index`: image 1 and the
  // check on for the current surface, image 0 and the check off for every other.
  void ShowTick(LVITEMW& item, int index) const;
  // Asks "Confirm the deletion of this surface ?" (OK/Cancel, question icon); true on OK.
  static bool ConfirmDeletion();

  // --- One owner-data list of the working list -----------------------------------------------------
  struct Column {
    UINT header; // string id
    int width;   // pixels
  };
  // Opening: subclasses the dialog's list control, inserts the columns (left aligned), turns on
  // grid lines and full-row selection, makes the text and choice columns editable in place and
  // attaches the tick images. The list is the one the item functions below use.
  void SetUpList(CWnd& dialog, int listId, VU21ListCtrl& list, const std::vector<Column>& columns,
                 const std::vector<int>& textColumns, const std::vector<int>& choiceColumns);
  // Refresh: empties the list, rebuilds the row map, sets the item count, installs the sort
  // callbacks (which resets the list's own sort) and sorts by the dialog's sort key; redraws.
  void RefreshList(VU21ListCtrl::GenerateSortValueExFunction sortText,
                   VU21ListCtrl::CompareItemsFunction compare);
  // Selects and focuses an item's row, optionally scrolling it into view.
  void ShowItem(int item, bool scroll);
  // Opening step: the current surface's row becomes the selected item, selected, focused, shown.
  void ShowCurrentItem();
  // A display-info request: the text of `text(index, column)` and the tick image.
  void AnswerDisplayInfo(NMLVDISPINFO& info, const std::function<CString(int index, int column)>& text) const;
  // The text of the columns every list has: 0 name, 1 description, 2 created, 3 layer, 4 visible.
  CString CommonCellText(int index, int column) const;
  // Sort texts of the same columns, 1-based; empty for any other column.
  CString CommonSortText(int index, int column) const;
  // The choices of an in-place choice column (V21LM_GETCOMBOLIST): emptied, then filled only
  // while the keyboard focus lies inside the dialog.
  void AnswerChoices(const CWnd& dialog, int column, CStringList& choices, int layerColumn,
                     int visibleColumn) const;
  // The end of an in-place edit (V21LM_ENDEDIT) applied to the entry of the edited item (the
  // selected item's when the edit names none): a non-empty text to the name or description, a
  // choice to the layer or the visibility. After a change the list is refreshed and the entry's
  // row becomes the selected item, selected and focused. True when accepted.
  bool ApplyEndOfEdit(const NMLVDISPINFO& info, int nameColumn, int descriptionColumn, int layerColumn,
                      int visibleColumn, VU21ListCtrl::GenerateSortValueExFunction sortText,
                      VU21ListCtrl::CompareItemsFunction compare);
  // New and Copy from the appending step on: appends `surface` created now, refreshes, clears the
  // selection, selects and focuses the new row, gives the list the focus and edits its name.
  int AddAndEditName(CGeoSurfaceImpl* surface, VU21ListCtrl::GenerateSortValueExFunction sortText,
                     VU21ListCtrl::CompareItemsFunction compare);
  // Delete: at least one item selected and the question answered OK.
  bool DeleteSelectedAsked(VU21ListCtrl::GenerateSortValueExFunction sortText,
                           VU21ListCtrl::CompareItemsFunction compare);
  // Set current: exactly one item selected; moves the tick. True when the current one changed.
  bool SetSelectedCurrent();
  // Column click: sorts by the column (toggling when sorted by it already); the dialog's own
  // sort key stays.
  void SortByClickedColumn(int column);
  // Export: the save dialog (default extension, filter string, initial name from the selected
  // names), then `write(entry, path)` for each selected entry into the chosen folder, in selection
  // order, as "<name>.<extension>"; `write` tells the user of a file it could not write, and the
  // entries after it are still written. The number of entries given to `write`.
  int ExportSelected(CWnd& dialog, const wchar_t* extension, UINT filter,
                     const std::function<void(CQJ3Surface& entry, const CString& path)>& write);
  // The save dialog's initial file name: the name, or for several 'First', 'Second', 'Third'.
  CString ExportFileName() const;
  // The file title a surface is exported under: its name with path separators made '_'.
  static CString ExportFileTitle(const CString& name);
  // The entry of the sole selected item, null unless exactly one item is selected.
  CQJ3Surface* SoleSelectedEntry() const;

  VU21ListCtrl* List() const { return m_list; }

protected:
  CQJ3File* m_project;
  geosurf_SurfaceType m_kind;
  std::vector<int> m_rowMap;
  std::vector<int> m_selection;
  int m_selectedItem = -1;
  // Signed 1-based column; negative sorts descending. -3: creation time, newest first.
  int m_sortKey = -3;
  VU21ListCtrl* m_list = nullptr;
  CImageList m_ticks;
};
