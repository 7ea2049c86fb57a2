// The controls that let a dialog choose a user-defined text format or a conversion:
// C3rdPartyFormatImportCombo and C3rdPartyFormatExportCombo (the importable or exportable FD3
// formats of the data folder), C3rdPartyFormatListBox (the FD3 formats), and
// C3rdPartyFormatImportActionCombo and C3rdPartyFormatExportActionCombo (the conversions). Each
// is bound to one C3rdPartyFormat that it loads with the user's choice.
//
// Format items carry a heap copy of their FD3 file's path as item data, owned by the control:
// freed when the control is filled again and when its window is destroyed.
#pragma once

#include "platform/mfc/Afx.h"
#include "wendlo/3rdPartyFormat.h"

class CDataExchange;

// What the three format controls share: filling from the data folder, the bound format and the
// path copies.
class C3rdPartyFormatItems {
public:
  // The FD3 files of the data folder whose formats read and pass `wanted`; the name and path
  // of each.
  struct Found {
    CString name;
    CString path;
  };
  enum Wanted { ImportableFormats, ExportableFormats };
  static std::vector<Found> FindFormats(Wanted wanted);
};

class C3rdPartyFormatImportCombo : public CComboBox {
public:
  C3rdPartyFormatImportCombo() = default;
  ~C3rdPartyFormatImportCombo() override;
  // Binds the format and fills the control; the bound format's file is selected, else the first.
  void Initialise(C3rdPartyFormat* format);
  // 0 when nothing is selected; 1 when the selection is the bound format's file; else the
  // result of reading the selected file into the bound format.
  int LoadCurSel();

protected:
  virtual C3rdPartyFormatItems::Wanted Kind() const { return C3rdPartyFormatItems::ImportableFormats; }
  void FreeItems();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  C3rdPartyFormat* m_pFormat = nullptr;
};

class C3rdPartyFormatExportCombo : public C3rdPartyFormatImportCombo {
protected:
  C3rdPartyFormatItems::Wanted Kind() const override { return C3rdPartyFormatItems::ExportableFormats; }
};

class C3rdPartyFormatListBox : public CListBox {
public:
  C3rdPartyFormatListBox() = default;
  ~C3rdPartyFormatListBox() override;
  void Initialise(C3rdPartyFormat* format);
  int LoadCurSel();
  // Whether the selection is one of the built-in formats at the top (there are none here, so
  // true only when nothing is selected).
  bool CurSelIsSystemFormat() const;

protected:
  void FreeItems();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  C3rdPartyFormat* m_pFormat = nullptr;
  int m_nSystemFormats = 0;
};

class C3rdPartyFormatImportActionCombo : public CComboBox {
public:
  void Initialise(C3rdPartyFormat* format);
  // The selected conversion, 12 when nothing is selected.
  party3_Conversion CurSelAction() const;

protected:
  C3rdPartyFormat* m_pFormat = nullptr;
};

class C3rdPartyFormatExportActionCombo : public C3rdPartyFormatImportActionCombo {
public:
  void Initialise(C3rdPartyFormat* format);
};

void DDX_ImportComboControl(CDataExchange* pDX, int nIDC, C3rdPartyFormatImportCombo& control);
void DDX_ExportComboControl(CDataExchange* pDX, int nIDC, C3rdPartyFormatExportCombo& control);
void DDX_3rdPartyFormatListControl(CDataExchange* pDX, int nIDC, C3rdPartyFormatListBox& control);
