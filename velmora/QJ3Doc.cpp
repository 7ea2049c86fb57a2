/*
 * Holds one open design project as a framework document and takes it through creation, reading,
 * saving and closing. The upper-cased file extension chooses the path: readers for the single-kind
 * files bring their content into the one project object, and the writers copy it out again into
 * the kind asked for. Reader and writer codes stay in one member per kind, from which the failure
 * messages are built. Draw, grid and simulation settings are loaded from the registry in the
 * constructor and written back in the destructor. Undo history, the as-built project and the site
 * connection are renewed at fixed points after a successful open or save.
 */
#include "velmora/QJ3Doc.h"

#include "velmora/resources/CutFillOptionsResource.h"
#include "velmora/resources/CutFillResource.h"
#include "velmora/resources/GridPagesResource.h"

#include "morvath/StdTransform.h"
#include "pemrin/QuantityUnits.h"
#include "platform/base/Path.h"
#include "platform/base/Registry.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/WaitCursor.h"
#include "project/LN3File.h"
#include "project/MS3File.h"
#include "project/PointFile.h"
#include "project/Project.h"
#include "project/QJ3File.h"
#include "tessam/GeoPlane.h"
#include "tessam/GeoTIN.h"
#include "tessam/GeoZGrid.h"
#include "tessam/road/GeoRoad.h"
#include "velmora/AppSettings.h"
#include "velmora/BackgroundImport.h"
#include "velmora/ExportFailure.h"
#include "velmora/MainFrame.h"
#include "velmora/ProgressBar.h"
#include "velmora/StringManager.h"
#include "velmora/TarvelloConnection.h"
#include "velmora/VelmoraApp.h"
#include "velmora/dialogs/MineInfo.h"
#include "velmora/dialogs/QueryAction.h"
#include "velmora/production/DozerProduction.h"
#include "velmora/resources/DozerProductionResource.h"
#include "velmora/resources/GridSurfacesResource.h"
#include "velmora/resources/GridTinDialogsResource.h"
#include "velmora/resources/PlanesResource.h"
#include "velmora/resources/PointDialogsResource.h"
#include "velmora/resources/ProductionQueryResource.h"
#include "velmora/resources/ProjectLinkResource.h"
#include "velmora/resources/RoadImportResource.h"
#include "velmora/resources/RoadTemplatesResource.h"
#include "velmora/resources/SurfaceListsResource.h"
#include "velmora/resources/TextTransfersResource.h"
#include "velmora/resources/TinFromRoadResource.h"
#include "velmora/resources/VelmoraResource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <numbers>

// The framework creates the document through its runtime class, which needs the default
// constructor. In the map below one handler often serves several ids: the selection and linework
// translate commands share OnSelectionTranslateXYZ but are enabled by different conditions, points
// for the one and a polyline for the other. A change to a shared handler or update condition
// therefore touches each command that names it.
IMPLEMENT_DYNCREATE(CQJ3Doc, LoggingDocument)

