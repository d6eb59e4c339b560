#pragma once

#include <cstdint>

// Plays the selected bank as the organ's step counter does.

inline constexpr int MinTempo = 1;
inline constexpr int MaxTempo = 50;
inline constexpr int StartTempo = 10;

void StartTestRun();
void StepTestRun();
void StopTestRun();
int TestPeriod(int tempo);

// The milliseconds to ask the system's timer for, so that its wake-up lands when
// the next step is due, remainingNs from now.
int StepWaitMs(std::int64_t remainingNs);
