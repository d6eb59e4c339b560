#pragma once

class QWidget;

// Draws the style's focus frame around a control whose style shows no focus of its own,
// such as a scroll bar; called after the control has painted itself.
void PaintFocusFrame(QWidget *control);
