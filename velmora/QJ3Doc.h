// CQJ3Doc: the project document behind every design-file template. Whatever design file is
// opened (QJ3, MS3, TN3, RD3, PL3, GD3, PT3, LN3, GC3), its content goes into one in-memory
// QJ3 project that the document owns and that every view and command works on; saving writes
// the project back in the format the file's extension names. Beside the project the document
// keeps the per-user drawing, triangulation and simulation settings (read from the registry
// when it is made, written back when it goes) and the undo history of whole-project snapshots
// in the temporary folder.
//
// The command handlers of the families live in their own sources (QJ3Doc<Family>.cpp); this
// header declares them in one block per family and QJ3Doc.cpp holds the one message map.
#pragma once

#include "platform/mfc/Afx.h"
#include "wendlo/CallbackFunctor.h"
#include "velmora/LoggingDocument.h"
#include "velmora/ProjectDocument.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBackgroundImport;
class CGeo7PTrans;
struct AsBuiltProjectHandle;
class CGeoTIN;
class CDozerProduction;
class CLN3File;
class CMineInfo;
class CMS3File;
class CPointFile;
class CProgressBar;
class CQJ3File;
class CQueryAction;
class CQuantityUnits;
class CRoadXSections;

class CQJ3Doc : public LoggingDocument, public IProjectDocument {
  DECLARE_DYNCREATE(CQJ3Doc)
public:
  CQJ3Doc();
  ~CQJ3Doc() override;

  // ----- Framework document ------------------------------------------------------------------
  void DeleteContents() override;
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
  // Writes the project in the format of the path's extension. A writer that fails is
  // reported and the save answers FALSE with the document still modified.
  BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
  void OnCloseDocument() override;

  // ----- IProjectDocument ----------------------------------------------------------------------
  CQJ3File& ProjectFile() override { return *m_pQJ3File; }

  // ----- Services of the document to its commands and views -------------------------------------
  CQJ3File* Project() const { return m_pQJ3File; }
  CQuantityUnits* Units() const { return m_pUnits; }
  // The file type: the extension without its dot, upper case ("QJ3", "MS3", "TN3" ...).
  const CString& FileType() const { return m_strFileType; }
  // Records the project as it is now as an undo snapshot, described by the string ids of the
  // Undo and Redo menu texts of the change that led to it; from the second snapshot on the
  // document is marked modified. Undo back to the first snapshot marks it unmodified only when
  // it was unmodified as that snapshot was taken (a project that was never saved stays modified).
  void PushUndoState(UINT undoTextId, UINT redoTextId);
  // Makes the project as it is now the start of the history, as a file read on opening is: the
  // snapshots taken so far are deleted and the project is the one snapshot Undo returns to.
  // A document marked modified before keeps that mark when Undo returns to it.
  void RestartUndoHistory();
  // Deletes the document's own undo snapshots and the scratch cut/fill file in the temporary
  // folder.
  void DeleteUndoFiles();
  // Deletes the undo snapshots that runs of the program which have ended left in the temporary
  // folder (a run that was killed or crashed never deletes its own): a snapshot whose process id
  // names no live process is removed, one of a live process is kept. Called once at start-up.
  static void RemoveSnapshotsOfEndedRuns();
  // Marks every TIN as showing contours and builds them at the contour interval when the plan
  // flags ask for contours, else clears the mark.
  void BuildProjectContours();
  // ----- The document's as-built project (QJ3DocAsBuilt.cpp) -----
  // Opens the client view's project named by the file's lower-case name (nothing without a
  // client view).
  void CreateAsBuiltProject();
  // Gives the current TIN to the as-built project as its design surface: the project names the
  // TIN layer, the TIN layer manager selects it and, when the TIN has triangles, draws its mesh.
  void UpdateAsBuiltDesignSurface();
  // After a save under another name: the project is copied to the new name's and the old one
  // closed.
  void RenameAsBuiltProject(const CString& newPath);
  // Closes the project, keeping it in the client view's table.
  void CloseAsBuiltProject();
  // Point filter of the TIN commands: the point's flag word has bit 0 set and bit 1 clear.
  static bool IsTinPointUsable(std::uint32_t index, CGeoTIN* tin);
  // Progress callback of long surface operations: shows the control and sets its position.
  static int SurfaceProgressCallback(CProgressCtrl* progress, double value);