BEGIN_MESSAGE_MAP(CQJ3Doc, LoggingDocument)
// Undo and redo
ON_COMMAND(ID_EDIT_UNDO, &CQJ3Doc::OnEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, &CQJ3Doc::OnUpdateEditUndo)
ON_COMMAND(ID_EDIT_REDO, &CQJ3Doc::OnEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, &CQJ3Doc::OnUpdateEditRedo)
// TIN commands
ON_COMMAND(ID_TIN_REGENERATE, &CQJ3Doc::OnTinRegenerate)
ON_UPDATE_COMMAND_UI(ID_TIN_REGENERATE, &CQJ3Doc::OnUpdateTinHasTriangles)
ON_COMMAND(ID_TIN_COMPARE_FILE, &CQJ3Doc::OnTinCompareFile)
ON_UPDATE_COMMAND_UI(ID_TIN_COMPARE_FILE, &CQJ3Doc::OnUpdateTinHasTriangles)
ON_COMMAND(ID_PLANE_COMPARE_FILE, &CQJ3Doc::OnPlaneCompareFile)
ON_UPDATE_COMMAND_UI(ID_PLANE_COMPARE_FILE, &CQJ3Doc::OnUpdateHasCurrentPlaneIndex)
// Control-point, file and options commands
ON_COMMAND(ID_IMPORT_CONTROL_POINTS_GC3, &CQJ3Doc::OnImportControlPointsGC3)
ON_COMMAND(ID_IMPORT_CONTROL_POINTS_DC, &CQJ3Doc::OnImportControlPointsDC)
ON_COMMAND(ID_IMPORT_CONTROL_POINTS_LOC, &CQJ3Doc::OnImportControlPointsLOC)
ON_COMMAND(ID_EXPORT_CONTROL_POINTS_GC3, &CQJ3Doc::OnExportControlPointsGC3)
ON_UPDATE_COMMAND_UI(ID_EXPORT_CONTROL_POINTS_GC3, &CQJ3Doc::OnUpdateControlPointExport)
ON_COMMAND(ID_IMPORT_CONTROL_POINTS_HANDHELD, &CQJ3Doc::OnImportControlPointsHandheld)
ON_COMMAND(ID_EXPORT_CONTROL_POINTS_HANDHELD, &CQJ3Doc::OnExportControlPointsHandheld)
ON_UPDATE_COMMAND_UI(ID_EXPORT_CONTROL_POINTS_HANDHELD, &CQJ3Doc::OnUpdateControlPointExport)
ON_UPDATE_COMMAND_UI(ID_EXPORT_CONTROL_POINTS_TEXT, &CQJ3Doc::OnUpdateControlPointExport)
ON_UPDATE_COMMAND_UI(ID_ALIGNMENT_VIEW_PROFILE, &CQJ3Doc::OnUpdateViewProfile)
ON_COMMAND(ID_FILE_SAVE_AS, &CQJ3Doc::OnFileSaveAs)
ON_COMMAND(ID_PROJECT_OPTIONS, &CQJ3Doc::OnProjectOptions)
ON_COMMAND(ID_FILE_PRINT_SETUP, &CQJ3Doc::OnFilePrintSetup)
ON_COMMAND(ID_PROJECT_LAYERS, &CQJ3Doc::OnProjectLayers)
ON_COMMAND(ID_PROJECT_CONTROL_POINTS, &CQJ3Doc::OnProjectControlPoints)
// Production commands
ON_COMMAND(ID_PRODUCTION_START, &CQJ3Doc::OnStartProduction)
ON_UPDATE_COMMAND_UI(ID_PRODUCTION_START, &CQJ3Doc::OnUpdateStartProduction)
ON_COMMAND(ID_PRODUCTION_STOP, &CQJ3Doc::OnStopProduction)
ON_UPDATE_COMMAND_UI(ID_PRODUCTION_STOP, &CQJ3Doc::OnUpdateStopProduction)
ON_COMMAND(ID_PRODUCTION_TRAJECTORY_FILE, &CQJ3Doc::OnCreateTrajectoryFile)
ON_COMMAND(ID_PRODUCTION_MINE_PARAMETERS, &CQJ3Doc::OnEditMineParameters)
ON_COMMAND(ID_PRODUCTION_DOZER_PARAMETERS, &CQJ3Doc::OnEditDozerParameters)
ON_COMMAND(ID_PRODUCTION_OPTIONS, &CQJ3Doc::OnProductionOptions)
ON_COMMAND(ID_APPLY_PIVOT_TO_GRID, &CQJ3Doc::OnApplyPivotToGrid)
ON_UPDATE_COMMAND_UI(ID_APPLY_PIVOT_TO_GRID, &CQJ3Doc::OnUpdateApplyPivotToGrid)
// Alignment imports
ON_COMMAND(ID_IMPORT_ALIGNMENT_RD3, &CQJ3Doc::OnImportAlignmentRD3)
ON_COMMAND(ID_IMPORT_ALIGNMENT_HANDHELD, &CQJ3Doc::OnImportAlignmentFromFrellon)
ON_COMMAND(ID_ALIGNMENT_EXPORT_HANDHELD, &CQJ3Doc::OnExportAlignmentToFrellon)
ON_UPDATE_COMMAND_UI(ID_ALIGNMENT_EXPORT_HANDHELD, &CQJ3Doc::OnUpdateNeedsCenterline)
// Design objects to and from the handheld
ON_COMMAND(ID_POINTS_IMPORT_HANDHELD, &CQJ3Doc::OnPointsImportHandheld)
ON_COMMAND(ID_POINTS_EXPORT_HANDHELD, &CQJ3Doc::OnPointsExportHandheld)
ON_UPDATE_COMMAND_UI(ID_POINTS_EXPORT_HANDHELD, &CQJ3Doc::OnUpdatePointExport)
ON_COMMAND(ID_TIN_IMPORT_HANDHELD, &CQJ3Doc::OnTinImportHandheld)
ON_COMMAND(ID_TIN_EXPORT_HANDHELD, &CQJ3Doc::OnTinExportHandheld)
ON_UPDATE_COMMAND_UI(ID_TIN_EXPORT_HANDHELD, &CQJ3Doc::OnUpdateTinHasTriangles)
ON_COMMAND(ID_PLANE_IMPORT_HANDHELD, &CQJ3Doc::OnPlaneImportHandheld)
ON_COMMAND(ID_PLANE_EXPORT_HANDHELD, &CQJ3Doc::OnPlaneExportHandheld)
ON_UPDATE_COMMAND_UI(ID_PLANE_EXPORT_HANDHELD, &CQJ3Doc::OnUpdatePlaneExport)
ON_COMMAND(ID_LINEWORK_IMPORT_HANDHELD, &CQJ3Doc::OnImportLineworkFromFrellon)
ON_COMMAND(ID_LINEWORK_EXPORT_HANDHELD, &CQJ3Doc::OnExportLineworkToFrellon)
ON_UPDATE_COMMAND_UI(ID_LINEWORK_EXPORT_HANDHELD, &CQJ3Doc::OnUpdateNeedsSelectedPolyline)
ON_COMMAND(ID_IMPORT_CLIP_CENTERLINE, &CQJ3Doc::OnImportClipCenterline)
ON_COMMAND(ID_IMPORT_SBG_CENTERLINE, &CQJ3Doc::OnImportSbgCenterline)
ON_COMMAND(ID_IMPORT_CARLSON_CENTERLINE, &CQJ3Doc::OnImportCarlsonCenterline)
ON_COMMAND(ID_IMPORT_CLIP_PROFILE, &CQJ3Doc::OnImportClipProfile)
ON_COMMAND(ID_IMPORT_SBG_PROFILE, &CQJ3Doc::OnImportSbgProfile)
ON_COMMAND(ID_IMPORT_CARLSON_PROFILE, &CQJ3Doc::OnImportCarlsonProfile)
ON_COMMAND(ID_IMPORT_ISPOL_SECTIONS, &CQJ3Doc::OnImportIspolSections)
ON_COMMAND(ID_IMPORT_CLIP_SECTIONS, &CQJ3Doc::OnImportClipSections)
ON_COMMAND(ID_IMPORT_INROADS_SECTIONS, &CQJ3Doc::OnImportInRoadsSections)
ON_COMMAND(ID_IMPORT_SBG_SECTIONS, &CQJ3Doc::OnImportSbgSections)
ON_UPDATE_COMMAND_UI(ID_IMPORT_CLIP_CENTERLINE, &CQJ3Doc::OnUpdateNeedsAlignment)
ON_UPDATE_COMMAND_UI(ID_IMPORT_CLIP_PROFILE, &CQJ3Doc::OnUpdateNeedsAlignment)
ON_UPDATE_COMMAND_UI(ID_IMPORT_SBG_PROFILE, &CQJ3Doc::OnUpdateNeedsAlignment)
ON_UPDATE_COMMAND_UI(ID_IMPORT_CARLSON_PROFILE, &CQJ3Doc::OnUpdateNeedsAlignment)
ON_UPDATE_COMMAND_UI(ID_IMPORT_ISPOL_SECTIONS, &CQJ3Doc::OnUpdateNeedsAlignment)
ON_UPDATE_COMMAND_UI(ID_IMPORT_CLIP_SECTIONS, &CQJ3Doc::OnUpdateNeedsAlignment)
ON_UPDATE_COMMAND_UI(ID_IMPORT_INROADS_SECTIONS, &CQJ3Doc::OnUpdateNeedsAlignment)
ON_UPDATE_COMMAND_UI(ID_IMPORT_SBG_SECTIONS, &CQJ3Doc::OnUpdateNeedsAlignment)
// Point commands
ON_COMMAND(ID_POINTS_SELECT_ALL, &CQJ3Doc::OnPointsSelectAll)
ON_COMMAND(ID_POINTS_IMPORT_PT3, &CQJ3Doc::OnPointsImportPt3)
ON_COMMAND(ID_POINTS_IMPORT_DWG, &CQJ3Doc::OnPointsImportDwg)
ON_COMMAND(ID_POINTS_IMPORT_KOF, &CQJ3Doc::OnPointsImportKof)
ON_COMMAND(ID_POINTS_EXPORT_PT3, &CQJ3Doc::OnPointsExportPt3)
ON_UPDATE_COMMAND_UI(ID_POINTS_EXPORT_PT3, &CQJ3Doc::OnUpdatePointExport)
ON_COMMAND(ID_POINTS_EXPORT_DWG, &CQJ3Doc::OnPointsExportDwg)
ON_UPDATE_COMMAND_UI(ID_POINTS_EXPORT_DWG, &CQJ3Doc::OnUpdateHasSelectedPoints)
// TIN commands of the surfaces family
ON_COMMAND(ID_TIN_IMPORT_TN3, &CQJ3Doc::OnTinImportTn3)
ON_COMMAND(ID_TIN_IMPORT_DWG, &CQJ3Doc::OnTinImportDwg)
ON_COMMAND(ID_TIN_IMPORT_LANDXML, &CQJ3Doc::OnTinImportLandXml)
ON_COMMAND(ID_IMPORT_LANDXML, &CQJ3Doc::OnImportLandXML)
ON_COMMAND(ID_TIN_IMPORT_REB, &CQJ3Doc::OnTinImportReb)
ON_COMMAND(ID_TIN_EXPORT_TN3, &CQJ3Doc::OnTinExportTn3)
ON_UPDATE_COMMAND_UI(ID_TIN_EXPORT_TN3, &CQJ3Doc::OnUpdateTinHasTriangles)
ON_COMMAND(ID_TIN_EXPORT_DWG, &CQJ3Doc::OnTinExportDwg)
ON_UPDATE_COMMAND_UI(ID_TIN_EXPORT_DWG, &CQJ3Doc::OnUpdateTinHasTriangles)
ON_COMMAND(ID_TIN_GENERATE, &CQJ3Doc::OnTinGenerate)
ON_UPDATE_COMMAND_UI(ID_TIN_GENERATE, &CQJ3Doc::OnUpdateTinGenerate)
ON_COMMAND(ID_TIN_FROM_SELECTED_TRIANGLES, &CQJ3Doc::OnTinFromSelectedTriangles)
ON_UPDATE_COMMAND_UI(ID_TIN_FROM_SELECTED_TRIANGLES, &CQJ3Doc::OnUpdateTinHasSelectedTriangles)
ON_COMMAND(ID_TIN_DELETE_SELECTED_TRIANGLES, &CQJ3Doc::OnTinDeleteSelectedTriangles)
ON_UPDATE_COMMAND_UI(ID_TIN_DELETE_SELECTED_TRIANGLES, &CQJ3Doc::OnUpdateTinHasSelectedTriangles)
// Plane commands
ON_COMMAND(ID_PLANE_BEST_FIT, &CQJ3Doc::OnPlaneBestFit)
ON_UPDATE_COMMAND_UI(ID_PLANE_BEST_FIT, &CQJ3Doc::OnUpdatePlaneBestFit)
ON_COMMAND(ID_PLANE_IMPORT_PL3, &CQJ3Doc::OnPlaneImportPl3)
ON_COMMAND(ID_PLANE_EXPORT_PL3, &CQJ3Doc::OnPlaneExportPl3)
ON_UPDATE_COMMAND_UI(ID_PLANE_EXPORT_PL3, &CQJ3Doc::OnUpdatePlaneExport)
// Grid commands
ON_COMMAND(ID_GRID_REMOVE_ALL, &CQJ3Doc::OnGridRemoveAll)
ON_UPDATE_COMMAND_UI(ID_GRID_REMOVE_ALL, &CQJ3Doc::OnUpdateGridHasData)
ON_COMMAND(ID_GRID_IMPORT_GD3, &CQJ3Doc::OnGridImportGd3)
ON_COMMAND(ID_GRID_EXPORT_GD3, &CQJ3Doc::OnGridExportGd3)
ON_UPDATE_COMMAND_UI(ID_GRID_EXPORT_GD3, &CQJ3Doc::OnUpdateHasCurrentGrid)
ON_COMMAND(ID_GRID_EXPORT_PT3, &CQJ3Doc::OnGridExportPt3)
ON_UPDATE_COMMAND_UI(ID_GRID_EXPORT_PT3, &CQJ3Doc::OnUpdateHasCurrentGrid)
ON_COMMAND(ID_GRID_EXPORT_TEXT, &CQJ3Doc::OnGridExportText)
ON_UPDATE_COMMAND_UI(ID_GRID_EXPORT_TEXT, &CQJ3Doc::OnUpdateHasCurrentGrid)
ON_COMMAND(ID_GRID_EXPORT_Z_VALUES, &CQJ3Doc::OnGridExportZValues)
ON_COMMAND(ID_GRID_OPTIONS, &CQJ3Doc::OnGridOptions)
// Alignment commands
ON_UPDATE_COMMAND_UI(ID_VIEW_ALIGNMENT_TABLE, &CQJ3Doc::OnUpdateNeedsCurrentAlignment)
ON_UPDATE_COMMAND_UI(ID_VIEW_PROFILE_TABLE, &CQJ3Doc::OnUpdateNeedsCurrentAlignment)
ON_COMMAND(ID_ALIGNMENT_REVERSE_STATIONING, &CQJ3Doc::OnReverseStationing)
ON_COMMAND(ID_ALIGNMENT_TEMPLATES, &CQJ3Doc::OnAlignmentTemplates)
ON_UPDATE_COMMAND_UI(ID_ALIGNMENT_TEMPLATES, &CQJ3Doc::OnUpdateAlignmentTemplates)
ON_UPDATE_COMMAND_UI(ID_ALIGNMENT_REVERSE_STATIONING, &CQJ3Doc::OnUpdateNeedsAlignment)
ON_COMMAND(ID_ALIGNMENT_EXPORT_RD3, &CQJ3Doc::OnExportAlignmentRD3)
ON_UPDATE_COMMAND_UI(ID_ALIGNMENT_EXPORT_RD3, &CQJ3Doc::OnUpdateNeedsCenterline)
ON_COMMAND(ID_ALIGNMENT_GENERATE_TIN, &CQJ3Doc::OnGenerateTinFromAlignment)
ON_UPDATE_COMMAND_UI(ID_ALIGNMENT_GENERATE_TIN, &CQJ3Doc::OnUpdateGenerateTinFromAlignment)
ON_COMMAND(ID_TIN_OPTIONS, &CQJ3Doc::OnTinOptions)
// Linework commands
ON_COMMAND(ID_LINEWORK_EXPLODE, &CQJ3Doc::OnExplodePolyline)
ON_UPDATE_COMMAND_UI(ID_LINEWORK_EXPLODE, &CQJ3Doc::OnUpdateNeedsOnePolyline)
ON_COMMAND(ID_LINEWORK_JOIN, &CQJ3Doc::OnJoinPolylines)
ON_UPDATE_COMMAND_UI(ID_LINEWORK_JOIN, &CQJ3Doc::OnUpdateJoinPolylines)
ON_COMMAND(ID_LINEWORK_CLOSE, &CQJ3Doc::OnClosePolyline)
ON_UPDATE_COMMAND_UI(ID_LINEWORK_CLOSE, &CQJ3Doc::OnUpdateClosePolyline)
ON_COMMAND(ID_LINEWORK_UNCLOSE, &CQJ3Doc::OnUnclosePolyline)
ON_UPDATE_COMMAND_UI(ID_LINEWORK_UNCLOSE, &CQJ3Doc::OnUpdateUnclosePolyline)
ON_COMMAND(ID_LINEWORK_SELECT_ALL, &CQJ3Doc::OnSelectAllLinework)
ON_COMMAND(ID_LINEWORK_IMPORT_LN3, &CQJ3Doc::OnImportLineworkLN3)
ON_COMMAND(ID_LINEWORK_IMPORT_DRAWING, &CQJ3Doc::OnImportLineworkDwg)
ON_COMMAND(ID_LINEWORK_IMPORT_KOF, &CQJ3Doc::OnImportLineworkKof)
ON_COMMAND(ID_LINEWORK_EXPORT_LN3, &CQJ3Doc::OnExportLineworkLN3)
ON_UPDATE_COMMAND_UI(ID_LINEWORK_EXPORT_LN3, &CQJ3Doc::OnUpdateNeedsSelectedPolyline)
ON_COMMAND(ID_LINEWORK_EXPORT_DRAWING, &CQJ3Doc::OnExportLineworkDwg)
ON_UPDATE_COMMAND_UI(ID_LINEWORK_EXPORT_DRAWING, &CQJ3Doc::OnUpdateExportLineworkDwg)
// Transforms and small TIN edits behind a value dialog
ON_COMMAND(ID_POINTS_NEW, &CQJ3Doc::OnPointsNew)
ON_COMMAND(ID_POINTS_EDIT, &CQJ3Doc::OnPointsEdit)
ON_UPDATE_COMMAND_UI(ID_POINTS_EDIT, &CQJ3Doc::OnUpdateOneSelectedPoint)
ON_COMMAND(ID_SELECTION_TRANSLATE_XYZ, &CQJ3Doc::OnSelectionTranslateXYZ)
ON_UPDATE_COMMAND_UI(ID_SELECTION_TRANSLATE_XYZ, &CQJ3Doc::OnUpdateHasSelectedPoints)
ON_COMMAND(ID_LINEWORK_TRANSLATE_XYZ, &CQJ3Doc::OnSelectionTranslateXYZ)
ON_UPDATE_COMMAND_UI(ID_LINEWORK_TRANSLATE_XYZ, &CQJ3Doc::OnUpdateNeedsSelectedPolyline)
ON_COMMAND(ID_POINTS_FEET_METERS, &CQJ3Doc::OnPointsFeetMeters)
ON_UPDATE_COMMAND_UI(ID_POINTS_FEET_METERS, &CQJ3Doc::OnUpdateHasSelectedPoints)
ON_COMMAND(ID_POINTS_ADJUST_ELEVATIONS, &CQJ3Doc::OnPointsAdjustElevations)
ON_UPDATE_COMMAND_UI(ID_POINTS_ADJUST_ELEVATIONS, &CQJ3Doc::OnUpdateHasSelectedPoints)
ON_COMMAND(ID_TIN_TRANSLATE_XYZ, &CQJ3Doc::OnTinTranslateXYZ)
ON_UPDATE_COMMAND_UI(ID_TIN_TRANSLATE_XYZ, &CQJ3Doc::OnUpdateHasCurrentTin)
ON_COMMAND(ID_TIN_FEET_METERS, &CQJ3Doc::OnTinFeetMeters)
ON_UPDATE_COMMAND_UI(ID_TIN_FEET_METERS, &CQJ3Doc::OnUpdateHasCurrentTin)
ON_COMMAND(ID_TIN_ADJUST_ELEVATIONS, &CQJ3Doc::OnTinAdjustElevations)
ON_UPDATE_COMMAND_UI(ID_TIN_ADJUST_ELEVATIONS, &CQJ3Doc::OnUpdateHasCurrentTin)
ON_COMMAND(ID_TIN_DELETE_LONG_TRIANGLES, &CQJ3Doc::OnTinDeleteLongTriangles)
ON_UPDATE_COMMAND_UI(ID_TIN_DELETE_LONG_TRIANGLES, &CQJ3Doc::OnUpdateTinHasTriangles)
ON_COMMAND(ID_TIN_CONSOLIDATE, &CQJ3Doc::OnTinConsolidate)
ON_UPDATE_COMMAND_UI(ID_TIN_CONSOLIDATE, &CQJ3Doc::OnUpdateTinHasTriangles)
ON_COMMAND(ID_CONVERT_POLYLINES_TO_POINTS, &CQJ3Doc::OnConvertPolylinesToPoints)
ON_UPDATE_COMMAND_UI(ID_CONVERT_POLYLINES_TO_POINTS, &CQJ3Doc::OnUpdateNeedsSelectedPolyline)
ON_COMMAND(ID_CONVERT_POLYLINES_TO_ALIGNMENT, &CQJ3Doc::OnConvertPolylinesToAlignment)
ON_UPDATE_COMMAND_UI(ID_CONVERT_POLYLINES_TO_ALIGNMENT, &CQJ3Doc::OnUpdateNeedsSelectedPolyline)
ON_COMMAND(ID_OFFSET_POLYLINE, &CQJ3Doc::OnOffsetPolyline)
ON_UPDATE_COMMAND_UI(ID_OFFSET_POLYLINE, &CQJ3Doc::OnUpdateNeedsOnePolyline)
ON_COMMAND(ID_POLYLINE_FROM_CENTERLINE, &CQJ3Doc::OnPolylineFromCenterline)
ON_UPDATE_COMMAND_UI(ID_POLYLINE_FROM_CENTERLINE, &CQJ3Doc::OnUpdateNeedsCenterline)
ON_COMMAND(ID_POLYLINES_FROM_VISIBLE_CENTERLINES, &CQJ3Doc::OnPolylinesFromVisibleCenterlines)
ON_UPDATE_COMMAND_UI(ID_POLYLINES_FROM_VISIBLE_CENTERLINES, &CQJ3Doc::OnUpdatePolylinesFromVisibleCenterlines)
ON_COMMAND(ID_POLYLINES_FROM_ALIGNMENT_FEATURES, &CQJ3Doc::OnPolylinesFromAlignmentFeatures)
ON_UPDATE_COMMAND_UI(ID_POLYLINES_FROM_ALIGNMENT_FEATURES, &CQJ3Doc::OnUpdateNeedsCenterline)
ON_COMMAND(ID_POLYLINES_FROM_VISIBLE_FEATURES, &CQJ3Doc::OnPolylinesFromVisibleAlignmentFeatures)
ON_UPDATE_COMMAND_UI(ID_POLYLINES_FROM_VISIBLE_FEATURES, &CQJ3Doc::OnUpdateNeedsCenterline)
ON_COMMAND(ID_PROJECT_REGIONS, &CQJ3Doc::OnProjectRegions)
// Text-file transfers through a custom format
ON_COMMAND(ID_POINTS_IMPORT_TEXT, &CQJ3Doc::OnPointsImportText)
ON_COMMAND(ID_POINTS_EXPORT_TEXT, &CQJ3Doc::OnPointsExportText)
ON_UPDATE_COMMAND_UI(ID_POINTS_EXPORT_TEXT, &CQJ3Doc::OnUpdateHasSelectedPoints)
ON_COMMAND(ID_IMPORT_CONTROL_POINTS_TEXT, &CQJ3Doc::OnImportControlPointsText)
ON_COMMAND(ID_EXPORT_CONTROL_POINTS_TEXT, &CQJ3Doc::OnExportControlPointsText)
// Surface lists
ON_COMMAND(ID_TIN_SURFACES, &CQJ3Doc::OnTinSurfaces)
ON_COMMAND(ID_ALIGNMENT_ALIGNMENTS, &CQJ3Doc::OnAlignments)
ON_COMMAND(ID_ALIGNMENT_OPTIONS, &CQJ3Doc::OnAlignmentOptions)
ON_COMMAND(ID_TIN_DISPLAY_OPTIONS, &CQJ3Doc::OnTinDisplayOptions)
// Plane dialogs
ON_COMMAND(ID_PLANE_SURFACES, &CQJ3Doc::OnPlaneSurfaces)
ON_COMMAND(ID_PLANE_PARAMETERS, &CQJ3Doc::OnPlaneParameters)
ON_UPDATE_COMMAND_UI(ID_PLANE_PARAMETERS, &CQJ3Doc::OnUpdateHasCurrentPlaneIndex)
ON_COMMAND(ID_PLANE_OPTIONS, &CQJ3Doc::OnPlaneOptions)
ON_COMMAND(ID_GRID_SURFACES, &CQJ3Doc::OnGridSurfaces)
ON_COMMAND(ID_TOOLS_COMPARE_SURFACES, &CQJ3Doc::OnToolsCompareSurfaces)
// Grid from TIN and the comparisons with project surfaces
ON_COMMAND(ID_GRID_LOAD_FROM_TIN, &CQJ3Doc::OnGridLoadFromTin)
ON_UPDATE_COMMAND_UI(ID_GRID_LOAD_FROM_TIN, &CQJ3Doc::OnUpdateGridLoadFromTin)
ON_COMMAND(ID_TIN_COMPARE_PROJECT, &CQJ3Doc::OnTinCompareProject)
ON_UPDATE_COMMAND_UI(ID_TIN_COMPARE_PROJECT, &CQJ3Doc::OnUpdateTinCompareProject)
ON_COMMAND(ID_PLANE_COMPARE_PROJECT, &CQJ3Doc::OnPlaneCompareProject)
ON_UPDATE_COMMAND_UI(ID_PLANE_COMPARE_PROJECT, &CQJ3Doc::OnUpdatePlaneCompareProject)
ON_COMMAND(ID_GRID_COMPARE_PROJECT, &CQJ3Doc::OnGridCompareProject)
ON_COMMAND(ID_GRID_COMPARE_FILE, &CQJ3Doc::OnGridCompareFile)
END_MESSAGE_MAP()

