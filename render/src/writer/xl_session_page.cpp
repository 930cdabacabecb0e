// Session, data source and page operators, and the comments the driver puts into the stream.
#include <cstdio>
#include <cstring>
#include <string>

#include "device/pdev_access.h"
#include "win32/kernel.h"
#include "writer/xl_codes.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

using namespace detail;

// Settings read here.
constexpr core::SettingId kSettingPaperSource = 264;
constexpr core::SettingId kSettingPaperType = 267;
constexpr core::SettingId kSettingSlipSheets = 273;
constexpr core::SettingId kSettingStaplePosition = 407;
constexpr core::SettingId kSettingPrintType = 413;
constexpr core::SettingId kSettingNoTimeComments = 451;
constexpr core::SettingId kSettingDeviceGrayscale = 1063;

constexpr WORD kPrintTypeSample = 3;
constexpr WORD kPaperSourceManual = 4;
constexpr WORD kPaperTypeForSlipSheets = 3;
constexpr WORD kOmitBit = 0x8000;

// A ubyte array carries at most 65,535 elements.
WORD ArrayLength(size_t length) { return length > 0xFFFF ? 0xFFFF : static_cast<WORD>(length); }

// The printer makes the copies itself unless the job asks for one set per sheet.
bool SingleCopyPerPage(RenderPdev* pdev) {
  if (GetPdevSettingWord(pdev, kSettingPrintType) == kPrintTypeSample) return true;
  if (GetPdevSettingWord(pdev, kSettingStaplePosition) != 0) return true;
  return GetPdevSettingWord(pdev, kSettingSlipSheets) != 0 &&
         GetPdevSettingWord(pdev, kSettingPaperSource) == kPaperSourceManual &&
         GetPdevSettingWord(pdev, kSettingPaperType) == kPaperTypeForSlipSheets;
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int needed = std::snprintf(nullptr, 0, format, args...);
  if (needed <= 0) return {};
  std::string text(static_cast<size_t>(needed) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.resize(static_cast<size_t>(needed));
  return text;
}

}  // namespace

// ---- Session and data source ----

int XlBeginSession(RenderPdev* pdev, WORD unitsX, WORD unitsY, BYTE measure, BYTE errorReport) {
  if (AttrUInt16XY(pdev, unitsX, unitsY, kAttrUnitsPerMeasure) != 0 || AttrUByte(pdev, measure, kAttrMeasure) != 0 ||
      AttrUByte(pdev, errorReport, kAttrErrorReport) != 0)
    return -1;
  return Op(pdev, kOpBeginSession);
}

int XlEndSession(RenderPdev* pdev) { return Op(pdev, kOpEndSession); }

int XlOpenDataSource(RenderPdev* pdev, BYTE sourceType, BYTE dataOrg) {
  if (AttrUByte(pdev, sourceType, kAttrSourceType) != 0 || AttrUByte(pdev, dataOrg, kAttrDataOrg) != 0) return -1;
  return Op(pdev, kOpOpenDataSource);
}

int XlCloseDataSource(RenderPdev* pdev) { return Op(pdev, kOpCloseDataSource); }

// ---- Page ----

int XlBeginPage(RenderPdev* pdev, const XlPageSetup& page) {
  if (AttrUByte(pdev, page.orientation, kAttrOrientation) != 0) return -1;
  if (page.mediaSource >= 0 && AttrUByte(pdev, static_cast<BYTE>(page.mediaSource), kAttrMediaSource) != 0) return -1;
  if (page.customSize) {
    if (AttrReal32XY(pdev, page.customWidth, page.customLength, kAttrCustomMediaSize) != 0 ||
        AttrUByte(pdev, page.customUnits, kAttrCustomMediaSizeUnits) != 0)
      return -1;
  } else if (AttrUByte(pdev, page.mediaSize, kAttrMediaSize) != 0) {
    return -1;
  }
  if (page.mediaType != nullptr && page.mediaType[0] != '\0' &&
      AttrUByteArray(pdev, ArrayLength(std::strlen(page.mediaType)), reinterpret_cast<const BYTE*>(page.mediaType),
                     kAttrMediaType) != 0)
    return -1;
  if ((page.destination & kOmitBit) == 0 &&
      AttrUByte(pdev, static_cast<BYTE>(page.destination), kAttrMediaDestination) != 0)
    return -1;
  if ((page.simplexMode & kOmitBit) == 0 &&
      AttrUByte(pdev, static_cast<BYTE>(page.simplexMode), kAttrSimplexPageMode) != 0)
    return -1;
  const bool duplex = (page.duplexMode & kOmitBit) == 0;
  if (duplex && AttrUByte(pdev, static_cast<BYTE>(page.duplexMode), kAttrDuplexPageMode) != 0) return -1;
  if (duplex && (page.duplexSide & kOmitBit) == 0 &&
      AttrUByte(pdev, static_cast<BYTE>(page.duplexSide), kAttrDuplexPageSide) != 0)
    return -1;
  return Op(pdev, kOpBeginPage);
}

int XlEndPage(RenderPdev* pdev, WORD copies) {
  const WORD pageCopies = SingleCopyPerPage(pdev) ? 1 : copies;
  if (AttrUInt16(pdev, pageCopies, kAttrPageCopies) != 0) return -1;
  return Op(pdev, kOpEndPage);
}

// ---- Comments ----

int XlComment(RenderPdev* pdev, const char* text) {
  const size_t length = text != nullptr ? std::strlen(text) : 0;
  if (AttrUByteArray(pdev, ArrayLength(length), reinterpret_cast<const BYTE*>(text), kAttrCommentData) != 0) return -1;
  return Op(pdev, kOpComment);
}

int XlCommentSR(RenderPdev* pdev, int n) {
  char text[16];
  std::snprintf(text, sizeof text, "TKSR=%02d", n & 0xFF);
  return XlComment(pdev, text);
}

int XlCommentPC(RenderPdev* pdev, int n) {
  char text[16];
  if (GetPdevSettingWord(pdev, kSettingDeviceGrayscale) == 1)
    std::snprintf(text, sizeof text, "TKPC=01");
  else
    std::snprintf(text, sizeof text, "TKPC=%02d", n & 0xFF);
  return XlComment(pdev, text);
}

int XlCommentStamp(RenderPdev* pdev, const char* text) {
  if (GetPdevSettingWord(pdev, kSettingNoTimeComments) != 0) return 0;
  if (text != nullptr) {
    const DWORD elapsed = GetTickCount() - pdev->jobStartTime;
    return XlComment(pdev, Format("[%ldms]%s", static_cast<long>(elapsed), text).c_str());
  }
  SYSTEMTIME now{};
  GetLocalTime(&now);
  pdev->jobStartTime = GetTickCount();
  return XlComment(pdev, Format("[%04d/%02d/%02d,%02d:%02d:%02d]", now.wYear, now.wMonth, now.wDay, now.wHour,
                                now.wMinute, now.wSecond)
                             .c_str());
}

}  // namespace lumo::render
