// Building extended dialog templates (the DIALOGEX layout a resource compiler writes) in memory;
// and the common dialogs' extended error.
#include "shell/dialog_builder.h"

#include <cstring>

#include "win32/common_dialogs.h"
#include "win32/user.h"

namespace lumo::platform::detail {
namespace {

DWORD& ThreadError() {
  thread_local DWORD error = 0;  // as GetLastError: each thread sees its own dialogs' outcome
  return error;
}

}  // namespace

DialogBuilder::DialogBuilder(std::u16string_view title, DWORD style, short cx, short cy) {
  Word(1);       // dlgVer
  Word(0xFFFF);  // signature of the extended form
  Dword(0);      // helpID
  Dword(0);      // exStyle
  Dword(style | DS_SETFONT);
  countOffset_ = bytes_.size();
  Word(0);  // cDlgItems, set as items are added
  Word(0);  // x
  Word(0);  // y
  Word(static_cast<WORD>(cx));
  Word(static_cast<WORD>(cy));
  Word(0);  // no menu
  Word(0);  // the dialog class
  Text(title);
  Word(8);    // point size
  Word(400);  // weight
  bytes_.push_back(0);  // italic
  bytes_.push_back(1);  // charset
  Text(u"MS Shell Dlg");
}

void DialogBuilder::Add(ControlClass kind, int id, std::u16string_view text, DWORD style, short x, short y, short cx,
                        short cy) {
  Align();
  Dword(0);  // helpID
  Dword(0);  // exStyle
  Dword(style | WS_CHILD | WS_VISIBLE);
  Word(static_cast<WORD>(x));
  Word(static_cast<WORD>(y));
  Word(static_cast<WORD>(cx));
  Word(static_cast<WORD>(cy));
  Dword(static_cast<DWORD>(id));
  Word(0xFFFF);
  Word(static_cast<WORD>(kind));
  Text(text);
  Word(0);  // no creation data
  ++count_;
  std::memcpy(bytes_.data() + countOffset_, &count_, sizeof count_);
}

const void* DialogBuilder::Template() {
  aligned_.assign((bytes_.size() + 3) / 4, 0);
  std::memcpy(aligned_.data(), bytes_.data(), bytes_.size());
  return aligned_.data();
}

void DialogBuilder::Word(WORD value) {
  bytes_.push_back(static_cast<BYTE>(value & 0xFF));
  bytes_.push_back(static_cast<BYTE>(value >> 8));
}

void DialogBuilder::Dword(DWORD value) {
  Word(static_cast<WORD>(value & 0xFFFF));
  Word(static_cast<WORD>(value >> 16));
}

void DialogBuilder::Text(std::u16string_view text) {
  for (char16_t c : text) Word(c);
  Word(0);
}

void DialogBuilder::Align() {
  while (bytes_.size() % 4 != 0) bytes_.push_back(0);
}

void SetCommonDialogError(DWORD error) { ThreadError() = error; }

}  // namespace lumo::platform::detail

LUMO_API DWORD WINAPI CommDlgExtendedError(void) { return lumo::platform::detail::ThreadError(); }
