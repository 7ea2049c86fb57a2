// String and bitmap ids of the total-station elevation button (Pemvis's resource script includes
// this). The large prism picture is not carried by Pemvis: a resource library of the application
// supplies it, or the large prism draws nothing.
#pragma once

// Warning texts of the total-station button (the others are the GNSS buttons' texts).
#define IDS_TS_LPS_RADIO_NOT_CONNECTED 19520
#define IDS_TS_NO_POSITION_DATA 19523
#define IDS_TS_TILT_OVER 19587
#define IDS_TS_NOT_CONNECTED 19602

// Pictures.
#define IDB_TS_STATION_SMALL 19513
#define IDB_TS_STATION_LARGE 19514
#define IDB_TS_PRISM_SMALL 19585
#define IDB_TS_PRISM_LARGE 19589
