// Building and freeing the job's colour tables from the job's DEVMODE: the colour matching
// transforms of a preset or of the user's profiles, and each object class's adjustments.
#include "colour/job_color_tables.h"

#include <iterator>

#include "colour/color_kernels.h"
#include "colour/color_lut.h"
#include "device/pdev_access.h"
#include "sink/output_sink.h"
#include "win32/kernel.h"
#include "win32/user.h"

namespace lumo::render {
namespace {

namespace ids {
constexpr core::SettingId kMatchingSource = 308;
constexpr core::SettingId kTemperature = 309;
constexpr core::SettingId kGamma = 310;
constexpr core::SettingId kProfile1On = 311;
constexpr core::SettingId kProfile2On = 312;
constexpr core::SettingId kProfile2SameAs1 = 313;
constexpr core::SettingId kProfile2Path = 314;
constexpr core::SettingId kProfile1Path = 315;
constexpr core::SettingId kAdjustMask = 279;
constexpr core::SettingId kAdjustPerClass = 330;
}  // namespace ids

// Values of kMatchingSource. A value other than preset or profiles builds no transform, but the
// class adjustments are still built.
constexpr WORD kSourceNone = 0;
constexpr WORD kSourcePreset = 1;
constexpr WORD kSourceProfiles = 2;

// Indexed by the kTemperature setting, so 1 selects 6500. BuildColorTransform looks for an exact
// match in its own list, so a value added here must be added there too.
constexpr LONG kTemperaturePresets[] = {5000, 6500, 9300};
// Gamma times ten, indexed by kGamma: setting 3 selects 22, a gamma of 2.2.
constexpr LONG kGammaPresets[] = {10, 14, 18, 22, 26};

// A profile path in the ANSI code page, with its terminator.
constexpr int kAnsiPathBytes = 129;

// The adjustment settings of one object class: brightness, saturation, contrast, then the red,
// green and blue offsets.
struct AdjustIds {
  core::SettingId brightness, saturation, contrast, red, green, blue;
};
constexpr AdjustIds kTextIds{281, 285, 289, 384, 388, 392};
constexpr AdjustIds kGraphicsIds{282, 286, 290, 385, 389, 393};
constexpr AdjustIds kImageIds{283, 287, 291, 386, 390, 394};
constexpr AdjustIds kCommonIds{284, 288, 292, 387, 391, 395};

constexpr DWORD kTextBit = 0x1;
constexpr DWORD kGraphicsBit = 0x2;
constexpr DWORD kImageBit = 0x4;

// No constructor runs: the block is only zero-filled, so T must be valid as all zero bytes. A
// transform's grid therefore starts null, which FreeColorTransformLut relies on when no grid was
// ever made.
template <typename T>
T* Allocate(RenderPdev* pdev) {
  return static_cast<T*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof(T)));
}

// The pointer is taken by reference and cleared, so releasing the same field twice does nothing
// the second time.
template <typename T>
void Release(RenderPdev* pdev, T*& block) {
  if (block != nullptr) HeapFree(pdev->heap, 0, block);
  block = nullptr;
}

bool Flag(RenderPdev* pdev, core::SettingId id) { return GetPdevSetting(pdev, id) != 0; }
// The setting is read as an unsigned word; the cast brings back negative values, so 0xFFF6 becomes
// -10.
SHORT Signed(RenderPdev* pdev, core::SettingId id) { return static_cast<SHORT>(GetPdevSettingWord(pdev, id)); }

ColorLutTransform* AllocateTransform(RenderPdev* pdev) {
  auto* transform = Allocate<ColorLutTransform>(pdev);
  if (transform != nullptr) transform->mode = kLutNone;
  return transform;
}

const WCHAR* ProfilePath(RenderPdev* pdev, core::SettingId id) {
  // The setting's value is itself a pointer to the text. Null is replaced here, so callers can
  // measure or convert the result without a check.
  const auto* path = reinterpret_cast<const WCHAR*>(GetPdevSettingChecked(pdev, id));
  return path != nullptr ? path : u"";
}

// A path whose ANSI form does not fit is not cut: a shortened path would name another file.
bool LoadProfile(RenderPdev* pdev, ColorLutTransform* transform, core::SettingId pathId) {
  char path[kAnsiPathBytes] = {};
  // Length -1 converts the terminator as well, which leaves 128 bytes for the path itself. A
  // longer one makes the call return 0, and the profile counts as not loaded.
  if (WideCharToMultiByte(CP_ACP, 0, ProfilePath(pdev, pathId), -1, path, kAnsiPathBytes, nullptr, nullptr) == 0) {
    return false;
  }
  return LoadIccProfile(transform, path) == kIccLoaded;
}

// The profile that failed is named; OK prints the rest of the job without colour matching.
bool ContinueWithoutProfile(RenderPdev* pdev, core::SettingId pathId) {
  if (AskContinueWithoutProfile(ProfilePath(pdev, pathId)) != IDOK) return false;
  // With the source stored as none, a later build that reads it back skips the profiles and does
  // not ask again. Returning true lets the current build go on to the class adjustments.
  SetPdevSettingWord(pdev, ids::kMatchingSource, kSourceNone);
  return true;
}

