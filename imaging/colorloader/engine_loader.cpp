// Loading and unloading the correction engine, and its entry points by name.
#include <array>
#include <string_view>

#include "qce_context.h"

namespace lumo::imaging::detail {
namespace {

// Loads the engine library into a newly allocated context, resolves its functions on demand and
// tears everything down again. The name table is indexed by QceEntry, so its order must follow
// that enum. The context holds the module, the cached addresses and the handle of its own memory,
// which the release function frees last.
constexpr std::array<const char*, kQceEntryCount> kEntryNames = {
    "cil_Create_Handle",
    "cil_Delete_Handle",
    "cil_Create_QCE_YC_Param_Init",
    "cil_Create_QCE_CB_Param_Init",
    "cil_Create_QCE_YC_Param",
    "cil_Create_QCE_CB_Param",
    "cil_Create_QCE_YC_Param_Finish",
    "cil_Create_QCE_CB_Param_Finish",
    "cil_QCE_YC_Correct",
    "cil_QCE_CB_Correct",
    "cil_SetQCEMode",
};
// These checks on the last two names catch an entry added or dropped earlier in only one of the
// two lists.
static_assert(std::string_view(kEntryNames[kSetMode]) == "cil_SetQCEMode");
static_assert(std::string_view(kEntryNames[kCbCorrect]) == "cil_QCE_CB_Correct");

// Shared by the wide and narrow loaders, which differ only in the load function and path type. If
// the library fails to load, the context is freed again.
template <typename LoadFn, typename Path>
QceContext* Load(LoadFn load, Path path) {
  HGLOBAL memory = nullptr;
  auto* context = static_cast<QceContext*>(AllocLockedBlock(sizeof(QceContext), &memory));
  if (context == nullptr) return nullptr;
  context->memory = memory;
  context->module = load(path);
  if (context->module == nullptr) {
    FreeLockedBlock(memory);
    return nullptr;
  }
  return context;
}

}  // namespace

FARPROC QceEntryPoint(QceContext& context, QceEntry entry) {
  FARPROC& cached = context.entries[entry];
  // A failed lookup stays null, so the next call tries again.
  if (cached == nullptr) cached = GetProcAddress(context.module, kEntryNames[entry]);
  return cached;
}

}  // namespace lumo::imaging::detail

using namespace lumo::imaging::detail;

LUMO_API QceContext* WINAPI QCE_LoadQCE32(LPCWSTR enginePath) {
  if (enginePath == nullptr) return nullptr;
  return Load(LoadLibraryW, enginePath);
}

LUMO_API QceContext* WINAPI QCE_LoadQCE32A(LPCSTR enginePath) {
  if (enginePath == nullptr) return nullptr;
  return Load(LoadLibraryA, enginePath);
}

LUMO_API SHORT WINAPI QCE_FreeQCE32(QceContext* context) {
  if (context == nullptr) return 0;
  // A parameter block still held belongs to the engine: delete it before the engine goes.
  if (context->module != nullptr && context->block != nullptr) {
    if (auto del = QceEntryAs<CilBlockFn>(*context, kDeleteHandle)) del(context->block);
    context->block = nullptr;
  }
  QceFreeImageBlocks(*context);
  if (context->module != nullptr) FreeLibrary(context->module);
  // Last, because the steps above still read the context.
  FreeLockedBlock(context->memory);
  return 0;
}
