#include "FileDialogs.h"

#include "QtPrivateNames.h"
#include "ScreenFit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

const QString ProgramFilter = u"EPROM-Programme (*.epr)"_s;

// The name field's completion list is a window of its own that shows itself again once the
// folder it lists has loaded in the background, also after a typed name has closed the
// dialog; left so, it would stay on screen and eat the next click. So it lets go of its
// field while the dialog is closed, and takes it again when it opens: the field takes it
// back only on a focus it gets anew, which a dialog opened again need not give it.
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
        if (QCompleter *completer = field->completer())
            completer->setWidget(field);
}

// The columns of Qt's file model.
constexpr int NameColumn = 0;
constexpr int SizeColumn = 1;
constexpr int DateColumn = 3;

// Sizes and dates in the file dialogs as a German reader writes them ("1,50 KiB",
// "09.03.26 14:05"). Qt's file model takes them from the session's locale; this
// program speaks German whatever that is.
class TGermanFileFormats : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override;
};

QVariant TGermanFileFormats::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    const int column = index.column();
    if (role != Qt::DisplayRole || !files || (column != SizeColumn && column != DateColumn))
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    static const QLocale german(QLocale::German, QLocale::Germany);
    if (column == DateColumn)
        return german.toString(files->lastModified(source), QLocale::ShortFormat);
    if (files->isDir(source))
        return QIdentityProxyModel::data(index, role);
    return german.formattedDataSize(files->size(source));
}

// Sizes the columns of the dialog's detail view to their contents each time a folder has
// been listed, so that no type or date is cut while there is room; the name takes the rest
// of the width, and the user may still drag the other columns wider or narrower.
void FitDetailColumns(QFileDialog *dialog)
{
    auto *view = dialog->findChild<QTreeView *>(FileDialogDetailView);
    auto *files = qobject_cast<QFileSystemModel *>(dialog->proxyModel()->sourceModel());
    if (!view || !files)
        return;
    QHeaderView *header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    // Queued, so the proxy has taken the folder's rows before the columns are measured.
    QObject::connect(
        files, &QFileSystemModel::directoryLoaded, view,
        [view] {
            for (int column = SizeColumn; column <= DateColumn; ++column)
                view->resizeColumnToContents(column);
        },
        Qt::QueuedConnection);
}

} // namespace

// The first time in the working folder with an empty name field; after a choice, in
// that file's folder with its name typed.
void TProgramDialog::Prepare()
{
    setNameFilter(ProgramFilter);
    const QFileInfo chosen(lastChoice);
    if (chosen.fileName().isEmpty()) {
        setDirectory(QDir::currentPath());
        // selectFile passes over an empty name, which would leave a name cancelled before.
        if (auto *field = findChild<QLineEdit *>(FileDialogNameField))
            field->clear();
    } else {
        setDirectory(chosen.absolutePath());
        selectFile(chosen.fileName());
    }
}

bool RunFileDialog(TProgramDialog *dialog)
{
    dialog->Prepare();
    RestoreCompleters(dialog);
    FitDialogToScreen(dialog, dialog->parentWidget()->window());
    const bool accepted = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    ReleaseCompleters(dialog);
    if (accepted)
        dialog->lastChoice = dialog->selectedFiles().first();
    return accepted;
}

// Qt's own dialog, so it looks and behaves the same on every desktop. Made at first use,
// since building it costs more than the whole window, and kept so it remembers its last name.
TProgramDialog *ProgramDialog(
    TProgramDialog *&dialog, QWidget *parent, const char *name, QFileDialog::AcceptMode mode)
{
    if (dialog)
        return dialog;
    dialog = new TProgramDialog(parent);
    dialog->setObjectName(QLatin1StringView(name));
    dialog->setAcceptMode(mode);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setSizeGripEnabled(true);
    dialog->setProxyModel(new TGermanFileFormats(dialog));
    FitDetailColumns(dialog);
    if (mode == QFileDialog::AcceptOpen)
        dialog->setFileMode(QFileDialog::AnyFile); // a missing file is reported when it fails to open
    else
        dialog->setOption(QFileDialog::DontConfirmOverwrite); // asked once, for the final name
    return dialog;
}

#include "FileDialogs.moc"
