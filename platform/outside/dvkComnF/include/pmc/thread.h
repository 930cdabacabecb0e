// Thread objects of the runtime: a class derives from CPmcThread and its run() is the thread body.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "pmc/result.h"

class IPmcRunnable {
 public:
  virtual void run() = 0;

 protected:
  ~IPmcRunnable() = default;
};

class IPmcThread {
 public:
  // eOwned: the owner stops, joins and deletes the object.
  // eSelfDestroy: once run() has returned the thread deletes its own object.
  enum Type : std::int32_t { eOwned = 0, eSelfDestroy = 1 };
  enum Status : std::int32_t { eNotRunning = 0, eRunning = 1, eSuspended = 2 };
};

class PMC_EXPORT CPmcThread : public IPmcRunnable {
 public:
  virtual ~CPmcThread();
  CPmcThread(const CPmcThread&) = delete;
  CPmcThread& operator=(const CPmcThread&) = delete;

  // The body when no runnable was given to _initialize.
  void run() override {}

  // Prepares the thread; it does not start it.
  NPmcResult::ECode _initialize(IPmcRunnable* runnable, IPmcThread::Type type);
  // Starts the thread, which calls the runnable's (or this object's) run() once.
  virtual NPmcResult::ECode start();
  // Cooperative: the body pauses at its next is_cancelation() until resume or stop.
  virtual NPmcResult::ECode suspend();
  virtual NPmcResult::ECode resume();
  // Asks the body to end; is_cancelation() answers true from now on.
  virtual NPmcResult::ECode stop();
  virtual IPmcThread::Status get_status() const;
  virtual IPmcRunnable* get_runnable() const;
  virtual IPmcThread::Type get_destroy_type() const;

  bool is_cancelation();
  // Waits for the body of an owned thread to end (nothing when not started or on its own thread).
  NPmcResult::ECode join();

 protected:
  CPmcThread();

 private:
  void body();

  IPmcRunnable* runnable_ = nullptr;
  IPmcThread::Type type_ = IPmcThread::eOwned;
  bool initialized_ = false;
  std::thread thread_;
  std::atomic<std::int32_t> status_{IPmcThread::eNotRunning};
  std::atomic<bool> cancel_{false};
  std::mutex pause_mutex_;
  std::condition_variable pause_cv_;
  bool paused_ = false;
};
