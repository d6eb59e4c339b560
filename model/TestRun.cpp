#include "TestRun.h"

#include "ProgramMemory.h"

#include <algorithm>

void StartTestRun()
{
    TestRunning = true;
    TestStep = 0;
    DisplayPattern = PatternAt(CurrentBank, 0);
}

void StepTestRun()
{
    ++TestStep;
    if (TestStep == CellCount)
        TestStep = 0;
    // The counter is reset by the cell it has just reached, so that cell is never shown.
    if (PatternAt(CurrentBank, TestStep) & JumpBackMask)
        TestStep = 0;
    DisplayPattern = PatternAt(CurrentBank, TestStep);
}

void StopTestRun()
{
    TestRunning = false;
}

int TestPeriod(int tempo)
{
    return tempo * 20;
}

int StepWaitMs(std::int64_t remainingNs)
{
    constexpr std::int64_t NsPerMs = 1'000'000;
    // The system wakes us late by its timer slack (0.1 % of the wait) and the event
    // loop's rounding up to whole milliseconds; asking that much earlier lands on time.
    const std::int64_t lateness = remainingNs / 1000 + NsPerMs / 2;
    return static_cast<int>(std::max<std::int64_t>(0, (remainingNs - lateness + NsPerMs / 2) / NsPerMs));
}
