/*
 * Keeps the first request's status, ends the run through TimedRun or Escape, and lets a failure's
 * status win.
 */
#include "app/RequestedEnd.h"

#include "app/Demo.h"
#include "app/TimedRun.h"

void RequestedEnd::Requested(int requested)
{
  if (status)
    return;
  status = requested;
  if (run != nullptr)
    run->EndNow();
  else
    demo.KeyPress(kEscapeKey);
}

int RequestedEnd::Status(int finished) const
{
  return status && finished == 0 ? *status : finished;
}
