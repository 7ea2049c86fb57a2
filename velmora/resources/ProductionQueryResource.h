// Ids of the production query settings: the query options and data options pages of the
// production query sheet, and the mine information dialog.
#pragma once

// Dialog templates.
#define IDD_PRODUCTION_QUERY_INFO        76
#define IDD_PRODUCTION_DATA_OPTIONS      87
#define IDD_MINE_INFO                    95

// The query options page.
#define IDC_PQ_INTERVAL                  13
#define IDC_PQ_PERIOD                    389
#define IDC_PQ_TOLERANCE                 391
#define IDC_PQ_BROWSE                    401
#define IDC_PQ_START                     422
#define IDC_PQ_GRID_NAME_DIRECTORY       431
#define IDC_PQ_UPDATE_START_MODEL        435
#define IDC_PQ_UPDATE_START_DATE         438
#define IDC_PQ_CREATE_REPORTS            440
#define IDC_PQ_GRIDS                     452
#define IDC_PQ_WORK_DIRECTORY            484
#define IDC_PQ_TRAJECTORY_FILE           485
#define IDC_PQ_POSITION_LOGS             486
#define IDC_PQ_DATABASE                  488
#define IDC_PQ_SOURCE_GROUP              500
#define IDC_PQ_SWELL_LABEL               528
#define IDC_PQ_SWELL                     529

// The data options page.
#define IDC_PDO_BROWSE                   402
#define IDC_PDO_SERVER                   413
#define IDC_PDO_DATABASE                 489
#define IDC_PDO_LOGS_GROUP               490
#define IDC_PDO_LOGS_LABEL               491
#define IDC_PDO_LOGS_DIRECTORY           492
#define IDC_PDO_DATABASE_GROUP           493
#define IDC_PDO_SERVER_LABEL             494
#define IDC_PDO_LOGIN_LABEL              495
#define IDC_PDO_PASSWORD_LABEL           496
#define IDC_PDO_DATABASE_LABEL           497
#define IDC_PDO_LOGIN                    498
#define IDC_PDO_PASSWORD                 499
#define IDC_PDO_WINDOWS_LOGIN            501
#define IDC_PDO_SERVER_LOGIN             502
#define IDC_PDO_AUTHENTICATION_GROUP     503

// The mine information dialog.
#define IDC_MINE_NAME                    533
#define IDC_MINE_TIME_LAPSE              535

// Texts. "Null value not allowed" (385) is the point dialogs' text.
#define IDS_MINE_ERROR_CAPTION           103
#define IDS_PQ_SELECT_GRID               414
#define IDS_MINE_NAME_EMPTY              415
#define IDS_PQ_COMPLETE_DATABASE         1046
#define IDS_PQ_SWELL_FORMAT              1319
#define IDS_MINE_SECTION                 1462
#define IDS_MINE_OFFSET_EAST             1464
#define IDS_MINE_NUMBER_FORMAT           1465
#define IDS_MINE_OFFSET_NORTH            1466
#define IDS_MINE_OFFSET_HEIGHT           1467
#define IDS_MINE_CEILING                 1468
#define IDS_MINE_FLOOR                   1469
#define IDS_MINE_OFFSET_UTC              1470
#define IDS_MINE_TIME_LAPSE              1471
#define IDS_MINE_SLOPE_FACTOR            1472
#define IDS_MINE_DB_USER                 1473
#define IDS_MINE_TIME_INTERVAL           1474
#define IDS_QI_SECTION                   1534
#define IDS_QI_WORK_DIRECTORY            1535
#define IDS_QI_DATA_SOURCE               1536
#define IDS_QI_POSITION_LOGS_DIRECTORY   1537
#define IDS_QI_START_DATETIME            1538
#define IDS_QI_TIME_INTERVAL             1539
#define IDS_QI_TIME_LENGTH               1540
#define IDS_QI_REHANDLE_TOLERANCE        1541
#define IDS_QI_SWELL_FACTOR              1542
#define IDS_QI_RECALCULATE_TRAVEL        1543
#define IDS_QI_GRID_NAME_DIRECTORY       1544
#define IDS_QI_UPDATE_START_MODEL        1545
#define IDS_QI_UPDATE_START_DATE         1546
#define IDS_QI_CREATE_REPORTS            1547
#define IDS_QI_OBJECTIVE_DOZER           1548
#define IDS_QI_OBJECTIVE_GRID            1549
#define IDS_QI_OBJECTIVE_DOZER_ON        1550
#define IDS_QI_OBJECTIVE_GRID_ON         1551
#define IDS_QI_PROGRESSIVE_ON            1552
#define IDS_QI_DB_SERVER                 1553
#define IDS_QI_DB_WINDOWS_AUTHENTICATION 1554
#define IDS_QI_DB_LOGIN                  1555
#define IDS_QI_DB_PASSWORD               1556
#define IDS_QI_DB_DATABASE               1557
#define IDS_PDO_BROWSE_SERVERS           1582
#define IDS_PDO_SERVER_KEY               1583
#define IDS_PDO_WINDOWS_CONNECTION       1584
#define IDS_PDO_SERVER_CONNECTION        1585
#define IDS_PDO_DATABASE_KEY             1586
#define IDS_PDO_LOGS_DIRECTORY           1587
#define IDS_PDO_LOCAL_SERVER             1588
#define IDS_PQ_START_FORMAT              1589
#define IDS_QI_DATE_PATTERN              1604
#define IDS_QI_NUMBER_FORMAT             1605
// The sheet's caption (the number its table gives holds the REB file filter here).
#define IDS_PQ_SHEET_CAPTION             1697

// The mine menu's "Production > Tools > Edit Mine Parameters".
#define ID_PRODUCTION_MINE_PARAMETERS    33085
