// Ids of the custom projection and custom datum dialogs and of the project's laser transmitters
// page.
#pragma once

// Dialog templates.
#define IDD_CUSTOM_PROJECTION            90
#define IDD_CUSTOM_DATUM                 91
#define IDD_PROJECT_SORVIK_TRANSMITTERS  93

// Custom projection dialog.
#define IDC_CPRJ_NAME_LABEL              98
#define IDC_CPRJ_NAME                    688
#define IDC_CPRJ_TYPE_LABEL              510
#define IDC_CPRJ_TYPE                    414
#define IDC_CPRJ_PARAMETERS              512
#define IDC_CPRJ_REGION_LABEL            514
#define IDC_CPRJ_REGION                  518
#define IDC_CPRJ_NOTE_LABEL              516
#define IDC_CPRJ_NOTE                    519
#define IDC_CPRJ_DATUM_LABEL             212
#define IDC_CPRJ_DATUM                   520
#define IDC_CPRJ_CUSTOM_DATUM            403
// The in-place edit over a parameter's value cell.
#define IDC_CPRJ_VALUE_EDIT              4660

// Custom datum dialog (name and note share the projection dialog's ids).
#define IDC_CDAT_ELLIPSOID               415
#define IDC_CDAT_DX                      521
#define IDC_CDAT_DY                      522
#define IDC_CDAT_DZ                      523
#define IDC_CDAT_RX                      524
#define IDC_CDAT_RY                      525
#define IDC_CDAT_RZ                      526
#define IDC_CDAT_SCALE                   208

// Laser transmitters page.
#define IDC_LTX_LIST                     206
#define IDC_LTX_PORT                     695
#define IDC_LTX_ADD                      164
#define IDC_LTX_DELETE                   166
#define IDC_LTX_COPY                     263
#define IDC_LTX_DOWNLOAD                 530

// Strings.
#define IDS_CPRJ_DEFAULT_ELLIPSOID       1246
#define IDS_CPRJ_DATUMS_PARSE_FAILED     620
#define IDS_CPRJ_NO_ELLIPSOIDS           631
#define IDS_LTX_PORT_VALUE               1597
#define IDS_LTX_COM_NAME                 396
#define IDS_LTX_SERIAL_PORT              397
#define IDS_LTX_SERIAL_NUMBER            400
#define IDS_LTX_FIRMWARE                 1122
#define IDS_LTX_ADJUSTED                 1121
#define IDS_LTX_TIME_FORMAT              1599
#define IDS_LTX_INVALID_ENTRY            963
#define IDS_LTX_CONFIRM_DELETE           258
#define IDS_LTX_CONFIRM_DOWNLOAD         259
#define IDS_LTX_DOWNLOAD_FAILED          261
#define IDS_LTX_COPY_FILTER              1600
