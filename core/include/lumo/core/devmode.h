// The driver's DEVMODE: the platform's 220-byte DEVMODEW followed by the 1,820-byte private
// part. Both travel with jobs and are stored, so every offset below is a binary format.
#pragma once

#include <cstddef>

#include "win32/base.h"
#include "win32/spooler.h"

namespace lumo::core {

// Lays down the driver's DEVMODE byte by byte and makes the compiler prove it. PrivateDevmode
// describes the private part, DriverDevmode joins it to the platform's structure, and the
// assertions after them compare each private field with its expected offset, so that a shifted
// field stops the build. Code that holds only a DEVMODEW reaches the private part through
// GetPrivateDevmode, while LUMO_PRIVATE_OFFSET gives a field's place in the whole block. The
// two-byte packing must enclose both structures, or the compiler would add padding of its own.
inline constexpr std::size_t kPublicDevmodeSize = 220;
inline constexpr std::size_t kPrivateDevmodeSize = 1820;
// The sum of the two sizes above, 220 + 1820; it is written out, and the assertions at the end tie
// it to the real structures.
inline constexpr std::size_t kDriverDevmodeSize = 2040;

// The same value as the platform's DM_SPECVERSION.
inline constexpr WORD kDevmodeSpecVersion = 0x401;
inline constexpr WORD kDriverVersion = 0x1102;
inline constexpr WORD kPrivateFormat = 0x301;

// Every field sits at an even offset, and several 32-bit fields at offsets that are not
// multiples of four, so the records are packed to two bytes: texts stay naturally aligned.
#pragma pack(push, 2)

struct PrivateDevmode {
  // The first number beside a field counts from the start of the whole DEVMODE. Take off 220 for
  // the place in this struct: this field is at 0, and modelName, marked 224, is at 4. Setting
  // numbers follow no order of offset.
  WORD privateFormat;                 // 220, setting 336
  WORD privateVersion;                // 222, setting 257
  // 32 units of two bytes fill 224 to 288, which leaves 31 characters and a NUL.
  WCHAR modelName[32];                // 224, setting 258
  // Covers the public part as well, so it is not the size of this struct.
  WORD devmodeSize;                   // 288, 2040 (no setting)
  // With two-byte packing the compiler would put the next DWORD at 290. Gaps have to be spelled
  // out as fields like this one, and removing one moves everything behind it.
  WORD reserved290;
  DWORD modelFlag260;                 // 292
  DWORD rotate180;                    // 296, setting 259
  WORD outputPaperSize;               // 300, setting 261
  WORD reserved302;
  DWORD zoomOn;                       // 304, setting 262
  WORD zoomPercent;                   // 308, setting 332
  WORD reserved310;
  DWORD collateCopies;                // 312, setting 334
  WORD nupCode;                       // 316, setting 263
  WORD paperSource;                   // 318, setting 264
  WORD outputTray;                    // 320, setting 265
  WORD reserved322;
  DWORD modelFlag266;                 // 324
  WORD paperType;                     // 328, setting 267
  WORD bindingEdge;                   // 330, setting 268
  WORD bindingMarginFront;            // 332, setting 269
  WORD bindingMarginBack;             // 334, setting 270
  // A second pair beside the WORD margins at 332 and 334, and wider for a reason: 70 mm is 70,000
  // microns, more than the 65,535 a WORD can hold.
  DWORD bindingMarginFrontMicrons;    // 336, setting 398
  DWORD bindingMarginBackMicrons;     // 340, setting 399
  WORD bindingMarginUnit;             // 344, setting 382
  WORD reserved346;
  DWORD bindingShrinksArea;           // 348, setting 271
  DWORD slipSheet;                    // 352, setting 273
  WORD slipSheetKind;                 // 356, setting 396
  WORD slipSheetTray;                 // 358, setting 274
  WORD modelValue397;                 // 360
  WORD modelValue353;                 // 362
  DWORD modelFlag354;                 // 364
  WORD colorMode;                     // 368, setting 275
  WORD resolutionMode;                // 370, setting 276
  WORD colorCorrectionPreset;         // 372, setting 277
  WORD reserved374;
  DWORD adjustPerClass;               // 376, setting 330
  WORD adjustClassShown;              // 380, setting 278
  WORD reserved382;
  DWORD colorAdjustMask;              // 384, setting 279
  // First of six groups of one overall value and three single ones, 8 bytes a group, from 388 up
  // to 436. The overall value comes first in memory but has the last setting number of its group:
  // 284 after 281 to 283.
  SHORT brightnessAll;                // 388, setting 284
  // Element i is at 390 + 2 * i, so the last one is at 394 and the next group starts at 396.
  // Signed, unlike the WORD fields around the groups.
  SHORT brightness[3];                // 390, settings 281-283
  SHORT saturationAll;                // 396, setting 288
  SHORT saturation[3];                // 398, settings 285-287
  SHORT contrastAll;                  // 404, setting 292
  SHORT contrast[3];                  // 406, settings 289-291
  // The three colour shift groups keep the pattern of the groups above, but their numbers start
  // again at 384.
  SHORT colorShiftAAll;               // 412, setting 387
  SHORT colorShiftA[3];               // 414, settings 384-386
  SHORT colorShiftBAll;               // 420, setting 391
  SHORT colorShiftB[3];               // 422, settings 388-390
  SHORT colorShiftCAll;               // 428, setting 395
  SHORT colorShiftC[3];               // 430, settings 392-394
  DWORD colorBalanceOn;               // 436, setting 295
  WORD balanceColorShown;             // 440, setting 294
  WORD reserved442;
  // Twelve settings, 296 to 307, share these four words, so a setting here has no offset of its
  // own, and storing a whole word replaces more than one of them.
  DWORD balanceWords[4];              // 444 cyan, 448 magenta, 452 yellow, 456 black (296-307)
  WORD colorMatchingSource;           // 460, setting 308
  WORD colorTemperature;              // 462, setting 309
  WORD gamma;                         // 464, setting 310
  // 129 units take 258 bytes, and 466 + 258 = 724, so the switch behind it falls on a multiple of
  // four without a filler.
  WCHAR iccProfilePath1[129];         // 466, setting 315
  DWORD iccProfile1On;                // 724, setting 311
  // The same length as the first path, but starting at 728 it ends at 986, and a reserved word is
  // needed to bring the next DWORD to 988.
  WCHAR iccProfilePath2[129];         // 728, setting 314
  WORD reserved986;
  DWORD iccProfile2On;                // 988, setting 312
  DWORD iccProfile2SameAs1;           // 992, setting 313
  DWORD textGrayWhenNeutral;          // 996, setting 316
  DWORD modelFlag317;                 // 1000
  DWORD textBlackInGrayscale;         // 1004, setting 318
  DWORD graphicsGrayWhenNeutral;      // 1008, setting 319
  DWORD modelFlag320;                 // 1012
  DWORD graphicsBlackInGrayscale;     // 1016, setting 321
  WORD autoImageCorrection;           // 1020, setting 322
  WORD reserved1022;
  DWORD irec;                         // 1024, setting 323
  DWORD modelFlag324;                 // 1028
  DWORD modelFlag325;                 // 1032
  DWORD modelFlag326;                 // 1036
  DWORD economode;                    // 1040, setting 327
  DWORD modelFlag328;                 // 1044
  WORD trueTypeMode;                  // 1048, setting 329
  WORD reserved1050;
  DWORD trueTypeAsBitmap;             // 1052, setting 337
  WORD layoutMode;                    // 1056, setting 341
  WORD gridColumns;                   // 1058, setting 342
  WORD gridRows;                      // 1060, setting 343
  WORD gridOrder;                     // 1062, setting 344
  WORD gridOrientation;               // 1064, setting 345
  WORD repeatCount;                   // 1066, setting 352
  WORD posterSize;                    // 1068, setting 416
  // Up to the first stamp's text, fillers such as this one keep the 32-bit fields on multiples of
  // four.
  WORD reserved1070;
  DWORD posterCropMarks;              // 1072, setting 417
  WORD bookletBinding;                // 1076, setting 418
  WORD reserved1078;
  DWORD bookletSubsetOn;              // 1080, setting 419
  WORD bookletSubsetSheets;           // 1084, setting 420
  WORD reserved1086;
  DWORD bookletGutterOn;              // 1088, setting 421
  DWORD modelFlag422;                 // 1092
  WORD bookletGutter;                 // 1096, setting 423
  WORD colorCorrectionMode;           // 1098, setting 333
  WORD sheetOrientation;              // 1100, setting 335
  WORD stampSelection;                // 1102, setting 366
  // 65 units take 130 bytes and end at 1234. The DWORD that follows is the first 32-bit field here
  // that is not on a multiple of four; default packing would push it to 1236.
  WCHAR stampText[65];                // 1104, setting 358
  DWORD stampFirstPageOnly;           // 1234, setting 359
  // 64 units, 128 bytes, from 1238 to 1366.
  WCHAR stampFace[64];                // 1238, setting 360
  WORD stampSize;                     // 1366, setting 361
  WORD stampStyle;                    // 1368, setting 362
  DWORD stampColor;                   // 1370, setting 369
  // Signed, so that an angle can be negative. Its two bytes also bring the offsets back to a
  // multiple of four at 1376.
  SHORT stampAngle;                   // 1374, setting 363
  LONG stampOffsetX;                  // 1376, setting 364
  LONG stampOffsetY;                  // 1380, setting 365
  DWORD stampFourCorners;             // 1384, setting 404
  DWORD stampSeeThrough;              // 1388, setting 367
  WORD stampFrame;                    // 1392, setting 355
  WORD reserved1394;
  DWORD stampCentered;                // 1396, setting 371
  DWORD stampColorChoice;             // 1400, setting 400
  DWORD stampCustomColor;             // 1404, setting 370
  // This one word is why the second stamp's text starts at 1410 and its 32-bit fields, as far as
  // 1694, miss the multiples of four.
  WORD privateValue403;               // 1408, setting 403
  // From here to stamp2Frame each field lies 306 bytes behind its counterpart in the first stamp:
  // 1410 against 1104, 1682 against 1376. The setting numbers keep no such fixed distance, so they
  // must be looked up field by field.
  WCHAR stamp2Text[65];               // 1410, setting 372
  DWORD stamp2FirstPageOnly;          // 1540, setting 373
  WCHAR stamp2Face[64];               // 1544, setting 374
  WORD stamp2Size;                    // 1672, setting 375
  WORD stamp2Style;                   // 1674, setting 376
  DWORD stamp2Color;                  // 1676, setting 380
  SHORT stamp2Angle;                  // 1680, setting 377
  // At 1682, so not aligned for a LONG. Go through the struct, which knows the packing; a plain
  // LONG pointer to this field would be misaligned.
  LONG stamp2OffsetX;                 // 1682, setting 378
  LONG stamp2OffsetY;                 // 1686, setting 379
  DWORD stamp2FourCorners;            // 1690, setting 405
  DWORD stamp2SeeThrough;             // 1694, setting 383
  WORD stamp2Frame;                   // 1698, setting 356
  // The first stamp has a filler before this field and the second has none, so the distance
  // between the two drops from 306 to 304 here. One stamp cannot be copied over the other as a
  // single block.
  DWORD stamp2Centered;               // 1700, setting 381
  DWORD stamp2ColorChoice;            // 1704, setting 401
  DWORD stamp2CustomColor;            // 1708, setting 402
  WORD jpegCompression;               // 1712, setting 544
  WORD reserved1714;
  // 32 settings in 32 bits, one bit for each. Change it by reading, altering the one bit and
  // writing back, or the other 31 settings are lost.
  DWORD privateFlagWord;              // 1716, settings 512-543
  // Two words for 64 settings. Setting 459, which the text benchmark switches on to keep soft
  // fonts between pages, belongs to the first, as it lies between 448 and 479.
  DWORD debugFlagWords[2];            // 1720 settings 448-479, 1724 settings 480-511
  WORD jobOffset;                     // 1728, setting 406
  WORD staple;                        // 1730, setting 407
  WORD frontCover;                    // 1732, setting 408
  WORD frontCoverTray;                // 1734, setting 409
  WORD faxResolution;                 // 1736, setting 410
  WORD faxReport;                     // 1738, setting 411
  DWORD faxHeader;                    // 1740, setting 412
  WORD printType;                     // 1744, setting 413
  WORD bannerSheet;                   // 1746, setting 414
  // 33 units, 66 bytes, ending at 1814.
  WCHAR privateText415[33];           // 1748
  WORD modelValue426;                 // 1814
  DWORD resolutionEnhancement;        // 1816, setting 427
  // The offset 1820 only happens to equal the size of the private part; inside this struct the
  // field is at 1600. Its 25 units end at 1870.
  WCHAR holdUserName[25];             // 1820, setting 428
  WORD holdJobNameMode;               // 1870, setting 429
  WCHAR holdJobName[33];              // 1872, setting 430
  // Room for four characters and a NUL; the ten bytes end at 1948, again a multiple of four.
  WCHAR holdPasscode[5];              // 1938, setting 431
  DWORD extendedPrintArea;            // 1948, setting 432
  DWORD modelFlag433;                 // 1952
  DWORD modelFlag434;                 // 1956
  WORD delayedHour;                   // 1960, setting 435
  WORD delayedMinute;                 // 1962, setting 436
  DWORD reduceImageResolution;        // 1964, setting 437
  // The three parked words have no setting numbers of their own. Each has the width of the field
  // it stands in for, at 368, 1098 and 372 in that order.
  WORD parkedColorMode;               // 1968, the user interface's slot for 275
  WORD parkedColorCorrectionMode;     // 1970, slot for 333
  WORD parkedColorCorrectionPreset;   // 1972, slot for 277
  WORD reserved1974;
  DWORD jobMonitorOn;                 // 1976, setting 331
  DWORD reserved1980;
  // Single-byte characters, unlike the other texts here, so 49 elements are 49 bytes and the field
  // ends at the odd offset 2033.
  char jobClientId[49];               // 1984, setting 357: ANSI, NUL-terminated
  // Seven bytes fill the block up to 2040. Being bytes, they may start at an odd offset.
  BYTE reserved2033[7];
};

// The whole DEVMODE as this driver builds it.
struct DriverDevmode {
  // The platform header is included before the packing is changed, so the inside of DEVMODEW keeps
  // its own layout; the packing here governs only how the two parts are joined.
  DEVMODEW dmPublic;
  PrivateDevmode dmPrivate;
};

#pragma pack(pop)

// The layout is pinned field by field; the numbers are offsets in the whole DEVMODE.
#define LUMO_CHECK_PRIVATE(member, at) \
  static_assert(kPublicDevmodeSize + offsetof(PrivateDevmode, member) == (at), #member)
// Reads as 220 + 0 == 220. When a field is added or resized, the checks behind it fail with the
// field's name as the message, and the first to fail shows where the shift begins.
LUMO_CHECK_PRIVATE(privateFormat, 220);
LUMO_CHECK_PRIVATE(privateVersion, 222);
LUMO_CHECK_PRIVATE(modelName, 224);
LUMO_CHECK_PRIVATE(devmodeSize, 288);
// Reserved fields are checked as well, so a filler cannot be dropped unnoticed.
LUMO_CHECK_PRIVATE(reserved290, 290);
LUMO_CHECK_PRIVATE(modelFlag260, 292);
LUMO_CHECK_PRIVATE(rotate180, 296);
LUMO_CHECK_PRIVATE(outputPaperSize, 300);
LUMO_CHECK_PRIVATE(reserved302, 302);
LUMO_CHECK_PRIVATE(zoomOn, 304);
LUMO_CHECK_PRIVATE(zoomPercent, 308);
LUMO_CHECK_PRIVATE(reserved310, 310);
LUMO_CHECK_PRIVATE(collateCopies, 312);
LUMO_CHECK_PRIVATE(nupCode, 316);
LUMO_CHECK_PRIVATE(paperSource, 318);
LUMO_CHECK_PRIVATE(outputTray, 320);
LUMO_CHECK_PRIVATE(reserved322, 322);
LUMO_CHECK_PRIVATE(modelFlag266, 324);
LUMO_CHECK_PRIVATE(paperType, 328);
LUMO_CHECK_PRIVATE(bindingEdge, 330);
LUMO_CHECK_PRIVATE(bindingMarginFront, 332);
LUMO_CHECK_PRIVATE(bindingMarginBack, 334);
LUMO_CHECK_PRIVATE(bindingMarginFrontMicrons, 336);
LUMO_CHECK_PRIVATE(bindingMarginBackMicrons, 340);
LUMO_CHECK_PRIVATE(bindingMarginUnit, 344);
LUMO_CHECK_PRIVATE(reserved346, 346);
LUMO_CHECK_PRIVATE(bindingShrinksArea, 348);
LUMO_CHECK_PRIVATE(slipSheet, 352);
LUMO_CHECK_PRIVATE(slipSheetKind, 356);
LUMO_CHECK_PRIVATE(slipSheetTray, 358);
LUMO_CHECK_PRIVATE(modelValue397, 360);
LUMO_CHECK_PRIVATE(modelValue353, 362);
LUMO_CHECK_PRIVATE(modelFlag354, 364);
LUMO_CHECK_PRIVATE(colorMode, 368);
LUMO_CHECK_PRIVATE(resolutionMode, 370);
LUMO_CHECK_PRIVATE(colorCorrectionPreset, 372);
LUMO_CHECK_PRIVATE(reserved374, 374);
LUMO_CHECK_PRIVATE(adjustPerClass, 376);
LUMO_CHECK_PRIVATE(adjustClassShown, 380);
LUMO_CHECK_PRIVATE(reserved382, 382);
LUMO_CHECK_PRIVATE(colorAdjustMask, 384);
LUMO_CHECK_PRIVATE(brightnessAll, 388);
LUMO_CHECK_PRIVATE(brightness, 390);
// Also pins the length of the array before it: 396 - 390 leaves exactly three two-byte values.
LUMO_CHECK_PRIVATE(saturationAll, 396);
LUMO_CHECK_PRIVATE(saturation, 398);
LUMO_CHECK_PRIVATE(contrastAll, 404);
LUMO_CHECK_PRIVATE(contrast, 406);
LUMO_CHECK_PRIVATE(colorShiftAAll, 412);
LUMO_CHECK_PRIVATE(colorShiftA, 414);
LUMO_CHECK_PRIVATE(colorShiftBAll, 420);
LUMO_CHECK_PRIVATE(colorShiftB, 422);
LUMO_CHECK_PRIVATE(colorShiftCAll, 428);
LUMO_CHECK_PRIVATE(colorShiftC, 430);
LUMO_CHECK_PRIVATE(colorBalanceOn, 436);
LUMO_CHECK_PRIVATE(balanceColorShown, 440);
LUMO_CHECK_PRIVATE(reserved442, 442);
LUMO_CHECK_PRIVATE(balanceWords, 444);
// Together with the check before it this proves four balance words: 460 - 444 = 16 bytes.
LUMO_CHECK_PRIVATE(colorMatchingSource, 460);
LUMO_CHECK_PRIVATE(colorTemperature, 462);
LUMO_CHECK_PRIVATE(gamma, 464);
LUMO_CHECK_PRIVATE(iccProfilePath1, 466);
LUMO_CHECK_PRIVATE(iccProfile1On, 724);
LUMO_CHECK_PRIVATE(iccProfilePath2, 728);
LUMO_CHECK_PRIVATE(reserved986, 986);
LUMO_CHECK_PRIVATE(iccProfile2On, 988);
LUMO_CHECK_PRIVATE(iccProfile2SameAs1, 992);
LUMO_CHECK_PRIVATE(textGrayWhenNeutral, 996);
LUMO_CHECK_PRIVATE(modelFlag317, 1000);
LUMO_CHECK_PRIVATE(textBlackInGrayscale, 1004);
LUMO_CHECK_PRIVATE(graphicsGrayWhenNeutral, 1008);
LUMO_CHECK_PRIVATE(modelFlag320, 1012);
LUMO_CHECK_PRIVATE(graphicsBlackInGrayscale, 1016);
LUMO_CHECK_PRIVATE(autoImageCorrection, 1020);
LUMO_CHECK_PRIVATE(reserved1022, 1022);
LUMO_CHECK_PRIVATE(irec, 1024);
LUMO_CHECK_PRIVATE(modelFlag324, 1028);
LUMO_CHECK_PRIVATE(modelFlag325, 1032);
LUMO_CHECK_PRIVATE(modelFlag326, 1036);
LUMO_CHECK_PRIVATE(economode, 1040);
LUMO_CHECK_PRIVATE(modelFlag328, 1044);
LUMO_CHECK_PRIVATE(trueTypeMode, 1048);
LUMO_CHECK_PRIVATE(reserved1050, 1050);
LUMO_CHECK_PRIVATE(trueTypeAsBitmap, 1052);
LUMO_CHECK_PRIVATE(layoutMode, 1056);
LUMO_CHECK_PRIVATE(gridColumns, 1058);
LUMO_CHECK_PRIVATE(gridRows, 1060);
LUMO_CHECK_PRIVATE(gridOrder, 1062);
LUMO_CHECK_PRIVATE(gridOrientation, 1064);
LUMO_CHECK_PRIVATE(repeatCount, 1066);
LUMO_CHECK_PRIVATE(posterSize, 1068);
LUMO_CHECK_PRIVATE(reserved1070, 1070);
LUMO_CHECK_PRIVATE(posterCropMarks, 1072);
LUMO_CHECK_PRIVATE(bookletBinding, 1076);
LUMO_CHECK_PRIVATE(reserved1078, 1078);
LUMO_CHECK_PRIVATE(bookletSubsetOn, 1080);
LUMO_CHECK_PRIVATE(bookletSubsetSheets, 1084);
LUMO_CHECK_PRIVATE(reserved1086, 1086);
LUMO_CHECK_PRIVATE(bookletGutterOn, 1088);
LUMO_CHECK_PRIVATE(modelFlag422, 1092);
LUMO_CHECK_PRIVATE(bookletGutter, 1096);
LUMO_CHECK_PRIVATE(colorCorrectionMode, 1098);
LUMO_CHECK_PRIVATE(sheetOrientation, 1100);
LUMO_CHECK_PRIVATE(stampSelection, 1102);
LUMO_CHECK_PRIVATE(stampText, 1104);
// Fails under default packing, which would place this DWORD at 1236.
LUMO_CHECK_PRIVATE(stampFirstPageOnly, 1234);
LUMO_CHECK_PRIVATE(stampFace, 1238);
LUMO_CHECK_PRIVATE(stampSize, 1366);
LUMO_CHECK_PRIVATE(stampStyle, 1368);
LUMO_CHECK_PRIVATE(stampColor, 1370);
LUMO_CHECK_PRIVATE(stampAngle, 1374);
LUMO_CHECK_PRIVATE(stampOffsetX, 1376);
LUMO_CHECK_PRIVATE(stampOffsetY, 1380);
LUMO_CHECK_PRIVATE(stampFourCorners, 1384);
LUMO_CHECK_PRIVATE(stampSeeThrough, 1388);
LUMO_CHECK_PRIVATE(stampFrame, 1392);
LUMO_CHECK_PRIVATE(reserved1394, 1394);
LUMO_CHECK_PRIVATE(stampCentered, 1396);
LUMO_CHECK_PRIVATE(stampColorChoice, 1400);
LUMO_CHECK_PRIVATE(stampCustomColor, 1404);
LUMO_CHECK_PRIVATE(privateValue403, 1408);
LUMO_CHECK_PRIVATE(stamp2Text, 1410);
LUMO_CHECK_PRIVATE(stamp2FirstPageOnly, 1540);
LUMO_CHECK_PRIVATE(stamp2Face, 1544);
LUMO_CHECK_PRIVATE(stamp2Size, 1672);
LUMO_CHECK_PRIVATE(stamp2Style, 1674);
LUMO_CHECK_PRIVATE(stamp2Color, 1676);
LUMO_CHECK_PRIVATE(stamp2Angle, 1680);
LUMO_CHECK_PRIVATE(stamp2OffsetX, 1682);
LUMO_CHECK_PRIVATE(stamp2OffsetY, 1686);
LUMO_CHECK_PRIVATE(stamp2FourCorners, 1690);
LUMO_CHECK_PRIVATE(stamp2SeeThrough, 1694);
LUMO_CHECK_PRIVATE(stamp2Frame, 1698);
// Four bytes behind the frame word at 1698 would be 1702; 1700 confirms that this stamp has no
// filler.
LUMO_CHECK_PRIVATE(stamp2Centered, 1700);
LUMO_CHECK_PRIVATE(stamp2ColorChoice, 1704);
LUMO_CHECK_PRIVATE(stamp2CustomColor, 1708);
LUMO_CHECK_PRIVATE(jpegCompression, 1712);
LUMO_CHECK_PRIVATE(reserved1714, 1714);
LUMO_CHECK_PRIVATE(privateFlagWord, 1716);
LUMO_CHECK_PRIVATE(debugFlagWords, 1720);
// 1728 - 1720 = 8 bytes, so there are exactly two debug words.
LUMO_CHECK_PRIVATE(jobOffset, 1728);
LUMO_CHECK_PRIVATE(staple, 1730);
LUMO_CHECK_PRIVATE(frontCover, 1732);
LUMO_CHECK_PRIVATE(frontCoverTray, 1734);
LUMO_CHECK_PRIVATE(faxResolution, 1736);
LUMO_CHECK_PRIVATE(faxReport, 1738);
LUMO_CHECK_PRIVATE(faxHeader, 1740);
LUMO_CHECK_PRIVATE(printType, 1744);
LUMO_CHECK_PRIVATE(bannerSheet, 1746);
LUMO_CHECK_PRIVATE(privateText415, 1748);
LUMO_CHECK_PRIVATE(modelValue426, 1814);
LUMO_CHECK_PRIVATE(resolutionEnhancement, 1816);
LUMO_CHECK_PRIVATE(holdUserName, 1820);
LUMO_CHECK_PRIVATE(holdJobNameMode, 1870);
LUMO_CHECK_PRIVATE(holdJobName, 1872);
LUMO_CHECK_PRIVATE(holdPasscode, 1938);
LUMO_CHECK_PRIVATE(extendedPrintArea, 1948);
LUMO_CHECK_PRIVATE(modelFlag433, 1952);
LUMO_CHECK_PRIVATE(modelFlag434, 1956);
LUMO_CHECK_PRIVATE(delayedHour, 1960);
LUMO_CHECK_PRIVATE(delayedMinute, 1962);
LUMO_CHECK_PRIVATE(reduceImageResolution, 1964);
LUMO_CHECK_PRIVATE(parkedColorMode, 1968);
LUMO_CHECK_PRIVATE(parkedColorCorrectionMode, 1970);
LUMO_CHECK_PRIVATE(parkedColorCorrectionPreset, 1972);
LUMO_CHECK_PRIVATE(reserved1974, 1974);
LUMO_CHECK_PRIVATE(jobMonitorOn, 1976);
LUMO_CHECK_PRIVATE(reserved1980, 1980);
LUMO_CHECK_PRIVATE(jobClientId, 1984);
LUMO_CHECK_PRIVATE(reserved2033, 2033);
#undef LUMO_CHECK_PRIVATE
// Covers what the offset checks cannot, the length of the last field: 2040 - 2033 = 7 bytes. As
// 1820 is even, two-byte packing adds no padding at the end.
static_assert(sizeof(PrivateDevmode) == kPrivateDevmodeSize);
static_assert(sizeof(DriverDevmode) == kDriverDevmodeSize);
// Holds only while the platform's DEVMODEW is exactly 220 bytes long. The field checks above take
// that number for granted, so this line is what ties them to the real structure.
static_assert(offsetof(DriverDevmode, dmPrivate) == kPublicDevmodeSize);

// Offset of a private field from the start of the whole DEVMODE.
#define LUMO_PRIVATE_OFFSET(member) (::lumo::core::kPublicDevmodeSize + offsetof(::lumo::core::PrivateDevmode, member))

// The address of the private part of a DEVMODE, null for a null DEVMODE.
PrivateDevmode* GetPrivateDevmode(DEVMODEW* devmode);
// Chosen for a DEVMODE the caller may only read; the result stays const, so the private part
// cannot be changed through it.
const PrivateDevmode* GetPrivateDevmode(const DEVMODEW* devmode);
// The size of the private part: 1820.
WORD GetPrivateDevmodeSize();

}  // namespace lumo::core
