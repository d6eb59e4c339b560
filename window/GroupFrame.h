#pragma once

class QGroupBox;

// Draws a group frame the classic way: an etched line whose top runs through the
// middle of the caption, which interrupts it at the left. The window's controls were
// placed for such frames, so each one placed below the caption lies inside its frame.
void PaintGroupFrame(QGroupBox *frame);
