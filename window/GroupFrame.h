#pragma once

#include <QGroupBox>

// A group frame drawn the classic way: an etched line whose top runs through the middle
// of the caption, which interrupts it at the left. The window's controls were placed for
// such frames, so each one placed below the caption lies inside its frame. A subclass
// rather than a QProxyStyle, which would redraw the group boxes of Qt's own dialogs too,
// laid out for Qt's frames.
class TGroupFrame : public QGroupBox
{
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent *event) override;
};
