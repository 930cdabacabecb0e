// A person at modal windows, played through the platform's operator: each step acts once on
// the window it is handed (a sheet or a dialog); message boxes are answered by the answers a
// test scripts with LumoSetMessageBoxAnswers.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "win32/base.h"
#include "win32/testing/user.h"

namespace lumo::ui::testing {

// One step of the operator, given the modal window it acts in (a sheet or a dialog); FALSE
// leaves the window as Escape would.
using Step = std::function<BOOL(HWND)>;

// Runs its steps, one per modal window handed to it, while it lives.
class OperatorSteps {
 public:
  explicit OperatorSteps(std::vector<Step> steps = {}) : steps_(std::move(steps)) {
    LumoSetOperator(&OperatorSteps::Operate, this);
  }
  ~OperatorSteps() { LumoSetOperator(nullptr, nullptr); }
  OperatorSteps(const OperatorSteps&) = delete;
  OperatorSteps& operator=(const OperatorSteps&) = delete;
  bool done() const { return next_ == steps_.size(); }

 protected:
  void Add(Step step) { steps_.push_back(std::move(step)); }

 private:
  static BOOL Operate(HWND window, void* self) {
    auto* steps = static_cast<OperatorSteps*>(self);
    if (steps->next_ >= steps->steps_.size()) return FALSE;
    return steps->steps_[steps->next_++](window);
  }
  std::vector<Step> steps_;
  std::size_t next_ = 0;
};

HWND CurrentPage(HWND sheet);
// In a sheet the control is looked up on the current page, in a dialog on the dialog.
HWND Control(HWND window, int id);
Step Click(int id);
Step ChooseRow(int id, int row);
// Replaces the control's text as a person would: the focus on it, all selected, the text typed.
Step TypeInto(int id, const std::u16string& text);
Step PressKey(UINT key);
Step ChooseTab(int index);
// The sheet's own buttons.
Step PressOk();
Step PressCancel();
// Runs a check on the window without acting.
Step Look(std::function<void(HWND)> check);

std::u16string WindowText(HWND window);

}  // namespace lumo::ui::testing
