// Resources of the dozer production: the dozer dimensions dialog and the production commands
// of the mine menu.
#pragma once

#define IDD_DOZER_DIMENSIONS             85
#define IDC_DD_RADIO_ID                  412
#define IDC_DD_FROM_BLADE                463
#define IDC_DD_FROM_LEFT                 464
#define IDC_DD_FROM_GROUND               465
#define IDC_DD_DESCRIPTION               466
#define IDC_DD_LENGTH                    467
#define IDC_DD_WIDTH                     468
#define IDC_DD_HEIGHT                    469
#define IDC_DD_ACTIVE                    470
#define IDC_DD_DELETE                    166
#define IDC_DD_NEW                       279

// The mine menu's "Production > Tools > Edit Dozer Parameters".
#define ID_PRODUCTION_DOZER_PARAMETERS   33053

// The production colours dialog: a colour picker per colour, in the colour set's order.
#define IDD_DOZER_PRODUCTION_COLORS      86
#define IDC_DPC_BACKGROUND               400
#define IDC_DPC_BOUNDARY                 474
#define IDC_DPC_PIVOT                    475
#define IDC_DPC_TO_PIVOT                 476
#define IDC_DPC_PAST_PIVOT               477
#define IDC_DPC_CUT                      478
#define IDC_DPC_CUT_REHANDLE             479
#define IDC_DPC_FILL                     480
#define IDC_DPC_FILL_REHANDLE            481
#define IDC_DPC_UNKNOWN_POINT            483
#define IDS_DPC_DEFAULT                  1741

// The results of a completed production run.
#define IDD_DOZER_PRODUCTION_RESULTS     2
#define IDC_DPR_DOZERS                   504
#define IDC_DPR_GRIDS                    505
#define IDC_DPR_GRID_LABEL               506
#define IDC_DPR_DOZER_LABEL              507
#define IDC_DPR_RESULTS_LABEL            508
#define IDC_DPR_RESULTS                  509

// The mine menu's "Production > Start Production" and "Stop Production", and the items of its
// "View" submenu, which have no handler and are shown disabled.
#define ID_PRODUCTION_START              33047
#define ID_PRODUCTION_STOP               33048
#define ID_PRODUCTION_VIEW_PLAN          33049
#define ID_PRODUCTION_VIEW_3D            33050

// The mine menu's "Production > Options...".
#define ID_PRODUCTION_OPTIONS            33067

// The mine menu's grid comparisons through the production's push grids.
#define ID_GRID_COMPARE_FILE             33066
#define IDS_PRODUCTION_GRID_ERROR        317
#define IDS_GRID_DIMENSIONS_DIFFER       318