  // ----- Background imports and site links (QJ3DocImport.cpp, QJ3DocLinks.cpp) -----
  // The document's background import: its running mark, import file, progress bar and the
  // alignment-replacement flags (made at first use). It ends in this document, whichever
  // project is active then, and is stopped when the document closes.
  CBackgroundImport& BackgroundImport();
  // Opens the LandXML import log of the temporary folder in the text-file editor.
  void ShowLandXmlLog();
  // The common start of a background import: the file read through the parser plug-in of the
  // import type into a new import file, its progress under the label, merged by `kind` when it
  // ends. Nothing while an import runs.
  void StartBackgroundImport(const CString& path, int importType, int kind, UINT labelId);
  // File to record: the project's site settings made the current connection record (nothing
  // while this project's record is current).
  void UpdateTarvelloConnection();
  // Record to file: the connection record written into the project; the document is modified.
  bool StoreTarvelloConnection();

  // The undo history, oldest first (for the views and the tests): the snapshot names, the
  // current snapshot and the snapshot Redo would restore (-1: none).
  const std::vector<CString>& UndoFiles() const { return m_undoFiles; }
  int CurrentUndoIndex() const { return m_posUndoFile; }
  int RedoIndex() const { return m_posRedoText; }
  // The full path of a snapshot name in the temporary folder.
  static CString SnapshotPath(const CString& name);
  // The characters a snapshot name cannot hold (string 1672's set), each replaced by '_'.
  static CString SnapshotSafeName(const CString& name);

  // ----- Members (the commands of the families use them) ----------------------------------------
  CQJ3File* m_pQJ3File = nullptr;
  // The dozer production of the project (made with the document), and the query and mine
  // settings of its last successful start, kept while its worker may use them.
  CDozerProduction* m_pDozerProduction = nullptr;
  CMineInfo* m_pMineInfo = nullptr;
  CQueryAction* m_pProductionQuery = nullptr;
  // The as-built client view's project of this document; empty when there is none.
  std::shared_ptr<AsBuiltProjectHandle> m_asBuiltProject;
  CQuantityUnits* m_pUnits = nullptr;
  CPointFile* m_pPointFile = nullptr;
  CLN3File* m_pLN3File = nullptr;
  CMS3File* m_pMS3File = nullptr;
  CString m_strFileType;
  double m_dContourInterval = 0.3048;
  std::uint32_t m_nPlanDrawFlags = 0x1820970B;
  std::uint32_t m_nProfileDrawFlags = 0x00012000;
  // Result codes of the last read or write of each kind of file.
  std::int32_t m_nQJ3Error = 0; // QJ3, MS3 and the undo snapshots
  std::int32_t m_nTN3Error = 0;
  std::int32_t m_nRD3Error = 0;
  std::int32_t m_nPT3Error = 0;
  std::int32_t m_nGC3Error = 0;
  std::int32_t m_nLN3Error = 0;
  std::int32_t m_nPL3Error = 0;
  double m_dStationInterval = 15.24;
  double m_dProfileDrawScale = 1.0;
  int m_nSimIndex = -1;
  int m_nSimSteerOffset = 0;
  double m_dSimStation = 2e-308;
  BOOL m_bSimContinuous = 1;
  BOOL m_bSimUpStation = 1;
  BOOL m_bSimGenerateTerrain = 1;
  double m_dSimGridInterval = 6.096;
  int m_nSimSide = 0;
  double m_dSimStartStation = 0.0;
  double m_dPlaneGridInterval = 15.24;
  double m_dPlaneGridOrientation = 0.0;
  double m_dGridInterval = 3.048;
  std::uint16_t m_nTinFlags = 0x004C;
  double m_dTinMinAngle = 0.3490658503988659;
  double m_dTinMaxArea = 100.0;
  double m_dDefaultSpacing = 30.0;
  double m_dPtSamplingInterval = 3.048;
  double m_dMaxChordSeparation = 0.001;
  double m_dConnectivityTolerance = 0.03048;
  // The site-client notifications this document listens to while it lives.
  CallbackFunctorTarget<CQJ3Doc, unsigned int> m_inboxTarget;
  CallbackFunctorTarget<CQJ3Doc, unsigned int> m_positionTarget;
  CallbackFunctorTarget<CQJ3Doc, unsigned int> m_queryTarget;

