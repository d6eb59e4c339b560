#include "ErrorBox.h"
#include "FileFixture.h"
#include "MenuFixture.h"
#include "WindowFixture.h"

#include "ProgramMemory.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QWindow>

#include <stdexcept>

namespace {

// Types name into the file dialog's name field key by key, over what the field held, once
// the dialog has the keyboard, as a person types only then, and takes it with Return. The
// keys reach the dialog's window as a keyboard's do, so that an open completion list takes
// them first.
void TypeName(QWidget *dialog, const QString &name)
{
    QVERIFY2(QTest::qWaitForWindowActive(dialog), "the file dialog never became the active window");
    dialog->findChild<QLineEdit *>("fileNameEdit")->setFocus();
    QWindow *window = dialog->windowHandle();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const char key : name.toLatin1())
        QTest::keyClick(window, key);
    QTest::keyClick(window, Qt::Key_Return);
    // A completion list just opening can take the first Return, as it takes a person's,
    // who then presses it again.
    if (dialog->isVisible())
        QTest::keyClick(window, Qt::Key_Return);
}

// Opens the folder and types the name there; an empty name cancels.
void AnswerFileDialog(const QString &dialogName, const QString &folder, const QString &name)
{
    OnModal(dialogName, [folder, name](QWidget *widget) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (name.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        dialog->setDirectory(folder);
        TypeName(dialog, name);
    });
}

// The column of Qt's file model that holds a file's type.
constexpr int TypeColumn = 2;

// The title this test program gets from its file name, tst_filemenu.
const QString Title = "Tst_filemenu";

} // namespace

class TestFileMenu : public QObject
{
    Q_OBJECT

    TBlinkomat *window = nullptr;
    QTemporaryDir *folder = nullptr;
    QString PathOf(const QString &name) const { return QDir(folder->path()).filePath(name); }

    // The program's windows on screen but for the main window and box, by their class.
    QStringList WindowsShownBesides(const QWidget *box = nullptr) const
    {
        QStringList shown;
        for (const QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget != window && widget != box)
                shown << QString::fromLatin1(widget->metaObject()->className());
        return shown;
    }

    void SaveAs(const QString &typed, SeenBox *shownName = nullptr)
    {
        AnswerFileDialog("SaveDialog1", folder->path(), typed);
        AnswerBox("FileNameBox", shownName);
        Trigger("Speichernals1");
    }

    void Load(const QString &typed, SeenBox *error = nullptr)
    {
        AnswerFileDialog("OpenDialog1", folder->path(), typed);
        if (error)
            AnswerBox("ErrorBox", error);
        Trigger("Laden1");
    }

private slots:
    void init()
    {
        window = OpenWindow();
        folder = new QTemporaryDir;
    }
    void cleanup()
    {
        delete window;
        delete folder;
    }

    void saveAsWritesTheImageUnderTheNewName()
    {
        SeenBox shown;
        SaveAs("demo", &shown);
        const QString path = PathOf("demo.EPR");
        QVERIFY(shown.seen);
        QCOMPARE(shown.text, path);
        QCOMPARE(shown.caption, Title);
        QCOMPARE(shown.icon, QMessageBox::NoIcon);
        QCOMPARE(shown.buttons, QMessageBox::Ok);
        QCOMPARE(ReadAll(path), QByteArray(ImageSize, '\0'));
        QCOMPARE(ProgramFileName, path);
        QVERIFY(Find<QAction>("Speichern1")->isEnabled());
    }