namespace {

// Marks a value that has not been set. It is tested by exact comparison, so it must be assigned
// from this constant and never be the result of a calculation; zero stays usable as a real value.
constexpr double kUnset = 2e-308;
// The layer given to a surface that fills a document of its own, whether new or read from a
// single-surface file.
constexpr std::uint16_t kNoLayer = 0xFFFF;
constexpr std::uint16_t kVisible = 0x100;

// One registry value of the document's settings: its name (a string id) and the member's bytes.
struct SettingValue {
  // The value's name itself, passed unchanged to the registry functions.
  const wchar_t* name;
  // Points into the document. ReadSettings copies raw bytes through it, so the entry must not
  // outlive the document.
  void* member;
  // Must equal the size of the member, and must not exceed the 8-byte buffer in ReadSettings.
  DWORD size;
};

// The settings in the order they are read and written.
std::vector<SettingValue> SettingValues(CQJ3Doc& d)
{
  // The one table for both directions: a row added here is read and written without further code.
  // The sizes are typed by hand and nothing checks them against the members, so a member whose
  // type changes needs its size changed too: too large a size would copy over the neighbouring
  // member. A renamed value no longer finds what was stored under its old name and starts from the
  // default.
  return {
      {L"QJ3 plan draw flags", &d.m_nPlanDrawFlags, 4},
      {L"QJ3 profile draw flags", &d.m_nProfileDrawFlags, 4},
      {L"Contour interval", &d.m_dContourInterval, 8},
      {L"RD3 station interval", &d.m_dStationInterval, 8},
      {L"PL3 grid interval", &d.m_dPlaneGridInterval, 8},
      {L"Max chord separation", &d.m_dMaxChordSeparation, 8},
      {L"Polyline connectivity tolerance", &d.m_dConnectivityTolerance, 8},
      {L"RD3 pt sampling interval", &d.m_dPtSamplingInterval, 8},
      {L"RD3 profile draw scale", &d.m_dProfileDrawScale, 8},
      {L"GD3 grid interval", &d.m_dGridInterval, 8},
      {L"Simulation steer offset", &d.m_nSimSteerOffset, 4},
      {L"Simulation up station", &d.m_bSimUpStation, 4},
      {L"Simulation generate terrain", &d.m_bSimGenerateTerrain, 4},
      {L"Simulation continuous", &d.m_bSimContinuous, 4},
      {L"Min interior angle", &d.m_dTinMinAngle, 8},
      {L"Max triangle area", &d.m_dTinMaxArea, 8},
      {L"TIN triangulation flags", &d.m_nTinFlags, 2},
      {L"TIN sim grid interval", &d.m_dSimGridInterval, 8},
      {L"TIN sim side", &d.m_nSimSide, 4},
  };
}

// The file name of a path without its folder and extension (either separator).
CString FileTitleOf(const CString& path)
{
  // ReverseFind gives -1 when a separator is absent, so a bare name starts at 0. For
  // "C:\jobs/site.v2.tn3" the separators are at 2 and 7, start is 8, and cutting at the last dot
  // leaves "site.v2".
  int start = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/')) + 1;
  CString name = path.Mid(start);
  const int dot = name.ReverseFind(L'.');
  return dot >= 0 ? name.Left(dot) : name;
}

// The folder is cut off first so that a dot in it does not count: "C:\v1.2\plan" has no extension
// and gives an empty string. The case is kept; the callers make it upper-case before they compare.
CString ExtensionOf(const CString& path)
{
  const int start = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/')) + 1;
  const CString name = path.Mid(start);
  const int dot = name.ReverseFind(L'.');
  return dot >= 0 ? name.Mid(dot + 1) : CString();
}

// The outcome of a reader: on success its code is cleared; on failure a reader that gave no
// reason (a file too short for its header, of another kind) leaves the kind's read error.
BOOL Reading(std::int32_t& code, std::int32_t readError, int result)
{
  // Success has to clear the code because most callers set it to the read error beforehand. On
  // failure a code of 0 becomes readError, while a reader's own code, say 7, is kept.
  if (result) {
    code = 0;
    return TRUE;
  }
  if (code == 0)
    code = readError;
  return FALSE;
}

CString ProcessDocumentTag()
{
  // The counter separates documents of one process, the process id separates running programs:
  // process 4120 gives "4120.1", then "4120.2".
  static unsigned counter = 0;
  CString tag;
  tag.Format(L"%lu.%u", static_cast<unsigned long>(::GetCurrentProcessId()), ++counter);
  return tag;
}

} // namespace

