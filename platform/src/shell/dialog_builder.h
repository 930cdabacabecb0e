// Extended dialog templates built in memory, for the dialogs the shell carries itself.
#pragma once

#include <string_view>
#include <vector>

#include "win32/base.h"

namespace lumo::platform::detail {

// The predefined control classes, by their template ordinals.
enum class ControlClass : WORD { kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kComboBox = 0x85 };

class DialogBuilder {
 public:
  // The dialog in dialog units, with the 8-point "MS Shell Dlg" font.
  DialogBuilder(std::u16string_view title, DWORD style, short cx, short cy);
  void Add(ControlClass kind, int id, std::u16string_view text, DWORD style, short x, short y, short cx, short cy);
  // The template; DWORD aligned, valid while the builder lives.
  const void* Template();

 private:
  void Word(WORD value);
  void Dword(DWORD value);
  void Text(std::u16string_view text);
  void Align();

  std::vector<BYTE> bytes_;
  std::size_t countOffset_ = 0;
  WORD count_ = 0;
  std::vector<DWORD> aligned_;
};

// The thread's CommDlgExtendedError.
void SetCommonDialogError(DWORD error);

}  // namespace lumo::platform::detail