    void loadShowsBankZeroCellZeroAndSaveWritesBack()
    {
        QByteArray bytes(ImageSize, '\0');
        bytes[0] = char(0xD5); // D0, D2, D4, D6, D7
        bytes[300] = 0x21;
        const QString path = PathOf("lauf.EPR");
        WriteBytes(path, bytes);
        SelectBank(3);
        SelectCell(7);
        window->UpdateControls();

        Load("lauf.EPR");
        QCOMPARE(ProgramFileName, path);
        QCOMPARE(ImageBytes(), bytes);
        QCOMPARE(CurrentBank, 0);
        QCOMPARE(CurrentCell, 0);
        QCOMPARE(Find<QLabel>("BankLabel")->text(), QString("Speicherbank 0"));
        QVERIFY(Find<QCheckBox>("D0CheckBox")->isChecked());
        QVERIFY(!Find<QCheckBox>("D1CheckBox")->isChecked());
        QVERIFY(Find<QCheckBox>("D4CheckBox")->isChecked());
        QCOMPARE(LedRow(), QString("*.*.*"));

        QTest::mouseClick(Find<QCheckBox>("D1CheckBox"), Qt::LeftButton);
        SeenBox shown;
        AnswerBox("FileNameBox", &shown);
        Trigger("Speichern1");
        QCOMPARE(shown.text, path);
        bytes[0] = char(0xD7);
        QCOMPARE(ReadAll(path), bytes);
    }