// ----- Construction and destruction --------------------------------------------------------------

CQJ3Doc::CQJ3Doc()
{
  // The targets are bound before they are registered below, so a notification cannot reach one
  // that has no handler yet.
  m_positionTarget.Bind(this, &CQJ3Doc::OnMachinePositionUpdated);
  m_inboxTarget.Bind(this, &CQJ3Doc::OnInboxUpdated);
  m_queryTarget.Bind(this, &CQJ3Doc::OnQueryParametersUpdated);
  CMyVelmoraApp* app = GetTheApp();
  m_pUnits = app ? app->Units() : nullptr;
  // Without an application object, or with one that has no units, the shared instance is used.
  if (!m_pUnits)
    m_pUnits = CQuantityUnits::Instance();
  m_pQJ3File = new CQJ3File;
  m_pDozerProduction = new CDozerProduction;
  m_pLN3File = new CLN3File;
  m_pPointFile = new CPointFile;
  m_pMS3File = new CMS3File;
  // The transformation needs the geoid folder before a project is read into it; without stored
  // settings it keeps its own default.
  if (app && app->Settings())
    m_pQJ3File->Transformation().SetGeoidFolder(app->Settings()->lastGeoidPath);
  // As a length in metres, 30.48 is exactly 100 feet (100 * 0.3048); the other case is a round 30.
  m_dDefaultSpacing = m_pUnits && m_pUnits->HorizontalDistance() != 0 ? 30.48 : 30.0;
  // Replaces the defaults with stored values. The plan flags are normalised afterwards, since a
  // stored value may lack the bits that must be set.
  ReadSettings();
  m_nPlanDrawFlags = NormalisePlanFlags(m_nPlanDrawFlags);
  m_undoTag = ProcessDocumentTag();
  // The frame gets pointers to members of this document, which is why the destructor has to take
  // them back. A document made without a main frame gets no notifications.
  if (CMainFrame* frame = GetMainFrame()) {
    frame->RegisterCallback(WM_VESK_MACHINE_POSITION_UPDATED, &m_positionTarget);
    frame->RegisterCallback(WM_VESK_FILE_INBOX_UPDATED, &m_inboxTarget);
    frame->RegisterCallback(WM_VESK_QUERY_PARAMETERS_UPDATED, &m_queryTarget);
  }
}

