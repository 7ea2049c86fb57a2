// The pages that export points through the current custom format: CExportPT3PointsDlg writes the
// points of a temporary project (the project's selected points), CExportGC3PointsDlg the control
// points of a temporary control file. Both offer the target file (preset to the text-file folder,
// the data's name and the format's extension), appending to a file that exists, and starting the
// user's viewer program on the written file.
#pragma once

#include "velmora/dialogs/TextFileTransferPage.h"

class CProject;
class CQJ3File;

class CExportTextPointsPage : public CTextFileTransferPage {
public:
  using CTextFileTransferPage::CTextFileTransferPage;

  bool AppendEnabled() const;

protected:
  BOOL OnInitDialog() override;
  bool StartTransfer() override;
  // Cancel: the viewer settings go back to what they were when the page opened.
  void OnReset() override;

  // The data's name, its number of points and the conversion that writes it.
  virtual CString DataName() const = 0;
  virtual std::uint64_t NumberOfPoints() const = 0;
  virtual party3_Conversion Conversion() const = 0;
  virtual void* Data() const = 0;
  virtual CString DataPath() const = 0;
  // Whether Finish takes the path typed into the edit (else the one set at opening or browsed).
  virtual bool TakesTypedPath() const = 0;

  // The save dialog of "Browse..." and the program dialog of "Viewer...": the chosen path or
  // empty; the viewer's start.
  virtual CString BrowseTarget();
  virtual CString BrowseViewer();
  virtual bool RunViewer(const CString& commandLine);

  afx_msg void OnBrowse();
  afx_msg void OnViewResults();
  afx_msg void OnViewer();
  afx_msg LRESULT OnFinished(WPARAM count, LPARAM);
  afx_msg LRESULT OnStopped(WPARAM count, LPARAM reason);
  DECLARE_MESSAGE_MAP()

private:
  void ShowViewer();
  void EnableAppend();

  // The viewer settings as the page found them, for Cancel.
  CString m_openingViewer;
  bool m_openingViewerActive = false;
};

class CExportPT3PointsDlg : public CExportTextPointsPage {
public:
  CExportPT3PointsDlg(C3rdPartyFormat* format, CPropertySheet* sheet, CQJ3File* points, CAppSettings* settings,
                      CQuantityUnits* units);

protected:
  CString DataName() const override;
  std::uint64_t NumberOfPoints() const override;
  party3_Conversion Conversion() const override { return party3_OtherPointFileToText; }
  void* Data() const override { return m_points; }
  CString DataPath() const override;
  bool TakesTypedPath() const override { return true; }

private:
  CQJ3File* m_points;
};

class CExportGC3PointsDlg : public CExportTextPointsPage {
public:
  CExportGC3PointsDlg(C3rdPartyFormat* format, CPropertySheet* sheet, CProject* controls, CAppSettings* settings,
                      CQuantityUnits* units);

protected:
  CString DataName() const override;
  std::uint64_t NumberOfPoints() const override;
  party3_Conversion Conversion() const override { return party3_ControlPointsToText; }
  void* Data() const override { return m_controls; }
  CString DataPath() const override;
  bool TakesTypedPath() const override { return false; }

private:
  CProject* m_controls;
};
