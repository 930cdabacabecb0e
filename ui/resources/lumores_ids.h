// Ids of the resource module's strings and custom resources, shared by its scripts and lumoui.
#pragma once

#define IDS_CAPTION_DRIVER 265
#define IDS_USERMODE_MISSING_USER 397
#define IDS_USERMODE_ASK_ADMIN 398
#define IDS_USERMODE_MISSING_ADMIN 399
#define IDS_USERMODE_REPAIRED_ADMIN 400
#define IDS_CUSTOM_SIZE_UNIT 12801

#define IDR_STAMP_PRESET_FIRST 256
#define IDR_STAMP_PRESET_COUNT 20
#define IDR_UI_LOGFONT 5000
#define IDR_UI_ASCENT_PARAM 5001
