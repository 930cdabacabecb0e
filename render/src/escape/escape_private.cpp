// The private escapes of the maker's utilities: private mode and the capability records
// (PRIVATECONTROL), and the colour mode override (COLORMODEOVERRIDE).
#include <array>
#include <cstring>

#include "device/pdev_access.h"
#include "escape/escapes.h"

namespace lumo::render {
namespace {

constexpr WORD kSettingColorJudgment = 478;

struct EscCapability {
  WORD key;
  WORD escape;
  DWORD words[3];
};

constexpr std::array<EscCapability, 7> kEscCapabilityTable{{
    {0x1101, 4209, {7, 0xFF00, 0xFF00}},
    {0x1102, 4210, {0x10, 0, 0}},
    {0x1103, 4211, {0x1F, 0, 0}},
    {0x1104, 4212, {0x30F, 0, 0}},
    {0x1105, 4213, {0x30F, 11, 0}},
    {0x1106, 4215, {0, 0, 0}},
    {0x1107, 4215, {0, 0, 0}},
}};
// Word 2 of the first record is the largest chunk the pass-through writes.
static_assert(kEscCapabilityTable[0].words[1] == 0xFF00);

// The control input: {32-bit size 8, 16-bit sub-code, 16-bit key}.
constexpr DWORD kControlInputSize = 8;
// The capability answer: {32-bit size 18, 16-bit escape, three 32-bit words}.
constexpr DWORD kCapabilityAnswerSize = 18;
// Bit 2 of the first record's word 1: colour judgment is available.
constexpr DWORD kColorJudgmentBit = 0x4;

enum ControlSubCode : WORD {
  kPrivateModeOn = 1,
  kPrivateModeOff = 2,
  kCapability = 3,
  kIdentification = 0x6585,
};

enum OverrideSubCode : WORD {
  kOverrideOn = 0x1201,
  kOverrideOff = 0x1202,
  kOverrideMonochrome = 0x1203,
  kOverrideColor = 0x1204,
  kOverrideDetect = 0x1205,
};

LONG Capability(RenderPdev* pdev, WORD key, ULONG cjOut, void* pvOut) {
  if (pvOut == nullptr) return kEscMissing;
  // The answer is 18 bytes; a smaller buffer would be overrun whatever its size field says.
  if (cjOut < kCapabilityAnswerSize) return kEscBadSize;
  DWORD declared;
  std::memcpy(&declared, pvOut, sizeof declared);
  if (declared != kCapabilityAnswerSize && cjOut != kCapabilityAnswerSize) return kEscBadSize;
  for (const EscCapability& record : kEscCapabilityTable) {
    if (record.key != key) continue;
    DWORD words[3] = {record.words[0], record.words[1], record.words[2]};
    if (key == 0x1101 && GetPdevSetting(pdev, kSettingColorJudgment) == 0) words[0] &= ~kColorJudgmentBit;
    auto* out = static_cast<BYTE*>(pvOut);
    const DWORD size = kCapabilityAnswerSize;
    std::memcpy(out, &size, 4);
    std::memcpy(out + 4, &record.escape, 2);
    std::memcpy(out + 6, words, sizeof words);
    return kEscOk;
  }
  return kEscUnknown;
}

}  // namespace

LONG EscPrivateControl(RenderPdev* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut) {
  if (pdev == nullptr || pvIn == nullptr) return kEscMissing;
  if (cjIn < kControlInputSize) return kEscBadSize;
  const auto* in = static_cast<const BYTE*>(pvIn);
  DWORD size;
  WORD subCode;
  WORD key;
  std::memcpy(&size, in, 4);
  std::memcpy(&subCode, in + 4, 2);
  std::memcpy(&key, in + 6, 2);
  if (size != kControlInputSize) return kEscBadSize;
  switch (subCode) {
    case kPrivateModeOn:
      pdev->escapeState.privateMode = 1;
      return kEscOk;
    case kPrivateModeOff:
      pdev->escapeState.privateMode = 0;
      return kEscOk;
    case kCapability:
      return Capability(pdev, key, cjOut, pvOut);
    case kIdentification: {
      if (pvOut == nullptr) return kEscMissing;
      if (cjOut < sizeof(DWORD)) return kEscBadSize;
      const DWORD id = kDriverIdentification;
      std::memcpy(pvOut, &id, sizeof id);
      return kEscOk;
    }
    default:
      return kEscUnknown;
  }
}

LONG EscColorOverride(RenderPdev* pdev, ULONG cjIn, const void* pvIn) {
  if (pdev == nullptr || pvIn == nullptr) return kEscMissing;
  if (GetPdevSetting(pdev, kSettingColorJudgment) == 0) return kEscNotApplicable;
  if (cjIn < sizeof(WORD)) return kEscBadSize;
  WORD subCode;
  std::memcpy(&subCode, pvIn, sizeof subCode);
  if (subCode < kOverrideOn || subCode > kOverrideDetect) return kEscUnknown;
  PrivateEscapeState& state = pdev->escapeState;
  const bool documentStarted = (pdev->flags & kStartDocSeen) != 0;
  switch (subCode) {
    case kOverrideOn:
      if (documentStarted) return kEscRefused;
      state.colorOverrideActive = 1;
      state.colorOverrideMode = 2;
      return kEscOk;
    case kOverrideOff:
      if (documentStarted) return kEscRefused;
      state.colorOverrideActive = 0;
      return kEscOk;
    default:
      if (state.colorOverrideActive == 0) return kEscRefused;
      state.colorOverrideMode = subCode == kOverrideMonochrome ? 1 : subCode == kOverrideColor ? 0 : 2;
      return kEscOk;
  }
}

}  // namespace lumo::render
