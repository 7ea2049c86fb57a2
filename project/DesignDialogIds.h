// Resource and control numbers of the design-data dialogs: the points dialog and point editor,
// the surface-profile (cross-section template) dialog and its slope-element dialog. The program's
// resources and the tests share the templates in project/resources/DesignDialogs.rc.
#pragma once

// Templates and the element picture.
#define IDD_PROJECT_POINTS 20273
#define IDD_EDIT_POINT 20274
#define IDD_EDIT_ROAD_TEMPLATE 20275
#define IDD_EDIT_PROFILE_ELEMENT 20276
#define IDB_PROFILE_ELEMENT 20286

// Controls the dialogs share.
#define IDC_DESIGN_OK 197
#define IDC_DESIGN_CANCEL 115
#define IDC_DESIGN_TITLE 20269
#define IDC_DESIGN_NAME 20297
#define IDC_DESIGN_LIST 575
#define IDC_DESIGN_NEW 193
#define IDC_DESIGN_EDIT 154
#define IDC_DESIGN_DELETE 147
#define IDC_DESIGN_NAME_LABEL 20266

// The template dialog.
#define IDC_TEMPLATE_PREVIEW 20296
#define IDC_TEMPLATE_ADD 20293

// The element dialog.
#define IDC_ELEMENT_HDIST_LABEL 14367
#define IDC_ELEMENT_VDIST_LABEL 14722
#define IDC_ELEMENT_GRADE_LABEL 14349
#define IDC_ELEMENT_SLOPE_LABEL 14651
#define IDC_ELEMENT_PICTURE 14026
#define IDC_ELEMENT_HDIST 13695
#define IDC_ELEMENT_VDIST 14004
#define IDC_ELEMENT_SLOPE 13916
#define IDC_ELEMENT_GRADE 13689

// The point editor.
#define IDC_POINT_COORDS 435
#define IDC_POINT_DESCRIPTION 440
#define IDC_POINT_LAYER 20255
#define IDC_POINT_NORTH 556
#define IDC_POINT_EAST 559
#define IDC_POINT_ELEVATION 563
#define IDC_POINT_LABEL1 808
#define IDC_POINT_LABEL2 812
#define IDC_POINT_LABEL3 815
#define IDC_POINT_DESCRIPTION_LABEL 648
#define IDC_POINT_LAYER_LABEL 703
#define IDC_POINT_NOTHING 184
