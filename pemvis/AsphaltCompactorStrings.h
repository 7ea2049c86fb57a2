// String and bitmap ids of the asphalt compactor's button and its quantity stores (Pemvis's
// resource script includes this). The direction pictures are not carried by Pemvis: a resource
// library of the application supplies them, or the direction draws nothing.
#pragma once

// Out-of-limits texts of the quantities with limits.
#define IDS_COMPACTOR_ICMV_OUT_OF_LIMITS 19603
#define IDS_COMPACTOR_TEMPERATURE_OUT_OF_LIMITS 19604
#define IDS_COMPACTOR_SPEED_OUT_OF_LIMITS 19605
#define IDS_COMPACTOR_FREQUENCY_OUT_OF_LIMITS 19606
#define IDS_COMPACTOR_AMPLITUDE_OUT_OF_LIMITS 19607
// Warning texts of the compactor's button.
#define IDS_COMPACTOR_ORVAN_NOT_READY 19507
#define IDS_COMPACTOR_SENSOR_NOT_CONNECTED 19588

// The drum's travel direction: forward (true) and reverse (false).
#define IDB_COMPACTOR_DIRECTION_FORWARD 19609
#define IDB_COMPACTOR_DIRECTION_REVERSE 19610
