// String ids of the colour picker button and its drop-down palette.
#pragma once

// The palette's two text entries.
#define IDS_CP_DEFAULT_TEXT 1182 // "Automatic"
#define IDS_CP_CUSTOM_TEXT  1183 // "More Colours..."
// The names of the 40 palette colours, in box order (the tool tips of the boxes).
#define IDS_CP_COLOUR_FIRST 1184 // "Black" .. 1223 "White"
#define IDS_CP_COLOUR_LAST  1223
