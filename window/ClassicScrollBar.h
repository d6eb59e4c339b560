#pragma once

#include <QScrollBar>

// A horizontal scroll bar with the keys of a classic one, which shows its focus. A subclass
// rather than a QProxyStyle: a style draws but takes no keys, and a style of the whole
// program would reach the scroll bars of Qt's file dialogs too, which keep Qt's own ways.
class TClassicScrollBar : public QScrollBar
{
public:
    explicit TClassicScrollBar(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
