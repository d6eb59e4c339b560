#include "FileFixture.h"
#include "SaveSituations.h"
#include "ProgramFile.h"
#include "ProgramMemory.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Every byte different from its neighbours, D6 and D7 included.
void FillImageWithNoise(unsigned seed)
{
    for (int i = 0; i < ImageSize; ++i)
        EpromImage[i] = static_cast<Pattern>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
}

QString ErrorOf(void (*operation)(const QString &), const QString &name)
{
    try {
        operation(name);
    } catch (const ProgramFileError &error) {
        return error.message();
    }
    return {};
}

// Who saves, as the kernel sees it.
struct Identity
{
    uid_t uid;
    gid_t gid;
};

Identity IdentityOf(Saver saver)
{
    const bool root = ::geteuid() == 0;
    switch (saver) {
    case Saver::Unprivileged:
        return root ? Identity {OtherUser, OtherUser} : Identity {::geteuid(), ::getegid()};
    case Saver::OtherInSharedGroup:
        return {OtherUser, SharedGroup};
    case Saver::Self:
    case Saver::Root:
        break;
    }
    return {::geteuid(), ::getegid()};
}

const QString CreateError = u"kann nicht erstellt werden"_s;
const QString WriteError = u"kann nicht geschrieben werden"_s;

const std::vector<SaveSituation> &SaveSituations()
{
    static const std::vector<SaveSituation> situations {
        {"set-uid file of a user, saved by root", Saver::Root, true,
            [](Stage &stage) {
                stage.File("prog.epr", stage.oldImage, 04755, OwnerUser, OwnerUser);
                return Scene {stage.Path("prog.epr"), {}, {stage.Rewritten("prog.epr")}};
            }},
        {"another user's link in a sticky shared folder", Saver::Root, true,
            [](Stage &stage) {
                stage.Folder("mine", 0700);
                stage.File("mine/lauf.epr", stage.oldImage);
                stage.Folder("tmp", 01777, FolderOwner, FolderOwner);
                stage.Link("tmp/lauf.epr", stage.Path("mine/lauf.epr"), OwnerUser);
                return Scene {stage.Path("tmp/lauf.epr"), CreateError,
                    {stage.Unchanged("mine/lauf.epr"), stage.Unchanged("tmp/lauf.epr")}};
            }},
        {"own link in a sticky shared folder", Saver::Root, true,
            [](Stage &stage) {
                stage.Folder("mine", 0700);
                stage.File("mine/lauf.epr", stage.oldImage);
                stage.Folder("tmp", 01777, FolderOwner, FolderOwner);
                stage.Link("tmp/lauf.epr", stage.Path("mine/lauf.epr"));
                return Scene {stage.Path("tmp/lauf.epr"), {},
                    {stage.Rewritten("mine/lauf.epr"), stage.Unchanged("tmp/lauf.epr")}};
            }},
        {"dangling link", Saver::Self, false,
            [](Stage &stage) {
                stage.Link("lauf.epr", u"ziel.epr"_s);
                return Scene {stage.Path("lauf.epr"), {},
                    {stage.Unchanged("lauf.epr"), stage.Created("ziel.epr", 0600)}};
            }},
        {"read-only file of a normal user", Saver::Unprivileged, false,
            [](Stage &stage) {
                const Identity user = IdentityOf(Saver::Unprivileged);
                stage.Folder("home", 0755, user.uid, user.gid);
                stage.File("home/lauf.epr", stage.oldImage, 0444, user.uid, user.gid);
                return Scene {stage.Path("home/lauf.epr"), CreateError, {stage.Unchanged("home/lauf.epr")}};
            }},
        {"hard-linked file", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage);
                stage.HardLink("zwilling.epr", "lauf.epr");
                return Scene {stage.Path("lauf.epr"), {},
                    {stage.Rewritten("lauf.epr"), stage.Rewritten("zwilling.epr")}};
            }},
        {"group-writable file of another user", Saver::OtherInSharedGroup, true,
            [](Stage &stage) {
                stage.Folder("projekt", 0777);
                stage.File("projekt/lauf.epr", stage.oldImage, 0664, OwnerUser, SharedGroup);
                return Scene {stage.Path("projekt/lauf.epr"), {}, {stage.Rewritten("projekt/lauf.epr")}};
            }},
        {"writable file in a read-only folder", Saver::Unprivileged, false,
            [](Stage &stage) {
                const Identity user = IdentityOf(Saver::Unprivileged);
                stage.Folder("fest", 0755, user.uid, user.gid);
                stage.File("fest/lauf.epr", stage.oldImage, 0644, user.uid, user.gid);
                ::chmod(QFile::encodeName(stage.Path("fest")).constData(), 0555);
                stage.OnCleanup([folder = stage.Path("fest")] {
                    ::chmod(QFile::encodeName(folder).constData(), 0755);
                });
                return Scene {stage.Path("fest/lauf.epr"), {}, {stage.Rewritten("fest/lauf.epr")}};
            }},
        {"name of 250 bytes", Saver::Self, false,
            [](Stage &stage) {
                const QString name = QString(246, u'l') + u".EPR"_s;
                stage.File(name, stage.oldImage);
                return Scene {stage.Path(name), {}, {stage.Rewritten(name)}};
            }},
        {"extended attribute", Saver::Self, false,
            [](Stage &stage) {
                const QByteArray path = QFile::encodeName(stage.File("lauf.epr", stage.oldImage));
                if (::setxattr(path.constData(), "user.note", "bank 3", 6, 0) != 0)
                    return Skipped("this file system keeps no user attributes");
                return Scene {stage.Path("lauf.epr"), {}, {stage.Rewritten("lauf.epr")}};
            }},
        {"full disk, in place, full-size old file", Saver::Root, true,
            [](Stage &stage) {
                if (!stage.FullDisk("voll", [](Stage &disk) {
                        disk.File("voll/lauf.epr", disk.oldImage);
                        disk.HardLink("voll/zwilling.epr", "voll/lauf.epr");
                    }))
                    return Skipped("no tmpfs can be mounted here");
                return Scene {stage.Path("voll/lauf.epr"), {}, {stage.Rewritten("voll/lauf.epr")}};
            }},
        {"full disk, in place, empty old file", Saver::Root, true,
            [](Stage &stage) {
                if (!stage.FullDisk("voll", [](Stage &disk) {
                        disk.File("voll/lauf.epr", {});
                        disk.HardLink("voll/zwilling.epr", "voll/lauf.epr");
                    }))
                    return Skipped("no tmpfs can be mounted here");
                return Scene {stage.Path("voll/lauf.epr"), WriteError, {stage.Unchanged("voll/lauf.epr")}};
            }},
        {"size limit, in place, short old file", Saver::Self, false,
            [](Stage &stage) {
                stage.File("lauf.epr", stage.oldImage.left(10));
                stage.HardLink("zwilling.epr", "lauf.epr");
                return Scene {stage.Path("lauf.epr"), WriteError, {stage.Unchanged("lauf.epr")}, 100};
            }},
        {"size limit, new file", Saver::Self, false,
            [](const Stage &stage) {
                return Scene {stage.Path("neu.epr"), WriteError, {stage.Missing("neu.epr")}, 100};
            }},
    };
    return situations;
}

