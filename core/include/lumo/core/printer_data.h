// The PrinterData block: the settings of one printer, 1,732 bytes, stored by the spooler as a
// chunked blob and read by both driver libraries, so its layout is a binary format.
#pragma once

#include <cstddef>

#include "win32/base.h"

namespace lumo::core {

// BuildDefaultSettings clears exactly this many bytes, so a block passed to it must have room for
// all of them. The assertion at the end ties the number to the struct.
inline constexpr std::size_t kPrinterDataSize = 1732;
inline constexpr WORD kPrinterDataFormat = 0x301;
inline constexpr WORD kPrinterDataVersion = 0x1102;

#pragma pack(push, 2)

// Every DWORD here already falls on a multiple of four, so packing to 2 moves no member; it lowers
// the alignment of the whole block to two bytes. The reserved members hold places in the stored
// layout, so a new field has to be carved out of one of them without shifting what follows.
struct PrinterData {
  WORD size;                          // 0, setting 1048
  WORD format;                        // 2, setting 1059
  WORD version;                       // 4, setting 1049
  WORD reserved6;
  // For 769-798 the bit is the id minus 769, so 770 is bit 1. Id 800 fits the same rule with bit
  // 31, while 801 takes bit 30, which the rule would give to 799.
  DWORD installedOptionBits;          // 8, settings 769-798 (bits 0-29), 801 (bit 30), 800 (bit 31)
  DWORD reserved12;
  WORD accountMode;                   // 16, setting 1051
  WORD printerValue1067;              // 18
  // 33 UTF-16 units take 66 bytes, which puts the next member at 20 + 66 = 86. With a terminator
  // stored, 32 units remain for text.
  WCHAR accountUserName[33];          // 20, setting 1027
  BYTE reserved86[468];
  WCHAR printerText1068[33];          // 554
  BYTE reserved620[260];
  DWORD emfSpoolingAllowed;           // 880, setting 1028
  WORD printerValue1029;              // 884
  WORD paperFeedDirection;            // 886, setting 1030
  WORD errorReport;                   // 888, setting 1031
  WORD printerValue1032;              // 890
  WORD jcrqOn;                        // 892, setting 1061
  BYTE reserved894[6];
  WORD forceGrayscale;                // 900, setting 1063
  WCHAR jcrqText[130];                // 902, setting 1065
  // Fills the two bytes after the text, which ends at 902 + 260 = 1162. Under 2-byte packing the
  // compiler adds no padding there, so without this word the next DWORD would start at 1162
  // instead of 1164.
  WORD reserved1162;
  DWORD imageAdaptOff;                // 1164, setting 1066
  WORD fastPrint;                     // 1168, setting 1069
  WORD printerValue1070;              // 1170
  DWORD jobMonitorEnabled;            // 1172, setting 1025
  // The five custom size arrays run in parallel: one index is one paper. Index 0 joins settings
  // 1033, 1038, 1043, 1082 and 1087, and index 4 joins 1037, 1042, 1047, 1086 and 1091.
  WORD customSizeWidth[5];            // 1176, settings 1033-1037 (0.1 mm)
  WORD customSizeLength[5];           // 1186, settings 1038-1042 (0.1 mm)
  // Each name has a stride of 30 bytes, so the name at index 2 starts at 1196 + 60 = 1256.
  WCHAR customSizeName[5][15];        // 1196, settings 1043-1047
  WORD reserved1346;
  // A micron value is 100 times the 0.1 mm value: 2100 becomes 210000, which no longer fits a
  // WORD.
  DWORD customSizeWidthMicrons[5];    // 1348, settings 1082-1086
  DWORD customSizeLengthMicrons[5];   // 1368, settings 1087-1091
  WORD customSizeUnit;                // 1388, setting 1092
  WORD reserved1390;
  DWORD optionsFromDevice;            // 1392, setting 1093
  WCHAR deviceIdText[33];             // 1396, setting 1094
  WCHAR accountUserName2[33];         // 1462, setting 1095
  // Copying the block copies the protected form. Code that needs the clear text has to go through
  // get by id, whose kPassword access converts it.
  WCHAR accountPassword[33];          // 1528, setting 1096: held protected, never in clear
  WORD printerValue1097;              // 1594
  WCHAR printerText1118[33];          // 1596
  WCHAR printerText1119[33];          // 1662
  BYTE reserved1728[4];
};

#pragma pack(pop)

// A member that moves stops the build, with its name as the message.
#define LUMO_CHECK_PRINTER_DATA(member, at) static_assert(offsetof(PrinterData, member) == (at), #member)
LUMO_CHECK_PRINTER_DATA(size, 0);
LUMO_CHECK_PRINTER_DATA(format, 2);
LUMO_CHECK_PRINTER_DATA(version, 4);
LUMO_CHECK_PRINTER_DATA(reserved6, 6);
LUMO_CHECK_PRINTER_DATA(installedOptionBits, 8);
LUMO_CHECK_PRINTER_DATA(reserved12, 12);
LUMO_CHECK_PRINTER_DATA(accountMode, 16);
LUMO_CHECK_PRINTER_DATA(printerValue1067, 18);
LUMO_CHECK_PRINTER_DATA(accountUserName, 20);
LUMO_CHECK_PRINTER_DATA(reserved86, 86);
LUMO_CHECK_PRINTER_DATA(printerText1068, 554);
LUMO_CHECK_PRINTER_DATA(reserved620, 620);
LUMO_CHECK_PRINTER_DATA(emfSpoolingAllowed, 880);
LUMO_CHECK_PRINTER_DATA(printerValue1029, 884);
LUMO_CHECK_PRINTER_DATA(paperFeedDirection, 886);
LUMO_CHECK_PRINTER_DATA(errorReport, 888);
LUMO_CHECK_PRINTER_DATA(printerValue1032, 890);
LUMO_CHECK_PRINTER_DATA(jcrqOn, 892);
LUMO_CHECK_PRINTER_DATA(reserved894, 894);
LUMO_CHECK_PRINTER_DATA(forceGrayscale, 900);
LUMO_CHECK_PRINTER_DATA(jcrqText, 902);
LUMO_CHECK_PRINTER_DATA(reserved1162, 1162);
LUMO_CHECK_PRINTER_DATA(imageAdaptOff, 1164);
LUMO_CHECK_PRINTER_DATA(fastPrint, 1168);
LUMO_CHECK_PRINTER_DATA(printerValue1070, 1170);
LUMO_CHECK_PRINTER_DATA(jobMonitorEnabled, 1172);
LUMO_CHECK_PRINTER_DATA(customSizeWidth, 1176);
LUMO_CHECK_PRINTER_DATA(customSizeLength, 1186);
LUMO_CHECK_PRINTER_DATA(customSizeName, 1196);
LUMO_CHECK_PRINTER_DATA(reserved1346, 1346);
LUMO_CHECK_PRINTER_DATA(customSizeWidthMicrons, 1348);
LUMO_CHECK_PRINTER_DATA(customSizeLengthMicrons, 1368);
LUMO_CHECK_PRINTER_DATA(customSizeUnit, 1388);
LUMO_CHECK_PRINTER_DATA(reserved1390, 1390);
LUMO_CHECK_PRINTER_DATA(optionsFromDevice, 1392);
LUMO_CHECK_PRINTER_DATA(deviceIdText, 1396);
LUMO_CHECK_PRINTER_DATA(accountUserName2, 1462);
LUMO_CHECK_PRINTER_DATA(accountPassword, 1528);
LUMO_CHECK_PRINTER_DATA(printerValue1097, 1594);
LUMO_CHECK_PRINTER_DATA(printerText1118, 1596);
LUMO_CHECK_PRINTER_DATA(printerText1119, 1662);
LUMO_CHECK_PRINTER_DATA(reserved1728, 1728);
#undef LUMO_CHECK_PRINTER_DATA
// The offset checks fix where members start; this one also catches growth after the last start,
// 1728 + 4 = 1732.
static_assert(sizeof(PrinterData) == kPrinterDataSize);

}  // namespace lumo::core