bool BuildPresetTransforms(RenderPdev* pdev, JobColorTables& tables) {
  tables.graphicsTransform = AllocateTransform(pdev);
  if (tables.graphicsTransform == nullptr) return false;
  tables.imageTransform = AllocateTransform(pdev);
  if (tables.imageTransform == nullptr) return false;
  const WORD temperature = GetPdevSettingWord(pdev, ids::kTemperature);
  const WORD gamma = GetPdevSettingWord(pdev, ids::kGamma);
  // Both settings index the arrays below, so they are checked first; being unsigned they need only
  // the upper bound. A temperature of 3 is already past the three presets.
  if (temperature >= std::size(kTemperaturePresets) || gamma >= std::size(kGammaPresets)) return false;
  BuildColorTransform(tables.graphicsTransform, kTemperaturePresets[temperature], kGammaPresets[gamma]);
  // The same preset is built twice because each object is owned and freed separately; one shared
  // pointer would be freed twice.
  BuildColorTransform(tables.imageTransform, kTemperaturePresets[temperature], kGammaPresets[gamma]);
  return true;
}

bool LoadProfileTransforms(RenderPdev* pdev, JobColorTables& tables) {
  const bool first = Flag(pdev, ids::kProfile1On);
  const bool second = Flag(pdev, ids::kProfile2On);
  const bool sameAsFirst = Flag(pdev, ids::kProfile2SameAs1);
  if (first) {
    tables.graphicsTransform = AllocateTransform(pdev);
    if (tables.graphicsTransform == nullptr) return false;
    // After a failed first profile the second is not tried.
    if (!LoadProfile(pdev, tables.graphicsTransform, ids::kProfile1Path)) {
      return ContinueWithoutProfile(pdev, ids::kProfile1Path);
    }
  }
  // "Same as first" outranks the second profile's own switch: with it set, the image transform
  // depends only on whether the first profile is on. If the first is off, images get no transform
  // even when the second is on.
  if ((second && !sameAsFirst) || (sameAsFirst && first)) {
    tables.imageTransform = AllocateTransform(pdev);
    if (tables.imageTransform == nullptr) return false;
    if (sameAsFirst) {
      const WCHAR* firstPath = ProfilePath(pdev, ids::kProfile1Path);
      // The first path is stored under the second's setting, so the load and the question below
      // read kProfile2Path in both cases. The size is in bytes with the terminator: 10 characters
      // give 22.
      core::SetSetting(ids::kProfile2Path, pdev->Devmode(), pdev->printerData, core::kSettingText,
                       2 * (lstrlenW(firstPath) + 1), &firstPath);
    }
    if (!LoadProfile(pdev, tables.imageTransform, ids::kProfile2Path)) {
      return ContinueWithoutProfile(pdev, ids::kProfile2Path);
    }
  }
  return true;
}

// The class's matrix (and gain), from its own values or the common ones.
template <bool kWithGain>
bool BuildClass(RenderPdev* pdev, const AdjustIds& own, ColorAdjustMatrix*& matrix, ColorGainOffset** gain) {
  // With per-class adjustment off, each enabled class still gets its own objects, filled from the
  // common values.
  const AdjustIds& use = Flag(pdev, ids::kAdjustPerClass) ? own : kCommonIds;
  matrix = Allocate<ColorAdjustMatrix>(pdev);
  if (matrix == nullptr) return false;
  // Images pass a null gain; the branch is compiled out for them, so that pointer is never
  // dereferenced.
  if constexpr (kWithGain) {
    *gain = Allocate<ColorGainOffset>(pdev);
    if (*gain == nullptr) return false;
  }
  const SHORT brightness = Signed(pdev, use.brightness);
  const SHORT contrast = Signed(pdev, use.contrast);
  BuildColorAdjustment(matrix, brightness, Signed(pdev, use.saturation), contrast, Signed(pdev, use.red),
                       Signed(pdev, use.green), Signed(pdev, use.blue));
  if constexpr (kWithGain) BuildGainOffset(*gain, brightness, contrast);
  return true;
}

}  // namespace

int BuildJobColorTables(RenderPdev* pdev) {
  // The tables in pdev must hold null or live pointers even before the first build, because the
  // call below frees whatever they contain.
  if (pdev == nullptr) return 0;
  // Tables left from an earlier build would be lost otherwise.
  FreeJobColorTables(pdev);
  JobColorTables& tables = pdev->colorTables;
  const WORD source = GetPdevSettingWord(pdev, ids::kMatchingSource);
  if (source == kSourcePreset && !BuildPresetTransforms(pdev, tables)) return 0;
  if (source == kSourceProfiles && !LoadProfileTransforms(pdev, tables)) return 0;

  // Each bit enables one class: a mask of 5 builds text and images and leaves the graphics
  // pointers null.
  const DWORD mask = GetPdevSetting(pdev, ids::kAdjustMask);
  if ((mask & kTextBit) != 0 && !BuildClass<true>(pdev, kTextIds, tables.textMatrix, &tables.textGain)) return 0;
  if ((mask & kGraphicsBit) != 0 &&
      !BuildClass<true>(pdev, kGraphicsIds, tables.graphicsMatrix, &tables.graphicsGain)) {
    return 0;
  }
  if ((mask & kImageBit) != 0 && !BuildClass<false>(pdev, kImageIds, tables.imageMatrix, nullptr)) return 0;
  return 1;
}

int FreeJobColorTables(RenderPdev* pdev) {
  if (pdev == nullptr) return 1;
  JobColorTables& tables = pdev->colorTables;
  for (ColorLutTransform** transform : {&tables.graphicsTransform, &tables.imageTransform}) {
    // The grid is a separate locked global block, so it has to go before the heap block that holds
    // its only pointer.
    if (*transform != nullptr) FreeColorTransformLut(*transform);
    Release(pdev, *transform);
  }
  Release(pdev, tables.textMatrix);
  Release(pdev, tables.textGain);
  Release(pdev, tables.graphicsMatrix);
  Release(pdev, tables.graphicsGain);
  Release(pdev, tables.imageMatrix);
  return 1;
}

}  // namespace lumo::render
