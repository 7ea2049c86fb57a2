// Ids of the layers page, the point labels dialog and the avoidance layers dialog, and of the
// texts of the commands that open them. The shared texts come from their first users: "Name"
// (654, SiteTransfersResource.h), "Surface:" (254, PlanViewSelectionResource.h), "Null value not
// allowed" (385, PointDialogsResource.h), the layer edit's undo texts (811, 812,
// ProjectLinkResource.h) and "Point labels..." (772, PlanViewEditResource.h).
#pragma once

// Templates.
#define IDD_FEATURE_LAYERS               16
#define IDD_FEATURE_POINT_LABELS         31
#define IDD_AVOIDANCE_LAYERS             1762

// The layers page.
#define IDC_LY_LIST                      191
#define IDC_LY_NEW                       198
#define IDC_LY_DELETE                    166
#define IDC_LY_SET_COLOR                 192
#define IDC_LY_POINT_LABELS              197
#define IDC_LY_AVOIDANCE                 770
#define IDC_LY_SHOW_ALL                  190
#define IDC_LY_SHOW_NONE                 194

// The point labels dialog.
#define IDC_PL_NAMES                     240
#define IDC_PL_DESCRIPTIONS              241
#define IDC_PL_ELEVATIONS                242
#define IDC_PL_TIN_CUT                   246
#define IDC_PL_ALIGNMENT_CUT             249
#define IDC_PL_PLANE_CUT                 252
#define IDC_PL_ALL_LAYERS                243

// The avoidance layers dialog.
#define IDC_AV_TITLE                     766
#define IDC_AV_LIST                      191
#define IDC_AV_MODE                      769
#define IDC_AV_PROXIMITY                 767
#define IDC_AV_SURFACE_MODE              768
#define IDC_AV_OK                        555
#define IDC_AV_CANCEL                    556

// Texts.
#define IDS_VIEW_LAYERS                  744
#define IDS_UNDO_POINT_LABELS            776
#define IDS_REDO_POINT_LABELS            777
#define IDS_AV_LAYER                     815
#define IDS_LY_NAME_EXISTS               816
#define IDS_LY_ALL_LAYERS_NAMED          817
#define IDS_LY_DELETE_LAYER_ASK          818
#define IDS_CALCULATING_CUTS_FILLS       820
#define IDS_AV_MODE                      33270
#define IDS_AV_AVOIDANCE_DATA            33273
#define IDS_AV_PROXIMITY                 33274
#define IDS_AV_OFF                       33275
#define IDS_AV_2D                        33276
#define IDS_AV_3D                        33277
#define IDS_AV_ABOVE                     33278
#define IDS_AV_BELOW                     33279
#define IDS_AV_OUTSIDE                   33280
