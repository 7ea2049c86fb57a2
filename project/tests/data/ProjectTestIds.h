// Ids of the test dialogs of the design-data pickers.
#define IDD_LAYER_PICKER 4700
#define IDC_LAYER 4701
#define IDD_POINT_PICKERS 4710
#define IDC_DESCRIPTION_PICKER 4711
#define IDC_CODE_PICKER 4712
#define IDC_PROJECT_PICKER 4713
