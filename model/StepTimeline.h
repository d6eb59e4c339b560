#pragma once

#include <cstdint>

// When the steps of a test run are due, in nanoseconds of a monotonic clock. Steps are
// due at start + n × period, so a late wake-up delays one step and never the ones after it.
class TStepTimeline
{
public:
    // A fresh period from now, as at Start and at a change of tempo: the next step is one
    // whole period away.
    void Restart(std::int64_t nowNs, int periodMs);
    // The step that was due has been taken. The next is due one period after it, or, when
    // even that moment has passed, one period from now: lost time is not made up in a rush.
    void StepTaken(std::int64_t nowNs, int periodMs);
    std::int64_t NextStepDueNs() const { return nextStepDueNs; }

private:
    std::int64_t nextStepDueNs = 0;
};

// The clock the window's timeline runs on.
std::int64_t StepClockNs();
