// The handlers of the SettingTable, grouped by the kind of default they give.
#pragma once

#include "lumo/core/setting_table.h"

namespace lumo::core::detail {

int HeaderHandler(ModelDatabase* database, WORD request, SettingId id, void* reply);
int PaperHandler(ModelDatabase* database, WORD request, SettingId id, void* reply);
int ModelValueHandler(ModelDatabase* database, WORD request, SettingId id, void* reply);
int FixedValueHandler(ModelDatabase* database, WORD request, SettingId id, void* reply);
int EmptyTextHandler(ModelDatabase* database, WORD request, SettingId id, void* reply);
int ModelTextHandler(ModelDatabase* database, WORD request, SettingId id, void* reply);
int CustomSizeHandler(ModelDatabase* database, WORD request, SettingId id, void* reply);

}  // namespace lumo::core::detail
