#pragma once

#include <QPushButton>

// "+" and "-", which count the cell toward an end of the range and are disabled there.
// Disabled with the focus, such a button hands it to its heir, the cell field, where a
// further Space, Return or Enter of the key that reached the end changes nothing; Qt
// would hand it to the next control, a bit box or the other button, which the same key
// would press.
class TStepButton : public QPushButton
{
public:
    using QPushButton::QPushButton;
    // Set before the button can be disabled.
    void SetFocusHeir(QWidget *heir);

protected:
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *FocusHeir = nullptr;
};
