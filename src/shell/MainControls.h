// The control IDs of the six dialogs. They are unique over all dialogs, so the handler shared by
// the save bar and the body-part dialog can tell its controls apart by ID alone.
#pragma once

// Save bar and body part.
constexpr int IDC_SAVE = 1200;
constexpr int IDC_PART_LABEL = 1170;
constexpr int IDC_PART = 1171;

// View.
constexpr int IDC_TOGGLEFULLSCREEN = 1;
constexpr int IDC_RESOLUTION = 1020;
constexpr int IDC_MAXIP = 1350;
constexpr int IDC_FOV_LABEL = 1140;
constexpr int IDC_FOV = 1130;
constexpr int IDC_SID_LABEL = 1155;
constexpr int IDC_SID = 1150;
constexpr int IDC_OID_LABEL = 1165;
constexpr int IDC_OID = 1160;
constexpr int IDC_ROLL_LABEL = 1510;
constexpr int IDC_ROLL = 1520;
constexpr int IDC_PITCH_LABEL = 1530;
constexpr int IDC_PITCH = 1540;

// Collimation.
constexpr int IDC_COLLIMATION_CAPTION = 1240;
constexpr int IDC_IRIS = 1250;
constexpr int IDC_LEAF = 1260;
constexpr int IDC_COLL_X_LABEL = 1290;
constexpr int IDC_COLL_X = 1270;
constexpr int IDC_COLL_Y_LABEL = 1300;
constexpr int IDC_COLL_Y = 1280;

// Beam.
constexpr int IDC_ENERGY_LABEL = 1490;
constexpr int IDC_ENERGY = 1500;
constexpr int IDC_INTENSITY_LABEL = 1380;
constexpr int IDC_INTENSITY = 1320;
constexpr int IDC_PASSES_LABEL = 1370;
constexpr int IDC_PASSES = 1330;

// Exposure response.
constexpr int IDC_EXPOSURE_CAPTION = 1390;
constexpr int IDC_EXPOSURE_APPLY = 1400;
constexpr int IDC_EXPOSURE_START_LABEL = 1420;
constexpr int IDC_EXPOSURE_START = 1430;
constexpr int IDC_EXPOSURE_END_LABEL = 1440;
constexpr int IDC_EXPOSURE_END = 1450;
