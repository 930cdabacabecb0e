// The spooler's built-in forms: one per paper code 1-118, listed first and in paper-code order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "win32/spooler.h"

namespace lumo::platform::detail {

struct BuiltinForm {
  std::int32_t paperCode;
  std::u16string_view name;
  std::int32_t width;   // 1/1000 mm
  std::int32_t length;  // 1/1000 mm
};

// 1/1000 mm from inches given in 1/1000 inch, exactly (25.4 mm per inch).
constexpr std::int32_t FromMilliInch(std::int32_t milliInch) { return milliInch * 254 / 10; }
constexpr std::int32_t FromMm(std::int32_t mm) { return mm * 1000; }

inline constexpr std::array<BuiltinForm, DMPAPER_LAST> kBuiltinForms{{
    {DMPAPER_LETTER, u"Letter", FromMilliInch(8500), FromMilliInch(11000)},
    {DMPAPER_LETTERSMALL, u"Letter Small", FromMilliInch(8500), FromMilliInch(11000)},
    {DMPAPER_TABLOID, u"Tabloid", FromMilliInch(11000), FromMilliInch(17000)},
    {DMPAPER_LEDGER, u"Ledger", FromMilliInch(17000), FromMilliInch(11000)},
    {DMPAPER_LEGAL, u"Legal", FromMilliInch(8500), FromMilliInch(14000)},
    {DMPAPER_STATEMENT, u"Statement", FromMilliInch(5500), FromMilliInch(8500)},
    {DMPAPER_EXECUTIVE, u"Executive", FromMilliInch(7250), FromMilliInch(10500)},
    {DMPAPER_A3, u"A3", FromMm(297), FromMm(420)},
    {DMPAPER_A4, u"A4", FromMm(210), FromMm(297)},
    {DMPAPER_A4SMALL, u"A4 Small", FromMm(210), FromMm(297)},
    {DMPAPER_A5, u"A5", FromMm(148), FromMm(210)},
    {DMPAPER_B4, u"B4 (JIS)", FromMm(257), FromMm(364)},
    {DMPAPER_B5, u"B5 (JIS)", FromMm(182), FromMm(257)},
    {DMPAPER_FOLIO, u"Folio", FromMilliInch(8500), FromMilliInch(13000)},
    {DMPAPER_QUARTO, u"Quarto", FromMm(215), FromMm(275)},
    {DMPAPER_10X14, u"10x14", FromMilliInch(10000), FromMilliInch(14000)},
    {DMPAPER_11X17, u"11x17", FromMilliInch(11000), FromMilliInch(17000)},
    {DMPAPER_NOTE, u"Note", FromMilliInch(8500), FromMilliInch(11000)},
    {DMPAPER_ENV_9, u"Envelope #9", FromMilliInch(3875), FromMilliInch(8875)},
    {DMPAPER_ENV_10, u"Envelope #10", FromMilliInch(4125), FromMilliInch(9500)},
    {DMPAPER_ENV_11, u"Envelope #11", FromMilliInch(4500), FromMilliInch(10375)},
    {DMPAPER_ENV_12, u"Envelope #12", FromMilliInch(4750), FromMilliInch(11000)},
    {DMPAPER_ENV_14, u"Envelope #14", FromMilliInch(5000), FromMilliInch(11500)},
    {DMPAPER_CSHEET, u"C size sheet", FromMilliInch(17000), FromMilliInch(22000)},
    {DMPAPER_DSHEET, u"D size sheet", FromMilliInch(22000), FromMilliInch(34000)},
    {DMPAPER_ESHEET, u"E size sheet", FromMilliInch(34000), FromMilliInch(44000)},
    {DMPAPER_ENV_DL, u"Envelope DL", FromMm(110), FromMm(220)},
    {DMPAPER_ENV_C5, u"Envelope C5", FromMm(162), FromMm(229)},
    {DMPAPER_ENV_C3, u"Envelope C3", FromMm(324), FromMm(458)},
    {DMPAPER_ENV_C4, u"Envelope C4", FromMm(229), FromMm(324)},
    {DMPAPER_ENV_C6, u"Envelope C6", FromMm(114), FromMm(162)},
    {DMPAPER_ENV_C65, u"Envelope C65", FromMm(114), FromMm(229)},
    {DMPAPER_ENV_B4, u"Envelope B4", FromMm(250), FromMm(353)},
    {DMPAPER_ENV_B5, u"Envelope B5", FromMm(176), FromMm(250)},
    {DMPAPER_ENV_B6, u"Envelope B6", FromMm(176), FromMm(125)},
    {DMPAPER_ENV_ITALY, u"Envelope", FromMm(110), FromMm(230)},
    {DMPAPER_ENV_MONARCH, u"Envelope Monarch", FromMilliInch(3875), FromMilliInch(7500)},
    {DMPAPER_ENV_PERSONAL, u"6 3/4 Envelope", FromMilliInch(3625), FromMilliInch(6500)},
    {DMPAPER_FANFOLD_US, u"US Std Fanfold", FromMilliInch(14875), FromMilliInch(11000)},
    {DMPAPER_FANFOLD_STD_GERMAN, u"German Std Fanfold", FromMilliInch(8500), FromMilliInch(12000)},
    {DMPAPER_FANFOLD_LGL_GERMAN, u"German Legal Fanfold", FromMilliInch(8500), FromMilliInch(13000)},
    {DMPAPER_ISO_B4, u"B4 (ISO)", FromMm(250), FromMm(353)},
    {DMPAPER_JAPANESE_POSTCARD, u"Japanese Postcard", FromMm(100), FromMm(148)},
    {DMPAPER_9X11, u"9x11", FromMilliInch(9000), FromMilliInch(11000)},
    {DMPAPER_10X11, u"10x11", FromMilliInch(10000), FromMilliInch(11000)},
    {DMPAPER_15X11, u"15x11", FromMilliInch(15000), FromMilliInch(11000)},
    {DMPAPER_ENV_INVITE, u"Envelope Invite", FromMm(220), FromMm(220)},
    // Codes 48 and 49 have no paper; their forms hold the places so that index equals code.
    {DMPAPER_RESERVED_48, u"Reserved48", 1, 1},
    {DMPAPER_RESERVED_49, u"Reserved49", 1, 1},
    {DMPAPER_LETTER_EXTRA, u"Letter Extra", FromMilliInch(9500), FromMilliInch(12000)},
    {DMPAPER_LEGAL_EXTRA, u"Legal Extra", FromMilliInch(9500), FromMilliInch(15000)},
    {DMPAPER_TABLOID_EXTRA, u"Tabloid Extra", FromMilliInch(11690), FromMilliInch(18000)},
    {DMPAPER_A4_EXTRA, u"A4 Extra", FromMilliInch(9270), FromMilliInch(12690)},
    {DMPAPER_LETTER_TRANSVERSE, u"Letter Transverse", FromMilliInch(8500), FromMilliInch(11000)},
    {DMPAPER_A4_TRANSVERSE, u"A4 Transverse", FromMm(210), FromMm(297)},
    {DMPAPER_LETTER_EXTRA_TRANSVERSE, u"Letter Extra Transverse", FromMilliInch(9500), FromMilliInch(12000)},
    {DMPAPER_A_PLUS, u"Super A", FromMm(227), FromMm(356)},
    {DMPAPER_B_PLUS, u"Super B", FromMm(305), FromMm(487)},
    {DMPAPER_LETTER_PLUS, u"Letter Plus", FromMilliInch(8500), FromMilliInch(12690)},
    {DMPAPER_A4_PLUS, u"A4 Plus", FromMm(210), FromMm(330)},
    {DMPAPER_A5_TRANSVERSE, u"A5 Transverse", FromMm(148), FromMm(210)},
    {DMPAPER_B5_TRANSVERSE, u"B5 (JIS) Transverse", FromMm(182), FromMm(257)},
    {DMPAPER_A3_EXTRA, u"A3 Extra", FromMm(322), FromMm(445)},
    {DMPAPER_A5_EXTRA, u"A5 Extra", FromMm(174), FromMm(235)},
    {DMPAPER_B5_EXTRA, u"B5 (ISO) Extra", FromMm(201), FromMm(276)},
    {DMPAPER_A2, u"A2", FromMm(420), FromMm(594)},
    {DMPAPER_A3_TRANSVERSE, u"A3 Transverse", FromMm(297), FromMm(420)},
    {DMPAPER_A3_EXTRA_TRANSVERSE, u"A3 Extra Transverse", FromMm(322), FromMm(445)},
    {DMPAPER_DBL_JAPANESE_POSTCARD, u"Japanese Double Postcard", FromMm(200), FromMm(148)},
    {DMPAPER_A6, u"A6", FromMm(105), FromMm(148)},
    {DMPAPER_JENV_KAKU2, u"Japanese Envelope Kaku #2", FromMm(240), FromMm(332)},
    {DMPAPER_JENV_KAKU3, u"Japanese Envelope Kaku #3", FromMm(216), FromMm(277)},
    {DMPAPER_JENV_CHOU3, u"Japanese Envelope Chou #3", FromMm(120), FromMm(235)},
    {DMPAPER_JENV_CHOU4, u"Japanese Envelope Chou #4", FromMm(90), FromMm(205)},
    {DMPAPER_LETTER_ROTATED, u"Letter Rotated", FromMilliInch(11000), FromMilliInch(8500)},
    {DMPAPER_A3_ROTATED, u"A3 Rotated", FromMm(420), FromMm(297)},
    {DMPAPER_A4_ROTATED, u"A4 Rotated", FromMm(297), FromMm(210)},
    {DMPAPER_A5_ROTATED, u"A5 Rotated", FromMm(210), FromMm(148)},
    {DMPAPER_B4_JIS_ROTATED, u"B4 (JIS) Rotated", FromMm(364), FromMm(257)},
    {DMPAPER_B5_JIS_ROTATED, u"B5 (JIS) Rotated", FromMm(257), FromMm(182)},
    {DMPAPER_JAPANESE_POSTCARD_ROTATED, u"Japanese Postcard Rotated", FromMm(148), FromMm(100)},
    {DMPAPER_DBL_JAPANESE_POSTCARD_ROTATED, u"Double Japan Postcard Rotated", FromMm(148), FromMm(200)},
    {DMPAPER_A6_ROTATED, u"A6 Rotated", FromMm(148), FromMm(105)},
    {DMPAPER_JENV_KAKU2_ROTATED, u"Japan Envelope Kaku #2 Rotated", FromMm(332), FromMm(240)},
    {DMPAPER_JENV_KAKU3_ROTATED, u"Japan Envelope Kaku #3 Rotated", FromMm(277), FromMm(216)},
    {DMPAPER_JENV_CHOU3_ROTATED, u"Japan Envelope Chou #3 Rotated", FromMm(235), FromMm(120)},
    {DMPAPER_JENV_CHOU4_ROTATED, u"Japan Envelope Chou #4 Rotated", FromMm(205), FromMm(90)},
    {DMPAPER_B6_JIS, u"B6 (JIS)", FromMm(128), FromMm(182)},
    {DMPAPER_B6_JIS_ROTATED, u"B6 (JIS) Rotated", FromMm(182), FromMm(128)},
    {DMPAPER_12X11, u"12x11", FromMilliInch(12000), FromMilliInch(11000)},
    {DMPAPER_JENV_YOU4, u"Japan Envelope You #4", FromMm(105), FromMm(235)},
    {DMPAPER_JENV_YOU4_ROTATED, u"Japan Envelope You #4 Rotated", FromMm(235), FromMm(105)},
    {DMPAPER_P16K, u"PRC 16K", FromMm(146), FromMm(215)},
    {DMPAPER_P32K, u"PRC 32K", FromMm(97), FromMm(151)},
    {DMPAPER_P32KBIG, u"PRC 32K(Big)", FromMm(97), FromMm(151)},
    {DMPAPER_PENV_1, u"PRC Envelope #1", FromMm(102), FromMm(165)},
    {DMPAPER_PENV_2, u"PRC Envelope #2", FromMm(102), FromMm(176)},
    {DMPAPER_PENV_3, u"PRC Envelope #3", FromMm(125), FromMm(176)},
    {DMPAPER_PENV_4, u"PRC Envelope #4", FromMm(110), FromMm(208)},
    {DMPAPER_PENV_5, u"PRC Envelope #5", FromMm(110), FromMm(220)},
    {DMPAPER_PENV_6, u"PRC Envelope #6", FromMm(120), FromMm(230)},
    {DMPAPER_PENV_7, u"PRC Envelope #7", FromMm(160), FromMm(230)},
    {DMPAPER_PENV_8, u"PRC Envelope #8", FromMm(120), FromMm(309)},
    {DMPAPER_PENV_9, u"PRC Envelope #9", FromMm(229), FromMm(324)},
    {DMPAPER_PENV_10, u"PRC Envelope #10", FromMm(324), FromMm(458)},
    {DMPAPER_P16K_ROTATED, u"PRC 16K Rotated", FromMm(215), FromMm(146)},
    {DMPAPER_P32K_ROTATED, u"PRC 32K Rotated", FromMm(151), FromMm(97)},
    {DMPAPER_P32KBIG_ROTATED, u"PRC 32K(Big) Rotated", FromMm(151), FromMm(97)},
    {DMPAPER_PENV_1_ROTATED, u"PRC Envelope #1 Rotated", FromMm(165), FromMm(102)},
    {DMPAPER_PENV_2_ROTATED, u"PRC Envelope #2 Rotated", FromMm(176), FromMm(102)},
    {DMPAPER_PENV_3_ROTATED, u"PRC Envelope #3 Rotated", FromMm(176), FromMm(125)},
    {DMPAPER_PENV_4_ROTATED, u"PRC Envelope #4 Rotated", FromMm(208), FromMm(110)},
    {DMPAPER_PENV_5_ROTATED, u"PRC Envelope #5 Rotated", FromMm(220), FromMm(110)},
    {DMPAPER_PENV_6_ROTATED, u"PRC Envelope #6 Rotated", FromMm(230), FromMm(120)},
    {DMPAPER_PENV_7_ROTATED, u"PRC Envelope #7 Rotated", FromMm(230), FromMm(160)},
    {DMPAPER_PENV_8_ROTATED, u"PRC Envelope #8 Rotated", FromMm(309), FromMm(120)},
    {DMPAPER_PENV_9_ROTATED, u"PRC Envelope #9 Rotated", FromMm(324), FromMm(229)},
    {DMPAPER_PENV_10_ROTATED, u"PRC Envelope #10 Rotated", FromMm(458), FromMm(324)},
}};

// The table is indexed by paper code: entry i holds code i + 1.
constexpr bool BuiltinFormsInCodeOrder() {
  for (std::size_t i = 0; i < kBuiltinForms.size(); ++i) {
    if (kBuiltinForms[i].paperCode != static_cast<std::int32_t>(i + 1)) return false;
  }
  return true;
}
static_assert(BuiltinFormsInCodeOrder());
static_assert(kBuiltinForms[DMPAPER_LETTER - 1].width == 215900 && kBuiltinForms[DMPAPER_LETTER - 1].length == 279400);
static_assert(kBuiltinForms[DMPAPER_A4 - 1].width == 210000 && kBuiltinForms[DMPAPER_A4 - 1].length == 297000);
static_assert(kBuiltinForms[DMPAPER_ENV_10 - 1].width == 104775 && kBuiltinForms[DMPAPER_ENV_10 - 1].length == 241300);

}  // namespace lumo::platform::detail