    void cancellingChangesNothing_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("load") << "Laden1" << "OpenDialog1";
        QTest::newRow("save as") << "Speichernals1" << "SaveDialog1";
        // clang-format on
    }
    void cancellingChangesNothing()
    {
        QFETCH(QString, item);
        QFETCH(QString, dialog);
        ProgramFileName = PathOf("alt.EPR");
        PatternAt(4, 9) = 0x11;
        SelectBank(4);
        SelectCell(9);
        const QByteArray image = ImageBytes();
        AnswerFileDialog(dialog, folder->path(), {});
        Trigger(qPrintable(item));
        QCOMPARE(ProgramFileName, PathOf("alt.EPR"));
        QCOMPARE(ImageBytes(), image);
        QCOMPARE(CurrentBank, 4);
        QCOMPARE(CurrentCell, 9);
        QVERIFY(QDir(folder->path()).isEmpty());
    }

    void dialogListsProgramFilesInAnyCase()
    {
        for (const char *name : {"a.EPR", "b.epr", "c.Epr", "d.txt", "eprom"})
            WriteBytes(PathOf(name), "x");
        QStringList listed;
        QString filter;
        OnModal("OpenDialog1", [&](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            filter = dialog->selectedNameFilter();
            dialog->setDirectory(folder->path());
            auto *view = dialog->findChild<QListView *>("listView");
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);
            for (int row = 0; row < 3; ++row)
                listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Trigger("Laden1");
        QCOMPARE(filter, QString("EPROM-Programme (*.epr)"));
        listed.sort();
        QCOMPARE(listed, (QStringList {"a.EPR", "b.epr", "c.Epr"}));
    }

    void failedLoadKeepsTheCurrentFile()
    {
        QByteArray bytes(ImageSize, '\0');
        bytes[0] = 0x01;
        const QString current = PathOf("lauf.EPR");
        WriteBytes(current, bytes);
        Load("lauf.EPR");
        QTest::mouseClick(Find<QCheckBox>("D2CheckBox"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>("UpButton"), Qt::LeftButton);
        const QByteArray edited = ImageBytes();

        SeenBox error;
        Load("fehlt.EPR", &error);
        const QString missing = PathOf("fehlt.EPR");
        QVERIFY(error.seen);
        QCOMPARE(error.text, QString("Datei %1 kann nicht geöffnet werden.").arg(missing));
        QCOMPARE(error.caption, Title);
        QCOMPARE(error.icon, QMessageBox::Critical);
        QCOMPARE(error.buttons, QMessageBox::Ok);
        QCOMPARE(ImageBytes(), edited);
        QCOMPARE(CurrentCell, 1);
        QCOMPARE(ProgramFileName, current);

        // "Speichern" still writes the edits to the file they came from.
        SeenBox shown;
        AnswerBox("FileNameBox", &shown);
        Trigger("Speichern1");
        QCOMPARE(shown.text, current);
        QCOMPARE(ReadAll(current), edited);
        QVERIFY(!QFile::exists(missing));
    }

    // Like a common dialog's kept name: first the working folder and no name, then the last choice.
    void dialogOpensAtItsLastChoice_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("chosen"); // typed in the dialog before, "" for no choice yet
        QTest::addColumn<bool>("cancelledSince");
        QTest::addColumn<QString>("typedBeforeCancel");
        QTest::newRow("load, first time") << "Laden1" << "OpenDialog1" << "" << false << "";
        QTest::newRow("load, cancelled before") << "Laden1" << "OpenDialog1" << "" << true << "";
        QTest::newRow("load, a name cancelled before any choice") << "Laden1" << "OpenDialog1" << "" << true << "anders";
        QTest::newRow("load, after a choice") << "Laden1" << "OpenDialog1" << "lauf.EPR" << false << "";
        QTest::newRow("load, after a choice and a cancel") << "Laden1" << "OpenDialog1" << "lauf.EPR" << true << "";
        QTest::newRow("load, after a choice and another name cancelled") << "Laden1" << "OpenDialog1" << "lauf.EPR" << true << "anders";
        QTest::newRow("save as, first time") << "Speichernals1" << "SaveDialog1" << "" << false << "";
        QTest::newRow("save as, after a choice") << "Speichernals1" << "SaveDialog1" << "demo" << false << "";
        QTest::newRow("save as, a name cancelled before any choice") << "Speichernals1" << "SaveDialog1" << "" << true << "anders";
        // clang-format on
    }
    void dialogOpensAtItsLastChoice()
    {
        QFETCH(QString, item);
        QFETCH(QString, dialog);
        QFETCH(QString, chosen);
        QFETCH(bool, cancelledSince);
        QFETCH(QString, typedBeforeCancel);
        QTemporaryDir working;
        const WorkingFolder startedIn(working.path());
        WriteBytes(PathOf("lauf.EPR"), QByteArray(ImageSize, '\0'));
        if (!chosen.isEmpty() && dialog == "OpenDialog1")
            Load(chosen);
        if (!chosen.isEmpty() && dialog == "SaveDialog1")
            SaveAs(chosen);
        if (cancelledSince) {
            OnModal(dialog, [&typedBeforeCancel](QWidget *widget) {
                QTest::keyClicks(widget->findChild<QLineEdit *>("fileNameEdit"), typedBeforeCancel);
                QTest::keyClick(widget, Qt::Key_Escape);
            });
            Trigger(qPrintable(item));
        }

        QString openedIn, typed = "<not opened>";
        OnModal(dialog, [&](QWidget *widget) {
            openedIn = qobject_cast<QFileDialog *>(widget)->directory().absolutePath();
            typed = widget->findChild<QLineEdit *>("fileNameEdit")->text();
            QTest::keyClick(widget, Qt::Key_Escape);
        });
        Trigger(qPrintable(item));
        QCOMPARE(openedIn, chosen.isEmpty() ? QDir(working.path()).absolutePath() : folder->path());
        QCOMPARE(typed, chosen);
    }

    // A name typed key by key and taken with Return leaves nothing of the dialog on screen
    // (its completion list, which shows the folder once it has loaded, least of all), and
    // the first click after it acts.
    void nothingOfTheDialogStaysOnScreen_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("typed"); // the start of both files' names, so the list shows them
        QTest::addColumn<QString>("chosen");
        QTest::newRow("load") << "Laden1" << "OpenDialog1" << "short.epr" << "short.epr";
        QTest::newRow("save as") << "Speichernals1" << "SaveDialog1" << "short" << "short.EPR";
        // clang-format on
    }
    void nothingOfTheDialogStaysOnScreen()
    {
        QFETCH(QString, item);
        QFETCH(QString, dialog);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        WriteBytes(PathOf("short.epr"), QByteArray(ImageSize, '\x01'));
        WriteBytes(PathOf("shorter.epr"), QByteArray(ImageSize, '\x02'));
        OnModal(dialog, [path = PathOf(typed)](QWidget *widget) { TypeName(widget, path); });
        QStringList besideTheBox {"<no box>"};
        if (dialog == "SaveDialog1") {
            OnModal("FileNameBox", [this, &besideTheBox](QWidget *box) {
                besideTheBox = WindowsShownBesides(box);
                QTest::mouseClick(qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok), Qt::LeftButton);
            });
        }
        Trigger(qPrintable(item));
        QCOMPARE(ProgramFileName, PathOf(chosen));
        if (dialog == "SaveDialog1")
            QCOMPARE(besideTheBox, QStringList());
        QStringList shown;
        QElapsedTimer watched;
        watched.start();
        while (shown.isEmpty() && watched.elapsed() < 1000) {
            QTest::qWait(20); // the folder the list shows loads in the background
            shown = WindowsShownBesides();
        }
        QCOMPARE(shown, QStringList());
        auto *d3 = Find<QCheckBox>("D3CheckBox");
        QTest::mouseClick(d3, Qt::LeftButton);
        QVERIFY(d3->isChecked());
    }

    void fileDialogShowsGermanSizesAndDates()
    {
        WriteBytes(PathOf("gross.EPR"), QByteArray(1536, '\0'));
        const QDateTime modified(QDate(2026, 3, 9), QTime(14, 5));
        QFile file(PathOf("gross.EPR"));
        QVERIFY(
            file.open(QIODevice::ReadWrite) && file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
        QString size, date;
        OnModal("OpenDialog1", [&](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            dialog->setDirectory(folder->path());
            auto *view = dialog->findChild<QTreeView *>("treeView");
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
            size = view->model()->index(0, 1, view->rootIndex()).data().toString();
            date = view->model()->index(0, 3, view->rootIndex()).data().toString();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Trigger("Laden1");
        QCOMPARE(size, QString("1,50 KiB"));
        QCOMPARE(date, QString("09.03.26 14:05"));
    }

    // In the dialog's detail view every type is shown whole: its column fits its contents.
    void fileDialogShowsWholeTypes()
    {
        WriteBytes(PathOf("lauf.EPR"), QByteArray(ImageSize, '\0'));
        WriteBytes(PathOf("kurz.epr"), QByteArray(3, '\1'));
        QDir(folder->path()).mkdir("Unterordner");
        QStringList cut;
        int rows = 0;
        bool resizable = false;
        OnModal("OpenDialog1", [&](QWidget *widget) {
            auto *dialog = qobject_cast<QFileDialog *>(widget);
            dialog->setDirectory(folder->path());
            QTest::mouseClick(dialog->findChild<QToolButton *>("detailModeButton"), Qt::LeftButton);
            auto *view = dialog->findChild<QTreeView *>("treeView");
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);
            QTest::qWait(50); // the columns are fitted once the folder is listed
            rows = view->model()->rowCount(view->rootIndex());
            resizable = view->header()->sectionResizeMode(TypeColumn) == QHeaderView::Interactive;
            const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
            for (int row = 0; row < rows; ++row) {
                const QString type
                    = view->model()->index(row, TypeColumn, view->rootIndex()).data().toString();
                if (view->fontMetrics().horizontalAdvance(type) > view->columnWidth(TypeColumn) - 2 * margin)
                    cut << type;
            }
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Trigger("Laden1");
        QCOMPARE(rows, 3);
        QCOMPARE(cut, QStringList());
        QVERIFY(resizable);
    }

    // The caption longer than the name shown, as a program file with a long name gives it.
    void boxesAreWideEnoughForTheirCaption()
    {
        const QString title = QCoreApplication::applicationName();
        const auto restore = qScopeGuard([title] { QCoreApplication::setApplicationName(title); });
        QCoreApplication::setApplicationName("Lichtorgel für die Werkstatt im Keller des Vereinsheims");
        ProgramFileName = PathOf("a.EPR");
        window->UpdateControls();
        int width = 0, captionWidth = 0;
        OnModal("FileNameBox", [&](QWidget *box) {
            width = box->width();
            captionWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            QTest::keyClick(box, Qt::Key_Escape);
        });
        Trigger("Speichern1");
        // Room for the caption and a title bar's buttons beside it.
        QVERIFY2(
            width >= captionWidth + 60, qPrintable(QString("%1 < %2 + 60").arg(width).arg(captionWidth)));
    }

    // A file named on the command line loads as "Laden..." loads it.
    void fileNamedAtStartIsLoaded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readable");
        QTest::newRow("readable") << "lauf.EPR" << true;
        QTest::newRow("missing") << "fehlt.EPR" << false;
    }
    void fileNamedAtStartIsLoaded()
    {
        QFETCH(QString, name);
        QFETCH(bool, readable);
        QByteArray bytes(ImageSize, '\0');
        bytes[0] = 0x11;
        WriteBytes(PathOf("lauf.EPR"), bytes);
        const WorkingFolder startedIn(folder->path()); // the name is relative to it
        SeenBox error;
        AnswerBox("ErrorBox", &error);
        window->LoadFromCommandLine(name);
        QCOMPARE(error.seen, !readable);
        if (!readable) {
            QCOMPARE(error.text, QString("Datei %1 kann nicht geöffnet werden.").arg(PathOf(name)));
            QCOMPARE(ProgramFileName, QString());
            QCOMPARE(ImageBytes(), QByteArray(ImageSize, '\0'));
            return;
        }
        QCOMPARE(ProgramFileName, PathOf(name));
        QCOMPARE(ImageBytes(), bytes);
        QVERIFY(Find<QAction>("Speichern1")->isEnabled());
        QCOMPARE(LedRow(), QString("*...*"));
    }

    void suffixAndReplaceRules_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("written"); // empty: nothing written
        QTest::newRow("bare name gets .EPR") << "demo" << "" << false << "demo.EPR";
        QTest::newRow("own .EPR kept") << "neu.EPR" << "" << false << "neu.EPR";
        QTest::newRow("lower .epr kept") << "neu.epr" << "" << false << "neu.epr";
        QTest::newRow("mixed .Epr kept") << "neu.Epr" << "" << false << "neu.Epr";
        QTest::newRow("other suffix gets .EPR") << "lauf.bin" << "" << false << "lauf.bin.EPR";
        QTest::newRow("existing replaced on yes") << "lauf.EPR" << "lauf.EPR" << true << "lauf.EPR";
        QTest::newRow("existing kept on no") << "lauf.epr" << "lauf.epr" << false << "";
        QTest::newRow("question asks for the final name") << "demo" << "demo.EPR" << true << "demo.EPR";
        // clang-format on
    }
    void suffixAndReplaceRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(bool, replace);
        QFETCH(QString, written);
        const QByteArray old(ImageSize, '\x7F');
        if (!existing.isEmpty())
            WriteBytes(PathOf(existing), old);
        PatternAt(0, 0) = 0x05;
        SeenBox question;
        if (!existing.isEmpty())
            AnswerBox("ReplaceBox", &question, replace ? QMessageBox::Yes : QMessageBox::No);

        SaveAs(typed);

        if (!existing.isEmpty()) {
            QVERIFY(question.seen);
            QVERIFY2(question.text.contains(PathOf(existing)), qPrintable(question.text));
        }
        QStringList files = QDir(folder->path()).entryList(QDir::Files);
        if (written.isEmpty()) {
            QCOMPARE(files, QStringList {existing});
            QCOMPARE(ReadAll(PathOf(existing)), old);
            QVERIFY(ProgramFileName.isEmpty());
            return;
        }
        QCOMPARE(files, QStringList {written});
        QCOMPARE(ProgramFileName, PathOf(written));
        QCOMPARE(ReadAll(PathOf(written)), ImageBytes());
    }

    // Enter in the replace question keeps the file: "Nein" is its default.
    void replaceQuestionKeepsTheFileOnEnter()
    {
        const QByteArray old(ImageSize, '\x7F');
        WriteBytes(PathOf("lauf.EPR"), old);
        SeenBox question;
        OnModal("ReplaceBox", [&question](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            question = Seen(box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        SaveAs("lauf.EPR");
        QVERIFY(question.seen);
        QCOMPARE(question.caption, Title);
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(ReadAll(PathOf("lauf.EPR")), old);
        QVERIFY(ProgramFileName.isEmpty());
    }

    // The name box stands in the middle of the screen, the replace question in the middle
    // of the window it asks for.
    void boxesAreCentred_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("name box, on the screen") << "FileNameBox";
        QTest::newRow("replace question, on the window") << "ReplaceBox";
    }
    void boxesAreCentred()
    {
        QFETCH(QString, box);
        if (QGuiApplication::platformName() == "xcb")
            QSKIP("Qt places a box before the window manager has framed it, by a frame of its guess; "
                  "under openbox the framed box stands 13 to 22 pixels higher");
        const bool onWindow = box == "ReplaceBox";
        if (onWindow)
            WriteBytes(PathOf("lauf.EPR"), QByteArray(ImageSize, '\0'));
        window->move(200, 100); // room on every side, so no box is pushed back onto the screen
        QPoint centre;
        OnModal(box, [&centre, onWindow](QWidget *widget) {
            centre = widget->frameGeometry().center();
            auto *shown = qobject_cast<QMessageBox *>(widget);
            QTest::mouseClick(shown->button(onWindow ? QMessageBox::No : QMessageBox::Ok), Qt::LeftButton);
        });
        // The box is answered here alone: a second answer waiting for it could take it first.
        AnswerFileDialog("SaveDialog1", folder->path(), "lauf.EPR");
        Trigger("Speichernals1");
        const QPoint middle
            = onWindow ? window->frameGeometry().center() : window->screen()->availableGeometry().center();
        QVERIFY2((centre - middle).manhattanLength() <= 2,
            qPrintable(
                QString("%1,%2 for %3,%4").arg(centre.x()).arg(centre.y()).arg(middle.x()).arg(middle.y())));
    }

    // A name that looks like markup is shown with its tags, not as bold or italic text.
    void boxesShowFileNamesAsTheyAre_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text"); // %1: the file's path
        QTest::newRow("name box") << "Speichernals1" << false << "FileNameBox" << "%1";
        QTest::newRow("replace question") << "Speichernals1" << true << "ReplaceBox" << "Die Datei %1 existiert bereits.\nSoll sie ersetzt werden?";
        QTest::newRow("error box") << "Laden1" << false << "ErrorBox" << "Datei %1 kann nicht geöffnet werden.";
        // clang-format on
    }
    void boxesShowFileNamesAsTheyAre()
    {
        QFETCH(QString, item);
        QFETCH(bool, existing);
        QFETCH(QString, box);
        QFETCH(QString, text);
        const QString name = "a<b>fett<i>kursiv.EPR"; // a name holds no slash, so no closing tags
        if (existing)
            WriteBytes(PathOf(name), QByteArray(ImageSize, '\0'));
        AnswerFileDialog(item == "Laden1" ? "OpenDialog1" : "SaveDialog1", folder->path(), name);
        SeenBox seen;
        AnswerBox(box, &seen, box == "ReplaceBox" ? QMessageBox::No : QMessageBox::Ok);
        Trigger(qPrintable(item));
        QVERIFY(seen.seen);
        QCOMPARE(seen.text, text.arg(PathOf(name)));
        QCOMPARE(seen.format, Qt::PlainText);
    }

    // A failed command's text ends in one full stop in the error box, whether it had one or not.
    void errorBoxEndsInOneFullStop_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("without a full stop") << "Nicht genügend Timer verfügbar" << "Nicht genügend Timer verfügbar.";
        QTest::newRow("with a full stop") << "Datei lauf.EPR kann nicht geöffnet werden." << "Datei lauf.EPR kann nicht geöffnet werden.";
        // clang-format on
    }
    void errorBoxEndsInOneFullStop()
    {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        SeenBox seen;
        AnswerBox("ErrorBox", &seen);
        RunGuarded([&error] { throw std::runtime_error(error.toStdString()); });
        QVERIFY(seen.seen);
        QCOMPARE(seen.text, shown);
        QCOMPARE(seen.caption, Title);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, QMessageBox::Ok);
        QCOMPARE(seen.format, Qt::PlainText);
    }

    void saveIntoAVanishedFolderGivesTheCreateError()
    {
        QDir(folder->path()).mkdir("weg");
        ProgramFileName = PathOf("weg/lauf.EPR");
        window->UpdateControls();
        QDir(PathOf("weg")).removeRecursively();
        SeenBox shown, error;
        AnswerBox("FileNameBox", &shown);
        AnswerBox("ErrorBox", &error);
        Trigger("Speichern1");
        QVERIFY(shown.seen);
        QCOMPARE(error.text, QString("Datei %1 kann nicht erstellt werden.").arg(ProgramFileName));
    }

    // Like a failed load: the name that could not be written does not become the current one.
    void failedSaveAsKeepsTheCurrentFile_data()
    {
        QTest::addColumn<bool>("loadedBefore");
        QTest::newRow("no name yet") << false;
        QTest::newRow("a loaded file") << true;
    }
    void failedSaveAsKeepsTheCurrentFile()
    {
        QFETCH(bool, loadedBefore);
        const QString current = loadedBefore ? PathOf("lauf.EPR") : QString();
        if (loadedBefore) {
            WriteBytes(current, QByteArray(ImageSize, '\x01'));
            Load("lauf.EPR");
        }
        QTest::mouseClick(Find<QCheckBox>("D2CheckBox"), Qt::LeftButton);

        SeenBox error;
        AnswerBox("ErrorBox", &error);
        SaveAs("fehlt/neu");
        const QString failed = PathOf("fehlt/neu.EPR");
        QCOMPARE(error.text, QString("Datei %1 kann nicht erstellt werden.").arg(failed));
        QCOMPARE(ProgramFileName, current);
        QCOMPARE(Find<QAction>("Speichern1")->isEnabled(), loadedBefore);
        if (loadedBefore) {
            AnswerBox("FileNameBox", nullptr);
            Trigger("Speichern1");
            QCOMPARE(ReadAll(current), ImageBytes());
        }
    }

    void failedWriteIsReportedAndKeepsTheOldFile()
    {
        const QString path = PathOf("voll.EPR");
        const QByteArray old(ImageSize, '\x42');
        WriteBytes(path, old);
        ProgramFileName = path;
        window->UpdateControls();
        SeenBox error;
        AnswerBox("FileNameBox", nullptr);
        AnswerBox("ErrorBox", &error);
        {
            // Left to the program: were the kernel's signal not ignored, it would end the editor here.
            const FileSizeLimit limit(100, FileSizeLimit::LeaveSignalToProgram);
            Trigger("Speichern1");
        }
        QCOMPARE(error.text, QString("Datei %1 kann nicht geschrieben werden.").arg(path));
        QCOMPARE(ReadAll(path), old);
    }

    void menuOpensFromTheKeyboard()
    {
        bool opened = false;
        OnModal("OpenDialog1", [&opened](QWidget *dialog) {
            opened = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QTest::keyClick(window, Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_L);
        QTRY_VERIFY(opened);
    }

    void quitClosesTheWindow()
    {
        Trigger("Beenden1");
        QVERIFY(!window->isVisible());
    }

    void loadDuringARunKeepsItGoing()
    {
        // A short file: bank 0 only, each cell lighting the first LED.
        WriteBytes(PathOf("lauf.EPR"), QByteArray(CellCount, 0x01));
        auto *tempo = Find<QScrollBar>("TempoSlider");
        tempo->setFocus();
        QTest::keyClick(tempo, Qt::Key_Home);
        SelectBank(5);
        window->UpdateControls();
        QTest::mouseClick(Find<QToolButton>("StartTestButton"), Qt::LeftButton);

        int ticksBehindTheDialog = 0;
        OnModal("OpenDialog1", [&](QWidget *dialog) {
            connect(Find<QTimer>("LightTimer"), &QTimer::timeout, dialog, [&] { ++ticksBehindTheDialog; });
            QTRY_VERIFY(ticksBehindTheDialog >= 3);
            qobject_cast<QFileDialog *>(dialog)->setDirectory(folder->path());
            TypeName(dialog, "lauf.EPR");
        });
        Trigger("Laden1");
        QVERIFY(ticksBehindTheDialog >= 3);
        QVERIFY(TestRunning);
        QVERIFY(Find<QTimer>("LightTimer")->isActive());
        QCOMPARE(CurrentBank, 0);
        // The run walks bank 0 of the new image from where it was.
        QTRY_COMPARE(DisplayPattern, Pattern(0x01));
    }
};

QTEST_MAIN(TestFileMenu)
#include "tst_filemenu.moc"
