// One table for the kernel's handles: files, mappings, events and threads.
#pragma once

#include <memory>

#include "win32/base.h"

namespace lumo::platform::detail {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // WaitForSingleObject on this object: WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED with
  // the last error set. Objects that cannot be waited on fail with ERROR_INVALID_HANDLE.
  virtual DWORD Wait(DWORD milliseconds);
  // Called when a handle to the object is closed (the object may live on through other owners).
  virtual void OnClose() {}
};

// A new handle for `object`; null with ERROR_NOT_ENOUGH_MEMORY when the table is full.
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
// The object behind `handle`, or null (ERROR_INVALID_HANDLE is set) when it is not an open handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// The object behind `handle` when it is of kind T; null with ERROR_INVALID_HANDLE otherwise.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle);

void SetInvalidHandleError();

template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(LookupHandle(handle));
  if (!object) SetInvalidHandleError();
  return object;
}

}  // namespace lumo::platform::detail
