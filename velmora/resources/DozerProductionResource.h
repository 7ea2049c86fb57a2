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
