// The binary dialog templates of a resource module: the extended form (DIALOGEX) and the
// plain one (DIALOG), read with every length checked against the resource's size.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "win32/base.h"

namespace lumo::platform::detail {

// A class, title or menu field: empty, an ordinal (0xFFFF then a WORD) or a string.
struct TemplateName {
  bool isOrdinal = false;
  WORD ordinal = 0;
  std::u16string text;
};

struct DialogItemTemplate {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  TemplateName windowClass;
  TemplateName title;
  std::span<const BYTE> creationData;  // inside the template, whose owner keeps it alive
};

struct DialogTemplate {
  bool extended = false;
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;
  TemplateName menu;
  TemplateName windowClass;
  std::u16string title;
  bool hasFont = false;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = 0;
  std::u16string typeface;
  std::vector<DialogItemTemplate> items;
};

struct TemplateError {
  std::size_t offset = 0;  // where the reader stopped
  std::string what;
};

// Reads a template; on a fault nothing of `out` is to be used and the error says where.
std::optional<TemplateError> ReadDialogTemplate(std::span<const BYTE> data, DialogTemplate& out);

}  // namespace lumo::platform::detail
