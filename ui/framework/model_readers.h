// Small readers of the model database that only the interface library needs: the model's
// bitmap, illustrations, print rates, section sizes, choice names and size pairs.
#pragma once

#include "lumo/core/model_db.h"
#include "lumo/core/settings.h"
#include "win32/base.h"

namespace lumo::ui {

// The model's own bitmap (the node the information block names at offset 4) as a GlobalAlloc
// DIB the caller frees, with its two sizes; null (sizes 0) when the model has none.
void* ReadModelDbBitmap(core::ModelDbReader* main, core::ModelDbReader* linked, WORD* width, WORD* height);
// A kind-9 node's sizes and the DIB of the bitmap it names (GlobalAlloc); 1 with all outputs
// cleared for a node of another kind.
core::ModelDbStatus ReadModelDbIllustration(core::ModelDbReader* main, core::ModelDbReader* linked,
                                            const core::ModelDbNode* illustration, WORD* width, WORD* height,
                                            void** dib);
core::ModelDbStatus ReadModelPrintRates(core::ModelDbReader* main, WORD* first, WORD* second);
// The entry count of a kind's section, 0 when it cannot be read.
WORD CountModelDbNodes(core::ModelDbReader* main, WORD kind);
// The name of a setting's n-th choice (n >= 1) or of its list (n = 0), a TrackedAlloc text.
core::ModelDbStatus ReadSettingChoiceName(core::ModelDbReader* main, core::ModelDbReader* linked, WORD listKind,
                                          core::SettingId setting, WORD index, WCHAR** name);
// The name of the record at the reader's position: 2 when it has none, 1 for a kind without one.
core::ModelDbStatus ReadNodeNameAt(core::ModelDbReader* reader, WORD kind, WCHAR** name);

// {width, length} pairs of decoded nodes; null for a node of another kind.
const core::ValuePair* SourceMinSize(const core::ModelDbNode* node);
const core::ValuePair* SourceMaxSize(const core::ModelDbNode* node);
const core::ValuePair* PaperMinSize(const core::ModelDbNode* node);
const core::ValuePair* PaperMaxSize(const core::ModelDbNode* node);

}  // namespace lumo::ui
