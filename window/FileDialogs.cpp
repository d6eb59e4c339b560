#include "FileDialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

const QString ProgramFilter = u"EPROM-Programme (*.epr)"_s;

// What a dialog keeps of its last choice, like a common dialog's file name.
constexpr char LastChoice[] = "lastChoice";

// The first time in the working folder with an empty name field; after a choice, in
// that file's folder with its name typed.
void PrepareFileDialog(QFileDialog *dialog)
{
    dialog->setNameFilter(ProgramFilter);
    const QFileInfo chosen(dialog->property(LastChoice).toString());
    dialog->setDirectory(chosen.fileName().isEmpty() ? QDir::currentPath() : chosen.absolutePath());
    if (auto *field = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s))
        field->setText(chosen.fileName());
}

// The name field's completion list is a window of its own, and it may still be on its
// way (the folder it lists loads in the background) when a typed name closes the
// dialog. It lets go of its field while the dialog is closed, so that it cannot appear
// behind the dialog's back and eat the next click.
void ReleaseCompleters(QFileDialog *dialog)
{
    for (auto *field : dialog->findChildren<QLineEdit *>()) {
        if (QCompleter *completer = field->completer()) {
            completer->popup()->hide();
            completer->setWidget(nullptr);
        }
    }
}

void RestoreCompleters(QFileDialog *dialog)
{
    for (auto *field : dialog->findChildren<QLineEdit *>())
        if (QCompleter *completer = field->completer(); completer && completer->widget() != field)
            completer->setWidget(field);
}

// The column of Qt's file model that holds the name.
constexpr int NameColumn = 0;

} // namespace

bool RunFileDialog(QFileDialog *dialog)
{
    PrepareFileDialog(dialog);
    RestoreCompleters(dialog);
    const bool accepted = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    ReleaseCompleters(dialog);
    if (accepted)
        dialog->setProperty(LastChoice, dialog->selectedFiles().first());
    return accepted;
}

void FitDetailColumns(QFileDialog *dialog)
{
    auto *view = dialog->findChild<QTreeView *>(u"treeView"_s);
    if (!view)
        return;
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
}
