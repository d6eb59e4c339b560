#pragma once

#include <QFileDialog>

// Runs one of the two program dialogs: with the program filter, opening where its last
// choice lies (the working folder before any), and leaving nothing of itself on
// screen once it has closed, its name field's completion list least of all. Whether a
// file was chosen.
bool RunFileDialog(QFileDialog *dialog);

// Qt's own dialog, made at first use into dialog and kept there, so it remembers its last
// name; open or save as mode says.
QFileDialog *ProgramDialog(
    QFileDialog *&dialog, QWidget *parent, const char *name, QFileDialog::AcceptMode mode);
