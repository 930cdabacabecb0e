// Names and fixed sizes of the record types, from the one list in emf_records.h.
#include "emf/emf_records.h"

namespace lumo::platform::emf {
namespace {

struct TypeInfo {
  DWORD type;
  const char* name;
  DWORD fixed;
};

constexpr TypeInfo kTypes[] = {
#define LUMO_EMF_TYPE_INFO(name, fixed) {EMR_##name, "EMR_" #name, fixed},
    LUMO_EMF_RECORD_TYPES(LUMO_EMF_TYPE_INFO)
#undef LUMO_EMF_TYPE_INFO
};

const TypeInfo* Find(DWORD type) {
  for (const TypeInfo& info : kTypes) {
    if (info.type == type) return &info;
  }
  return nullptr;
}

}  // namespace

const char* RecordName(DWORD type) {
  const TypeInfo* info = Find(type);
  return info != nullptr ? info->name : "an unknown record";
}

DWORD FixedSize(DWORD type) {
  const TypeInfo* info = Find(type);
  return info != nullptr ? info->fixed : 8;
}

}  // namespace lumo::platform::emf
