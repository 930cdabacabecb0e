// The neutral-colour test of the page colour detection and of gray text and graphics: exact
// equality, or with setting 516 a tolerance that narrows for light colours.
#include <algorithm>

#include "colour/color_kernels.h"
#include "lumo/core/settings.h"

namespace lumo::render {
namespace {

constexpr core::SettingId kNeutralTolerance = 516;
// Tolerance by (red + green + blue) / 192: light colours show a tint sooner.
constexpr int kTolerance[4] = {15, 15, 15, 6};

bool ToleranceOn(DEVMODEW* devmode) {
  WORD type = 0;
  LONG size = 0;
  ULONG_PTR value = 0;
  return core::GetSetting(kNeutralTolerance, devmode, nullptr, &type, &size, &value) == core::kSettingOk &&
         value != 0;
}

bool Neutral(bool tolerance, int red, int green, int blue) {
  if (!tolerance) return red == green && green == blue;
  const int sum = red + green + blue;
  const int allowed = kTolerance[sum / 192];
  const int low = std::min({red, green, blue});
  const int high = std::max({red, green, blue});
  return 3 * low >= sum - allowed && sum + allowed >= 3 * high;
}

}  // namespace

int IsNeutralRgb(DEVMODEW* devmode, BYTE red, BYTE green, BYTE blue) {
  if (devmode == nullptr) return -1;
  return Neutral(ToleranceOn(devmode), red, green, blue) ? kNeutral : kNotNeutral;
}

int IsNeutralRun(DEVMODEW* devmode, const BYTE* pixels, WORD count, int order) {
  if (devmode == nullptr || pixels == nullptr) return -1;
  if (order != kOrderRedFirst && order != kOrderBlueFirst) return -1;
  // The test is symmetric in red and blue, so both orders read alike.
  const bool tolerance = ToleranceOn(devmode);
  for (WORD i = 0; i < count; ++i) {
    const BYTE* p = pixels + 3 * static_cast<std::size_t>(i);
    if (!Neutral(tolerance, p[0], p[1], p[2])) return kNotNeutral;
  }
  return kNeutral;
}

int IsNeutralPixels(DEVMODEW* devmode, const BYTE* pixels, DWORD count, int order) {
  if (devmode == nullptr || pixels == nullptr) return -1;
  DWORD done = 0;
  do {
    const DWORD chunk = std::min(count - done, kNeutralChunk);
    const int result = IsNeutralRun(devmode, pixels + 3 * static_cast<std::size_t>(done), static_cast<WORD>(chunk), order);
    if (result != kNeutral) return result;
    done += chunk;
  } while (done < count);
  return kNeutral;
}

}  // namespace lumo::render