// Temporary files a save left behind anywhere below the folder.
QStringList LeftoverTemporaries(const QString &folder)
{
    QStringList found;
    QDirIterator files(folder, {u".lichtorgel-*"_s}, QDir::Files | QDir::Hidden | QDir::System,
        QDirIterator::Subdirectories);
    while (files.hasNext())
        found << files.next();
    return found;
}

} // namespace

class TestProgramFile : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString PathOf(const QString &name) const { return dir.filePath(name); }

    mode_t savedUmask = 0;

private slots:
    // A strict umask from the first save on, so keeping a file's permissions takes real work.
    void initTestCase() { savedUmask = ::umask(077); }
    void cleanupTestCase() { ::umask(savedUmask); }
    void init() { ResetProgram(); }

    void writesTheImageByteForByte()
    {
        PatternAt(2, 16) = 0x21;
        const QString path = PathOf("one.EPR");
        WriteProgramFile(path);
        QByteArray expected(ImageSize, '\0');
        expected[528] = 0x21;
        QCOMPARE(ReadAll(path), expected);
    }

    void roundTripKeepsEveryBit()
    {
        FillImageWithNoise(3);
        const QByteArray written = ImageBytes();
        const QString path = PathOf("noise.EPR");
        WriteProgramFile(path);
        EpromImage.fill(0);
        ReadProgramFile(path);
        QCOMPARE(ImageBytes(), written);
    }

    void readTakesTheFirstBytesOnly_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("ten bytes") << 10;
        QTest::newRow("one short") << ImageSize - 1;
        QTest::newRow("exact") << ImageSize;
        QTest::newRow("one long") << ImageSize + 1;
        QTest::newRow("one MiB") << (1 << 20);
    }
    void readTakesTheFirstBytesOnly()
    {
        QFETCH(int, size);
        QByteArray content(size, '\0');
        for (int i = 0; i < size; ++i)
            content[i] = static_cast<char>(0xFF - (i % 251));
        const QString path = PathOf("sized.epr");
        WriteBytes(path, content);
        FillImageWithNoise(9);
        QByteArray expected = ImageBytes();
        const int taken = std::min(size, ImageSize);
        expected.replace(0, taken, content.left(taken));

        ReadProgramFile(path);
        QCOMPARE(ImageBytes(), expected);
    }

    void oddNamesLoadAndSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("spaces") << "mein lauf  2.EPR";
        QTest::newRow("umlauts") << "Höhen und Rücksprung.epr";
        QTest::newRow("leading dash") << "-rf.EPR";
        QTest::newRow("no suffix") << "lauf";
    }
    void oddNamesLoadAndSave()
    {
        QFETCH(QString, name);
        FillImageWithNoise(11);
        const QByteArray written = ImageBytes();
        WriteProgramFile(PathOf(name));
        EpromImage.fill(0);
        ReadProgramFile(PathOf(name));
        QCOMPARE(ImageBytes(), written);
        QCOMPARE(QDir(dir.path()).entryList({name}, QDir::Files), QStringList {name});
        QFile::remove(PathOf(name));
    }

    void readRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.epr";
        QTest::newRow("folder") << "folder";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("device") << "/dev/null";
    }
    void readRefusesWhatIsNoFile()
    {
        QFETCH(QString, name);
        QDir(dir.path()).mkdir("folder");
        ::mkfifo(QFile::encodeName(PathOf("fifo")).constData(), 0600);
        QFile::link(PathOf("nowhere"), PathOf("dangling"));
        const QString path = name.startsWith('/') ? name : PathOf(name);
        FillImageWithNoise(5);
        const QByteArray before = ImageBytes();

        QCOMPARE(ErrorOf(ReadProgramFile, path), QString("Datei %1 kann nicht geöffnet werden").arg(path));
        QCOMPARE(ImageBytes(), before);
    }

    void readErrorLeavesImageUntouched()
    {
        // The kernel refuses to read unmapped memory: a regular file that fails to read.
        const QString path = "/proc/self/mem";
        FillImageWithNoise(6);
        const QByteArray before = ImageBytes();
        QCOMPARE(ErrorOf(ReadProgramFile, path), QString("Datei %1 kann nicht gelesen werden").arg(path));
        QCOMPARE(ImageBytes(), before);
    }

    void writeRefusesWhatCannotBeCreated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "no/such/folder/x.EPR";
        QTest::newRow("name is a folder") << "folder";
        QTest::newRow("name is a fifo") << "fifo";
    }
    void writeRefusesWhatCannotBeCreated()
    {
        QFETCH(QString, name);
        QDir(dir.path()).mkdir("folder");
        ::mkfifo(QFile::encodeName(PathOf("fifo")).constData(), 0600);
        const QString path = PathOf(name);
        QCOMPARE(ErrorOf(WriteProgramFile, path), QString("Datei %1 kann nicht erstellt werden").arg(path));
        QVERIFY(QFileInfo(PathOf("folder")).isDir());
    }

    void fullDiskKeepsThePreviousFile_data()
    {
        QTest::addColumn<int>("room");
        QTest::newRow("no room") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("half") << ImageSize / 2;
        QTest::newRow("one short") << ImageSize - 1;
    }
    void fullDiskKeepsThePreviousFile()
    {
        QFETCH(int, room);
        const QString path = PathOf("previous.EPR");
        const QByteArray previous(ImageSize, '\x5A');
        WriteBytes(path, previous);
        FillImageWithNoise(1);

        QString error;
        {
            const FileSizeLimit limit(static_cast<rlim_t>(room));
            error = ErrorOf(WriteProgramFile, path);
        }
        QCOMPARE(error, QString("Datei %1 kann nicht geschrieben werden").arg(path));
        QCOMPARE(ReadAll(path), previous);
        QCOMPARE(QDir(dir.path()).entryList({"previous.EPR*", ".lichtorgel-*"}, QDir::Files | QDir::Hidden), QStringList {"previous.EPR"});
    }

    void fullFileSystemKeepsThePreviousFile()
    {
        if (geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QTemporaryDir mountPoint;
        const QByteArray where = QFile::encodeName(mountPoint.path());
        if (::mount("tmpfs", where.constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("no tmpfs can be mounted here");
        const QString path = mountPoint.filePath("previous.EPR");
        const QByteArray previous(ImageSize, '\x3C');
        WriteBytes(path, previous);
        QFile filler(mountPoint.filePath("filler"));
        filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        while (filler.write(QByteArray(512, 'f')) == 512) { }
        filler.close();

        FillImageWithNoise(2);
        const QString error = ErrorOf(WriteProgramFile, path);
        const QByteArray after = ReadAll(path);
        ::umount(where.constData());
        QCOMPARE(error, QString("Datei %1 kann nicht geschrieben werden").arg(path));
        QCOMPARE(after, previous);
    }

    void newFileFollowsTheUmask()
    {
        const QString path = PathOf("new.EPR");
        WriteProgramFile(path);
        QCOMPARE(QFile::permissions(path) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
    }

    void saveThroughALinkReplacesItsTarget()
    {
        QDir(dir.path()).mkdir("real");
        const QString target = PathOf("real/lauf.EPR");
        WriteBytes(target, QByteArray(ImageSize, '\x11'));
        const QString link = PathOf("link.EPR");
        QVERIFY(QFile::link(target, link));
        FillImageWithNoise(8);
        WriteProgramFile(link);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(ReadAll(target), ImageBytes());
        QCOMPARE(QDir(PathOf("real")).entryList(QDir::Files), QStringList {"lauf.EPR"});
    }

    // The file a user chose stays that file, whoever saves it and however it is reached.
    void saveKeepsTheChosenFile_data()
    {
        QTest::addColumn<int>("situation");
        for (int i = 0; i < int(SaveSituations().size()); ++i)
            QTest::newRow(SaveSituations()[i].name) << i;
    }
    void saveKeepsTheChosenFile()
    {
        QFETCH(int, situation);
        const SaveSituation &chosen = SaveSituations()[situation];
        if (chosen.needsRoot && ::geteuid() != 0)
            QSKIP("needs root, to save as a second user or to mount a small file system");
        FillImageWithNoise(20 + situation);
        QTemporaryDir root;
        QVERIFY(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        Stage stage(root.path(), ImageBytes());
        const Scene scene = chosen.build(stage);
        if (!scene.skip.isEmpty())
            QSKIP(qPrintable(scene.skip));

        QString error;
        {
            const Identity saver = IdentityOf(chosen.saver);
            const ActingAs acting(saver.uid, saver.gid);
            const FileSizeLimit limit(scene.sizeLimit);
            error = ErrorOf(WriteProgramFile, scene.chosen);
        }
        QCOMPARE(error, scene.error.isEmpty() ? QString() : u"Datei %1 %2"_s.arg(scene.chosen, scene.error));
        for (const FileState &expected : scene.expected)
            QCOMPARE(StateOf(expected.path).Describe(), expected.Describe());
        QCOMPARE(LeftoverTemporaries(root.path()), QStringList());
    }

    void killedSaveLeavesOneWholeImage()
    {
        const QString path = PathOf("killed.EPR");
        for (int round = 0; round < 20; ++round) {
            QProcess saver;
            saver.start(SAVE_LOOP, {path});
            QVERIFY(saver.waitForReadyRead(10000));
            QTest::qSleep(round % 7);
            ::kill(static_cast<pid_t>(saver.processId()), SIGKILL);
            QVERIFY(saver.waitForFinished(10000));
            const QByteArray content = ReadAll(path);
            QVERIFY2(content == QByteArray(ImageSize, '\xAA') || content == QByteArray(ImageSize, '\x55'),
                qPrintable(QString("round %1: %2 bytes, first %3")
                               .arg(round)
                               .arg(content.size())
                               .arg(content.isEmpty() ? 0 : int(uchar(content[0])), 0, 16)));
        }
    }

    void overwriteKeepsPermissions()
    {
        const QString path = PathOf("shared.EPR");
        WriteBytes(path, QByteArray(ImageSize, '\x01'));
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(path, permissions));
        FillImageWithNoise(4);
        WriteProgramFile(path);
        QCOMPARE(ReadAll(path), ImageBytes());
        QCOMPARE(QFile::permissions(path) & 0x7077, permissions);
    }
};

QTEST_GUILESS_MAIN(TestProgramFile)
#include "tst_programfile.moc"
