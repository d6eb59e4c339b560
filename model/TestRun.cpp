#include "TestRun.h"

#include "ProgramMemory.h"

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
