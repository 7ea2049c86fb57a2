// Ids of the handheld files dialog and of the commands that copy files to and from the handheld.
#pragma once

// Dialog template.
#define IDD_HANDHELD_FILES               7

// Controls of the handheld files dialog.
#define IDC_HF_FILES                     66
#define IDC_HF_NAME                      265
#define IDC_HF_KIND                      69
#define IDC_HF_OPEN                      73
#define IDC_HF_CANCEL                    556

// Strings: the dialog's texts (its "Name" column is IDS_SELECT_NAME).
#define IDS_HF_SAVE                      399
#define IDS_HF_SIZE_COLUMN               649
#define IDS_HF_CREATED_COLUMN            650
#define IDS_HF_LISTING_FAILED            648
#define IDS_HF_OVERWRITE                 787
#define IDS_HF_NAME_MISSING              1578
#define IDS_HF_SEARCH_ALL                1575
#define IDS_HF_SIZE_FORMAT               1576
#define IDS_HF_TIME_KEY_FORMAT           1577

// The file kinds: the combo's text, the extension and the temporary file of a save.
#define IDS_HF_KIND_QJ3                  686
#define IDS_HF_KIND_GC3                  665
#define IDS_HF_KIND_TN3                  651
#define IDS_HF_KIND_RD3                  652
#define IDS_HF_KIND_PL3                  850
#define IDS_HF_KIND_PT3                  907
#define IDS_HF_KIND_LN3                  771
#define IDS_HF_EXT_QJ3                   1069
#define IDS_HF_EXT_GC3                   1560
#define IDS_HF_EXT_TN3                   1561
#define IDS_HF_EXT_RD3                   1562
#define IDS_HF_EXT_PT3                   1563
#define IDS_HF_EXT_LN3                   1564
#define IDS_HF_EXT_PL3                   1565
#define IDS_HF_TEMP_GC3                  1568
#define IDS_HF_TEMP_TN3                  1569
#define IDS_HF_TEMP_RD3                  1570
#define IDS_HF_TEMP_PT3                  1571
#define IDS_HF_TEMP_LN3                  1572
#define IDS_HF_TEMP_PL3                  1573

// The device folders, as formats taking a search pattern or a file name.
#define IDS_HF_FOLDER_MAIN               914
#define IDS_HF_FOLDER_CF_CARD            920
#define IDS_HF_FOLDER_STORAGE_CARD       921
#define IDS_HF_FOLDER_SYSTEMCF           1125

// The handheld commands' progress labels and failures.
#define IDS_HF_OPENING                   913
#define IDS_HF_OPEN_FAILED               916
#define IDS_HF_SAVING                    917
#define IDS_HF_SAVE_FAILED               919
// Alignment > Export current alignment > "To Frellon controller...".
#define ID_ALIGNMENT_EXPORT_HANDHELD     32892
// The design objects to and from the handheld: Points > Import points > "From Frellon
// controller..." and Export selected points > "To Frellon controller...", and the same pairs of
// the TIN, Plane and Linework menus.
#define ID_POINTS_IMPORT_HANDHELD        32884
#define ID_POINTS_EXPORT_HANDHELD        32885
#define ID_TIN_IMPORT_HANDHELD           32898
#define ID_TIN_EXPORT_HANDHELD           32896
#define ID_PLANE_IMPORT_HANDHELD         32926
#define ID_PLANE_EXPORT_HANDHELD         32928
#define ID_LINEWORK_IMPORT_HANDHELD      32909
#define ID_LINEWORK_EXPORT_HANDHELD      32888
// Before control points from the handheld replace those of the project.
#define IDS_HF_OVERWRITE_CONTROL_POINTS  803
