#pragma once

#include <QString>

#include <array>
#include <cstdint>

// The light program: the organ's EPROM image and where the user is editing it.

inline constexpr int BankCount = 16;
inline constexpr int CellCount = 256;
inline constexpr int ImageSize = BankCount * CellCount;
inline constexpr int PatternBitCount = 6; // D0..D4 lamps, D5 jump back
inline constexpr int LampCount = 5; // the organ's lamps, one LED each, bits D0..D4
inline constexpr std::uint8_t JumpBackMask = 0x20;

using Pattern = std::uint8_t;
using ProgramImage = std::array<Pattern, ImageSize>;

extern ProgramImage EpromImage;
extern std::int32_t CurrentBank;
extern std::int32_t CurrentCell;
extern Pattern DisplayPattern;
extern bool TestRunning;
extern std::int32_t TestStep;
extern QString ProgramFileName;

constexpr int ImageOffset(int bank, int cell)
{
    return bank * CellCount + cell;
}

Pattern &PatternAt(int bank, int cell);

void ResetProgram();
void SelectBank(int bank);
void SelectCell(std::int32_t cell);
bool StepCellUp();
bool StepCellDown();
void SetPatternBit(int bit, bool on);
Pattern CurrentPattern();
// What the LEDs show: the run's pattern during a test run, else the edited cell's.
Pattern ShownPattern();
