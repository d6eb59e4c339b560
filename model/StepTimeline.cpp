#include "StepTimeline.h"

#include <QDeadlineTimer>

namespace {

std::int64_t PeriodNs(int periodMs)
{
    return std::int64_t {periodMs} * 1'000'000;
}

} // namespace

void TStepTimeline::Restart(std::int64_t nowNs, int periodMs)
{
    nextStepDueNs = nowNs + PeriodNs(periodMs);
}

void TStepTimeline::StepTaken(std::int64_t nowNs, int periodMs)
{
    nextStepDueNs += PeriodNs(periodMs);
    if (nextStepDueNs <= nowNs)
        Restart(nowNs, periodMs);
}

std::int64_t StepClockNs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}
