#pragma once

class QWidget;

// Draws a frame in the highlight colour along the edges of a control whose style shows no
// focus of its own, such as a scroll bar, as plainly as a text field shows its focus;
// called after the control has painted itself.
void PaintFocusFrame(QWidget *control);
