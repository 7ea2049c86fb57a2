// Ids of the test dialogs of the design-data pickers.
#define IDD_LAYER_PICKER 4700
#define IDC_LAYER 4701
