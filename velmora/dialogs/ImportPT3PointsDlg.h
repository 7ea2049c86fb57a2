// The pages that import through the current custom format: CImportPT3PointsDlg reads a text file's
// points into the project (into a new layer, an existing one or the layers the lines name),
// CImportGC3PointsDlg its control points into a temporary control file whose points the opener
// then adds to the project.
//
// The point import's loader may ask, by a sent stop message with the reason "lines skipped",
// whether points without an elevation are taken with elevation 0: the page answers it (Yes 1,
// No 0) and keeps waiting; only the posted stop or finish message ends the import and the wizard.
#pragma once

#include "pemrin/StringEdit.h"
#include "velmora/dialogs/TextFileTransferPage.h"

#include <cstdint>

class CProject;
class CQJ3File;

class CImportTextPointsPage : public CTextFileTransferPage {
public:
  using CTextFileTransferPage::CTextFileTransferPage;

protected:
  BOOL OnInitDialog() override;

  // The open dialog of "Browse...": the chosen path or empty.
  virtual CString BrowseSource();
  afx_msg void OnBrowse();
  DECLARE_MESSAGE_MAP()
};

class CImportPT3PointsDlg : public CImportTextPointsPage {
public:
  enum LayerMode { kNewLayer = 0, kExistingLayer = 1, kLayerFromLine = 2 };

  CImportPT3PointsDlg(C3rdPartyFormat* format, CPropertySheet* sheet, CQJ3File* project, CAppSettings* settings,
                      CQuantityUnits* units);

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  bool StartTransfer() override;
  void UndoCancelled() override;

  // Whether points without elevation are imported with elevation 0 (the user's Yes).
  virtual bool AskElevationZero();

  afx_msg void OnLayerMode();
  afx_msg LRESULT OnStopped(WPARAM count, LPARAM reason);
  afx_msg LRESULT OnFinished(WPARAM count, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  int ChosenMode() const;
  void EnableLayerControls();
  // A new layer that got no point goes again and the default layer before it comes back.
  void DropEmptyNewLayer();

  CQJ3File* m_project;
  CDescriptionEdit m_layerName;
  int m_mode = kNewLayer;
  bool m_madeLayer = false;
  std::uint16_t m_newLayer = 0;
  std::uint16_t m_previousDefault = 0;
};

class CImportGC3PointsDlg : public CImportTextPointsPage {
public:
  CImportGC3PointsDlg(C3rdPartyFormat* format, CPropertySheet* sheet, CProject* controls, CAppSettings* settings,
                      CQuantityUnits* units);

protected:
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  bool StartTransfer() override;

  afx_msg LRESULT OnStopped(WPARAM count, LPARAM reason);
  afx_msg LRESULT OnFinished(WPARAM count, LPARAM);
  DECLARE_MESSAGE_MAP()

private:
  CProject* m_controls;
};
