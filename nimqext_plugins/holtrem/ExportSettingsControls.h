// The controls of the generic export's settings page (dialog 5002) and the moving of values
// between them and the query object, on any window made from that template: the target file and
// its format's description, the field list with check boxes and its All and None links, and the
// headings and UTC boxes. The window's data exchange calls Exchange; the page and its tests share
// the rest.
#pragma once

#include "nimqext_plugins/common/TargetFilePage.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/DataExchange.h"

class CWnd;

namespace gen_exp {

class HoltremQueryObject;

class ExportSettingsControls {
public:
  // Binds the field list (the window's DoDataExchange).
  void Exchange(CDataExchange* pDX);
  // Once the list is bound: its check boxes and its one column, as wide as its client area.
  void Initialise();
  // No format, no file, the object's field list rebuilt and listed unticked, both boxes clear
  // (the headings box enabled).
  void Reset(CWnd& page, HoltremQueryObject& object);
  // As Reset, then the object's file, format and options when it has a format, and the object's
  // selected fields ticked.
  void Load(CWnd& page, HoltremQueryObject& object);
  // The page's values into the object: file, format, the two boxes and the ticked items' numbers
  // in list order.
  void Save(CWnd& page, HoltremQueryObject& object) const;
  // "All" and "None": every item ticked or cleared, the item-change counting suspended meanwhile.
  void SetAllTicked(bool ticked);
  // An item changed: the ticked items are counted again, unless All or None is at work.
  void ItemChanged();
  // The "Browse" link: the save dialog over `wizard`; a chosen file of an offered extension
  // becomes the target and is shown (true), another is refused with the plug-in's message.
  bool Browse(CWnd& page, CWnd* wizard, HoltremQueryObject& object);
  // Execute and saving the query need a format and at least one ticked field.
  bool ExecuteEnabled() const { return m_formatIndex != -1 && m_tickedCount > 0; }
  int TickedCount() const { return m_tickedCount; }
  bool Ticked(int item) const;

  int m_formatIndex = -1;
  CString m_fileName;
  CListCtrl m_fields;
  // The save dialog of "Browse" (a seam for tests).
  SaveFileChooser m_chooseFile = ShowSaveFileDialog;

private:
  // The path, the chosen format's description and the headings box's state.
  void ShowFile(CWnd& page, const HoltremQueryObject& object);
  void SetTicked(int item, bool ticked);
  int CountTicked() const;

  int m_tickedCount = 0;
  bool m_changingAll = false;
};

} // namespace gen_exp
