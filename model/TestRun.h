#pragma once

// Plays the selected bank as the organ's step counter does.

inline constexpr int MinTempo = 1;
inline constexpr int MaxTempo = 50;
inline constexpr int StartTempo = 10;

void StartTestRun();
void StepTestRun();
void StopTestRun();
int TestPeriod(int tempo);
