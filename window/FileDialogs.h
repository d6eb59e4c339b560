#pragma once

#include <QFileDialog>

// Qt's own dialog for a program file. It keeps its last choice, as a common dialog keeps
// its file name, and opens there next time.
class TProgramDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

private:
    QString lastChoice; // the file last chosen, empty before any

    void Prepare();
    friend bool RunFileDialog(TProgramDialog *dialog);
};

// Runs one of the two program dialogs: with the program filter, opening where its last
// choice lies (the working folder before any), and leaving nothing of itself on
// screen once it has closed, its name field's completion list least of all. Whether a
// file was chosen.
bool RunFileDialog(TProgramDialog *dialog);

// Qt's own dialog, made at first use into dialog and kept there, so it remembers its last
// name; open or save as mode says.
TProgramDialog *ProgramDialog(
    TProgramDialog *&dialog, QWidget *parent, const char *name, QFileDialog::AcceptMode mode);
