// The geometry of a job's pages: the paper the application draws on (document paper), the
// paper that is printed on (output paper) and the landscape turn of the document paper.
#include <cstring>

#include "lumo/core/model_db.h"
#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"
#include "device/pdev_access.h"

namespace lumo::render {
namespace {

inline constexpr WORD kCustomPaper = 262;
inline constexpr WORD kSameAsPaperSize = 267;

// A paper in tenths of a millimetre as the document paper was found, before any turn.
struct TenthsSize {
  DWORD width = 0;
  DWORD length = 0;
};

enum class Step { kDone, kNext, kFailed };

// Frees a model node when it goes out of scope unless released.
class NodeOwner {
 public:
  NodeOwner() = default;
  NodeOwner(const NodeOwner&) = delete;
  NodeOwner& operator=(const NodeOwner&) = delete;
  ~NodeOwner() { core::FreeModelDbNode(&node_, -1); }
  core::ModelDbNode** out() { return &node_; }
  core::ModelDbNode* get() const { return node_; }
  core::ModelDbNode* release() {
    core::ModelDbNode* node = node_;
    node_ = nullptr;
    return node;
  }

 private:
  core::ModelDbNode* node_ = nullptr;
};

// The paper record of list 0x8001 with this id; false when the model does not list it.
bool ReadListedPaper(RenderPdev* pdev, WORD id, NodeOwner& node) {
  WORD kind = 0;
  return core::ReadSettingItem(1, pdev->modelMain, pdev->modelLinked, core::kListPapers, &id, &kind, node.out()) ==
             core::kModelDbOk &&
         node.get() != nullptr && node.get()->kind == core::kNodePaper;
}

// The document paper from the model's default paper; the node is not kept.
bool FillFromDefault(RenderPdev* pdev, PaperRecord* record, TenthsSize* size) {
  NodeOwner node;
  if (PaperDefault(pdev, node.out()) != core::kModelDbOk || node.get() == nullptr) return false;
  WORD width = 0, length = 0;
  core::GetPaperSizeMin(node.get(), &width, &length);
  PaperFillRecord(node.get(), record);
  record->paperNode = nullptr;
  *size = {width, length};
  return true;
}

// A spooler form by name or index: its name and its size in tenths of a millimetre.
int ReadForm(RenderPdev* pdev, const WCHAR* name, DWORD index, WCHAR* formName, TenthsSize* size) {
  FORM_INFO_1W* form = nullptr;
  const int found = name != nullptr
                        ? core::GetFormAlloc(pdev->printer, name, &form, pdev->modelMain, pdev->modelLinked)
                        : core::GetFormByIndex(pdev->printer, index, &form, pdev->modelMain, pdev->modelLinked);
  if (found != core::kFormOk) return found;
  // Form sizes are in thousandths of a millimetre.
  size->width = static_cast<DWORD>(form->Size.cx > 0 ? form->Size.cx / 100 : 0);
  size->length = static_cast<DWORD>(form->Size.cy > 0 ? form->Size.cy / 100 : 0);
  if (formName != nullptr) {
    formName[0] = 0;
    if (form->pName != nullptr) {
      std::size_t i = 0;
      for (; i < kPaperNameChars && form->pName[i] != 0; ++i) formName[i] = form->pName[i];
      formName[i] = 0;
    }
  }
  core::TrackedFree(form);
  return core::kFormOk;
}

// 1. A form named by the DEVMODE.
Step DocumentFromFormName(RenderPdev* pdev, PaperRecord* record, TenthsSize* size) {
  const auto* formName = reinterpret_cast<const WCHAR*>(GetPdevSettingChecked(pdev, 19));
  if (formName == nullptr || formName[0] == 0) return Step::kNext;
  WCHAR name[kPaperNameChars + 1] = {};
  const int found = ReadForm(pdev, formName, 0, name, size);
  if (found == core::kFormNotFound) return Step::kNext;
  if (found != core::kFormOk) return Step::kFailed;
  // Margins of the model paper of that name, else of the custom paper.
  NodeOwner node;
  if (PaperFindByName(pdev, formName, node.out()) != core::kModelDbOk) {
    core::FreeModelDbNode(node.out(), -1);
    ReadListedPaper(pdev, kCustomPaper, node);
  }
  SetPaperName(record, formName);
  SetPaperMargins(record, node.get(), size->width, size->length);
  return Step::kDone;
}

// 2. A size given by the DEVMODE.
Step DocumentFromSize(RenderPdev* pdev, PaperRecord* record, TenthsSize* size) {
  const DEVMODEW* devmode = pdev->Devmode();
  const DWORD width = static_cast<WORD>(devmode->dmPaperWidth);
  const DWORD length = static_cast<WORD>(devmode->dmPaperLength);
  NodeOwner node;
  if (PaperFindBySize(pdev, width, length, node.out()) == core::kModelDbOk && node.get() != nullptr) {
    WORD minWidth = 0, minLength = 0;
    core::GetPaperSizeMin(node.get(), &minWidth, &minLength);
    PaperFillRecord(node.get(), record);
    record->paperNode = nullptr;
    *size = {minWidth, minLength};
    return Step::kDone;
  }
  core::FreeModelDbNode(node.out(), -1);
  ReadListedPaper(pdev, kCustomPaper, node);
  SetPaperName(record, nullptr);
  // A size of the application's own takes the custom paper's margins as they are, wide or not.
  SetPaperMarginsOf(record, node.get(), width, length, kNodeMargins);
  *size = {width, length};
  return Step::kDone;
}

// 4. A paper code of the DEVMODE.
Step DocumentFromPaperCode(RenderPdev* pdev, PaperRecord* record, TenthsSize* size) {
  const WORD code = static_cast<WORD>(pdev->Devmode()->dmPaperSize);
  NodeOwner node;
  const bool listed = code != 0 && ReadListedPaper(pdev, code, node);
  if (!listed) {
    core::FreeModelDbNode(node.out(), -1);
    ReadListedPaper(pdev, kCustomPaper, node);
  }
  WCHAR name[kPaperNameChars + 1] = {};
  const int found = code != 0 ? ReadForm(pdev, nullptr, code, name, size) : core::kFormNotFound;
  if (found == core::kFormNotFound) return FillFromDefault(pdev, record, size) ? Step::kDone : Step::kFailed;
  if (found != core::kFormOk) return Step::kFailed;
  SetPaperName(record, listed ? node.get()->name : name);
  SetPaperMargins(record, node.get(), size->width, size->length);
  return Step::kDone;
}

bool ComputeDocumentPaper(RenderPdev* pdev, TenthsSize* size) {
  PaperRecord* record = &pdev->documentPaper;
  *record = PaperRecord{};
  const DWORD fields = pdev->Devmode()->dmFields;
  if ((fields & DM_FORMNAME) != 0) {
    const Step step = DocumentFromFormName(pdev, record, size);
    if (step != Step::kNext) return step == Step::kDone;
  }
  if ((fields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) != 0) return DocumentFromSize(pdev, record, size) == Step::kDone;
  if ((fields & DM_PAPERSIZE) == 0) return FillFromDefault(pdev, record, size);
  return DocumentFromPaperCode(pdev, record, size) == Step::kDone;
}

// A listed paper of setting 261: Done when it gave the output paper, Next when the size must
// come from the document paper.
Step OutputFromListedPaper(RenderPdev* pdev, WORD code, PaperRecord* record) {
  NodeOwner node;
  if (!ReadListedPaper(pdev, code, node)) return Step::kNext;
  TenthsSize form;
  const int found = ReadForm(pdev, node.get()->name, 0, nullptr, &form);
  if (found == core::kFormOk) {
    SetPaperName(record, node.get()->name);
    SetPaperMargins(record, node.get(), form.width, form.length);
    record->rotated = 0;
    record->paperNode = node.release();
    return Step::kDone;
  }
  if (found != core::kFormNotFound) return Step::kFailed;
  if (PaperIsCustomRange(node.get())) return Step::kNext;
  PaperFillRecord(node.release(), record);
  return Step::kDone;
}

bool ComputeOutputPaper(RenderPdev* pdev, const TenthsSize& document) {
  PaperRecord* record = &pdev->outputPaper;
  FreePaperNode(record);
  *record = PaperRecord{};
  const WORD code = static_cast<WORD>(GetPdevSetting(pdev, 261));
  if (code != kSameAsPaperSize) {
    const Step step = OutputFromListedPaper(pdev, code, record);
    if (step != Step::kNext) return step == Step::kDone;
  }
  NodeOwner node;
  if (PaperFindByName(pdev, pdev->documentPaper.name, node.out()) == core::kModelDbOk && node.get() != nullptr &&
      (!PaperIsCustomRange(node.get()) || PaperFitsCustomRange(node.get(), document.width, document.length))) {
    *record = pdev->documentPaper;
    record->rotated = 0;
    record->paperNode = node.release();
    return true;
  }
  core::FreeModelDbNode(node.out(), -1);
  if (PaperDefault(pdev, node.out()) != core::kModelDbOk || node.get() == nullptr) return false;
  PaperFillRecord(node.release(), record);
  return true;
}

}  // namespace

void TurnLandscape(PaperRecord* paper) {
  const PaperRecord old = *paper;
  paper->imageableLeft = old.imageableBottom;
  paper->imageableBottom = old.paperWidth - old.imageableRight;
  paper->imageableRight = old.imageableTop;
  paper->imageableTop = old.paperWidth - old.imageableLeft;
  paper->paperWidth = old.paperLength;
  paper->paperLength = old.paperWidth;
  paper->rotated = 1;
}

bool ComputePageGeometry(RenderPdev* pdev) {
  TenthsSize document;
  if (!ComputeDocumentPaper(pdev, &document)) return false;
  if (!ComputeOutputPaper(pdev, document)) return false;
  const DEVMODEW* devmode = pdev->Devmode();
  if ((devmode->dmFields & DM_ORIENTATION) != 0 && devmode->dmOrientation == DMORIENT_LANDSCAPE) {
    TurnLandscape(&pdev->documentPaper);
  }
  return true;
}

PrintableArea GetPrintableArea(RenderPdev* pdev) {
  const PaperRecord& paper = pdev->documentPaper;
  if (GetPdevSetting(pdev, 432) != 0) return PrintableArea{0, 0, paper.paperWidth, paper.paperLength};
  return PrintableArea{paper.imageableLeft, paper.imageableBottom, paper.imageableRight, paper.imageableTop};
}

}  // namespace lumo::render
