// Ids of the coordinate calculator: its template, controls and texts.
#pragma once

#define IDD_COORD_CALCULATOR              73

// Controls. The catalogue tree, the coordinate order and geoid file, the projection, ellipsoid,
// datum and geoid texts, the direction and input radios, the geodetic and grid edits and the
// commands.
#define IDC_CC_PROJECTION_TREE            362
#define IDC_CC_COORDINATES_LABEL          216
#define IDC_CC_COORD_ORDER                71
#define IDC_CC_GEOID_FILE                 378
#define IDC_CC_GEOID_BROWSE               379
#define IDC_CC_PROJECTION_LABEL           210
#define IDC_CC_ELLIPSOID_LABEL            380
#define IDC_CC_DATUM_LABEL                212
#define IDC_CC_DATUM_LIST                 520
#define IDC_CC_GEOID_LABEL                384
#define IDC_CC_DIRECT                     370
#define IDC_CC_INVERSE                    371
#define IDC_CC_INPUT_WGS                  376
#define IDC_CC_INPUT_LOCAL                377
#define IDC_CC_LOCAL_HEADING              388
#define IDC_CC_WGS_LATITUDE               139
#define IDC_CC_WGS_LONGITUDE              142
#define IDC_CC_WGS_HEIGHT                 364
#define IDC_CC_LOCAL_LATITUDE             375
#define IDC_CC_LOCAL_LONGITUDE            373
#define IDC_CC_LOCAL_HEIGHT               374
#define IDC_CC_FIRST_LABEL                369
#define IDC_CC_SECOND_LABEL               100
#define IDC_CC_ELEVATION_LABEL            108
#define IDC_CC_FIRST                      365
#define IDC_CC_SECOND                     366
#define IDC_CC_ELEVATION                  367
#define IDC_CC_SEPARATION                 272
#define IDC_CC_COORDINATE_ENTRY           368
#define IDC_CC_CONVERT                    372
#define IDC_CC_SAVE                       381

// Texts. The marker a projection identifier must not equal (also a report title elsewhere).
#define IDS_CC_REF_ALIGNMENT              1225
#define IDS_CC_SELECT_PROJECTION          2210
#define IDS_CC_PROJECTION_PREFIX          2211
#define IDS_CC_ELLIPSOID_PREFIX           2212
#define IDS_CC_DATUM_PREFIX               2213
#define IDS_CC_LOCAL                      2214
#define IDS_CC_GEOID_PREFIX               2215
#define IDS_CC_GEOID_FILTER               2216
#define IDS_CC_REPORT_FILTER              2217
#define IDS_CC_REPORT_EXTENSION           2218
#define IDS_CC_RUNTIME                    2219
#define IDS_CC_FILE_NAME                  2220
#define IDS_CC_ROTATIONS                  2221
#define IDS_CC_TRANSLATIONS               2222
#define IDS_CC_SCALE                      2223
#define IDS_CC_MANUAL_ENTRY               2224
#define IDS_CC_GRID_COORDINATES           2225
#define IDS_CC_EAST                       2226
#define IDS_CC_NORTH                      2227
#define IDS_CC_ELEVATION                  2228
#define IDS_CC_GEOID_HEIGHT               2229
#define IDS_CC_GEODETIC_COORDINATES       2230
#define IDS_CC_LATITUDE                   2231
#define IDS_CC_LONGITUDE                  2232
#define IDS_CC_ELLIPSOIDAL_HEIGHT         2233
#define IDS_CC_ECEF_COORDINATES           2234
#define IDS_CC_X                          2235
#define IDS_CC_Y                          2236
#define IDS_CC_Z                          2237
