// The place of every setting id in the DEVMODE or the PrinterData: one table indexed by id,
// built at compile time from the layouts so that the two cannot drift apart.
#include <array>
#include <cstddef>

#include "lumo/core/settings.h"

namespace lumo::core {
namespace {

using A = SettingAccess;
using S = SettingStore;

// The cast would silently cut an offset above 65535, so both records have to stay below 64 KB.
constexpr WORD Pub(std::size_t offset) { return static_cast<WORD>(offset); }
// The three macros turn a member name into its byte offset, so moving a member in its structure
// moves the setting with it and no number here needs a change.
#define PUB(member) Pub(offsetof(DEVMODEW, member))
// This offset must count from the start of the whole DEVMODEW and not from the private part,
// because the get and set functions add it to the DEVMODEW pointer.
#define PRV(member) static_cast<WORD>(LUMO_PRIVATE_OFFSET(member))
#define PRD(member) static_cast<WORD>(offsetof(PrinterData, member))

// Flags count as 4 bytes here, like the 32-bit numbers. The result is what a kField get copies and
// the exact size a set demands, so a member's real size has to agree with the type its row names.
// Text rows state their capacity instead.
constexpr WORD WidthOf(WORD type) {
  return (type == kSettingInt16 || type == kSettingUInt16) ? 2 : 4;
}

// Pairs an id with its place, because kRows skips ids and so cannot be indexed by them;
// BuildPlaceTable spreads the rows out into the table that can.
struct Row {
  SettingId id;
  SettingPlace place;
};

// A plain number in the DEVMODE. Its width follows from the type, so a row cannot give the two in
// conflict. The last 0 is the bit position, which kField access does not use.
constexpr Row Dm(SettingId id, WORD offset, WORD type) {
  return {id, {S::kDevmode, A::kField, type, offset, WidthOf(type), 0}};
}
// The capacity is in bytes and includes the terminator, so 64 stands for at most 31 characters. It
// is written by hand in the rows and not taken from the member, so resizing a text member means
// changing its row too; a number that is too large would let SetText write into the next field.
constexpr Row DmText(SettingId id, WORD offset, WORD capacity) {
  return {id, {S::kDevmode, A::kText, kSettingText, offset, capacity, 0}};
}
// The offset counts from the start of PrinterData, so it takes PRD members; a PUB or PRV offset
// would compile here and point to an unrelated field.
constexpr Row Pd(SettingId id, WORD offset, WORD type) {
  return {id, {S::kPrinterData, A::kField, type, offset, WidthOf(type), 0}};
}
// The capacity follows the same rule as in DmText: 30 bytes hold 14 characters and the terminator,
// and the number must be kept equal to the member's size by hand.
constexpr Row PdText(SettingId id, WORD offset, WORD capacity) {
  return {id, {S::kPrinterData, A::kText, kSettingText, offset, capacity, 0}};
}

// Short names that keep each row on one line. The type chosen in a row is also the one a caller
// must pass to SetSetting, which refuses another type even when the width is the same.
constexpr WORD kF = kSettingFlag32;
constexpr WORD kI16 = kSettingInt16;
constexpr WORD kU16 = kSettingUInt16;
constexpr WORD kI32 = kSettingInt32;
constexpr WORD kU32 = kSettingUInt32;

// Every id with a field of its own; bit settings and colour balance levels are added below.
constexpr Row kRows[] = {
    DmText(1, PUB(dmDeviceName), 64),
    Dm(2, PUB(dmSpecVersion), kU16),
    Dm(3, PUB(dmDriverVersion), kU16),
    Dm(4, PUB(dmSize), kU16),
    Dm(5, PUB(dmDriverExtra), kU16),
    Dm(6, PUB(dmFields), kU32),
    Dm(7, PUB(dmOrientation), kI16),
    Dm(8, PUB(dmPaperSize), kI16),
    Dm(9, PUB(dmPaperLength), kI16),
    Dm(10, PUB(dmPaperWidth), kI16),
    Dm(11, PUB(dmScale), kI16),
    Dm(12, PUB(dmCopies), kI16),
    Dm(13, PUB(dmDefaultSource), kI16),
    {14, {S::kDevmode, A::kResolutionPair, kU32, PUB(dmPrintQuality), 4, 0}},
    Dm(15, PUB(dmColor), kI16),
    Dm(16, PUB(dmDuplex), kI16),
    Dm(17, PUB(dmTTOption), kI16),
    {18, {S::kDevmode, A::kCollate, kF, PUB(dmCollate), 2, 0}},
    DmText(19, PUB(dmFormName), 64),
    Dm(20, PUB(dmPrintQuality), kI16),
    Dm(21, PUB(dmYResolution), kI16),
    Dm(22, PUB(dmICMMethod), kU32),
    Dm(23, PUB(dmICMIntent), kU32),
    Dm(24, PUB(dmMediaType), kU32),
    Dm(25, PUB(dmDitherType), kU32),

    Dm(257, PRV(privateVersion), kU16),
    DmText(258, PRV(modelName), 64),
    Dm(259, PRV(rotate180), kF),
    Dm(260, PRV(modelFlag260), kF),
    Dm(261, PRV(outputPaperSize), kU16),
    Dm(262, PRV(zoomOn), kF),
    Dm(263, PRV(nupCode), kU16),
    Dm(264, PRV(paperSource), kU16),
    Dm(265, PRV(outputTray), kU16),
    Dm(266, PRV(modelFlag266), kF),
    Dm(267, PRV(paperType), kU16),
    Dm(268, PRV(bindingEdge), kU16),
    Dm(269, PRV(bindingMarginFront), kU16),
    Dm(270, PRV(bindingMarginBack), kU16),
    Dm(271, PRV(bindingShrinksArea), kF),
    Dm(273, PRV(slipSheet), kF),
    Dm(274, PRV(slipSheetTray), kU16),
    Dm(275, PRV(colorMode), kU16),
    Dm(276, PRV(resolutionMode), kU16),
    Dm(277, PRV(colorCorrectionPreset), kU16),
    Dm(278, PRV(adjustClassShown), kU16),
    Dm(279, PRV(colorAdjustMask), kU32),
    Dm(281, PRV(brightness[0]), kI16),
    Dm(282, PRV(brightness[1]), kI16),
    Dm(283, PRV(brightness[2]), kI16),
    Dm(284, PRV(brightnessAll), kI16),
    Dm(285, PRV(saturation[0]), kI16),
    Dm(286, PRV(saturation[1]), kI16),
    Dm(287, PRV(saturation[2]), kI16),
    Dm(288, PRV(saturationAll), kI16),
    Dm(289, PRV(contrast[0]), kI16),
    Dm(290, PRV(contrast[1]), kI16),
    Dm(291, PRV(contrast[2]), kI16),
    Dm(292, PRV(contrastAll), kI16),
    Dm(294, PRV(balanceColorShown), kU16),
    Dm(295, PRV(colorBalanceOn), kF),
    Dm(308, PRV(colorMatchingSource), kU16),
    Dm(309, PRV(colorTemperature), kU16),
    Dm(310, PRV(gamma), kU16),
    Dm(311, PRV(iccProfile1On), kF),
    Dm(312, PRV(iccProfile2On), kF),
    Dm(313, PRV(iccProfile2SameAs1), kF),
    DmText(314, PRV(iccProfilePath2), 258),
    DmText(315, PRV(iccProfilePath1), 258),
    Dm(316, PRV(textGrayWhenNeutral), kF),
    Dm(317, PRV(modelFlag317), kF),
    Dm(318, PRV(textBlackInGrayscale), kF),
    Dm(319, PRV(graphicsGrayWhenNeutral), kF),
    Dm(320, PRV(modelFlag320), kF),
    Dm(321, PRV(graphicsBlackInGrayscale), kF),
    Dm(322, PRV(autoImageCorrection), kU16),
    Dm(323, PRV(irec), kF),
    Dm(324, PRV(modelFlag324), kF),
    Dm(325, PRV(modelFlag325), kF),
    Dm(326, PRV(modelFlag326), kF),
    Dm(327, PRV(economode), kF),
    Dm(328, PRV(modelFlag328), kF),
    Dm(329, PRV(trueTypeMode), kU16),
    Dm(330, PRV(adjustPerClass), kF),
    Dm(331, PRV(jobMonitorOn), kF),
    Dm(332, PRV(zoomPercent), kU16),
    Dm(333, PRV(colorCorrectionMode), kU16),
    Dm(334, PRV(collateCopies), kF),
    Dm(335, PRV(sheetOrientation), kU16),
    Dm(336, PRV(privateFormat), kU16),
    Dm(337, PRV(trueTypeAsBitmap), kF),
    Dm(341, PRV(layoutMode), kU16),
    Dm(342, PRV(gridColumns), kU16),
    Dm(343, PRV(gridRows), kU16),
    Dm(344, PRV(gridOrder), kU16),
    Dm(345, PRV(gridOrientation), kU16),
    Dm(352, PRV(repeatCount), kU16),
    Dm(353, PRV(modelValue353), kU16),
    Dm(354, PRV(modelFlag354), kF),
    Dm(355, PRV(stampFrame), kU16),
    Dm(356, PRV(stamp2Frame), kU16),
    {357, {S::kDevmode, A::kAnsiText, kSettingText, PRV(jobClientId), 49, 0}},
    DmText(358, PRV(stampText), 130),
    Dm(359, PRV(stampFirstPageOnly), kF),
    DmText(360, PRV(stampFace), 128),
    Dm(361, PRV(stampSize), kU16),
    Dm(362, PRV(stampStyle), kU16),
    Dm(363, PRV(stampAngle), kI16),
    Dm(364, PRV(stampOffsetX), kI32),
    Dm(365, PRV(stampOffsetY), kI32),
    Dm(366, PRV(stampSelection), kU16),
    Dm(367, PRV(stampSeeThrough), kF),
    Dm(369, PRV(stampColor), kU32),
    Dm(370, PRV(stampCustomColor), kU32),
    Dm(371, PRV(stampCentered), kF),
    DmText(372, PRV(stamp2Text), 130),
    Dm(373, PRV(stamp2FirstPageOnly), kF),
    DmText(374, PRV(stamp2Face), 128),
    Dm(375, PRV(stamp2Size), kU16),
    Dm(376, PRV(stamp2Style), kU16),
    Dm(377, PRV(stamp2Angle), kI16),
    Dm(378, PRV(stamp2OffsetX), kI32),
    Dm(379, PRV(stamp2OffsetY), kI32),
    Dm(380, PRV(stamp2Color), kU32),
    Dm(381, PRV(stamp2Centered), kF),
    Dm(382, PRV(bindingMarginUnit), kU16),
    Dm(383, PRV(stamp2SeeThrough), kF),
    Dm(384, PRV(colorShiftA[0]), kI16),
    Dm(385, PRV(colorShiftA[1]), kI16),
    Dm(386, PRV(colorShiftA[2]), kI16),
    Dm(387, PRV(colorShiftAAll), kI16),
    Dm(388, PRV(colorShiftB[0]), kI16),
    Dm(389, PRV(colorShiftB[1]), kI16),
    Dm(390, PRV(colorShiftB[2]), kI16),
    Dm(391, PRV(colorShiftBAll), kI16),
    Dm(392, PRV(colorShiftC[0]), kI16),
    Dm(393, PRV(colorShiftC[1]), kI16),
    Dm(394, PRV(colorShiftC[2]), kI16),
    Dm(395, PRV(colorShiftCAll), kI16),
    Dm(396, PRV(slipSheetKind), kU16),
    Dm(397, PRV(modelValue397), kU16),
    Dm(398, PRV(bindingMarginFrontMicrons), kU32),
    Dm(399, PRV(bindingMarginBackMicrons), kU32),
    Dm(400, PRV(stampColorChoice), kU32),
    Dm(401, PRV(stamp2ColorChoice), kU32),
    Dm(402, PRV(stamp2CustomColor), kU32),
    Dm(403, PRV(privateValue403), kU16),
    Dm(404, PRV(stampFourCorners), kF),
    Dm(405, PRV(stamp2FourCorners), kF),
    Dm(406, PRV(jobOffset), kU16),
    Dm(407, PRV(staple), kU16),
    Dm(408, PRV(frontCover), kU16),
    Dm(409, PRV(frontCoverTray), kU16),
    Dm(410, PRV(faxResolution), kU16),
    Dm(411, PRV(faxReport), kU16),
    Dm(412, PRV(faxHeader), kF),
    Dm(413, PRV(printType), kU16),
    Dm(414, PRV(bannerSheet), kU16),
    DmText(415, PRV(privateText415), 66),
    Dm(416, PRV(posterSize), kU16),
    Dm(417, PRV(posterCropMarks), kF),
    Dm(418, PRV(bookletBinding), kU16),
    Dm(419, PRV(bookletSubsetOn), kF),
    Dm(420, PRV(bookletSubsetSheets), kU16),
    Dm(421, PRV(bookletGutterOn), kF),
    Dm(422, PRV(modelFlag422), kF),
    Dm(423, PRV(bookletGutter), kU16),
    Dm(426, PRV(modelValue426), kU16),
    Dm(427, PRV(resolutionEnhancement), kF),
    DmText(428, PRV(holdUserName), 50),
    Dm(429, PRV(holdJobNameMode), kU16),
    DmText(430, PRV(holdJobName), 66),
    DmText(431, PRV(holdPasscode), 10),
    Dm(432, PRV(extendedPrintArea), kF),
    Dm(433, PRV(modelFlag433), kF),
    Dm(434, PRV(modelFlag434), kF),
    Dm(435, PRV(delayedHour), kU16),
    Dm(436, PRV(delayedMinute), kU16),
    Dm(437, PRV(reduceImageResolution), kF),
    Dm(544, PRV(jpegCompression), kU16),

    Pd(1025, PRD(jobMonitorEnabled), kF),
    PdText(1027, PRD(accountUserName), 66),
    Pd(1028, PRD(emfSpoolingAllowed), kF),
    Pd(1029, PRD(printerValue1029), kU16),
    Pd(1030, PRD(paperFeedDirection), kU16),
    Pd(1031, PRD(errorReport), kU16),
    Pd(1032, PRD(printerValue1032), kU16),
    Pd(1033, PRD(customSizeWidth[0]), kU16),
    Pd(1034, PRD(customSizeWidth[1]), kU16),
    Pd(1035, PRD(customSizeWidth[2]), kU16),
    Pd(1036, PRD(customSizeWidth[3]), kU16),
    Pd(1037, PRD(customSizeWidth[4]), kU16),
    Pd(1038, PRD(customSizeLength[0]), kU16),
    Pd(1039, PRD(customSizeLength[1]), kU16),
    Pd(1040, PRD(customSizeLength[2]), kU16),
    Pd(1041, PRD(customSizeLength[3]), kU16),
    Pd(1042, PRD(customSizeLength[4]), kU16),
    PdText(1043, PRD(customSizeName[0]), 30),
    PdText(1044, PRD(customSizeName[1]), 30),
    PdText(1045, PRD(customSizeName[2]), 30),
    PdText(1046, PRD(customSizeName[3]), 30),
    PdText(1047, PRD(customSizeName[4]), 30),
    Pd(1048, PRD(size), kU16),
    Pd(1049, PRD(version), kU16),
    Pd(1051, PRD(accountMode), kU16),
    Pd(1059, PRD(format), kU16),
    Pd(1061, PRD(jcrqOn), kU16),
    Pd(1063, PRD(forceGrayscale), kU16),
    PdText(1065, PRD(jcrqText), 260),
    Pd(1066, PRD(imageAdaptOff), kF),
    Pd(1067, PRD(printerValue1067), kU16),
    PdText(1068, PRD(printerText1068), 66),
    Pd(1069, PRD(fastPrint), kU16),
    Pd(1070, PRD(printerValue1070), kU16),
    Pd(1082, PRD(customSizeWidthMicrons[0]), kU32),
    Pd(1083, PRD(customSizeWidthMicrons[1]), kU32),
    Pd(1084, PRD(customSizeWidthMicrons[2]), kU32),
    Pd(1085, PRD(customSizeWidthMicrons[3]), kU32),
    Pd(1086, PRD(customSizeWidthMicrons[4]), kU32),
    Pd(1087, PRD(customSizeLengthMicrons[0]), kU32),
    Pd(1088, PRD(customSizeLengthMicrons[1]), kU32),
    Pd(1089, PRD(customSizeLengthMicrons[2]), kU32),
    Pd(1090, PRD(customSizeLengthMicrons[3]), kU32),
    Pd(1091, PRD(customSizeLengthMicrons[4]), kU32),
    Pd(1092, PRD(customSizeUnit), kU16),
    Pd(1093, PRD(optionsFromDevice), kF),
    PdText(1094, PRD(deviceIdText), 66),
    PdText(1095, PRD(accountUserName2), 66),
    {1096, {S::kPrinterData, A::kPassword, kSettingText, PRD(accountPassword), 66, 0}},
    Pd(1097, PRD(printerValue1097), kU16),
    PdText(1118, PRD(printerText1118), 66),
    PdText(1119, PRD(printerText1119), 66),
};

#undef PUB
#undef PRV
#undef PRD

using PlaceTable = std::array<SettingPlace, kMaxSettingId + 1>;

// An entry counts as free while its access is kNone, so this depends on a value-initialised
// SettingPlace having that access. An id above kMaxSettingId fails the build too, since indexing
// outside the array is not allowed in a constant expression.
constexpr void Put(PlaceTable& table, SettingId id, const SettingPlace& place) {
  // Two rows for one id would be a slip in the rows above; fail the build.
  if (table[id].access != A::kNone) throw "setting id placed twice";
  table[id] = place;
}

// Starts with a table in which no id is known, enters the rows, then adds the settings that follow
// a numeric pattern: single bits and colour balance levels. An id that none of these steps reaches
// stays unknown. The order of the steps does not matter, because Put refuses a second place for an
// id.
constexpr PlaceTable BuildPlaceTable() {
  PlaceTable table{};
  for (const Row& row : kRows) Put(table, row.id, row.place);
  // The debug flags are two neighbouring 32-bit words, the second one 4 bytes after the first.
  const WORD debug0 = static_cast<WORD>(LUMO_PRIVATE_OFFSET(debugFlagWords));
  for (int n = 0; n < 32; ++n) {
    const BYTE bit = static_cast<BYTE>(n);
    // The three groups run on without a gap: 448 to 479 for the first debug word, 480 to 511 for
    // the second and 512 to 543 for the private flag word. Id 485, for instance, is bit 5 of the
    // second debug word. The next id, 544, already has a row of its own, so a fourth group could
    // not follow here.
    Put(table, static_cast<SettingId>(448 + n), {S::kDevmode, A::kBit, kF, debug0, 4, bit});
    Put(table, static_cast<SettingId>(480 + n), {S::kDevmode, A::kBit, kF, static_cast<WORD>(debug0 + 4), 4, bit});
    Put(table, static_cast<SettingId>(512 + n),
        {S::kDevmode, A::kBit, kF, static_cast<WORD>(LUMO_PRIVATE_OFFSET(privateFlagWord)), 4, bit});
  }
  const WORD options = static_cast<WORD>(offsetof(PrinterData, installedOptionBits));
  // Ids 769 to 798 take bits 0 to 29, so id 774 is bit 5. The loop stops there because the two top
  // bits do not both follow this pattern.
  for (int n = 0; n < 30; ++n) {
    Put(table, static_cast<SettingId>(769 + n), {S::kPrinterData, A::kBit, kF, options, 4, static_cast<BYTE>(n)});
  }
  // Id 800 is bit 31, as 769 + 31 would give, but bit 30 belongs to id 801, and id 799 stays
  // unknown. Running the loop up to 32 would therefore make 799 a known id and place 800 twice.
  Put(table, 800, {S::kPrinterData, A::kBit, kF, options, 4, 31});
  Put(table, 801, {S::kPrinterData, A::kBit, kF, options, 4, 30});
  // Colour balance: three one-byte levels of each colorant word, cyan, magenta, yellow, black.
  const WORD balance = static_cast<WORD>(LUMO_PRIVATE_OFFSET(balanceWords));
  // Each colorant has a 32-bit word of its own, of which the lower three bytes are levels. The top
  // byte belongs to no setting, and a set of a level leaves it as it was.
  for (int colorant = 0; colorant < 4; ++colorant) {
    for (int level = 0; level < 3; ++level) {
      // The ids run through the levels of one colorant before going on to the next, from 296 to
      // 307. Magenta is colorant 1, so its last level is 296 + 3 + 2 = 301, found in the word at
      // balance + 4 from bit 16 on.
      Put(table, static_cast<SettingId>(296 + 3 * colorant + level),
          {S::kDevmode, A::kBalanceLevel, kU32, static_cast<WORD>(balance + 4 * colorant), 4,
           static_cast<BYTE>(8 * level)});
    }
  }
  return table;
}

// Being constexpr, the table must be worked out during the build, which is what turns the throw in
// Put into a build error. It also means that the table is ready before any code runs, so static
// initialisers elsewhere may use it.
constexpr PlaceTable kPlaces = BuildPlaceTable();

// Counts the entries with an access kind, so an id that was left out shows up here just as one too
// many does; Put by itself notices duplicates but not gaps.
constexpr std::size_t CountKnown() {
  std::size_t n = 0;
  for (const SettingPlace& place : kPlaces) n += place.access != A::kNone ? 1 : 0;
  return n;
}
// The sum is 232 rows, 96 debug and private flag bits, 32 option bits and 12 balance levels, which
// makes 372. Adding or removing a setting means changing kKnownSettingCount along with it.
static_assert(CountKnown() == kKnownSettingCount, "the ids that exist are exactly 372");

// A named constant and not a temporary, because GetSettingPlace returns a reference that has to
// stay valid after the call.
constexpr SettingPlace kUnknownPlace{};

}  // namespace

// Takes any id, so callers need no range check of their own. Ids above the table and gaps within
// it look alike: both give a place with access kNone, which callers must test before they use the
// offset. The reference stays valid for the whole run.
const SettingPlace& GetSettingPlace(SettingId id) {
  return id <= kMaxSettingId ? kPlaces[id] : kUnknownPlace;
}

// Tells whether the id has a place in the table, not whether the store it needs is at hand;
// HasSettingStore answers that.
bool IsKnownSetting(SettingId id) { return GetSettingPlace(id).access != SettingAccess::kNone; }

}  // namespace lumo::core