CQJ3Doc::~CQJ3Doc()
{
  // The intervals last used on the current alignment and plane become the next documents'
  // defaults. They must be fetched before the project is deleted and before WriteSettings; an
  // unset one leaves the stored value as it was.
  if (CGeoRoad* road = m_pQJ3File->CurrentAlignment(); road && road->StationInterval() != kUnset)
    m_dStationInterval = road->StationInterval();
  if (CGeoPlane* plane = m_pQJ3File->CurrentPlane(); plane && plane->GridInterval() != kUnset)
    m_dPlaneGridInterval = plane->GridInterval();
  // The production's worker works on the project and the query: it ends first.
  delete m_pDozerProduction;
  // Deleted after the production, whose worker uses it.
  delete m_pProductionQuery;
  delete m_pMineInfo;
  delete m_pQJ3File;
  delete m_pLN3File;
  delete m_pPointFile;
  delete m_pMS3File;
  // Needs just the document's own members, so it can follow the deletions, but must come after the
  // two intervals were taken over.
  WriteSettings();
  // The targets die with the document, so the frame must let go of them here. The frame is looked
  // up again, as it may be gone when the program ends.
  if (CMainFrame* frame = GetMainFrame()) {
    frame->UnregisterCallback(WM_VESK_MACHINE_POSITION_UPDATED, &m_positionTarget);
    frame->UnregisterCallback(WM_VESK_FILE_INBOX_UPDATED, &m_inboxTarget);
    frame->UnregisterCallback(WM_VESK_QUERY_PARAMETERS_UPDATED, &m_queryTarget);
  }
}

CString CQJ3Doc::SettingsKeyName()
{
  // Reading and writing both take the path from here, so they work on the same key.
  return velmora::ResourceString(IDS_DOC_SETTINGS_KEY);
}

std::uint32_t CQJ3Doc::NormalisePlanFlags(std::uint32_t flags)
{
  // Clears bit 0x20000000 and sets 0x8, 0x40000000 and 0x80000000; the other bits pass through.
  // 0x20000001 becomes 0xC0000009, and a second pass changes nothing.
  return (flags & ~0x20000000u) | 0x8u | 0xC0000000u;
}

void CQJ3Doc::ReadSettings()
{
  HKEY key = nullptr;
  // Creates the key when it does not exist. WriteSettings merely opens it, so this call is what
  // lets a first run store its settings. On failure the members keep their defaults.
  if (::RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKeyName(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
    return;
  for (const SettingValue& v : SettingValues(*this)) {
    BYTE bytes[8] = {};
    DWORD type = 0;
    // Set again for each value, because the query overwrites it with the size found. A stored
    // value of more than 8 bytes makes the query fail and is passed over like a missing one.
    DWORD size = sizeof bytes;
    // A value of another type or size is not the member's and leaves the default.
    if (::RegQueryValueExW(key, v.name, nullptr, &type, bytes, &size) == ERROR_SUCCESS && type == REG_BINARY &&
        size == v.size)
      std::memcpy(v.member, bytes, v.size);
  }
  ::RegCloseKey(key);
}

void CQJ3Doc::WriteSettings()
{
  HKEY key = nullptr;
  // A key that cannot be opened means the settings are not kept; the destructor goes on without a
  // message.
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, SettingsKeyName(), 0, KEY_WRITE, &key) != ERROR_SUCCESS)
    return;
  // Stored as REG_BINARY with the member's exact size, the one form that ReadSettings accepts.
  for (const SettingValue& v : SettingValues(*this))
    ::RegSetValueExW(key, v.name, 0, REG_BINARY, static_cast<const BYTE*>(v.member), v.size);
  ::RegCloseKey(key);
}

