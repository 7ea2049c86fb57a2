// Ids of the display units page and the print setup dialog.
#pragma once

// Dialog templates.
#define IDD_DISPLAY_UNITS                5
#define IDD_PRINTER_SETUP                60

// The display units page: one combo per kind of quantity.
#define IDC_DU_DISTANCES                 60
#define IDC_DU_ANGLES                    62
#define IDC_DU_AREAS                     64
#define IDC_DU_VOLUMES                   67
#define IDC_DU_COORDINATES               71
#define IDC_DU_STATIONING                75
#define IDC_DU_GRADES                    79
#define IDC_DU_DECIMAL_PLACES            84

// The print setup dialog.
#define IDC_PS_COMPANY                   267
#define IDC_PS_COMMENT                   275
#define IDC_PS_TEXT_FONT                 735
#define IDC_PS_MAP_FONT                  736