  // The registry key of the document's settings (string 464, under HKEY_CURRENT_USER).
  static CString SettingsKeyName();
  // Plan flags as they are used: bit 29 cleared, bits 3, 30 and 31 set.
  static std::uint32_t NormalisePlanFlags(std::uint32_t flags);
  // The plan flags with the road plan page's switches written over their bits (station lines
  // set both their bits, and either transition kind sets the common one).
  static std::uint32_t RoadPlanFlagsFromPage(std::uint32_t flags, int featureLines, int transitions, int stationLines,
                                             int verticalTransitions);
  // The display units are the program's one unit system: after they changed, every open document
  // but `done` (which has taken them already) shows them, each project with the reference-frame
  // rotation of the coordinate order.
  static void ApplyDisplayUnitsToOpenDocuments(const CDocument* done);
  // Updates the views of every open document but `done` with `hint`, after a change to a setting
  // of the program (not of one document) such as the print setup's font sizes.
  static void UpdateOpenDocuments(const CDocument* done, LPARAM hint);

protected:
  DECLARE_MESSAGE_MAP()

  // ----- Undo and redo (QJ3DocUndo.cpp) -----
  afx_msg void OnEditUndo();
  afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
  afx_msg void OnEditRedo();
  afx_msg void OnUpdateEditRedo(CCmdUI* pCmdUI);
  void ClearUndoHistory();

  // ----- TIN commands (QJ3DocTin*.cpp) -----
  afx_msg void OnTinRegenerate();
  afx_msg void OnUpdateTinHasTriangles(CCmdUI* pCmdUI);
  // Comparisons of the current TIN or plane with a surface file (QJ3DocCompareFile.cpp).
  afx_msg void OnTinCompareFile();
  afx_msg void OnPlaneCompareFile();
  void CompareWithSurfaceFile(bool plane);

  // ----- Control-point, file and options commands (QJ3DocLinks.cpp) -----
  afx_msg void OnImportControlPointsGC3();
  // Background imports of control points (QJ3DocImport.cpp).
  afx_msg void OnImportControlPointsDC();
  afx_msg void OnImportControlPointsLOC();
  afx_msg void OnExportControlPointsGC3();
  afx_msg void OnUpdateControlPointExport(CCmdUI* pCmdUI);
  afx_msg void OnUpdateViewProfile(CCmdUI* pCmdUI);
  afx_msg void OnFileSaveAs();
  afx_msg void OnProjectOptions();
  // The print setup dialog for the project: title block texts, font sizes, the description.
  afx_msg void OnFilePrintSetup();
  // The "View layers" sheet (QJ3DocLayers.cpp).
  afx_msg void OnProjectLayers();
  afx_msg void OnProjectControlPoints();

  // ----- Production commands (QJ3DocProduction.cpp) -----
  // The production query sheet over the project's grids, then the production's worker over the
  // chosen grids; the query and the mine settings stay with the document while it runs.
  afx_msg void OnStartProduction();
  // Asks the running production to stop.
  afx_msg void OnStopProduction();
  // Start: no worker (an ended one is reaped first) or the run finished; Stop: the reverse.
  afx_msg void OnUpdateStartProduction(CCmdUI* pCmdUI);
  afx_msg void OnUpdateStopProduction(CCmdUI* pCmdUI);
  afx_msg void OnCreateTrajectoryFile();
  // The mine information dialog over the profile's mine settings, written back on OK.
  afx_msg void OnEditMineParameters();
  // The dozer dimensions dialog over the application settings' dozer list.
  afx_msg void OnEditDozerParameters();
  // The production colours dialog over the registry's colour set, saved on OK.
  afx_msg void OnProductionOptions();
  // A grid and an alignment of the project chosen in the pivot dialog become current, and the
  // alignment's centre line becomes the grid's pivot line (both already current: nothing).
  afx_msg void OnApplyPivotToGrid();
  afx_msg void OnUpdateApplyPivotToGrid(CCmdUI* pCmdUI);

