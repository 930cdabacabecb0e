// PCL XL tags: data types, attribute ids and the operators lumo writes, each with the
// attributes the protocol requires of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumo::xl {

enum class DataType : std::uint8_t {
  UByte = 0xC0, UInt16, UInt32, SInt16, SInt32, Real32,
  UByteArray = 0xC8, UInt16Array, UInt32Array, SInt16Array, SInt32Array, Real32Array,
  UByteXy = 0xD0, UInt16Xy, UInt32Xy, SInt16Xy, SInt32Xy, Real32Xy,
  UByteBox = 0xE0, UInt16Box, UInt32Box, SInt16Box, SInt32Box, Real32Box,
};

constexpr std::uint8_t kAttrUByte = 0xF8;
constexpr std::uint8_t kAttrUInt16 = 0xF9;
constexpr std::uint8_t kEmbeddedData = 0xFA;      // uint32 length
constexpr std::uint8_t kEmbeddedDataByte = 0xFB;  // ubyte length

bool IsDataType(std::uint8_t tag);
// Bytes of one element of a data type's base type (1, 2 or 4).
int ElementSize(DataType type);
// Elements of one value: 1 scalar, 2 xy, 4 box; arrays carry their own count.
int ElementCount(DataType type);
bool IsArray(DataType type);
bool IsReal(DataType type);
bool IsSigned(DataType type);
std::string_view DataTypeName(DataType type);

enum Attr : std::uint16_t {
  PaletteDepth = 0x02, ColorSpace = 0x03, NullBrush = 0x04, NullPen = 0x05, PaletteData = 0x06,
  PatternSelectID = 0x08, GrayLevel = 0x09, RGBColor = 0x0B, PatternOrigin = 0x0C, NewDestinationSize = 0x0D,
  MediaDestination = 0x24, MediaSize = 0x25, MediaSource = 0x26, MediaType = 0x27, Orientation = 0x28,
  PageAngle = 0x29, PageOrigin = 0x2A, PageScale = 0x2B, ROP3 = 0x2C, TxMode = 0x2D, CustomMediaSize = 0x2F,
  CustomMediaSizeUnits = 0x30, PageCopies = 0x31, SimplexPageMode = 0x34, DuplexPageMode = 0x35,
  DuplexPageSide = 0x36, BoundingBox = 0x42, DashOffset = 0x43, EndPoint = 0x45, FillMode = 0x46,
  LineCapStyle = 0x47, LineJoinStyle = 0x48, MiterLength = 0x49, LineDashStyle = 0x4A, PenWidth = 0x4B,
  Point = 0x4C, NumberOfPoints = 0x4D, SolidLine = 0x4E, PointType = 0x50, ControlPoint1 = 0x51,
  ControlPoint2 = 0x52, ClipRegion = 0x53, ClipMode = 0x54, ColorDepth = 0x62, BlockHeight = 0x63,
  ColorMapping = 0x64, CompressMode = 0x65, DestinationSize = 0x67, PatternPersistence = 0x68,
  PatternDefineID = 0x69, SourceHeight = 0x6B, SourceWidth = 0x6C, StartLine = 0x6D, PadBytesMultiple = 0x6E,
  CommentData = 0x81, DataOrg = 0x82, Measure = 0x86, SourceType = 0x88, UnitsPerMeasure = 0x89,
  ErrorReport = 0x8F, CharAngle = 0xA1, CharCode = 0xA2, CharDataSize = 0xA3, CharScale = 0xA4,
  CharShear = 0xA5, CharSize = 0xA6, FontHeaderLength = 0xA7, FontName = 0xA8, FontFormat = 0xA9,
  SymbolSet = 0xAA, TextData = 0xAB, CharSubModeArray = 0xAC, WritingMode = 0xAD, XSpacingData = 0xAF,
  YSpacingData = 0xB0, CharBoldValue = 0xB1,
};

// Name of an attribute id, or empty when the id is not one lumo writes.
std::string_view AttributeName(std::uint16_t id);

// The values an enumerated attribute may hold: a run of values and at most two more outside
// it. Every enumerated attribute is a ubyte; CharSubModeArray is a ubyte_array whose every
// element is a value of its enumeration.
struct Enumeration {
  std::uint16_t attr;
  std::uint8_t first;
  std::uint8_t last;
  std::array<int, 2> also;  // -1: none
};

// The enumeration of an attribute, or null when its values are not enumerated.
const Enumeration* FindEnumeration(std::uint16_t id);
bool InEnumeration(const Enumeration& enumeration, double value);
// The allowed values as text, such as "0-18" or "1-2, 6".
std::string DescribeEnumeration(const Enumeration& enumeration);

enum class Op : std::uint8_t {
  BeginSession = 0x41, EndSession = 0x42, BeginPage = 0x43, EndPage = 0x44, Comment = 0x47,
  OpenDataSource = 0x48, CloseDataSource = 0x49, BeginFontHeader = 0x4F, ReadFontHeader = 0x50,
  EndFontHeader = 0x51, BeginChar = 0x52, ReadChar = 0x53, EndChar = 0x54, RemoveFont = 0x55,
  SetCharAttributes = 0x56, PopGS = 0x60, PushGS = 0x61, SetClipReplace = 0x62, SetBrushSource = 0x63,
  SetCharAngle = 0x64, SetCharScale = 0x65, SetCharShear = 0x66, SetClipRectangle = 0x68,
  SetClipToPage = 0x69, SetColorSpace = 0x6A, SetCursor = 0x6B, SetFillMode = 0x6E, SetFont = 0x6F,
  SetLineDash = 0x70, SetLineCap = 0x71, SetLineJoin = 0x72, SetMiterLimit = 0x73,
  SetPageDefaultCTM = 0x74, SetPageOrigin = 0x75, SetPageRotation = 0x76, SetPageScale = 0x77,
  SetPaintTxMode = 0x78, SetPenSource = 0x79, SetPenWidth = 0x7A, SetROP = 0x7B, SetSourceTxMode = 0x7C,
  SetCharBoldValue = 0x7D, SetClipMode = 0x7F, SetCharSubMode = 0x81, CloseSubPath = 0x84, NewPath = 0x85,
  PaintPath = 0x86, BezierPath = 0x93, Ellipse = 0x98, LinePath = 0x9B, Rectangle = 0xA0,
  RectanglePath = 0xA1, Text = 0xA8, BeginImage = 0xB0, ReadImage = 0xB1, EndImage = 0xB2,
  BeginRastPattern = 0xB3, ReadRastPattern = 0xB4, EndRastPattern = 0xB5,
};

// When an operator is followed by embedded data.
enum class DataUse : std::uint8_t { None, Always, WithPoints };

struct OperatorInfo {
  Op op;
  std::string_view name;
  std::array<std::uint16_t, 7> required;  // every one of these (0 ends the list)
  std::array<std::uint16_t, 4> anyOf;     // at least one of these, when the list is not empty
  DataUse data;
  bool drawsOnPage;  // valid only between BeginPage and EndPage
};

const OperatorInfo* FindOperator(std::uint8_t tag);

}  // namespace lumo::xl
