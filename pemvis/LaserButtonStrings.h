// String and bitmap ids of the laser-receiver and 2D elevation controller buttons (Pemvis's
// resource script includes this). The receiver, 2D sensor and pzGPS pictures are not carried by
// Pemvis: a resource library of the application supplies them, or they draw nothing.
#pragma once

// The face name of the value font ("ARIAL BOLD").
#define IDS_LASER_VALUE_FONT 19505
#define IDS_LASER_NOT_CONNECTED 19513
#define IDS_2D_TS_NOT_TRACKING 19512
#define IDS_2D_SONIC_NOT_CONNECTED 19527
#define IDS_2D_NAVITRONIC_NOT_CONNECTED 19620
#define IDS_2D_WIRTGEN_NOT_CONNECTED 19621

#define IDB_LASER_RECEIVER 19500
#define IDB_2D_SENSOR 19528
#define IDB_2D_SENSOR_ALGORITHM_1 19544
#define IDB_2D_WIRTGEN_SENSOR 19543
#define IDB_2D_GPS 19594
#define IDB_2D_GPS_LORQUIN 19512
#define IDB_2D_PZGPS 19519
#define IDB_2D_TOTAL_STATION 19514

// The Hobrisk system's pictures: the main and secondary sensors and the compass (outside Pemvis),
// and its arrows (white on olive).
#define IDB_HOBRISK_MAIN_SENSOR 19533
#define IDB_HOBRISK_SECONDARY_SENSOR 19534
#define IDB_HOBRISK_COMPASS 19536
#define IDB_HOBRISK_UP_ARROW 19509
#define IDB_HOBRISK_DOWN_ARROW 19507

// The Fenmarl system's pictures, small and large.
#define IDB_FENMARL_STATION_SMALL 19513
#define IDB_FENMARL_STATION_LARGE 19514
#define IDB_FENMARL_RECEIVER_SMALL 19515
#define IDB_FENMARL_RECEIVER_LARGE 19516
#define IDB_FENMARL_UP_ARROW 19508
#define IDB_FENMARL_DOWN_ARROW 19506
