// One analysis cycle forwarded to the engine: begin, feed images, end, correct, delete.
#include "qce_context.h"

namespace lumo::imaging::detail {
namespace {

// Forwards one analysis cycle to the loaded engine through entry points looked up by name. Begin
// creates a parameter block and stores the mode in the context; the later calls read that mode to
// choose between the CB and YC entries. Images are fed between Begin and End, correction uses the
// same block, and deletion ends the cycle. A missing engine or entry point gives -1, while engine
// results pass through unchanged.
constexpr SHORT kFailure = -1;
constexpr SHORT kModeOutOfRange = -3;
constexpr BYTE kModeCb = 2;
constexpr BYTE kModeFirstTuned = 3;  // modes 3..6 set the engine's correction mode to mode - 3

bool ModeInRange(BYTE mode) { return mode >= kQceModeFirst && mode <= kQceModeLast; }

bool HasEngine(const QceContext* context) { return context != nullptr && context->module != nullptr; }

}  // namespace
}  // namespace lumo::imaging::detail

using namespace lumo::imaging::detail;

LUMO_API SHORT WINAPI QCE_CreateParam_Begin32(QceContext* context, DWORD mode) {
  if (!HasEngine(context)) return kFailure;
  // A block left from an earlier cycle would be lost when the new one replaces it.
  if (context->block != nullptr) {
    const auto del = QceEntryAs<CilBlockFn>(*context, kDeleteHandle);
    if (del == nullptr) return kFailure;
    del(context->block);
    // Cleared at once, because a missing create entry returns below and would otherwise leave a
    // deleted block for QCE_FreeQCE32 to delete again.
    context->block = nullptr;
  }
  const auto create = QceEntryAs<CilCreateHandleFn>(*context, kCreateHandle);
  if (create == nullptr) return kFailure;
  context->block = create();
  if (context->block == nullptr) return kFailure;
  // Only the low byte selects the mode, so 0x103 counts as 3.
  const BYTE m = static_cast<BYTE>(mode & 0xFF);
  if (!ModeInRange(m)) return kModeOutOfRange;  // the block stays for QCE_DeleteParam32
  const auto init = QceEntryAs<CilBlockFn>(*context, m == kModeCb ? kCbParamInit : kYcParamInit);
  if (init == nullptr) return kFailure;
  context->mode = m;
  return init(context->block);
}

LUMO_API SHORT WINAPI QCE_CreateParam32(QceContext* context, const BYTE* pixels, DWORD width, DWORD height) {
  if (!HasEngine(context) || pixels == nullptr || context->block == nullptr) return kFailure;
  if (!ModeInRange(context->mode)) return kModeOutOfRange;
  const auto param = QceEntryAs<CilParamFn>(*context, context->mode == kModeCb ? kCbParam : kYcParam);
  if (param == nullptr) return kFailure;
  // Sizes are cut to 16 bits: a width of 65537 reaches the engine as 1.
  return param(context->block, pixels, width & 0xFFFF, height & 0xFFFF);
}

LUMO_API SHORT WINAPI QCE_CreateParam_End32(QceContext* context) {
  if (!HasEngine(context)) return kFailure;
  const BYTE m = context->mode;
  if (!ModeInRange(m)) return kModeOutOfRange;
  if (m == kModeCb) {
    const auto finish = QceEntryAs<CilBlockFn>(*context, kCbParamFinish);
    return finish != nullptr ? finish(context->block) : kFailure;
  }
  // Mode 5 sets engine mode 2, and this comes before the finish call so that the finish step runs
  // with it in place. Mode 1 skips the call and leaves the engine's mode as it is. A nonzero
  // result ends the call without finishing.
  if (m >= kModeFirstTuned) {
    const auto setMode = QceEntryAs<CilSetModeFn>(*context, kSetMode);
    if (setMode == nullptr) return kFailure;
    const SHORT result = setMode(context->block, static_cast<DWORD>(m - kModeFirstTuned));
    if (result != 0) return result;
  }
  const auto finish = QceEntryAs<CilBlockFn>(*context, kYcParamFinish);
  return finish != nullptr ? finish(context->block) : kFailure;
}

LUMO_API SHORT WINAPI QCE_DeleteParam32(QceContext* context) {
  if (!HasEngine(context)) return kFailure;
  const auto del = QceEntryAs<CilBlockFn>(*context, kDeleteHandle);
  if (del == nullptr) return kFailure;
  const SHORT result = del(context->block);
  // The pointer is dropped whatever the engine returned, so later feeds and corrections fail until
  // a new Begin.
  context->block = nullptr;
  return result;
}

LUMO_API SHORT WINAPI QCE_ColorConvert32(QceContext* context, const BYTE* source, BYTE* destination, DWORD width,
                                         DWORD height) {
  if (!HasEngine(context) || context->block == nullptr) return kFailure;
  if (!ModeInRange(context->mode)) return kModeOutOfRange;
  const auto correct = QceEntryAs<CilCorrectFn>(*context, context->mode == kModeCb ? kCbCorrect : kYcCorrect);
  if (correct == nullptr) return kFailure;
  return correct(context->block, source, destination, width & 0xFFFF, height & 0xFFFF);
}
