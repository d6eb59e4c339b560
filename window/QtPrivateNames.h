#pragma once

#include <QLatin1StringView>

// The names of Qt's own children that the program reaches, where Qt offers no public way
// to what it needs, kept in this one place: Qt may rename them in a later version.

// The file dialog's detail view, whose columns are fitted to their contents: QFileDialog
// gives no access to its views.
inline constexpr QLatin1StringView FileDialogDetailView("treeView");

// The file dialog's name field, emptied before a dialog's first choice: QFileDialog::selectFile
// fills it but passes over an empty name, which would leave a name typed and cancelled.
inline constexpr QLatin1StringView FileDialogNameField("fileNameEdit");

// The message box's text, whose link is opened by the program so that a failure can be
// told: QMessageBox has no signal for a link in its text.
inline constexpr QLatin1StringView MessageBoxText("qt_msgbox_label");