void CQJ3Doc::ResetSimulation()
{
  // Replaces the steer offset, direction and continuous switch that ReadSettings loaded from the
  // registry. The generate-terrain switch is not touched; OnOpenDocument sets it itself for an MS3
  // file.
  m_nSimSteerOffset = 0;
  m_dSimStartStation = 0.0;
  m_bSimUpStation = 1;
  m_dSimStation = kUnset;
  m_bSimContinuous = 1;
  m_nSimIndex = -1;
}

// ----- Life cycle ---------------------------------------------------------------------------------

void CQJ3Doc::DeleteContents()
{
  // The framework calls DeleteContents when a document is begun, opened or closed. The as-built
  // project is therefore created after the base class's new or open step; made earlier, it would
  // be closed again here.
  CloseAsBuiltProject();
  LoggingDocument::DeleteContents();
}

void CQJ3Doc::ApplyReferenceFrameRotation()
{
  // Half a turn for the south-azimuth coordinate order, none for the others. The angle is set, not
  // added, so repeated calls do not build up a rotation.
  const bool northingIsX = m_pUnits && m_pUnits->Coords() == coords_XYZSouthAzimuth;
  m_pQJ3File->Transformation().SetReferenceFrameRotation(northingIsX ? std::numbers::pi : 0.0);
}

BOOL CQJ3Doc::OnNewDocument()
{
  // The base class goes first, as it clears the document through DeleteContents.
  if (!LoggingDocument::OnNewDocument())
    return FALSE;
  m_pQJ3File->Reset();
  m_pQJ3File->SetName(GetTitle());
  ApplyReferenceFrameRotation();
  CString extension;
  // The kind of a new document comes from its template's file extension, since there is no path
  // yet.
  if (!m_pDocTemplate || !m_pDocTemplate->GetDocString(extension, CDocTemplate::filterExt))
    return FALSE; // a template without a file type makes no document, and says nothing
  // The template's ".tn3" becomes "tn3" here and "TN3" below, the form that the comparisons and
  // WriteByExtension expect.
  extension.Remove(L'.');
  m_strFileType = extension;
  m_strFileType.MakeUpper();
  if (m_strFileType == L"MS3") {
    ResetSimulation();
  } else if (m_strFileType == L"TN3") {
    // A single-surface document starts with one empty surface at index 0, made current, so
    // commands on the current surface have one to work on. Index 0 is also the one
    // WriteByExtension saves. The project takes the new object over, so it is not deleted here.
    m_pQJ3File->AddTin(new CGeoTIN, kNoLayer, kVisible, 0, 0);
    m_pQJ3File->SetCurrentTinIndex(0);
  } else if (m_strFileType == L"PL3") {
    m_pQJ3File->AddPlane(new CGeoPlane, kNoLayer, kVisible, 0, 0);
    m_pQJ3File->SetCurrentPlaneIndex(0);
  } else if (m_strFileType == L"RD3") {
    m_pQJ3File->AddAlignment(new CGeoRoad, kNoLayer, kVisible, 0, 0);
    m_pQJ3File->SetCurrentAlignmentIndex(0);
  } else if (m_strFileType == L"GD3") {
    m_pQJ3File->AddGrid(new CGeoZGrid, kNoLayer, kVisible, 0, 0);
    m_pQJ3File->SetCurrentGridIndex(0);
  }
  CreateAsBuiltProject();
  // Comes last, so the first history state already holds the starting surface.
  PushUndoState(IDS_UNDO_DEFAULT, IDS_REDO_DEFAULT);
  return TRUE;
}

// Reads a file of the given upper-case kind into the project and makes a single surface the
// current one. FALSE means the kind's error member holds the reason, except for GD3 and unknown
// kinds, which have no code. MS3 is not handled here: OnOpenDocument reads it itself.
BOOL CQJ3Doc::ReadByExtension(const CString& path, const CString& type)
{
  CQJ3File& project = *m_pQJ3File;
  if (type == L"QJ3") {
    // The reader writes its enum value into the document's 32-bit member through the cast, so the
    // enum must be of the same size. The later branches rely on this as well.
    return Reading(m_nQJ3Error, qjfile_ReadError,
                   project.Read(path, reinterpret_cast<qjfile_Error*>(&m_nQJ3Error), nullptr));
  }
  if (type == L"TN3") {
    // The smart pointer frees the surface when the read fails and the branch returns early. After
    // success, release hands it to the project, which owns it from then on; the plane, road and
    // grid branches work the same way.
    auto tin = std::make_unique<CGeoTIN>();
    // Set before the call, so a reader that leaves the code alone still reports a read error;
    // Reading clears it on success.
    m_nTN3Error = geotin_ReadError;
    if (!Reading(m_nTN3Error, geotin_ReadError, tin->Read(path, reinterpret_cast<geotin_Error*>(&m_nTN3Error))))
      return FALSE;
    // The name is copied while the pointer is still held; after release the smart pointer is null.
    project.SetName(tin->Name());
    project.AddTin(tin.release(), kNoLayer, kVisible, 0, 0);
    project.SetCurrentTinIndex(0);
    return TRUE;
  }
  if (type == L"RD3") {
    auto road = std::make_unique<CGeoRoad>();
    // Roads fall back to the open error where the other kinds use a read error.
    m_nRD3Error = georoad_ErrorOpen;
    if (!Reading(m_nRD3Error, georoad_ErrorOpen, road->Read(path, reinterpret_cast<georoad_Error*>(&m_nRD3Error))))
      return FALSE;
    project.SetName(road->Name());
    project.AddAlignment(road.release(), kNoLayer, kVisible, 0, 0);
    project.SetCurrentAlignmentIndex(0);
    return TRUE;
  }
  if (type == L"PL3") {
    auto plane = std::make_unique<CGeoPlane>();
    m_nPL3Error = geoplane_ReadError;
    if (!Reading(m_nPL3Error, geoplane_ReadError,
                 plane->Read(path, reinterpret_cast<geoplane_Error*>(&m_nPL3Error))))
      return FALSE;
    project.SetName(plane->Name());
    project.AddPlane(plane.release(), kNoLayer, kVisible, 0, 0);
    project.SetCurrentPlaneIndex(0);
    return TRUE;
  }
  if (type == L"GD3") {
    auto grid = std::make_unique<CGeoZGrid>();
    // This reader reports success or failure without a code, so the message in OnOpenDocument
    // shows 0.
    if (!grid->Read(path))
      return FALSE;
    project.SetName(grid->Name());
    project.AddGrid(grid.release(), kNoLayer, kVisible, 0, 0);
    project.SetCurrentGridIndex(0);
    return TRUE;
  }
  if (type == L"LN3") {
    m_nLN3Error = lnfile_eReadError;
    // Linework is read into the document's own LN3 object and then copied into the project, lines
    // and labels in separate steps. A failed read returns before the project is touched.
    if (!Reading(m_nLN3Error, lnfile_eReadError,
                 m_pLN3File->Read(path, reinterpret_cast<lnfile_Error*>(&m_nLN3Error))))
      return FALSE;
    project.SetName(m_pLN3File->Name());
    project.CopyLN3Linework(*m_pLN3File, nullptr);
    project.CopyLN3Labels(*m_pLN3File, nullptr);
    return TRUE;
  }
  if (type == L"PT3") {
    m_nPT3Error = ptfile_ReadError;
    // As with linework, the points go through the document's own file object before they are
    // copied.
    if (!Reading(m_nPT3Error, ptfile_ReadError,
                 m_pPointFile->Read(path, reinterpret_cast<ptfile_Error*>(&m_nPT3Error))))
      return FALSE;
    project.SetName(m_pPointFile->Name());
    project.CopyPT3Points(*m_pPointFile, nullptr);
    return TRUE;
  }
  if (type == L"GC3") {
    // The control file is read into a temporary transformation, so a failed read leaves the
    // project's own one as it was. It is declared before the control instance that works on it and
    // outlives it.
    auto transform = std::make_unique<jp_Calvoro::CStdTransform>();
    if (CMyVelmoraApp* app = GetTheApp(); app && app->Settings())
      transform->SetGeoidFolder(app->Settings()->lastGeoidPath);
    CProject* control = CProject::LocalInstance(transform.get());
    m_nGC3Error = project_ReadError;
    // The result is kept instead of returned at once, because the local instance has to be
    // destroyed after a failure too.
    const bool read =
        Reading(m_nGC3Error, project_ReadError, control->Read(path, reinterpret_cast<project_Error*>(&m_nGC3Error)));
    if (read) {
      project.SetName(control->Name());
      // Copies the whole transformation, including the geoid folder set above. It must happen
      // before the temporary one ends with this block.
      project.Transformation() = *transform;
      gps_Almanac almanac;
      control->GetAlmanac(almanac);
      project.SetAlmanac(almanac);
      project.SetSorvikStationData(control->SorvikStationData());
    }
    CProject::DestroyLocalInstance(control);
    return read ? TRUE : FALSE;
  }
  return FALSE; // a file of no design-file type is no project (the templates refuse it first)
}

