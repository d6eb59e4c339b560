#include "ProgramMemory.h"

#include <algorithm>

ProgramImage EpromImage {};
std::int32_t CurrentBank = 0;
std::int32_t CurrentCell = 0;
Pattern DisplayPattern = 0;
bool TestRunning = false;
std::int32_t TestStep = 0;
QString ProgramFileName;

Pattern &PatternAt(int bank, int cell)
{
    return EpromImage[ImageOffset(bank, cell)];
}

void ResetProgram()
{
    EpromImage.fill(0);
    ProgramFileName.clear();
    CurrentBank = 0;
    CurrentCell = 0;
    TestRunning = false;
}

void SelectBank(int bank)
{
    CurrentBank = std::clamp(bank, 0, BankCount - 1);
    CurrentCell = 0;
}

void SelectCell(std::int32_t cell)
{
    CurrentCell = std::clamp(cell, 0, CellCount - 1);
}

bool StepCellUp()
{
    if (CurrentCell >= CellCount - 1)
        return false;
    ++CurrentCell;
    return true;
}

bool StepCellDown()
{
    if (CurrentCell <= 0)
        return false;
    --CurrentCell;
    return true;
}

void SetPatternBit(int bit, bool on)
{
    const auto mask = static_cast<Pattern>(1u << bit);
    Pattern &pattern = PatternAt(CurrentBank, CurrentCell);
    pattern = on ? (pattern | mask) : (pattern & ~mask);
}

Pattern CurrentPattern()
{
    return PatternAt(CurrentBank, CurrentCell);
}

Pattern ShownPattern()
{
    return TestRunning ? DisplayPattern : CurrentPattern();
}
