// What the user guide says of the test run, done in the window as it says: the keys it
// names start and stop the run, and no other key does; a click on Start or Stop leaves the
// focus where it was; and its running light with "Rücksprung" lights every lamp.

#include "WindowFixture.h"

#include "ProgramMemory.h"
#include "UserGuide.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QToolButton>

namespace {

// The guide as a reader sees it, each run of spaces and line breaks one space.
QString GuideText()
{
    QFile guide(UserGuidePath());
    if (!guide.open(QIODevice::ReadOnly))
        qFatal("the user guide %s cannot be read", qPrintable(UserGuidePath()));
    return QTextDocumentFragment::fromHtml(QString::fromUtf8(guide.readAll())).toPlainText().simplified();
}

// What the guide's first match of pattern holds, or nothing where it says no such thing.
QRegularExpressionMatch Said(const QString &pattern)
{
    return QRegularExpression(pattern).match(GuideText());
}

QString FocusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// The keys by the names the guide gives them.
const QMap<QString, QList<Qt::Key>> KeysByName {
    {"Leertaste", {Qt::Key_Space}}, {"Eingabetaste", {Qt::Key_Return, Qt::Key_Enter}}};

} // namespace

class TestGuide : public QObject
{
    Q_OBJECT

    TBlinkomat *window = nullptr;

private slots:
    void init() { window = OpenWindow(); }
    void cleanup()
    {
        delete window;
        TestRunning = false;
    }

    // Each key the guide names starts the run from Start, the focus goes to Stop, the same
    // key stops it, and the focus is back on Start; a key it does not name starts nothing.
    void keysTheGuideNamesStartAndStopTheRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        for (auto named = KeysByName.cbegin(); named != KeysByName.cend(); ++named)
            for (Qt::Key key : named.value())
                QTest::addRow("%s, %s", qPrintable(named.key()), qPrintable(QKeySequence(key).toString()))
                    << named.key() << int(key);
    }
    void keysTheGuideNamesStartAndStopTheRun()
    {
        QFETCH(QString, name);
        QFETCH(int, key);
        const QRegularExpressionMatch keys = Said("Tab bis Start, dann startet (.+?) den Ablauf\\.");
        QVERIFY2(keys.hasMatch(), "the guide no longer says which keys start the run");
        QStringList named = keys.captured(1).split(QRegularExpression(", | oder "));
        for (QString &word : named)
            word.remove(QRegularExpression("^die "));
        for (const QString &word : named)
            QVERIFY2(KeysByName.contains(word),
                qPrintable("the guide names a key this test does not know: " + word));
        QVERIFY(GuideText().contains("Der Fokus springt dabei auf Stop, so dass dieselbe Taste den Ablauf "
                                     "wieder beendet; danach steht er wieder auf Start."));

        Find<QWidget>("StartTestButton")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        const QString seen = QString("%1 %2 the run, and the guide names %3");
        QVERIFY2(TestRunning == named.contains(name),
            qPrintable(seen.arg(name, TestRunning ? "starts" : "does not start", named.join(", "))));
        if (!TestRunning)
            return;
        QCOMPARE(FocusName(), QString("StopTestButton"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(!TestRunning);
        QCOMPARE(FocusName(), QString("StartTestButton"));
    }

    void clickOnStartOrStopLeavesTheFocus()
    {
        QVERIFY2(GuideText().contains("Ein Mausklick auf Start oder Stop nimmt den Fokus nicht: nach Stop "
                                      "steht er wieder, wo er vor dem Start war."),
            "the guide no longer says where a click leaves the focus");
        Find<QWidget>("D0CheckBox")->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(Find<QToolButton>("StartTestButton"), Qt::LeftButton);
        QVERIFY(TestRunning);
        QVERIFY2(
            FocusName() != "StartTestButton" && FocusName() != "StopTestButton", qPrintable(FocusName()));
        QTest::mouseClick(Find<QToolButton>("StopTestButton"), Qt::LeftButton);
        QVERIFY(!TestRunning);
        QCOMPARE(FocusName(), QString("D0CheckBox"));
    }

    // The guide's running light, its lamps one per cell as it places them and "Rücksprung"
    // where it puts it, played by the test run: every lamp lights.
    void runningLightOfTheGuideLightsEveryLamp()
    {
        const QRegularExpressionMatch example
            = Said("Ein Lauflicht über fünf Lampen etwa hat seine Lampen in den Zellen (\\d+) bis (\\d+) und "
                   "„Rücksprung“( allein)? in Zelle (\\d+)\\.");
        QVERIFY2(example.hasMatch(), "the guide no longer gives its running light");
        const int first = example.captured(1).toInt();
        const int last = example.captured(2).toInt();
        const int jump = example.captured(4).toInt();
        for (int cell = first; cell <= last; ++cell)
            PatternAt(0, cell) = Pattern(1u << (cell - first));
        PatternAt(0, jump)
            = example.captured(3).isEmpty() ? Pattern(PatternAt(0, jump) | 0x20) : Pattern(0x20);

        QTest::mouseClick(Find<QToolButton>("StartTestButton"), Qt::LeftButton);
        QString lit = ".....";
        for (int step = 0; step < 2 * (jump + 1); ++step) {
            Tick();
            const QString row = LedRow();
            for (int lamp = 0; lamp < LampCount; ++lamp)
                if (row[lamp] == '*')
                    lit[lamp] = '*';
        }
        QCOMPARE(lit, QString("*****"));
    }
};

QTEST_MAIN(TestGuide)
#include "tst_guide.moc"