void CQJ3Doc::CheckProjectionAndGeoid()
{
  jp_Calvoro::CStdTransform& transform = m_pQJ3File->Transformation();
  // A name without a loaded projection means that the file refers to one that was not found. The
  // user is warned, but the project still opens.
  if (!transform.ProjectionName().IsEmpty() && !transform.IsProjectionSet()) {
    CString text;
    text.Format(velmora::ResourceString(IDS_PROJECTION_NOT_FOUND), static_cast<LPCWSTR>(transform.ProjectionName()));
    AfxMessageBox(text, MB_ICONEXCLAMATION | MB_OK);
  }
  // Warns only when the geoid is named, not loaded and its file has no readable attributes on
  // disk. A file that is there but not loaded gives no message.
  if (!transform.GetGeoidFileName().IsEmpty() && !transform.IsGeoidSet() &&
      ::GetFileAttributesW(transform.GetGeoidFilePath()) == INVALID_FILE_ATTRIBUTES) {
    CString text;
    text.Format(velmora::ResourceString(IDS_GEOID_NOT_FOUND), static_cast<LPCWSTR>(transform.GetGeoidFileName()));
    text += L"\n\n" + velmora::ResourceString(IDS_GEOID_RESELECT);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
  }
}

BOOL CQJ3Doc::OnOpenDocument(LPCTSTR lpszPathName)
{
  // Shows the busy cursor until the method returns, on whichever path.
  CWaitCursor wait;
  if (!LoggingDocument::OnOpenDocument(lpszPathName))
    return FALSE;
  const CString path = lpszPathName;
  CString type = ExtensionOf(path);
  type.MakeUpper();
  // A file that does not read is named, with its reader's code, as the imports name theirs: the
  // framework closes the new document without a word, and the user would see nothing happen.
  const auto unread = [&] {
    // The lambda captures by reference, so it sees the code as it is when called, after the reader
    // has run. MS3 shares the QJ3 member, because both readers use the same error type.
    const int code = type == L"QJ3" || type == L"MS3" ? m_nQJ3Error
                     : type == L"TN3"                 ? m_nTN3Error
                     : type == L"RD3"                 ? m_nRD3Error
                     : type == L"PL3"                 ? m_nPL3Error
                     : type == L"LN3"                 ? m_nLN3Error
                     : type == L"PT3"                 ? m_nPT3Error
                     : type == L"GC3"                 ? m_nGC3Error
                                                      : 0; // the grid reader gives no code
    velmora::SayImportFailed(path, type, code);
    return FALSE;
  };
  // MS3 skips this step and is read further down, so a failure there returns through the same
  // lambda.
  if (type != L"MS3" && !ReadByExtension(path, type))
    return unread();
  CheckProjectionAndGeoid();
  // Follows the read, since a GC3 file replaces the whole transformation and with it the rotation.
  ApplyReferenceFrameRotation();
  if (type == L"MS3") {
    m_nQJ3Error = qjfile_ReadError;
    // The mine file is read into its own object; after success the assignment below copies its
    // project part into the document's project, on which the rest of the document works.
    if (!Reading(m_nQJ3Error, qjfile_ReadError, m_pMS3File->Read(path, reinterpret_cast<qjfile_Error*>(&m_nQJ3Error))))
      return unread();
    *m_pQJ3File = *m_pMS3File;
  }
  // Set after the reads have succeeded, so a failed open does not change the document's type.
  m_strFileType = type;
  if (CGeoRoad* road = m_pQJ3File->CurrentAlignment())
    m_dSimStartStation = road->Min3DStationing(3);
  // The document's interval goes to all alignments, not just the current one. The destructor later
  // takes the current one's value back, so a change made there carries over to later documents.
  for (std::uint16_t i = 0; i < m_pQJ3File->NumberOfAlignments(); ++i)
    m_pQJ3File->Alignment(i)->SetStationInterval(m_dStationInterval);
  m_nSimIndex = -1;
  if (type == L"MS3") {
    ResetSimulation();
    // Set here because ResetSimulation leaves this switch as the registry gave it.
    m_bSimGenerateTerrain = 1;
  }
  // From here on the steps need the finished project: the as-built project is made, its design
  // surface updated, the site connection follows, and the views are told before the first history
  // state is pushed.
  CreateAsBuiltProject();
  UpdateAsBuiltDesignSurface();
  UpdateTarvelloConnection();
  UpdateAllViews(nullptr, 0x7C07F);
  PushUndoState(IDS_UNDO_DEFAULT, IDS_REDO_DEFAULT);
  return TRUE;
}

