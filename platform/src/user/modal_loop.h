// The loop that runs a modal window (dialog, message box) and hands it to the operator.
#pragma once

#include <functional>

#include "win32/user.h"

namespace lumo::platform::detail {

enum class ModalKind { kDialog, kMessageBox };

// Runs until `done` answers true or the window is gone: queued messages are dispatched
// (through IsDialogMessageW for the window), and whenever nothing is queued the operator acts.
// Without an operator, or when it gives up, the window is told Escape (a message box: Enter)
// as a person would press it, and if that does not end it, `cancel` ends it; this is said
// once on standard error.
void RunModalLoop(HWND window, ModalKind kind, const std::function<bool()>& done,
                  const std::function<void()>& cancel);

}  // namespace lumo::platform::detail
