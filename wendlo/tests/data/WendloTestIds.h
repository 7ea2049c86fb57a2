// Ids of the test dialogs of the format pickers.
#define IDD_FORMAT_PICKERS 3950
#define IDC_IMPORT_FORMATS 3951
#define IDC_FORMAT_LIST 3952
