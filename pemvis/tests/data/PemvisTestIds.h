// Ids of the sensor-button library's test dialogs.
#pragma once

#define IDD_SENSOR_HOST 29500
#define IDC_SENSOR_ANCHOR 29501
#define IDD_COMBO_HOST 29510
#define IDC_COM_COMBO 29511
