// CCutFillPropertiesDlg: the key figures of a cut/fill surface (area, cut, fill and balanced
// volumes, the extreme cut and fill values, the effective cut/fill ratio), which it can print on
// one page with the title block or save as a text report.
#pragma once

#include "platform/mfc/Afx.h"

#include <array>

class C3DCutFillDoc;
class CAppSettings;
class CFileDialog;
class CGeoCutFillTIN;
class CQuantityUnits;

class CCutFillPropertiesDlg : public CDialog {
public:
  // The six figures in the order of the report and the print.
  struct Figures {
    CString balanced, cut, fill, area, extremes, ratio;
    std::array<const CString*, 6> InOrder() const { return {&balanced, &cut, &fill, &area, &extremes, &ratio}; }
  };

  CCutFillPropertiesDlg(C3DCutFillDoc* doc, CQuantityUnits* units, const CGeoCutFillTIN* tin, CWnd* parent = nullptr);
  ~CCutFillPropertiesDlg() override;

  // The figures of a surface with the unit system's formatting at 3 decimals.
  static Figures BuildFigures(const CGeoCutFillTIN& tin, const CQuantityUnits& units);
  // The report's text: runtime, file name, a blank line, then the six figures.
  static CString ReportText(const Figures& figures, const CString& runtime, const CString& path);
  // Writes the report to the path (replacing a file there); false when it cannot be written,
  // and then nothing is left at the path that was not there before.
  static bool WriteReport(const CString& path, const CString& text);

  const Figures& Shown() const { return m_figures; }

  // The PDF file the print dialog offers for the page; empty: the platform's default output.
  CString m_printOutput;

protected:
  BOOL OnInitDialog() override;
  void OnSave();
  void OnPrint();
  // Shows the save-file dialog (a seam for tests, which answer it themselves).
  virtual INT_PTR RunFileDialog(CFileDialog& dialog);

  DECLARE_MESSAGE_MAP()

private:
  // Prints the page `copies` times on the dialog's printer DC (which stays the dialog's).
  bool PrintPage(HDC printer, const CString& output, int copies);
  void DrawPage(CDC& dc, const CAppSettings* settings, int mapFontSize) const;

  C3DCutFillDoc* m_doc;
  CQuantityUnits* m_units;
  const CGeoCutFillTIN* m_tin;
  Figures m_figures;
};