  // ----- Alignment imports (QJ3DocAlignmentImports.cpp) -----
  afx_msg void OnImportAlignmentRD3();
  // Alignment > Import alignment > "From Frellon controller...": an RD3 file picked on the
  // handheld added as the current alignment.
  afx_msg void OnImportAlignmentFromFrellon();
  // Project > Import control points > "From Frellon controller...": a GC3 file picked on the
  // handheld replaces the project's control points and laser transmitters.
  afx_msg void OnImportControlPointsHandheld();
  // Project > Export control points > "To Frellon controller...": the project's control points
  // saved on the handheld through the files dialog.
  afx_msg void OnExportControlPointsHandheld();
  // Alignment > Export current alignment > "To Frellon controller...": a copy of the current
  // alignment saved on the handheld through the files dialog, under the name typed there.
  afx_msg void OnExportAlignmentToFrellon();
  // The design objects to and from the handheld (QJ3DocHandheld.cpp), each "From Frellon
  // controller..." a file picked on the handheld and read as its file import reads it, each "To
  // Frellon controller..." a copy saved there through the files dialog under the name typed: the
  // selected points (PT3), the current TIN (TN3), the current plane (PL3) and the selected
  // polylines and labels (LN3).
  afx_msg void OnPointsImportHandheld();
  afx_msg void OnPointsExportHandheld();
  afx_msg void OnTinImportHandheld();
  afx_msg void OnTinExportHandheld();
  afx_msg void OnPlaneImportHandheld();
  afx_msg void OnPlaneExportHandheld();
  afx_msg void OnImportLineworkFromFrellon();
  afx_msg void OnExportLineworkToFrellon();
  afx_msg void OnImportClipCenterline();
  afx_msg void OnImportSbgCenterline();
  afx_msg void OnImportCarlsonCenterline();
  afx_msg void OnImportClipProfile();
  afx_msg void OnImportSbgProfile();
  afx_msg void OnImportCarlsonProfile();
  afx_msg void OnImportIspolSections();
  afx_msg void OnImportClipSections();
  afx_msg void OnImportInRoadsSections();
  afx_msg void OnImportSbgSections();
  void ImportRoadSections(CRoadXSections& reader, UINT filterId);
  template <class Reader> void ImportClipPart(UINT filterId, bool centerline);
  void ImportRoadPart(UINT filterId, int importType, int kind, UINT labelId);
  void ImportChainedCenterline(bool sbg);
  bool StartRoadReader(CQJ3File& file, const CString& path, int importType, int kind);

  // ----- Point commands (QJ3DocPoints.cpp) -----
  afx_msg void OnPointsSelectAll();
  afx_msg void OnPointsImportPt3();
  afx_msg void OnPointsImportDwg();
  afx_msg void OnPointsImportKof();
  afx_msg void OnTinImportLandXml();
  afx_msg void OnImportLandXML();
  afx_msg void OnPointsExportPt3();
  afx_msg void OnPointsExportDwg();
  // ----- Text-file transfers through a custom format (QJ3DocTextTransfers.cpp) -----
  afx_msg void OnPointsImportText();
  afx_msg void OnPointsExportText();
  afx_msg void OnImportControlPointsText();
  afx_msg void OnExportControlPointsText();
  afx_msg void OnUpdatePointExport(CCmdUI* pCmdUI);
  afx_msg void OnUpdateHasSelectedPoints(CCmdUI* pCmdUI);
  // The shared drawing export: 0 the current TIN, 1 the selected linework, 2 the selected points.
  void ExportToDwg(int writeType);

