#pragma once

class QFileDialog;

// Runs one of the two program dialogs: with the program filter, opening where its last
// choice lies (the working folder before any), and leaving nothing of itself on
// screen once it has closed. Whether a file was chosen.
bool RunFileDialog(QFileDialog *dialog);

// Sizes the columns of the dialog's detail view to their contents, so that no type or
// date is cut while there is room; the name takes the rest of the width.
void FitDetailColumns(QFileDialog *dialog);
