// WorkerThread: a thread of the program's own (render jobs, the view scheduler, previews, plug-in
// threads). A derived class puts its work into Main and asks TestBreak often: any answer but 0 means
// stop. Every wait runs in steps of 100 ms so that the break test is seen, and wakes at once when the
// thread ends.
//
// A class that derives from WorkerThread must End the thread in its own destructor: by the time the
// base destructor runs, the derived part that Main works on is gone.
#pragma once

#include "foundation/ge_types.h"

class WorkerThread
{
public:
  // Answers of TestBreak.
  enum : int32
  {
    BREAK_NONE = 0,
    BREAK_NOT_RUNNING = 1,
    BREAK_REQUESTED = 2,
    BREAK_QUITTING = 3,
  };
  // The stack of a started thread.
  static constexpr int32 STACK_SIZE = 0x80000;

  WorkerThread() = default;
  virtual ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // The thread's work; the base answers 0.
  virtual int32 Main() { return 0; }
  // BREAK_QUITTING once the application quits, else BREAK_REQUESTED after End, else BREAK_NONE while
  // running and BREAK_NOT_RUNNING when not.
  virtual int32 TestBreak();
  // Asynchronous: starts a thread running Main and answers whether it was created. Synchronous: runs
  // Main on the caller and answers false. A running thread is ended first.
  virtual bool Start(bool asynchronous, int32 user_value = 0);
  // Asks the thread to stop, waits while it runs and answers its result.
  virtual int32 End();
  virtual int32 Wait();
  virtual bool IsRunning();
  // With the priority mode on: above 0 runs above normal priority, below 0 below normal.
  virtual int32 GetPriorityHint() { return 0; }

  int32 GetUserValue() const { return user_value_; }
  int32 GetStarter() const { return starter_; }
  int32 GetResult() const;
  // The worker whose thread calls this, null on threads that are not workers.
  static WorkerThread* GetCurrent();

private:
  friend struct WorkerThreadEntry;
  void ReapHandle();

  // 0 when not running, 1 while starting, then the running thread's id.
  int32 running_ = 0;
  int32 starter_ = 0;
  uint64 handle_ = 0;
  int32 user_value_ = 0;
  int32 break_ = 0;
  int32 result_ = 0;
};
