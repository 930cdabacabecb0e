// CPmcThread over std::thread.
#include "pmc/thread.h"

CPmcThread::CPmcThread() = default;

CPmcThread::~CPmcThread() {
  // A derived body may still run here only when its owner forgot to join; stopping and joining
  // beats leaving a thread on a dying object, and a self-destroying thread is already detached.
  if (thread_.joinable()) {
    // A thread cannot join itself, and destroying a joinable std::thread calls std::terminate, so
    // the handle is detached here.
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      stop();
      thread_.join();
    }
  }
}

NPmcResult::ECode CPmcThread::_initialize(IPmcRunnable* runnable, IPmcThread::Type type) {
  if (type != IPmcThread::eOwned && type != IPmcThread::eSelfDestroy) return NPmcResult::eBadArgument;
  if (thread_.joinable() || status_.load() != IPmcThread::eNotRunning) return NPmcResult::eBadArgument;
  runnable_ = runnable;
  type_ = type;
  initialized_ = true;
  return NPmcResult::eSuccess;
}

NPmcResult::ECode CPmcThread::start() {
  // An owned thread stays joinable after its body ends, so join() must come before another
  // start().
  if (!initialized_ || thread_.joinable() || status_.load() != IPmcThread::eNotRunning) {
    return NPmcResult::eBadArgument;
  }
  // Both are set before the thread exists. Set later, they could erase an early stop() or
  // overwrite the eNotRunning of a body that has already finished.
  cancel_ = false;
  status_ = IPmcThread::eRunning;
  try {
    if (type_ == IPmcThread::eSelfDestroy) {
      // The body may delete this object at any moment after the thread starts: touch nothing after.
      std::thread(&CPmcThread::body, this).detach();
    } else {
      thread_ = std::thread(&CPmcThread::body, this);
    }
  } catch (...) {
    // Undone so that start() can be tried again.
    status_ = IPmcThread::eNotRunning;
    return NPmcResult::eOutOfMemory;
  }
  return NPmcResult::eSuccess;
}

void CPmcThread::body() {
  IPmcRunnable* target = runnable_ != nullptr ? runnable_ : this;
  target->run();
  status_ = IPmcThread::eNotRunning;
  // Must be the last step, since no member exists afterwards. The object must have been made with
  // new.
  if (type_ == IPmcThread::eSelfDestroy) delete this;
}

NPmcResult::ECode CPmcThread::suspend() {
  if (status_.load() == IPmcThread::eNotRunning) return NPmcResult::eBadArgument;
  std::lock_guard lock(pause_mutex_);
  paused_ = true;
  status_ = IPmcThread::eSuspended;
  return NPmcResult::eSuccess;
}

NPmcResult::ECode CPmcThread::resume() {
  {
    std::lock_guard lock(pause_mutex_);
    if (!paused_) return NPmcResult::eBadArgument;
    paused_ = false;
    // A body that has already ended keeps its eNotRunning.
    if (status_.load() == IPmcThread::eSuspended) status_ = IPmcThread::eRunning;
  }
  pause_cv_.notify_all();
  return NPmcResult::eSuccess;
}

NPmcResult::ECode CPmcThread::stop() {
  {
    std::lock_guard lock(pause_mutex_);
    // Set under the mutex although atomic: otherwise a waiter could test the condition just before
    // the change and miss the notification.
    cancel_ = true;
    paused_ = false;
  }
  pause_cv_.notify_all();
  return NPmcResult::eSuccess;
}

IPmcThread::Status CPmcThread::get_status() const { return static_cast<IPmcThread::Status>(status_.load()); }
IPmcRunnable* CPmcThread::get_runnable() const { return runnable_; }
IPmcThread::Type CPmcThread::get_destroy_type() const { return type_; }

bool CPmcThread::is_cancelation() {
  std::unique_lock lock(pause_mutex_);
  // Testing cancel_ too lets a paused body wake up and end on stop().
  pause_cv_.wait(lock, [this] { return !paused_ || cancel_.load(); });
  return cancel_.load();
}

NPmcResult::ECode CPmcThread::join() {
  // A self-destroying thread was detached at start, so there is no handle to wait on.
  if (type_ == IPmcThread::eSelfDestroy) return NPmcResult::eNotSupported;
  if (!thread_.joinable()) return NPmcResult::eSuccess;
  if (thread_.get_id() == std::this_thread::get_id()) return NPmcResult::eBadArgument;
  thread_.join();
  return NPmcResult::eSuccess;
}
