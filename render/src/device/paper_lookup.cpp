// Paper lookups over a device's model database and the filling of a PaperRecord from a model
// paper. Model sizes and margins are in tenths of a millimetre; records hold units.
#include "device/pdev_access.h"

#include <algorithm>
#include <iterator>

#include "lumo/core/model_db.h"
#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"
#include "win32/kernel.h"

namespace lumo::render {
namespace {

inline constexpr WORD kFirstCustomPaper = 262;
inline constexpr WORD kLastCustomPaper = 266;
// A size found by size may differ by this much (tenths of a millimetre) in each direction.
inline constexpr DWORD kSizeTolerance = 10;

const core::PaperNode* AsPaper(const core::ModelDbNode* node) {
  if (node == nullptr || node->kind != core::kNodePaper) return nullptr;
  return reinterpret_cast<const core::PaperNode*>(node);
}

DWORD Distance(DWORD a, DWORD b) { return a > b ? a - b : b - a; }

bool SameName(const WCHAR* a, const WCHAR* b) {
  if (a == nullptr || b == nullptr) return false;
  return lstrcmpW(a, b) == 0;
}

// Walks the paper nodes by position from 1 until `match` accepts one (which then is the
// caller's) or the list ends.
template <typename Match>
WORD WalkPapers(RenderPdev* pdev, core::ModelDbNode** node, Match match) {
  *node = nullptr;
  for (DWORD position = 1; position <= 0xFFFF; ++position) {
    core::ModelDbNode* paper = nullptr;
    const core::ModelDbStatus status = core::ReadModelDbNodeByIndex(1, pdev->modelMain, pdev->modelLinked,
                                                                     core::kNodePaper, static_cast<WORD>(position),
                                                                     &paper);
    if (status == core::kModelDbNotFound) return core::kModelDbNotFound;
    if (status != core::kModelDbOk) return status;
    if (paper != nullptr && match(paper)) {
      *node = paper;
      return core::kModelDbOk;
    }
    core::FreeModelDbNode(&paper, -1);
  }
  return core::kModelDbNotFound;
}

}  // namespace

WORD PaperFindByName(RenderPdev* pdev, const WCHAR* name, core::ModelDbNode** node) {
  if (node == nullptr) return core::kModelDbFailure;
  *node = nullptr;
  if (pdev == nullptr || name == nullptr || name[0] == 0) return core::kModelDbNotFound;
  return WalkPapers(pdev, node, [name](core::ModelDbNode* paper) { return SameName(paper->name, name); });
}

WORD PaperFindBySize(RenderPdev* pdev, DWORD width, DWORD length, core::ModelDbNode** node) {
  if (node == nullptr) return core::kModelDbFailure;
  *node = nullptr;
  if (pdev == nullptr) return core::kModelDbFailure;
  return WalkPapers(pdev, node, [width, length](core::ModelDbNode* node) {
    const core::PaperNode* paper = AsPaper(node);
    if (paper == nullptr) return false;
    // The five custom papers are sizes of the user's, never a match for a document's size.
    if (node->id >= kFirstCustomPaper && node->id <= kLastCustomPaper) return false;
    return Distance(paper->sizeMin.first, width) <= kSizeTolerance &&
           Distance(paper->sizeMin.second, length) <= kSizeTolerance;
  });
}

WORD PaperDefault(RenderPdev* pdev, core::ModelDbNode** node) {
  if (node == nullptr) return core::kModelDbFailure;
  *node = nullptr;
  if (pdev == nullptr || pdev->modelMain == nullptr || pdev->modelLinked == nullptr) return core::kModelDbFailure;
  core::ModelDatabase* database = core::CopyModelDatabase(pdev->modelMain, pdev->modelLinked);
  if (database == nullptr) return core::kModelDbNoMemory;
  ULONG_PTR value = 0;
  WORD type = 0;
  int error = 0;
  WORD status = core::kModelDbOk;
  if (!core::QuerySettingDefault(database, 8, &value, &type, &error)) {
    status = error == core::kQueryNotFound ? core::kModelDbNotFound : core::kModelDbFailure;
  } else if (type == core::kValueText) {
    core::FreeSettingValue(value, type);
    status = core::kModelDbFailure;
  } else {
    DWORD paperId = static_cast<DWORD>(value);
    WORD kind = 0;
    core::ModelDbNode* found = core::QueryChoiceTarget(database, 8, &paperId, &kind, &error);
    if (found == nullptr && error == core::kQueryNotFound) {
      // A default that is no choice of the list may still name a paper of the model.
      const WORD id = static_cast<WORD>(paperId);
      status = core::ReadSettingItem(1, pdev->modelMain, pdev->modelLinked, core::kListPapers, &id, &kind, &found);
    } else if (found == nullptr) {
      status = error == core::kQueryNoMemory ? core::kModelDbNoMemory : core::kModelDbFailure;
    }
    if (status == core::kModelDbOk && AsPaper(found) == nullptr) {
      core::FreeModelDbNode(&found, -1);
      status = core::kModelDbFailure;
    }
    if (status == core::kModelDbOk) *node = found;
  }
  core::FreeModelDatabase(database);
  return status;
}

bool PaperIsCustomRange(const core::ModelDbNode* node) {
  const core::PaperNode* paper = AsPaper(node);
  if (paper == nullptr) return false;
  return paper->sizeMin.first != paper->sizeMax.first || paper->sizeMin.second != paper->sizeMax.second;
}

bool PaperFitsCustomRange(const core::ModelDbNode* node, DWORD width, DWORD length) {
  const core::PaperNode* paper = AsPaper(node);
  if (paper == nullptr) return false;
  return width >= paper->sizeMin.first && width <= paper->sizeMax.first && length >= paper->sizeMin.second &&
         length <= paper->sizeMax.second;
}

void SetPaperMargins(PaperRecord* record, const core::ModelDbNode* node, DWORD width, DWORD length) {
  SetPaperMarginsOf(record, node, width, length, width > kWidePaperTenths ? kWideSideMargins : kNodeMargins);
}

void SetPaperMarginsOf(PaperRecord* record, const core::ModelDbNode* node, DWORD width, DWORD length,
                       SideMargins sides) {
  WORD left = 0, bottom = 0, right = 0, top = 0;
  if (node != nullptr) core::GetPaperMargins(node, &left, &bottom, &right, &top);
  const DWORD widthUnits = MicronsToUnits(width * 100);
  const DWORD lengthUnits = MicronsToUnits(length * 100);
  DWORD leftUnits = MicronsToUnits(DWORD{left} * 100);
  DWORD rightUnits = MicronsToUnits(DWORD{right} * 100);
  // Wide papers run through the printer with fixed 5 mm side margins.
  if (sides == kWideSideMargins) leftUnits = rightUnits = MicronsToUnits(5000);
  const DWORD bottomUnits = MicronsToUnits(DWORD{bottom} * 100);
  const DWORD topUnits = MicronsToUnits(DWORD{top} * 100);
  record->paperWidth = widthUnits;
  record->paperLength = lengthUnits;
  // Margins larger than the paper (damaged model data) leave an empty printable area, never
  // one that wraps around.
  record->imageableLeft = leftUnits < widthUnits ? leftUnits : widthUnits;
  record->imageableRight = rightUnits < widthUnits - record->imageableLeft ? widthUnits - rightUnits
                                                                            : record->imageableLeft;
  record->imageableBottom = bottomUnits < lengthUnits ? bottomUnits : lengthUnits;
  record->imageableTop = topUnits < lengthUnits - record->imageableBottom ? lengthUnits - topUnits
                                                                          : record->imageableBottom;
}

void SetPaperName(PaperRecord* record, const WCHAR* name) {
  std::fill(std::begin(record->name), std::end(record->name), WCHAR{0});
  if (name == nullptr) return;
  for (std::size_t i = 0; i < kPaperNameChars && name[i] != 0; ++i) record->name[i] = name[i];
}

WORD PaperFillRecord(core::ModelDbNode* node, PaperRecord* record) {
  const core::PaperNode* paper = AsPaper(node);
  if (paper == nullptr || record == nullptr) return core::kModelDbFailure;
  SetPaperName(record, node->name);
  SetPaperMargins(record, node, paper->sizeMin.first, paper->sizeMin.second);
  record->rotated = 0;
  record->paperNode = node;
  return core::kModelDbOk;
}

void FreePaperNode(PaperRecord* record) {
  if (record != nullptr && record->paperNode != nullptr) core::FreeModelDbNode(&record->paperNode, -1);
  if (record != nullptr) record->paperNode = nullptr;
}

}  // namespace lumo::render
