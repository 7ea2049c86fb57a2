// Ids of the test dialogs of the control-set tests.
#define IDD_SAMPLE 3000
#define IDD_OTHER 3001
#define IDD_NOFONT 3002
#define IDB_KEYED 3100
#define IDC_NAME 1001
#define IDC_TITLE 1100
#define IDC_START 1200
#define IDC_ACTION 1300
#define IDC_WIDE 1400
