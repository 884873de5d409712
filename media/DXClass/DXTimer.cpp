/*
 * Drives a callback from the application's idle processing. Resume records the reference times and
 * joins the idle handlers, and Suspend leaves them; enabling and application activation choose
 * between the two. Each Idle fires OnTimer once Interval ms have passed since the last tick,
 * passing the whole intervals elapsed, and recomputes FrameRate about once a second.
 */
#include "media/DXClass/DXTimer.h"

#include <algorithm>
#include <cmath>

TDXTimer::TDXTimer(TApplication& application) : Application(application) {
  Application.AddActivationListener(this);
  SetEnabled(true);
}

TDXTimer::~TDXTimer() {
  Suspend();
  Application.RemoveActivationListener(this);
}

void TDXTimer::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  if (enabled) {
    if (!ActiveOnly || Application.Active()) Resume();
  } else {
    Suspend();
  }
}

void TDXTimer::SetInterval(int32_t interval) {
  FInterval = uint32_t(std::max(interval, 0));
  Divisor = uint32_t(std::max(interval, 1));
}

bool TDXTimer::Running() const { return Application.HasIdleHandler(this); }

void TDXTimer::Resume() {
  OldTime = Application.Clock();
  FpsTime = OldTime;
  FrameCount = 0;
  Application.AddIdleHandler(this);
}

void TDXTimer::Suspend() { Application.RemoveIdleHandler(this); }

void TDXTimer::Idle() {
  const uint32_t t = Application.Clock();
  if (t - OldTime < FInterval) return;
  // Divisor is never below 1, so an interval of 0 cannot divide by zero. For example, an interval
  // of 15 with 47 ms elapsed gives a lag of 3; the lag is at least 1 even when a 0 interval fires
  // at once.
  const int32_t lagCount = int32_t(std::max<uint32_t>((t - OldTime) / Divisor, 1));
  OldTime = t;
  ++FrameCount;
  const uint32_t elapsed = std::max<uint32_t>(t - FpsTime, 1);
  if (elapsed >= 1000) {
    FFrameRate = int32_t(std::lround(FrameCount * 1000.0 / elapsed));
    FrameCount = 0;
    FpsTime = t;
  }
  if (OnTimer) OnTimer(*this, lagCount);
}

uint32_t TDXTimer::MsUntilDue() const {
  const uint32_t elapsed = Application.Clock() - OldTime;
  return elapsed >= FInterval ? 0 : FInterval - elapsed;
}

void TDXTimer::SkipTo(uint32_t now) {
  // With OldTime set to now minus Interval, the next Idle at now sees exactly Interval elapsed.
  OldTime = now - FInterval;
  FpsTime = now;
  FrameCount = 0;
}

void TDXTimer::AppActivate() {
  if (OnActivate) OnActivate(*this);
  if (FEnabled && ActiveOnly) Resume();
}

void TDXTimer::AppDeactivate() {
  if (OnDeactivate) OnDeactivate(*this);
  if (FEnabled && ActiveOnly) Suspend();
}
