// String and bitmap ids of the slope control button (Pemvis's resource script includes this).
// Texts it shares with the GNSS and total-station buttons keep their ids there. Of its pictures
// Pemvis carries the side pictures and the back-grading mark; the 3D sensor pictures are the GNSS
// and total-station buttons' own, and those a resource library of the application does not supply
// draw nothing.
#pragma once

// Warning texts.
#define IDS_SLOPE_TS_NOT_TRACKING 19512
#define IDS_SLOPE_MAINFALL_NOT_CONNECTED 19532
#define IDS_SLOPE_SENSOR_NOT_CONNECTED 19533
#define IDS_SLOPE_CYLINDER_STROKE_ABNORMAL 19579
#define IDS_SLOPE_KOMATSU_MACHINE_TROUBLE 19580
#define IDS_SLOPE_KOMATSU_CAN_ABNORMAL 19581
#define IDS_SLOPE_BLADE_PITCH_NOT_SET 19594
#define IDS_SLOPE_BLADE_HEADING_INITIALIZING 19600
#define IDS_SLOPE_IMU_NOT_ORIENTED 19611
#define IDS_SLOPE_BODY_IMU_PROBLEM 19612
#define IDS_SLOPE_HYDRAULICS_NOT_READY 19613
#define IDS_SLOPE_BLADE_IMU_PROBLEM 19627
#define IDS_SLOPE_SHUTDOWN_IN 19635
#define IDS_SLOPE_FRAME_IMU_PROBLEM 19636

// Side pictures and the back-grading mark.
#define IDB_SLOPE_SIDE 19538
#define IDB_SLOPE_SIDE_LOCKED 19539
#define IDB_SLOPE_SIDE_2D 19501
#define IDB_SLOPE_SIDE_IMU_2D 19605
#define IDB_SLOPE_SIDE_IMU 19606
#define IDB_SLOPE_BACK_GRADING 19542
