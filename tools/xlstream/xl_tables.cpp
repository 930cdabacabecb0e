// PCL XL tags: data types, attribute ids and the operators lumo writes.
#include "xl_tables.h"

#include <algorithm>
#include <utility>

namespace lumo::xl {
namespace {

constexpr std::pair<std::uint16_t, std::string_view> kAttributeNames[] = {
    {PaletteDepth, "PaletteDepth"}, {ColorSpace, "ColorSpace"}, {NullBrush, "NullBrush"}, {NullPen, "NullPen"},
    {PaletteData, "PaletteData"}, {PatternSelectID, "PatternSelectID"}, {GrayLevel, "GrayLevel"},
    {RGBColor, "RGBColor"}, {PatternOrigin, "PatternOrigin"}, {NewDestinationSize, "NewDestinationSize"},
    {MediaDestination, "MediaDestination"}, {MediaSize, "MediaSize"}, {MediaSource, "MediaSource"},
    {MediaType, "MediaType"}, {Orientation, "Orientation"}, {PageAngle, "PageAngle"}, {PageOrigin, "PageOrigin"},
    {PageScale, "PageScale"}, {ROP3, "ROP3"}, {TxMode, "TxMode"}, {CustomMediaSize, "CustomMediaSize"},
    {CustomMediaSizeUnits, "CustomMediaSizeUnits"}, {PageCopies, "PageCopies"},
    {SimplexPageMode, "SimplexPageMode"}, {DuplexPageMode, "DuplexPageMode"}, {DuplexPageSide, "DuplexPageSide"},
    {BoundingBox, "BoundingBox"}, {DashOffset, "DashOffset"}, {EndPoint, "EndPoint"}, {FillMode, "FillMode"},
    {LineCapStyle, "LineCapStyle"}, {LineJoinStyle, "LineJoinStyle"}, {MiterLength, "MiterLength"},
    {LineDashStyle, "LineDashStyle"}, {PenWidth, "PenWidth"}, {Point, "Point"}, {NumberOfPoints, "NumberOfPoints"},
    {SolidLine, "SolidLine"}, {PointType, "PointType"}, {ControlPoint1, "ControlPoint1"},
    {ControlPoint2, "ControlPoint2"}, {ClipRegion, "ClipRegion"}, {ClipMode, "ClipMode"},
    {ColorDepth, "ColorDepth"}, {BlockHeight, "BlockHeight"}, {ColorMapping, "ColorMapping"},
    {CompressMode, "CompressMode"}, {DestinationSize, "DestinationSize"},
    {PatternPersistence, "PatternPersistence"}, {PatternDefineID, "PatternDefineID"},
    {SourceHeight, "SourceHeight"}, {SourceWidth, "SourceWidth"}, {StartLine, "StartLine"},
    {PadBytesMultiple, "PadBytesMultiple"}, {CommentData, "CommentData"}, {DataOrg, "DataOrg"},
    {Measure, "Measure"}, {SourceType, "SourceType"}, {UnitsPerMeasure, "UnitsPerMeasure"},
    {ErrorReport, "ErrorReport"}, {CharAngle, "CharAngle"}, {CharCode, "CharCode"},
    {CharDataSize, "CharDataSize"}, {CharScale, "CharScale"}, {CharShear, "CharShear"}, {CharSize, "CharSize"},
    {FontHeaderLength, "FontHeaderLength"}, {FontName, "FontName"}, {FontFormat, "FontFormat"},
    {SymbolSet, "SymbolSet"}, {TextData, "TextData"}, {CharSubModeArray, "CharSubModeArray"},
    {WritingMode, "WritingMode"}, {XSpacingData, "XSpacingData"}, {YSpacingData, "YSpacingData"},
    {CharBoldValue, "CharBoldValue"},
};

constexpr std::array<int, 2> kNone{-1, -1};

constexpr Enumeration kEnumerations[] = {
    {ColorSpace, 1, 2, {6, -1}},  // gray, RGB; sRGB
    {MediaDestination, 0, 255, kNone},  // default, face down, face up, job offset bin; then external bins
    {MediaSize, 0, 18, kNone},          // Letter ... JIS B6
    {MediaSource, 0, 255, kNone},       // default ... third cassette; then external trays
    {Orientation, 0, 3, kNone},
    {TxMode, 0, 1, kNone},
    {CustomMediaSizeUnits, 0, 2, kNone},  // the Measure values
    {SimplexPageMode, 0, 0, kNone},
    {DuplexPageMode, 0, 1, kNone},
    {DuplexPageSide, 0, 1, kNone},
    {FillMode, 0, 1, kNone},
    {LineCapStyle, 0, 3, kNone},
    {LineJoinStyle, 0, 3, kNone},
    {PointType, 0, 3, kNone},
    {ClipRegion, 0, 1, kNone},
    {ClipMode, 0, 1, kNone},
    {ColorDepth, 0, 2, kNone},
    {ColorMapping, 0, 1, kNone},
    // 0x63 is the planar YCbCr run-length mode of lumo's printers, an extension of their own.
    {CompressMode, 0, 3, {0x63, -1}},
    {PatternPersistence, 0, 2, kNone},
    {DataOrg, 0, 1, kNone},
    {Measure, 0, 2, kNone},
    {SourceType, 0, 0, kNone},
    {ErrorReport, 0, 6, kNone},
    {CharSubModeArray, 0, 1, kNone},
    {WritingMode, 0, 1, kNone},
};

constexpr bool EnumerationsSortedById() {
  for (std::size_t i = 1; i < std::size(kEnumerations); ++i) {
    if (kEnumerations[i - 1].attr >= kEnumerations[i].attr) return false;
  }
  return true;
}
static_assert(EnumerationsSortedById(), "enumeration table must stay sorted by attribute id for the binary search");

using R = std::array<std::uint16_t, 7>;
using A = std::array<std::uint16_t, 4>;

constexpr OperatorInfo kOperators[] = {
    {Op::BeginSession, "BeginSession", R{Measure, UnitsPerMeasure}, A{}, DataUse::None, false},
    {Op::EndSession, "EndSession", R{}, A{}, DataUse::None, false},
    {Op::BeginPage, "BeginPage", R{Orientation}, A{MediaSize, CustomMediaSize}, DataUse::None, false},
    {Op::EndPage, "EndPage", R{}, A{}, DataUse::None, true},
    {Op::Comment, "Comment", R{}, A{}, DataUse::None, false},
    {Op::OpenDataSource, "OpenDataSource", R{SourceType, DataOrg}, A{}, DataUse::None, false},
    {Op::CloseDataSource, "CloseDataSource", R{}, A{}, DataUse::None, false},
    {Op::BeginFontHeader, "BeginFontHeader", R{FontName, FontFormat}, A{}, DataUse::None, false},
    {Op::ReadFontHeader, "ReadFontHeader", R{FontHeaderLength}, A{}, DataUse::Always, false},
    {Op::EndFontHeader, "EndFontHeader", R{}, A{}, DataUse::None, false},
    {Op::BeginChar, "BeginChar", R{FontName}, A{}, DataUse::None, false},
    {Op::ReadChar, "ReadChar", R{CharCode, CharDataSize}, A{}, DataUse::Always, false},
    {Op::EndChar, "EndChar", R{}, A{}, DataUse::None, false},
    {Op::RemoveFont, "RemoveFont", R{FontName}, A{}, DataUse::None, false},
    {Op::SetCharAttributes, "SetCharAttributes", R{WritingMode}, A{}, DataUse::None, true},
    {Op::PopGS, "PopGS", R{}, A{}, DataUse::None, true},
    {Op::PushGS, "PushGS", R{}, A{}, DataUse::None, true},
    {Op::SetClipReplace, "SetClipReplace", R{ClipRegion}, A{}, DataUse::None, true},
    {Op::SetBrushSource, "SetBrushSource", R{}, A{RGBColor, GrayLevel, NullBrush, PatternSelectID}, DataUse::None, true},
    {Op::SetCharAngle, "SetCharAngle", R{CharAngle}, A{}, DataUse::None, true},
    {Op::SetCharScale, "SetCharScale", R{CharScale}, A{}, DataUse::None, true},
    {Op::SetCharShear, "SetCharShear", R{CharShear}, A{}, DataUse::None, true},
    {Op::SetClipRectangle, "SetClipRectangle", R{ClipRegion, BoundingBox}, A{}, DataUse::None, true},
    {Op::SetClipToPage, "SetClipToPage", R{}, A{}, DataUse::None, true},
    {Op::SetColorSpace, "SetColorSpace", R{ColorSpace}, A{}, DataUse::None, true},
    {Op::SetCursor, "SetCursor", R{Point}, A{}, DataUse::None, true},
    {Op::SetFillMode, "SetFillMode", R{FillMode}, A{}, DataUse::None, true},
    {Op::SetFont, "SetFont", R{FontName, CharSize, SymbolSet}, A{}, DataUse::None, true},
    {Op::SetLineDash, "SetLineDash", R{}, A{LineDashStyle, SolidLine}, DataUse::None, true},
    {Op::SetLineCap, "SetLineCap", R{LineCapStyle}, A{}, DataUse::None, true},
    {Op::SetLineJoin, "SetLineJoin", R{LineJoinStyle}, A{}, DataUse::None, true},
    {Op::SetMiterLimit, "SetMiterLimit", R{MiterLength}, A{}, DataUse::None, true},
    {Op::SetPageDefaultCTM, "SetPageDefaultCTM", R{}, A{}, DataUse::None, true},
    {Op::SetPageOrigin, "SetPageOrigin", R{PageOrigin}, A{}, DataUse::None, true},
    {Op::SetPageRotation, "SetPageRotation", R{PageAngle}, A{}, DataUse::None, true},
    {Op::SetPageScale, "SetPageScale", R{}, A{PageScale, Measure}, DataUse::None, true},
    {Op::SetPaintTxMode, "SetPaintTxMode", R{TxMode}, A{}, DataUse::None, true},
    {Op::SetPenSource, "SetPenSource", R{}, A{RGBColor, GrayLevel, NullPen, PatternSelectID}, DataUse::None, true},
    {Op::SetPenWidth, "SetPenWidth", R{PenWidth}, A{}, DataUse::None, true},
    {Op::SetROP, "SetROP", R{ROP3}, A{}, DataUse::None, true},
    {Op::SetSourceTxMode, "SetSourceTxMode", R{TxMode}, A{}, DataUse::None, true},
    {Op::SetCharBoldValue, "SetCharBoldValue", R{CharBoldValue}, A{}, DataUse::None, true},
    {Op::SetClipMode, "SetClipMode", R{ClipMode}, A{}, DataUse::None, true},
    {Op::SetCharSubMode, "SetCharSubMode", R{CharSubModeArray}, A{}, DataUse::None, true},
    {Op::CloseSubPath, "CloseSubPath", R{}, A{}, DataUse::None, true},
    {Op::NewPath, "NewPath", R{}, A{}, DataUse::None, true},
    {Op::PaintPath, "PaintPath", R{}, A{}, DataUse::None, true},
    {Op::BezierPath, "BezierPath", R{}, A{EndPoint, NumberOfPoints}, DataUse::WithPoints, true},
    {Op::Ellipse, "Ellipse", R{BoundingBox}, A{}, DataUse::None, true},
    {Op::LinePath, "LinePath", R{}, A{EndPoint, NumberOfPoints}, DataUse::WithPoints, true},
    {Op::Rectangle, "Rectangle", R{BoundingBox}, A{}, DataUse::None, true},
    {Op::RectanglePath, "RectanglePath", R{BoundingBox}, A{}, DataUse::None, true},
    {Op::Text, "Text", R{TextData}, A{}, DataUse::None, true},
    {Op::BeginImage, "BeginImage", R{ColorMapping, ColorDepth, SourceWidth, SourceHeight, DestinationSize}, A{},
     DataUse::None, true},
    {Op::ReadImage, "ReadImage", R{StartLine, BlockHeight, CompressMode}, A{}, DataUse::Always, true},
    {Op::EndImage, "EndImage", R{}, A{}, DataUse::None, true},
    {Op::BeginRastPattern, "BeginRastPattern",
     R{ColorMapping, ColorDepth, SourceWidth, SourceHeight, DestinationSize, PatternDefineID, PatternPersistence},
     A{}, DataUse::None, true},
    {Op::ReadRastPattern, "ReadRastPattern", R{StartLine, BlockHeight, CompressMode}, A{}, DataUse::Always, true},
    {Op::EndRastPattern, "EndRastPattern", R{}, A{}, DataUse::None, true},
};

constexpr bool SortedByTag() {
  for (std::size_t i = 1; i < std::size(kOperators); ++i) {
    if (kOperators[i - 1].op >= kOperators[i].op) return false;
  }
  return true;
}
static_assert(SortedByTag(), "operator table must stay sorted by tag for the binary search");
static_assert(std::size(kOperators) == 59, "every operator lumo writes");

}  // namespace

bool IsDataType(std::uint8_t tag) {
  return (tag >= 0xC0 && tag <= 0xC5) || (tag >= 0xC8 && tag <= 0xCD) || (tag >= 0xD0 && tag <= 0xD5) ||
         (tag >= 0xE0 && tag <= 0xE5);
}

int ElementSize(DataType type) {
  switch (static_cast<std::uint8_t>(type) & 0x07) {
    case 0: return 1;
    case 1:
    case 3: return 2;
    default: return 4;
  }
}

int ElementCount(DataType type) {
  auto tag = static_cast<std::uint8_t>(type);
  if (tag >= 0xE0) return 4;
  if (tag >= 0xD0) return 2;
  return 1;
}

bool IsArray(DataType type) {
  auto tag = static_cast<std::uint8_t>(type);
  return tag >= 0xC8 && tag <= 0xCD;
}

bool IsReal(DataType type) { return (static_cast<std::uint8_t>(type) & 0x07) == 5; }

bool IsSigned(DataType type) {
  auto base = static_cast<std::uint8_t>(type) & 0x07;
  return base == 3 || base == 4;
}

std::string_view DataTypeName(DataType type) {
  static constexpr std::string_view kNames[4][6] = {
      {"ubyte", "uint16", "uint32", "sint16", "sint32", "real32"},
      {"ubyte_array", "uint16_array", "uint32_array", "sint16_array", "sint32_array", "real32_array"},
      {"ubyte_xy", "uint16_xy", "uint32_xy", "sint16_xy", "sint32_xy", "real32_xy"},
      {"ubyte_box", "uint16_box", "uint32_box", "sint16_box", "sint32_box", "real32_box"},
  };
  auto tag = static_cast<std::uint8_t>(type);
  int group = tag >= 0xE0 ? 3 : tag >= 0xD0 ? 2 : tag >= 0xC8 ? 1 : 0;
  return kNames[group][tag & 0x07];
}

std::string_view AttributeName(std::uint16_t id) {
  for (const auto& [attr, name] : kAttributeNames) {
    if (attr == id) return name;
  }
  return {};
}

const Enumeration* FindEnumeration(std::uint16_t id) {
  auto it = std::lower_bound(std::begin(kEnumerations), std::end(kEnumerations), id,
                             [](const Enumeration& e, std::uint16_t wanted) { return e.attr < wanted; });
  return (it != std::end(kEnumerations) && it->attr == id) ? &*it : nullptr;
}

bool InEnumeration(const Enumeration& enumeration, double value) {
  if (value >= enumeration.first && value <= enumeration.last && value == static_cast<int>(value)) return true;
  for (int also : enumeration.also) {
    if (also >= 0 && value == also) return true;
  }
  return false;
}

std::string DescribeEnumeration(const Enumeration& enumeration) {
  std::string text = std::to_string(enumeration.first);
  if (enumeration.last != enumeration.first) text += "-" + std::to_string(enumeration.last);
  for (int value : enumeration.also) {
    if (value >= 0) text += ", " + std::to_string(value);
  }
  return text;
}

const OperatorInfo* FindOperator(std::uint8_t tag) {
  auto it = std::lower_bound(std::begin(kOperators), std::end(kOperators), tag,
                             [](const OperatorInfo& info, std::uint8_t t) { return static_cast<std::uint8_t>(info.op) < t; });
  return (it != std::end(kOperators) && static_cast<std::uint8_t>(it->op) == tag) ? &*it : nullptr;
}

}  // namespace lumo::xl