  // ----- TIN, plane and grid commands (QJ3DocSurfaces.cpp) -----
  afx_msg void OnTinImportTn3();
  afx_msg void OnTinImportDwg();
  afx_msg void OnTinImportReb();
  afx_msg void OnTinExportTn3();
  afx_msg void OnTinExportDwg();
  afx_msg void OnTinGenerate();
  afx_msg void OnTinFromSelectedTriangles();
  afx_msg void OnTinDeleteSelectedTriangles();
  afx_msg void OnUpdateTinHasSelectedTriangles(CCmdUI* pCmdUI);
  afx_msg void OnUpdateTinGenerate(CCmdUI* pCmdUI);
  afx_msg void OnPlaneBestFit();
  afx_msg void OnPlaneImportPl3();
  afx_msg void OnPlaneExportPl3();
  afx_msg void OnUpdatePlaneBestFit(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePlaneExport(CCmdUI* pCmdUI);
  afx_msg void OnGridRemoveAll();
  afx_msg void OnGridImportGd3();
  afx_msg void OnGridExportGd3();
  afx_msg void OnGridExportPt3();
  afx_msg void OnGridExportText();
  afx_msg void OnGridExportZValues();
  afx_msg void OnGridOptions();
  afx_msg void OnUpdateHasCurrentGrid(CCmdUI* pCmdUI);
  afx_msg void OnUpdateGridHasData(CCmdUI* pCmdUI);

  // ----- Surface lists (QJ3DocSurfaceLists.cpp) -----
  afx_msg void OnTinSurfaces();
  afx_msg void OnAlignments();
  // ----- Plane dialogs (QJ3DocPlanes.cpp) -----
  afx_msg void OnPlaneSurfaces();
  afx_msg void OnPlaneParameters();
  afx_msg void OnPlaneOptions();
  afx_msg void OnUpdateHasCurrentPlaneIndex(CCmdUI* pCmdUI);
  afx_msg void OnGridSurfaces();
  afx_msg void OnToolsCompareSurfaces();
  // ----- Grid from TIN and the comparisons with project surfaces (QJ3DocSurfaceComparisons.cpp) -----
  afx_msg void OnGridLoadFromTin();
  afx_msg void OnUpdateGridLoadFromTin(CCmdUI* pCmdUI);
  afx_msg void OnTinCompareProject();
  afx_msg void OnUpdateTinCompareProject(CCmdUI* pCmdUI);
  afx_msg void OnPlaneCompareProject();
  afx_msg void OnUpdatePlaneCompareProject(CCmdUI* pCmdUI);
  afx_msg void OnGridCompareProject();
  // The current grid compared with the grid of a GD3 file of the same geometry.
  afx_msg void OnGridCompareFile();
  // The current TIN (planeMode false) or plane compared with a surface of the project chosen in
  // the "Surfaces" dialog; a model written opens the cut/fill document.
  void CompareWithProjectSurface(bool planeMode);

  // ----- Alignment commands (QJ3DocAlignment.cpp) -----
  afx_msg void OnReverseStationing();
  // The "Alignment Templates" sheet (QJ3DocAlignmentTemplates.cpp).
  afx_msg void OnAlignmentTemplates();
  afx_msg void OnAlignmentOptions();
  afx_msg void OnTinDisplayOptions();
  afx_msg void OnUpdateAlignmentTemplates(CCmdUI* pCmdUI);
  afx_msg void OnExportAlignmentRD3();
  afx_msg void OnUpdateNeedsCurrentAlignment(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNeedsAlignment(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNeedsCenterline(CCmdUI* pCmdUI);

  // ----- Transforms and small TIN edits behind a value dialog (QJ3DocTransforms.cpp) -----
  afx_msg void OnSelectionTranslateXYZ();
  afx_msg void OnPointsFeetMeters();
  afx_msg void OnPointsAdjustElevations();
  afx_msg void OnTinTranslateXYZ();
  afx_msg void OnTinFeetMeters();
  afx_msg void OnTinAdjustElevations();
  afx_msg void OnTinDeleteLongTriangles();
  afx_msg void OnTinConsolidate();
  afx_msg void OnUpdateHasCurrentTin(CCmdUI* pCmdUI);
  // The point dialog's commands (QJ3DocPointEdit.cpp).
  afx_msg void OnPointsNew();
  afx_msg void OnPointsEdit();
  afx_msg void OnUpdateOneSelectedPoint(CCmdUI* pCmdUI);
  // Applies the transform to the selected points and linework, or to the current TIN, under the
  // "Transforming coordinates" bar; tells the views with the hint and records the undo step.
  void TransformSelection(CGeo7PTrans& transformation, LPARAM hint);
  void TransformCurrentTin(CGeo7PTrans& transformation, LPARAM hint);

  // ----- Linework commands (QJ3DocLinework.cpp) -----
  afx_msg void OnExplodePolyline();
  afx_msg void OnJoinPolylines();
  afx_msg void OnClosePolyline();
  afx_msg void OnUnclosePolyline();
  afx_msg void OnSelectAllLinework();
  afx_msg void OnImportLineworkLN3();
  afx_msg void OnImportLineworkDwg();
  afx_msg void OnImportLineworkKof();
  afx_msg void OnExportLineworkLN3();
  afx_msg void OnExportLineworkDwg();
  afx_msg void OnUpdateExportLineworkDwg(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNeedsSelectedPolyline(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNeedsOnePolyline(CCmdUI* pCmdUI);
  afx_msg void OnUpdateJoinPolylines(CCmdUI* pCmdUI);
  afx_msg void OnUpdateClosePolyline(CCmdUI* pCmdUI);
  afx_msg void OnUpdateUnclosePolyline(CCmdUI* pCmdUI);

  // ----- Polyline dialog commands (QJ3DocPolylineDialogs.cpp) -----
  afx_msg void OnConvertPolylinesToPoints();
  afx_msg void OnConvertPolylinesToAlignment();
  afx_msg void OnOffsetPolyline();
  afx_msg void OnPolylineFromCenterline();
  afx_msg void OnPolylinesFromVisibleCenterlines();
  afx_msg void OnPolylinesFromAlignmentFeatures();
  afx_msg void OnPolylinesFromVisibleAlignmentFeatures();
  afx_msg void OnUpdatePolylinesFromVisibleCenterlines(CCmdUI* pCmdUI);
  // The four ways of making polylines from alignments share their dialog and undo step.
  void PolylinesFromAlignments(int which);

  // ----- TIN from the road and triangulation options (QJ3DocTinFromRoad.cpp) -----
  afx_msg void OnGenerateTinFromAlignment();
  afx_msg void OnUpdateGenerateTinFromAlignment(CCmdUI* pCmdUI);
  afx_msg void OnTinOptions();

  // ----- Regions (QJ3DocRegions.cpp) -----
  afx_msg void OnProjectRegions();

public:
  // What the alignment and linework file commands do once their file dialog has given a path.
  // A copy of the current alignment named `title` written to an RD3 file (code in m_nRD3Error).
  void ExportAlignmentRD3(const CString& path, const CString& title);
  // The linework and labels of an LN3 file added to the project; false when the file does not
  // read (code in m_nLN3Error), the project then as it was.
  bool ImportLineworkLN3(const CString& path);
  // The linework and texts of a drawing added to the project.
  void ImportLineworkDrawing(const CString& path);
  // The selected linework and labels written to an LN3 file named `title`.
  void ExportLineworkLN3(const CString& path, const CString& title);

protected:
  // The site client's machine positions: nothing to do for a project.
  void OnMachinePositionUpdated(unsigned int) {}
  // The site client's in-box from the notified file on, while this is the active document: sent
  // projects merged into this one, the other files announced.
  void OnInboxUpdated(unsigned int fileId);
  // The site's query port (`port`): the as-built project's site tunnel goes to the connected
  // server on that port, while this is the active document.
  void OnQueryParametersUpdated(unsigned int port);

private:
  void ReadSettings();
  void WriteSettings();
  void ResetSimulation();
  // Reads the file into the project by its extension; FALSE when the reader failed.
  BOOL ReadByExtension(const CString& path, const CString& type);
  // Writes the project in the format of the extension; FALSE with the writer's code when the
  // writer failed.
  BOOL WriteByExtension(const CString& path, const CString& type, const CString& name);
  // The upper-case extension names a type WriteByExtension writes.
  static bool HasWriter(const CString& type);
  // The result code of the last read or write of the file type (0 for a kind without codes).
  int FileErrorCode(const CString& type) const;
  void ApplyReferenceFrameRotation();
  void CheckProjectionAndGeoid();

protected:
  // The tag that makes this document's snapshot names its own.
  CString m_undoTag;
  std::vector<CString> m_undoFiles;
  std::vector<UINT> m_undoTextIds;
  std::vector<UINT> m_redoTextIds;
  int m_posUndoFile = -1;
  int m_posUndoText = -1;
  int m_posRedoText = -1;
  // The document was modified when the first snapshot was taken: Undo back to it leaves it so.
  bool m_undoStartModified = false;

private:
  // The background import with what it needs of the document (QJ3DocImport.cpp).
  class ImportHost;
  std::unique_ptr<CBackgroundImport> m_import;
};