// Writes the project as the given upper-case kind. QJ3 and MS3 hold the whole project; the other
// kinds write a temporary copy of one part, so the new name does not stay on the project's own
// surface. The codes start at 0, so a writer that gives no reason is reported with 0, unlike a
// reader.
BOOL CQJ3Doc::WriteByExtension(const CString& path, const CString& type, const CString& name)
{
  CQJ3File& project = *m_pQJ3File;
  if (type == L"QJ3" || type == L"MS3") {
    // The file carries the project's name; a file not written leaves the project named as before.
    const CString before = project.Name();
    // Set before writing because the name is stored in the file.
    project.SetName(name);
    m_nQJ3Error = 0;
    int written = 0;
    if (type == L"QJ3") {
      written = project.Write(path, reinterpret_cast<qjfile_Error*>(&m_nQJ3Error));
    } else {
      // The cast selects the assignment of the base class: the project part is replaced, and what
      // the mine object holds beyond it stays.
      static_cast<CQJ3File&>(*m_pMS3File) = project;
      written = m_pMS3File->Write(path, reinterpret_cast<qjfile_Error*>(&m_nQJ3Error));
    }
    if (!written)
      project.SetName(before);
    return written ? TRUE : FALSE;
  }
  if (type == L"TN3") {
    // Just the surface at index 0 is saved; further ones do not fit this kind. With none in the
    // project, an empty surface is written. Roads, planes and grids below follow the same rule.
    CGeoTIN tin;
    if (CGeoTIN* first = project.Tin(0))
      tin = *first;
    tin.SetName(name);
    m_nTN3Error = 0;
    return tin.Write(path, reinterpret_cast<geotin_Error*>(&m_nTN3Error)) ? TRUE : FALSE;
  }
  if (type == L"RD3") {
    CGeoRoad road;
    if (CGeoRoad* first = project.Alignment(0))
      road = *first;
    road.SetName(name);
    m_nRD3Error = 0;
    return road.Write(path, reinterpret_cast<georoad_Error*>(&m_nRD3Error)) ? TRUE : FALSE;
  }
  if (type == L"PL3") {
    CGeoPlane plane;
    if (CGeoPlane* first = project.Plane(0))
      plane = *first;
    plane.SetName(name);
    m_nPL3Error = 0;
    return plane.Write(path, reinterpret_cast<geoplane_Error*>(&m_nPL3Error)) ? TRUE : FALSE;
  }
  if (type == L"GD3") {
    CGeoZGrid grid;
    if (CGeoZGrid* first = project.Grid(0))
      grid = *first;
    grid.SetName(name);
    // No error member is set here, which is why FileErrorCode gives 0 for GD3.
    return grid.Write(path, 1024) ? TRUE : FALSE;
  }
  if (type == L"PT3") {
    // Built afresh from the project rather than from the document's own point file, which still
    // holds what was read at opening and not later edits.
    CPointFile points;
    points.CopyQJ3Points(project, nullptr, qjfile_AllLayers, 1);
    points.SetName(name);
    m_nPT3Error = 0;
    return points.Write(path, reinterpret_cast<ptfile_Error*>(&m_nPT3Error)) ? TRUE : FALSE;
  }
  if (type == L"LN3") {
    CLN3File lines;
    // Lines and labels are copied separately, as in reading; leaving out either call would drop
    // that part from the file.
    lines.CopyQJ3PLines(project, nullptr, qjfile_None16, qjfile_AllLayers);
    lines.CopyQJ3Labels(project, nullptr, qjfile_None16, qjfile_AllLayers);
    lines.SetName(name);
    m_nLN3Error = 0;
    return lines.Write(path, reinterpret_cast<lnfile_Error*>(&m_nLN3Error)) ? TRUE : FALSE;
  }
  if (type == L"GC3") {
    // Mirrors the GC3 reader: transformation, name, almanac and station data go into a local
    // control instance. It works on a copy, which must live until the instance is destroyed.
    jp_Calvoro::CStdTransform transform;
    transform = project.Transformation();
    CProject* control = CProject::LocalInstance(&transform);
    control->SetName(name);
    gps_Almanac almanac;
    project.GetAlmanac(almanac);
    control->SetAlmanac(almanac);
    control->SetSorvikStationData(project.SorvikStationData());
    m_nGC3Error = 0;
    // Kept in a variable so that the instance is destroyed before either outcome is returned.
    const int written = control->Write(path, reinterpret_cast<project_Error*>(&m_nGC3Error));
    CProject::DestroyLocalInstance(control);
    return written ? TRUE : FALSE;
  }
  return FALSE; // a file type without a writer cannot hold the project
}

bool CQJ3Doc::HasWriter(const CString& type)
{
  // Must list the same kinds as the branches of WriteByExtension. A kind with a branch there but
  // no entry here would be reported as having no writer when its save fails. The comparison is
  // case-sensitive.
  static const wchar_t* const kTypes[] = {L"QJ3", L"MS3", L"TN3", L"RD3", L"PL3",
                                          L"GD3", L"PT3", L"LN3", L"GC3"};
  return std::any_of(std::begin(kTypes), std::end(kTypes),
                     [&](const wchar_t* known) { return type == known; });
}

int CQJ3Doc::FileErrorCode(const CString& type) const
{
  // Stays 0 for GD3, whose writer gives no code, and for kinds that are not known.
  int code = 0;
  if (type == L"QJ3" || type == L"MS3")
    code = m_nQJ3Error;
  else if (type == L"TN3")
    code = m_nTN3Error;
  else if (type == L"RD3")
    code = m_nRD3Error;
  else if (type == L"PL3")
    code = m_nPL3Error;
  else if (type == L"PT3")
    code = m_nPT3Error;
  else if (type == L"LN3")
    code = m_nLN3Error;
  else if (type == L"GC3")
    code = m_nGC3Error;
  return code;
}

BOOL CQJ3Doc::OnSaveDocument(LPCTSTR lpszPathName)
{
  CWaitCursor wait;
  // A null path becomes an empty one; its empty type has no writer, so it ends in the message
  // below rather than in a crash.
  const CString path = lpszPathName ? lpszPathName : L"";
  // The project's name is the file title cut to 32 characters: a title of 40 loses its last 8,
  // while the file name on disk keeps them.
  const CString name = FileTitleOf(path).Left(32);
  CString type = ExtensionOf(path);
  type.MakeUpper();
  // Everything that treats the document as saved comes after this test, so a failed write returns
  // with the modified flag, history and as-built name unchanged.
  if (!WriteByExtension(path, type, name)) {
    // The earlier file is untouched (every writer replaces it only when complete); the
    // document keeps its changes and its history. A type no writer knows (a project opened from
    // another kind of file, a name typed with another extension) saved nothing: marking it saved
    // would lose the changes at close without asking.
    CString text;
    if (HasWriter(type))
      text.Format(velmora::ResourceString(IDS_SAVE_FAILED), static_cast<LPCWSTR>(path),
                  static_cast<LPCWSTR>(type), FileErrorCode(type));
    else
      text.Format(velmora::ResourceString(IDS_SAVE_NO_WRITER), static_cast<LPCWSTR>(path),
                  static_cast<LPCWSTR>(type));
    AfxMessageBox(text, MB_ICONEXCLAMATION | MB_OK);
    return FALSE;
  }
  // The history ends with the save: its snapshots go with it.
  DeleteUndoFiles();
  ClearUndoHistory();
  // The as-built project follows the path under which the design was just saved.
  RenameAsBuiltProject(path);
  UpdateAllViews(nullptr, 0x200000);
  LoggingDocument::OnSaveDocument(lpszPathName);
  SetModifiedFlag(FALSE);
  // Gives the emptied history its first state again; undo therefore cannot go back past the save.
  PushUndoState(IDS_UNDO_DEFAULT, IDS_REDO_DEFAULT);
  return TRUE;
}

void CQJ3Doc::OnCloseDocument()
{
  // An import may still be running in the background when the user closes the document.
  if (m_import)
    m_import->Stop(); // the reader ends before the document does
  DeleteUndoFiles();
  // The key is taken while the document still exists. The base class call at the end normally
  // deletes the document, so nothing may use a member after it.
  const CString key = LoggedName();
  // The VPN is closed by key before the connection record of the same key is removed.
  if (CMainFrame* frame = GetMainFrame())
    frame->CloseVpnForDocument(key);
  RemoveTarvelloConnectionParams(key);
  LoggingDocument::OnCloseDocument();
}

// ----- Helpers of the views and commands ------------------------------------------------------

void CQJ3Doc::BuildProjectContours()
{
  // One plan draw flag controls contours for all TINs of the project.
  const bool show = (m_nPlanDrawFlags & 0x00100000) != 0;
  for (std::uint16_t i = 0; i < m_pQJ3File->NumberOfTins(); ++i) {
    CGeoTIN* tin = m_pQJ3File->Tin(i);
    // The permission is set before building. With the flag off, building is just forbidden and no
    // contours are computed.
    tin->AllowContourBuilding(show ? 1 : 0);
    if (show)
      tin->BuildContours(m_dContourInterval, 0);
  }
}

bool CQJ3Doc::IsTinPointUsable(std::uint32_t index, CGeoTIN* tin)
{
  // The index is tested before the point is fetched; the highest valid one is the number of points
  // less one.
  if (!tin || index >= tin->NumberOfPoints())
    return false;
  const std::uint16_t flags = tin->NthPoint(index)->status;
  // Bit 0 must be set and bit 1 clear: status 0x1 and 0x5 pass, 0x0 and 0x3 do not.
  return (flags & 0x1) && !(flags & 0x2);
}

int CQJ3Doc::SurfaceProgressCallback(CProgressCtrl* progress, double value)
{
  // Accepts a missing control or one whose window is already gone, and then just lets the work go
  // on.
  if (progress && ::IsWindow(progress->GetSafeHwnd())) {
    // Shown explicitly: SetPos is not virtual in CProgressCtrl, so the call through this pointer
    // does not reach CProgressBar's version, which would show the window itself.
    progress->ShowWindow(SW_SHOW);
    // The fraction is cut off, not rounded: 37.9 shows as 37.
    progress->SetPos(static_cast<int>(value));
  }
  // The same result in all cases, so the caller cannot tell from it whether anything was
  // displayed.
  return 1;
}
