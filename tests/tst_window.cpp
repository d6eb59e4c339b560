#include "WindowFixture.h"

#include "ProgramMemory.h"
#include "ScreenFit.h"
#include "TestRun.h"

#include <QAction>
#include <QBackingStore>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <utility>

namespace {

// What the window has painted, in the screen's own pixels.
QImage Painted(QWidget *window)
{
    return BackingStore(window).copy();
}

// What the window has painted once change is made (if any) and it has repainted; not a fresh grab,
// which would paint it anew.
QImage PaintedAfter(QWidget *window, const std::function<void()> &change = {})
{
    const QImage before = Painted(window);
    if (change)
        change();
    QImage after = before;
    // A change that paints nothing leaves the picture as it was: the wait then ends, and the
    // picture shows it.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            after = Painted(window);
            return after != before;
        },
        500));
    return after;
}

struct TRingChange
{
    double mean = 0; // over the whole ring
    double leastEdge = 0; // the mean of the edge that changed least
};

// How the ring of pixels depth screen pixels inside control's edges changed between two
// pictures of its window, each pixel by the largest of its three colours' changes.
TRingChange RingChange(const QImage &from, const QImage &to, const QWidget *control, int depth)
{
    const qreal ratio = control->devicePixelRatioF();
    const QPoint place = control->mapTo(control->window(), QPoint(0, 0));
    const QRect placed(QPoint(qRound(place.x() * ratio), qRound(place.y() * ratio)),
        (QSizeF(control->size()) * ratio).toSize());
    const QRect all = placed.adjusted(depth, depth, -depth, -depth);
    const QList<QRect> edges {QRect(all.topLeft(), QSize(all.width(), 1)),
        QRect(all.bottomLeft(), QSize(all.width(), 1)), QRect(all.topLeft(), QSize(1, all.height())),
        QRect(all.topRight(), QSize(1, all.height()))};
    TRingChange change {0, 255};
    int pixels = 0;
    for (const QRect &edge : edges) {
        double sum = 0;
        for (int y = edge.top(); y <= edge.bottom(); ++y)
            for (int x = edge.left(); x <= edge.right(); ++x) {
                const QColor a = from.pixelColor(x, y);
                const QColor b = to.pixelColor(x, y);
                sum += std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                    std::abs(a.blue() - b.blue())});
            }
        change.mean += sum;
        pixels += edge.width() * edge.height();
        change.leastEdge = std::min(change.leastEdge, sum / (edge.width() * edge.height()));
    }
    change.mean /= pixels;
    return change;
}

// A dark desktop's palette, as a dark theme gives Qt's own style.
QPalette DarkPalette()
{
    QPalette dark(QColor(53, 53, 53), QColor(35, 35, 35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    return dark;
}

// Counts the paint events each watched widget receives.
class TPaintTally : public QObject
{
public:
    QHash<QObject *, int> paints;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        return false;
    }
};

// A drawing as Qt's icons take a picture of that many pixels, whatever its file's name says.
QPixmap Drawing(const QString &name, const char *ratio)
{
    QImage drawing(QString(PICTURES "/%1%2.xpm").arg(name, ratio));
    drawing.setDevicePixelRatio(1);
    return QPixmap::fromImage(drawing);
}

// Qt's own icon of a picture's drawings for each ratio, to paint them as Qt would.
QIcon QtIconOfDrawings(const QString &name, const QString &disabledName = {})
{
    QIcon icon;
    for (const char *ratio : {"", "@1.25x", "@1.5x", "@1.75x", "@2x", "@3x"}) {
        icon.addPixmap(Drawing(name, ratio), QIcon::Normal);
        if (!disabledName.isEmpty())
            icon.addPixmap(Drawing(disabledName, ratio), QIcon::Disabled);
    }
    return icon;
}

// The LED row, lit and unlit in turn, painted by Qt's own icons at its place in the client area.
class TLedRowTwin : public QWidget
{
public:
    explicit TLedRowTwin(QWidget *clientArea)
        : QWidget(clientArea)
    {
        setGeometry(LedLefts.front(), LedTop, LedLefts.back() + LedSize - LedLefts.front(), LedSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (int lamp = 0; lamp < LampCount; ++lamp)
            QtIconOfDrawings(lamp % 2 ? "led-unlit" : "led-lit")
                .paint(&painter, QRect(LedLefts[lamp] - LedLefts.front(), 0, LedSize, LedSize));
    }
};

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

    TBlinkomat *window = nullptr;

private slots:
    void init() { window = OpenWindow(); }
    void cleanup() { delete window; }

    void startsInEditModeAtBankZero()
    {
        QCOMPARE(window->windowTitle(), QString("Zazezoderazavezuro-Zevirivud"));
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(333, 110));
        QCOMPARE(window->frameGeometry().size(), QSize(280, 363));
        QCOMPARE(Find<QLabel>("BankLabel")->text(), QString("Speicherbank 0"));
        QCOMPARE(Find<QLineEdit>("AddressEdit")->text(), QString("0"));
        for (const char *name : BitBoxNames) {
            QVERIFY2(!Find<QCheckBox>(name)->isChecked(), name);
            QVERIFY2(Find<QCheckBox>(name)->isEnabled(), name);
        }
        QVERIFY(Find<QPushButton>("UpButton")->isEnabled());
        QVERIFY(!Find<QPushButton>("DownButton")->isEnabled());
        QVERIFY(Find<QToolButton>("StartTestButton")->isEnabled());
        QVERIFY(!Find<QToolButton>("StopTestButton")->isEnabled());
        QCOMPARE(Find<QScrollBar>("TempoSlider")->value(), 10);
        QVERIFY(!Find<QAction>("Speichern1")->isEnabled());
        QVERIFY(!Find<QTimer>("LightTimer")->isActive());
        QCOMPARE(LedRow(), QString("....."));
    }

    void controlsStandAtTheirPlaces_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("GroupBox1") << "GroupBox1" << "ClientArea" << QRect(8, 0, 257, 17);
        QTest::newRow("GroupBox2") << "GroupBox2" << "ClientArea" << QRect(8, 64, 257, 73);
        QTest::newRow("BankSlider") << "BankSlider" << "GroupBox2" << QRect(8, 16, 145, 17);
        QTest::newRow("AddressEdit") << "AddressEdit" << "GroupBox2" << QRect(8, 40, 81, 21);
        QTest::newRow("UpButton") << "UpButton" << "GroupBox2" << QRect(96, 40, 25, 17);
        QTest::newRow("DownButton") << "DownButton" << "GroupBox2" << QRect(128, 40, 25, 17);
        QTest::newRow("GroupBox3") << "GroupBox3" << "ClientArea" << QRect(8, 144, 257, 105);
        QTest::newRow("D0CheckBox") << "D0CheckBox" << "GroupBox3" << QRect(8, 16, 97, 17);
        QTest::newRow("D1CheckBox") << "D1CheckBox" << "GroupBox3" << QRect(8, 32, 97, 17);
        QTest::newRow("D2CheckBox") << "D2CheckBox" << "GroupBox3" << QRect(8, 48, 97, 17);
        QTest::newRow("D3CheckBox") << "D3CheckBox" << "GroupBox3" << QRect(8, 64, 97, 17);
        QTest::newRow("D4CheckBox") << "D4CheckBox" << "GroupBox3" << QRect(8, 80, 97, 17);
        QTest::newRow("D5CheckBox") << "D5CheckBox" << "GroupBox3" << QRect(136, 16, 97, 17);
        QTest::newRow("GroupBox4") << "GroupBox4" << "ClientArea" << QRect(8, 256, 257, 49);
        QTest::newRow("StopTestButton") << "StopTestButton" << "GroupBox4" << QRect(8, 16, 23, 22);
        QTest::newRow("StartTestButton") << "StartTestButton" << "GroupBox4" << QRect(32, 16, 23, 22);
        QTest::newRow("TempoSlider") << "TempoSlider" << "GroupBox4" << QRect(64, 19, 113, 17);
        // clang-format on
    }
    void controlsStandAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        auto *widget = Find<QWidget>(qPrintable(name));
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget()->objectName(), parent);
        QCOMPARE(widget->geometry(), geometry);
        // Resizing the window moves nothing.
        window->resize(500, 600);
        QCOMPARE(widget->geometry(), geometry);
    }

    void labelsSizeToTheirTextWithinTheirFrame_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QString>("text");
        QTest::newRow("BankLabel") << "BankLabel" << QPoint(160, 16) << "Speicherbank 0";
        QTest::newRow("Label2") << "Label2" << QPoint(160, 40) << "Programmzelle";
        QTest::newRow("Label3") << "Label3" << QPoint(184, 20) << "Tempo";
    }
    void labelsSizeToTheirTextWithinTheirFrame()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, position);
        QFETCH(QString, text);
        auto *label = Find<QLabel>(qPrintable(name));
        QCOMPARE(label->text(), text);
        QCOMPARE(label->pos(), position);
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(text));
        QVERIFY(label->geometry().right() < label->parentWidget()->width());
    }

    void noCaptionIsClipped()
    {
        for (auto *box : window->findChildren<QCheckBox *>()) {
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
            QVERIFY2(contents.width() >= box->fontMetrics().horizontalAdvance(box->text()),
                qPrintable(box->text()));
            QVERIFY2(box->height() >= box->fontMetrics().height(), qPrintable(box->text()));
        }
        for (auto *frame : window->findChildren<QGroupBox *>())
            QVERIFY2(frame->fontMetrics().horizontalAdvance(frame->title()) < frame->width(),
                qPrintable(frame->title()));
        QVERIFY(Find<QLabel>("BankLabel")->geometry().right() < Find<QGroupBox>("GroupBox2")->width());
    }

    void bankLabelGrowsWithTheNumber()
    {
        auto *slider = Find<QScrollBar>("BankSlider");
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_End);
        auto *label = Find<QLabel>("BankLabel");
        QCOMPARE(label->text(), QString("Speicherbank 15"));
        QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
    }

    void rangesAreFixed_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("BankSlider") << "BankSlider" << 0 << 15;
        QTest::newRow("TempoSlider") << "TempoSlider" << 1 << 50;
    }
    void rangesAreFixed()
    {
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        auto *slider = Find<QScrollBar>(qPrintable(name));
        QCOMPARE(slider->orientation(), Qt::Horizontal);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Home);
        QCOMPARE(slider->value(), minimum);
        QTest::keyClick(slider, Qt::Key_Left);
        QCOMPARE(slider->value(), minimum);
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(slider->value(), maximum);
        QTest::keyClick(slider, Qt::Key_Right);
        QCOMPARE(slider->value(), maximum);
    }

    // As on a classic horizontal scroll bar: Left, Up, Page Up and the wheel turned up go
    // toward the lower value, Right, Down, Page Down and the wheel turned down toward the higher.
    void scrollBarKeysMoveTheValue_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("value");
        for (const char *name : {"BankSlider", "TempoSlider"}) {
            const QByteArray row(name);
            for (const char *lower : {"Left", "Up", "PgUp", "wheel up"})
                QTest::newRow(row + " " + lower) << name << 5 << lower << 4;
            for (const char *higher : {"Right", "Down", "PgDown", "wheel down"})
                QTest::newRow(row + " " + higher) << name << 5 << higher << 6;
        }
        QTest::newRow("BankSlider Home") << "BankSlider" << 5 << "Home" << 0;
        QTest::newRow("BankSlider End") << "BankSlider" << 5 << "End" << 15;
        QTest::newRow("TempoSlider Home") << "TempoSlider" << 5 << "Home" << 1;
        QTest::newRow("TempoSlider End") << "TempoSlider" << 5 << "End" << 50;
    }
    void scrollBarKeysMoveTheValue()
    {
        QFETCH(QString, name);
        QFETCH(int, from);
        QFETCH(QString, input);
        QFETCH(int, value);
        auto *slider = Find<QScrollBar>(qPrintable(name));
        slider->setValue(from);
        slider->setFocus();
        if (input.startsWith("wheel")) {
            // One notch of a mouse wheel, over the middle of the bar.
            const QPoint notch(0, input == "wheel up" ? 120 : -120);
            const QPointF middle = slider->rect().center();
            QWheelEvent wheel(middle, slider->mapToGlobal(middle), QPoint(), notch, Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(slider, &wheel);
        } else {
            QTest::keyClick(slider, QKeySequence(input)[0].key());
        }
        QCOMPARE(slider->value(), value);
    }

    // The bar with the focus shows it by a frame along its edges at least as plainly as the
    // cell field shows its own, read from what the window painted, on a light and a dark
    // palette (tests/CMakeLists.txt runs this at several pixel ratios too).
    void scrollBarsShowTheirFocus_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        for (const char *name : {"BankSlider", "TempoSlider"}) {
            QTest::addRow("%s, light", name) << name << false;
            QTest::addRow("%s, dark", name) << name << true;
        }
    }
    void scrollBarsShowTheirFocus()
    {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
        if (dark)
            QApplication::setPalette(DarkPalette());
        auto *slider = Find<QScrollBar>(qPrintable(name));
        auto *field = Find<QLineEdit>("AddressEdit");
        Find<QCheckBox>("D0CheckBox")->setFocus(Qt::TabFocusReason);
        const QImage unfocused = PaintedAfter(window);
        const QImage fieldFocused = PaintedAfter(window, [field] { field->setFocus(Qt::TabFocusReason); });
        const QImage sliderFocused = PaintedAfter(window, [slider] { slider->setFocus(Qt::TabFocusReason); });
        // How much each mark changes along the edges, over the three 96-dpi pixels nearest them.
        double fieldContrast = 0;
        double sliderContrast = 0;
        double sliderLeastEdge = 0;
        for (int depth = 0; depth < qCeil(3 * window->devicePixelRatioF()); ++depth) {
            fieldContrast += RingChange(unfocused, fieldFocused, field, depth).mean;
            const TRingChange change = RingChange(unfocused, sliderFocused, slider, depth);
            sliderContrast += change.mean;
            sliderLeastEdge += change.leastEdge;
        }
        QVERIFY2(fieldContrast > 20, qPrintable(QString("the cell field's frame: %1").arg(fieldContrast)));
        QVERIFY2(sliderContrast >= fieldContrast,
            qPrintable(QString::asprintf(
                "the bar's frame %g against the cell field's %g", sliderContrast, fieldContrast)));
        // All the way round.
        QVERIFY2(sliderLeastEdge >= fieldContrast / 2,
            qPrintable(QString("one edge of the bar's frame: %1").arg(sliderLeastEdge)));
    }

    // Each bar paints itself as a plain scroll bar of its size and value would, its groove,
    // handle and arrows, focused or not; the focus frame only covers its edges. Read from
    // what the window painted, against the plain bar drawn beside it.
    void scrollBarsPaintThemselves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("focused");
        for (const char *name : {"BankSlider", "TempoSlider"}) {
            QTest::addRow("%s", name) << name << false;
            QTest::addRow("%s, focused", name) << name << true;
        }
    }
    void scrollBarsPaintThemselves()
    {
        QFETCH(QString, name);
        QFETCH(bool, focused);
        auto *bar = Find<QScrollBar>(qPrintable(name));
        QWidget *focus = focused ? static_cast<QWidget *>(bar) : Find<QWidget>("D0CheckBox");
        bar->setValue(bar->minimum() + 3);
        focus->setFocus(Qt::TabFocusReason);
        const QImage painted = PaintedAfter(window);
        QCOMPARE(bar->hasFocus(), focused);

        QScrollBar plain(Qt::Horizontal, bar->parentWidget());
        plain.hide(); // drawn below, never on the window
        plain.setGeometry(bar->geometry());
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setPageStep(bar->pageStep());
        plain.setValue(bar->value());
        // On the window's picture at the bar's place, so that it lies on the screen's pixels
        // as the bar does at any pixel ratio.
        QImage drawn = painted.copy();
        const QPoint place = bar->mapTo(window, QPoint(0, 0));
        plain.render(&drawn, place);

        const qreal ratio = painted.devicePixelRatio();
        const QRectF placed(QPointF(place) * ratio, QSizeF(bar->size()) * ratio);
        const QRect onScreen = placed.toAlignedRect();
        // Inside the frame, two 96-dpi pixels wide, where the bar has the focus, and a pixel
        // more, where the frame's edge meets the bar's.
        const int inset = focused ? qCeil(2 * ratio) + 1 : 0;
        const QRect inside = onScreen.adjusted(inset, inset, -inset, -inset);
        int differing = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                differing += painted.pixel(x, y) != drawn.pixel(x, y);
        QVERIFY2(differing == 0,
            qPrintable(QString::asprintf("%d of the bar's %d pixels differ from a plain bar's", differing,
                inside.width() * inside.height())));
    }

    // The frame is the palette's highlight where it stands out from the bar; a desktop's
    // highlight may be nearly as pale as a light bar or as deep as a dark one: the frame is
    // darkened or lightened then, keeping its hue, so that it still stands out.
    void scrollBarFocusStandsOutOfAnyHighlight_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("highlight");
        QTest::addColumn<QColor>("frame");
        QTest::newRow("pale on light") << false << QColor(190, 220, 250) << QColor(14, 96, 178);
        QTest::newRow("deep on dark") << true << QColor(20, 45, 90) << QColor(100, 143, 220);
        QTest::newRow("deep on light, as it is") << false << QColor(20, 45, 90) << QColor(20, 45, 90);
        QTest::newRow("blue on light") << false << QColor(48, 140, 198) << QColor(37, 109, 155);
        QTest::newRow("blue on dark") << true << QColor(42, 130, 218) << QColor(93, 160, 227);
    }
    void scrollBarFocusStandsOutOfAnyHighlight()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, highlight);
        QFETCH(QColor, frame);
        const QPalette before = QApplication::palette();
        const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
        QPalette palette = dark ? DarkPalette() : before;
        palette.setColor(QPalette::Highlight, highlight);
        QApplication::setPalette(palette);
        auto *slider = Find<QScrollBar>("BankSlider");
        Find<QCheckBox>("D0CheckBox")->setFocus(Qt::TabFocusReason);
        const QImage unfocused = PaintedAfter(window);
        const QImage focused = PaintedAfter(window, [slider] { slider->setFocus(Qt::TabFocusReason); });
        const double outermost = RingChange(unfocused, focused, slider, 0).leastEdge;
        QVERIFY2(outermost >= 80, qPrintable(QString("the frame's outermost ring: %1").arg(outermost)));
        // The middle of each edge, as HSL rounds each colour.
        const qreal ratio = focused.devicePixelRatio();
        const QRectF placed(
            QPointF(slider->mapTo(window, QPoint(0, 0))) * ratio, QSizeF(slider->size()) * ratio);
        const QRect onScreen = placed.toAlignedRect();
        const QPoint centre = onScreen.center();
        for (const QPoint &edge : {QPoint(centre.x(), onScreen.top()), QPoint(centre.x(), onScreen.bottom()),
                 QPoint(onScreen.left(), centre.y()), QPoint(onScreen.right(), centre.y())}) {
            const QColor seen = focused.pixelColor(edge);
            QVERIFY2(qAbs(seen.red() - frame.red()) <= 1 && qAbs(seen.green() - frame.green()) <= 1
                    && qAbs(seen.blue() - frame.blue()) <= 1,
                qPrintable(QString::asprintf("the frame at %d,%d is %s, not %s", edge.x(), edge.y(),
                    qPrintable(seen.name()), qPrintable(frame.name()))));
        }
    }

    // Start reached with Tab shows its focus as the style draws it on any button, and loses
    // it again when Tab goes on.
    void runButtonShowsTheKeyboardFocus()
    {
        auto *tempo = Find<QScrollBar>("TempoSlider");
        auto *start = Find<QToolButton>("StartTestButton");
        tempo->setFocus(Qt::TabFocusReason);
        const QImage unfocused = PaintedAfter(window);
        const QImage focused = PaintedAfter(window, [tempo] { QTest::keyClick(tempo, Qt::Key_Tab); });
        QVERIFY(start->hasFocus());
        const QImage left = PaintedAfter(window, [start] { QTest::keyClick(start, Qt::Key_Tab); });
        double shown = 0;
        double gone = 0;
        for (int depth = 0; depth < qCeil(6 * window->devicePixelRatioF()); ++depth) {
            shown += RingChange(unfocused, focused, start, depth).mean;
            gone += RingChange(unfocused, left, start, depth).mean;
        }
        QVERIFY2(shown > 20, qPrintable(QString("focus on Start: %1").arg(shown)));
        QCOMPARE(gone, 0.0);
    }

    void sizeIsSetOnceAndThenTheUsers()
    {
        window->resize(400, 420);
        window->hide();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->size(), QSize(400, 420));
    }

    // Screens as small and as scaled as laptops have them, in 96-dpi pixels.
    void windowKeepsItsPlaceOrMovesTheLeastOntoTheScreen_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("place");
        QTest::newRow("1280 x 1024") << QRect(0, 0, 1280, 1024) << QPoint(333, 110);
        QTest::newRow("1280 x 1024 at 125 %") << QRect(0, 0, 1024, 819) << QPoint(333, 110);
        QTest::newRow("1280 x 1024 at 300 %") << QRect(0, 0, 427, 341) << QPoint(147, 0);
        QTest::newRow("1024 x 600") << QRect(0, 0, 1024, 600) << QPoint(333, 110);
        QTest::newRow("1024 x 600 at 150 %") << QRect(0, 0, 683, 400) << QPoint(333, 37);
        QTest::newRow("1024 x 600 at 200 %") << QRect(0, 0, 512, 300) << QPoint(232, 0);
        QTest::newRow("800 x 600 at 125 %") << QRect(0, 0, 640, 480) << QPoint(333, 110);
        QTest::newRow("800 x 600 at 150 %") << QRect(0, 0, 533, 400) << QPoint(253, 37);
        QTest::newRow("a panel above and at the left") << QRect(40, 30, 683, 370) << QPoint(333, 37);
        QTest::newRow("a panel below, the frame just fits") << QRect(0, 0, 1024, 473) << QPoint(333, 110);
        QTest::newRow("as high as the frame") << QRect(0, 200, 1024, 363) << QPoint(333, 200);
        QTest::newRow("a second screen at the right") << QRect(1024, 0, 640, 512) << QPoint(1024, 110);
        QTest::newRow("a second screen at the left") << QRect(-1280, 0, 1280, 1024) << QPoint(-280, 110);
        // clang-format on
    }
    void windowKeepsItsPlaceOrMovesTheLeastOntoTheScreen()
    {
        QFETCH(QRect, area);
        QFETCH(QPoint, place);
        QCOMPARE(PlaceInside(QRect(QPoint(333, 110), QSize(280, 363)), area), place);
    }

    // Run once on each of the screens that tests/CMakeLists.txt sets up: along each axis the
    // frame keeps its designed place where that fits in the screen's free area, lies inside
    // it where it does not, and starts at its edge where it is longer than the area.
    void windowFrameLiesInsideTheScreen()
    {
        const QRect area = window->screen()->availableGeometry();
        const QRect designed(QPoint(333, 110), QSize(280, 363));
        const QRect frame = window->frameGeometry();
        QCOMPARE(frame.size(), designed.size());
        const auto placedAlong = [](int start, int designedStart, int length, int areaStart, int areaLength) {
            if (length > areaLength)
                return start == areaStart;
            if (designedStart >= areaStart && designedStart + length <= areaStart + areaLength)
                return start == designedStart;
            return start >= areaStart && start + length <= areaStart + areaLength;
        };
        const QString where = QString("frame at %1,%2 on %3,%4 %5x%6")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(area.x())
                                  .arg(area.y())
                                  .arg(area.width())
                                  .arg(area.height());
        QVERIFY2(
            placedAlong(frame.x(), designed.x(), frame.width(), area.x(), area.width()), qPrintable(where));
        QVERIFY2(
            placedAlong(frame.y(), designed.y(), frame.height(), area.y(), area.height()), qPrintable(where));
    }

    void fileDialogsFitTheScreen_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("load") << "Laden1"
                              << "OpenDialog1";
        QTest::newRow("save as") << "Speichernals1"
                                 << "SaveDialog1";
    }
    void fileDialogsFitTheScreen()
    {
        QFETCH(QString, item);
        QFETCH(QString, dialog);
        QRect frame;
        QRect area;
        OnModal(dialog, [&](QWidget *shown) {
            frame = shown->frameGeometry();
            area = shown->screen()->availableGeometry();
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        Find<QAction>(qPrintable(item))->trigger();
        const QString where = QString::asprintf("frame %d,%d %dx%d on %dx%d", frame.x(), frame.y(),
            frame.width(), frame.height(), area.width(), area.height());
        QVERIFY2(area.contains(frame), qPrintable(where));
        // Where the screen has room, over the middle of the window, not just anywhere on it.
        QRect centred(QPoint(), frame.size());
        centred.moveCenter(window->frameGeometry().center());
        if (area.contains(centred)) {
            const QPoint off = frame.center() - centred.center();
            QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1, qPrintable(where + " is not over the window"));
        }
    }

    // Where the screen has room, fitting changes nothing: the dialog opens at the size Qt
    // gives a file dialog of its own on first showing.
    void fileDialogsKeepTheirOwnSizeWhereTheyFit()
    {
        QFileDialog plain(window);
        plain.setOption(QFileDialog::DontUseNativeDialog);
        plain.setSizeGripEnabled(true);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        const QSize own = plain.size();
        plain.hide();
        QSize size;
        OnModal("OpenDialog1", [&](QWidget *shown) {
            size = shown->size();
            QTest::keyClick(shown, Qt::Key_Escape);
        });
        Find<QAction>("Laden1")->trigger();
        QCOMPARE(size, own);
    }

    // The title this test program gets from its file name, tst_window.
    void taskBarShowsTheApplicationTitle() { QCOMPARE(window->windowIconText(), QString("Tst_window")); }

    // The window's icon at the sizes title bars and task bars take: the five lamp colours,
    // each a patch of its own, green to red from left to right, on a transparent ground.
    // At 16 pixels outlines leave no room: every pixel shown is a lamp's colour, as only a
    // picture drawn for that size has it, not the large one shrunk.
    void iconShowsFiveLampColours_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("lampsOnly");
        QTest::newRow("16 px") << 16 << true;
        QTest::newRow("32 px") << 32 << false;
    }
    void iconShowsFiveLampColours()
    {
        QFETCH(int, size);
        QFETCH(bool, lampsOnly);
        const QImage icon = window->windowIcon()
                                .pixmap(QSize(size, size), 1.0)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(icon.size(), QSize(size, size));
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        const QList<QRgb> lamps {0xFF00B000u, 0xFF00FFFFu, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF0000u};
        int leftOfPrevious = -1;
        for (QRgb lamp : lamps) {
            int pixels = 0;
            int left = size;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (icon.pixel(x, y) == lamp) {
                        ++pixels;
                        left = qMin(left, x);
                    }
            QVERIFY2(pixels >= size * size / 64, qPrintable(QColor(lamp).name() + " is missing"));
            QVERIFY2(left > leftOfPrevious, qPrintable(QColor(lamp).name() + " is out of order"));
            leftOfPrevious = left;
        }
        if (lampsOnly)
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const QRgb pixel = icon.pixel(x, y);
                    QVERIFY2(qAlpha(pixel) == 0 || lamps.contains(pixel), qPrintable(QColor(pixel).name()));
                }
    }

    // Each frame's lines, read from the screen, enclose the controls placed in it.
    void framesEncloseTheirControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("points");
        for (const char *name : {"GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4"})
            for (int points : {8, 14}) {
                const QByteArray row = QByteArray(name) + ", " + QByteArray::number(points) + " points";
                QTest::newRow(row.constData()) << name << points;
            }
    }
    void framesEncloseTheirControls()
    {
        QFETCH(QString, name);
        QFETCH(int, points);
        auto *frame = Find<QGroupBox>(qPrintable(name));
        QFont font = frame->font();
        font.setPointSize(points);
        frame->setFont(font);
        const QImage shot = frame->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        const QColor ground = shot.pixelColor(QPoint(frame->width() / 2, frame->height() - 4) * ratio);
        const auto differs = [&](int x, int y) { return shot.pixelColor(QPoint(x, y) * ratio) != ground; };
        // Walk in from the right edge's middle and down the column near the right edge.
        const int column = frame->width() - 4;
        int top = 0;
        while (top < frame->height() && !differs(column, top))
            ++top;
        int bottom = frame->height() - 1;
        while (bottom > top && !differs(column, bottom))
            --bottom;
        int left = 0;
        while (left < frame->width() && !differs(left, (top + bottom) / 2))
            ++left;
        QVERIFY2(top < bottom, "no frame line found");
        // The caption interrupts the top line at the left.
        QVERIFY(!differs(8 + 1, top) || !differs(8 + 2, top));
        const QRect inside(QPoint(left + 1, top + 1), QPoint(frame->width() - 2, bottom - 1));
        for (QWidget *control : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(inside.contains(control->geometry()),
                qPrintable(QString::asprintf("%s at %d,%d outside the lines %d..%d",
                    qPrintable(control->objectName()), control->x(), control->y(), top, bottom)));
    }

    // The window's texts are set in the font it was laid out for, or where that is
    // missing in Liberation Sans, as narrow; never in whatever fontconfig puts in its place.
    void textsAreInTheWindowsFont()
    {
        const QString family = QFontInfo(Find<QLabel>("BankLabel")->font()).family();
        QVERIFY2(family == "MS Sans Serif" || family == "Liberation Sans", qPrintable(family));
        QVERIFY2(QFontDatabase::families().contains("MS Sans Serif") == (family == "MS Sans Serif"),
            qPrintable(family));
        QCOMPARE(QApplication::font().pointSize(), 8);
    }

    void tabWalksTheControlsInOrder()
    {
        const QStringList expected {"BankSlider", "AddressEdit", "UpButton", "D0CheckBox", "D1CheckBox",
            "D2CheckBox", "D3CheckBox", "D4CheckBox", "D5CheckBox", "TempoSlider", "StartTestButton",
            "BankSlider"};
        Find<QScrollBar>("BankSlider")->setFocus();
        QStringList visited {QApplication::focusWidget()->objectName()};
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        // DownButton is disabled at cell 0, and so is Stop in edit mode.
        QCOMPARE(visited, expected);
    }

    // Every text the window shows or a screen reader reads of it, whole: a caption, a menu
    // item, a tip, the name of a control without a caption.
    void everyTextIsWhole_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("text");
        QTest::newRow("window title") << "Blinkomat" << QByteArray("windowTitle") << "Zazezoderazavezuro-Zevirivud";
        QTest::newRow("GroupBox1") << "GroupBox1" << QByteArray("title") << "LED-Anzeige";
        QTest::newRow("GroupBox2") << "GroupBox2" << QByteArray("title") << "Adresse im EPROM";
        QTest::newRow("GroupBox3") << "GroupBox3" << QByteArray("title") << "Anzeige-Bits";
        QTest::newRow("GroupBox4") << "GroupBox4" << QByteArray("title") << "Testbereich";
        QTest::newRow("BankLabel") << "BankLabel" << QByteArray("text") << "Speicherbank 0";
        QTest::newRow("Label2") << "Label2" << QByteArray("text") << "Programmzelle";
        QTest::newRow("Label3") << "Label3" << QByteArray("text") << "Tempo";
        QTest::newRow("UpButton") << "UpButton" << QByteArray("text") << "+";
        QTest::newRow("DownButton") << "DownButton" << QByteArray("text") << "-";
        QTest::newRow("D0CheckBox") << "D0CheckBox" << QByteArray("text") << "D0 - Tiefen";
        QTest::newRow("D1CheckBox") << "D1CheckBox" << QByteArray("text") << "D1 - Mitten 1";
        QTest::newRow("D2CheckBox") << "D2CheckBox" << QByteArray("text") << "D2 - Mitten 2";
        QTest::newRow("D3CheckBox") << "D3CheckBox" << QByteArray("text") << "D3 - Mitten 3";
        QTest::newRow("D4CheckBox") << "D4CheckBox" << QByteArray("text") << "D4 - Höhen";
        QTest::newRow("D5CheckBox") << "D5CheckBox" << QByteArray("text") << "Rücksprung";
        QTest::newRow("Datei1") << "Datei1" << QByteArray("title") << "&Datei";
        QTest::newRow("Laden1") << "Laden1" << QByteArray("text") << "&Laden...";
        QTest::newRow("Speichern1") << "Speichern1" << QByteArray("text") << "&Speichern";
        QTest::newRow("Speichernals1") << "Speichernals1" << QByteArray("text") << "Speichern als...";
        QTest::newRow("Beenden1") << "Beenden1" << QByteArray("text") << "&Beenden";
        QTest::newRow("Hilfe1") << "Hilfe1" << QByteArray("title") << "&Hilfe";
        QTest::newRow("Hilfe2") << "Hilfe2" << QByteArray("text") << "&Hilfe...";
        QTest::newRow("ber1") << "ber1" << QByteArray("text") << "Über...";
        QTest::newRow("BankSlider tip") << "BankSlider" << QByteArray("toolTip") << "Hier wird die Speicherbank gewählt. Die Lichtorgel kann die Speicherbänke 0 bis 9 ansprechen, eventuell auch alle 16.";
        QTest::newRow("AddressEdit tip") << "AddressEdit" << QByteArray("toolTip") << "Die Speicherzelle der gewählten Speicherbank. Hier sind Werte von 0 bis 255 möglich.";
        QTest::newRow("UpButton tip") << "UpButton" << QByteArray("toolTip") << "Erhöht den Wert der Programmzelle um 1.";
        QTest::newRow("DownButton tip") << "DownButton" << QByteArray("toolTip") << "Verringert den Wert der Programmzelle um 1";
        QTest::newRow("D0CheckBox tip") << "D0CheckBox" << QByteArray("toolTip") << "Zustand der Tiefen-Lampe der Lichtorgel";
        QTest::newRow("D1CheckBox tip") << "D1CheckBox" << QByteArray("toolTip") << "Zustand der unteren Mitten der Lichtorgel";
        QTest::newRow("D2CheckBox tip") << "D2CheckBox" << QByteArray("toolTip") << "Zustand der mittleren Mitten der Lichtorgel";
        QTest::newRow("D3CheckBox tip") << "D3CheckBox" << QByteArray("toolTip") << "Zustand der hohen Mitten der Lichtorgel";
        QTest::newRow("D4CheckBox tip") << "D4CheckBox" << QByteArray("toolTip") << "Zustand der Höhen der Lichtorgel";
        QTest::newRow("D5CheckBox tip") << "D5CheckBox" << QByteArray("toolTip") << "Beim Programmablauf wird hiermit der Zähler auf 0 zurückgesetzt, das Programm beginnt dann von vorne.";
        QTest::newRow("StartTestButton tip") << "StartTestButton" << QByteArray("toolTip") << "Startet einen Testablauf des Lichtorgelprogramms";
        QTest::newRow("StopTestButton tip") << "StopTestButton" << QByteArray("toolTip") << "Beendet einen Testablauf";
        QTest::newRow("TempoSlider tip") << "TempoSlider" << QByteArray("toolTip") << "Stellt das Tempo für das Lichtorgelprogramm ein.";
        QTest::newRow("StartTestButton name") << "StartTestButton" << QByteArray("accessibleName") << "Start";
        QTest::newRow("StopTestButton name") << "StopTestButton" << QByteArray("accessibleName") << "Stop";
        QTest::newRow("BankSlider name") << "BankSlider" << QByteArray("accessibleName") << "Speicherbank";
        QTest::newRow("TempoSlider name") << "TempoSlider" << QByteArray("accessibleName") << "Tempo";
        QTest::newRow("AddressEdit name") << "AddressEdit" << QByteArray("accessibleName") << "Programmzelle";
        QTest::newRow("TempoSlider description") << "TempoSlider" << QByteArray("accessibleDescription") << "Stellt das Tempo für das Lichtorgelprogramm ein. 200 ms je Schritt";
        // clang-format on
    }
    void everyTextIsWhole()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, property);
        QFETCH(QString, text);
        const QObject *holder = name == window->objectName() ? window : Find<QObject>(qPrintable(name));
        QVERIFY2(holder, qPrintable(name));
        QCOMPARE(holder->property(property.constData()).toString(), text);
    }

    void imageButtonsShowTheirPictures()
    {
        for (const char *name : {"StartTestButton", "StopTestButton"}) {
            auto *button = Find<QToolButton>(name);
            QCOMPARE(button->focusPolicy(), Qt::TabFocus); // the keyboard's, never a click's
            const QImage normal = button->icon().pixmap(16, 16, QIcon::Normal).toImage();
            const QImage disabled = button->icon().pixmap(16, 16, QIcon::Disabled).toImage();
            QCOMPARE(normal.pixelColor(0, 0), QColor(0, 255, 255)); // cyan outer line
            QCOMPARE(normal.pixelColor(7, 7), QColor(0, 0, 0)); // the glyph
            QCOMPARE(normal.pixelColor(4, 4).alpha(), 0); // the ground shows the face
            QCOMPARE(normal.pixelColor(0, 15).alpha(), 0); // bottom-left is transparent
            QCOMPARE(disabled.pixelColor(7, 7), QColor(127, 127, 127));
        }
    }

    // At each pixel ratio a button shows the drawing made for it, not one scaled from
    // another, which the integer ratios would hide in the painted pixels.
    void imageButtonsShowTheDrawingOfEachRatio_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("1") << 1.0 << "";
        QTest::newRow("1.25") << 1.25 << "@1.25x";
        QTest::newRow("1.5") << 1.5 << "@1.5x";
        QTest::newRow("1.75") << 1.75 << "@1.75x";
        QTest::newRow("2") << 2.0 << "@2x";
        QTest::newRow("3") << 3.0 << "@3x";
    }
    void imageButtonsShowTheDrawingOfEachRatio()
    {
        QFETCH(qreal, ratio);
        QFETCH(QString, suffix);
        for (const auto &[name, picture] :
            {std::pair("StartTestButton", "start"), std::pair("StopTestButton", "stop")})
            for (const auto &[mode, drawing] :
                {std::pair(QIcon::Normal, ""), std::pair(QIcon::Disabled, "-disabled")}) {
                const QImage shown
                    = Find<QToolButton>(name)->icon().pixmap(QSize(16, 16), ratio, mode).toImage();
                const QImage drawn(QString(PICTURES "/%1%2%3.xpm").arg(picture, drawing, suffix));
                QVERIFY2(!drawn.isNull()
                        && shown.convertToFormat(QImage::Format_ARGB32)
                            == drawn.convertToFormat(QImage::Format_ARGB32),
                    qPrintable(QString("%1%2 at %3").arg(picture, drawing).arg(ratio)));
            }
    }

    // The LED pictures, each at its exact place on the ground of the window and nothing else
    // around them, as the screen shows them; ratios other than 1 follow below.
    void ledsStandAtTheirPlaces_data()
    {
        QTest::addColumn<int>("pattern");
        QTest::newRow("all dark") << 0x00;
        QTest::newRow("all lit") << 0x1F;
        QTest::newRow("every other") << 0x15;
        QTest::newRow("the treble lamp") << 0x10;
    }
    void ledsStandAtTheirPlaces()
    {
        QFETCH(int, pattern);
        PatternAt(0, 0) = Pattern(pattern);
        window->UpdateControls();
        const QRect around(
            LedLefts.front() - 4, LedTop - 4, LedLefts.back() + LedSize + 8 - LedLefts.front(), LedSize + 8);
        const QImage shown = OnScreen(around).convertToFormat(QImage::Format_ARGB32);
        if (shown.devicePixelRatio() != 1)
            QSKIP("the pictures for other pixel ratios are checked by ledsAreRoundAndEven");
        QImage expected(around.size(), QImage::Format_ARGB32);
        expected.fill(shown.pixel(0, 0));
        QPainter painter(&expected);
        for (int lamp = 0; lamp < LampCount; ++lamp) {
            const QString drawing = (pattern & (1 << lamp)) ? "led-lit" : "led-unlit";
            const QImage picture(QString(PICTURES "/%1.xpm").arg(drawing));
            painter.drawImage(QPoint(LedLefts[lamp], LedTop) - around.topLeft(), picture);
        }
        painter.end();
        for (int y = 0; y < around.height(); ++y)
            for (int x = 0; x < around.width(); ++x)
                QVERIFY2(shown.pixel(x, y) == expected.pixel(x, y),
                    qPrintable(QString::asprintf("at %d,%d of the client area: %s, not %s", around.left() + x,
                        around.top() + y, qPrintable(QColor(shown.pixel(x, y)).name()),
                        qPrintable(QColor(expected.pixel(x, y)).name()))));
    }

    // Moved to a screen of another pixel ratio, the row shows the pictures drawn for that
    // ratio, not those of the screen it came from scaled (tests/CMakeLists.txt runs this on
    // two screens of ratios 1 and 2; on one screen there is nothing to move to).
    void ledsFollowTheScreensRatio()
    {
        QScreen *from = window->windowHandle()->screen();
        const QList<QScreen *> screens = QGuiApplication::screens();
        const auto to = std::find_if(screens.begin(), screens.end(),
            [from](QScreen *screen) { return screen->devicePixelRatio() != from->devicePixelRatio(); });
        if (to == screens.end())
            QSKIP("no screen of another pixel ratio");
        const QPoint home = window->pos();
        const QSize size = window->size();
        const auto back = qScopeGuard([this, home] { window->move(home); });
        for (int bit : {0, 2, 4})
            QTest::mouseClick(Find<QCheckBox>(BitBoxNames[bit]), Qt::LeftButton);
        QCOMPARE(LedRow(), QString("*.*.*"));
        window->move((*to)->availableGeometry().topLeft() + QPoint(40, 40));
        const qreal ratio = (*to)->devicePixelRatio();
        QVERIFY2(QTest::qWaitFor([ratio] { return BackingStore().devicePixelRatio() == ratio; }, 3000),
            qPrintable(QString("the window painted at the pixel ratio %1 of the other screen").arg(ratio)));
        if (window->size() != size)
            QSKIP("this Qt's offscreen platform keeps the window's size in pixels on the other screen");
        const QImage shown = LedRowOnScreen().convertToFormat(QImage::Format_ARGB32);
        QImage expected(shown.size(), QImage::Format_ARGB32);
        expected.fill(shown.pixel(0, 0));
        QPainter painter(&expected);
        const QString suffix = ratio == 1 ? QString() : QString("@%1x").arg(ratio);
        for (int lamp = 0; lamp < LampCount; ++lamp) {
            const QString drawing = lamp % 2 == 0 ? "led-lit" : "led-unlit";
            QImage picture(QString(PICTURES "/%1%2.xpm").arg(drawing, suffix));
            QVERIFY2(!picture.isNull(), qPrintable(drawing + suffix));
            picture.setDevicePixelRatio(1); // its pixels one to one, as the suffix set it to the ratio
            painter.drawImage(QPointF(LedLefts[lamp] - LedLefts.front(), 0) * ratio, picture);
        }
        painter.end();
        QVERIFY2(shown == expected, qPrintable(QString("the row at the pixel ratio %1").arg(ratio)));
    }

    // The LEDs as the screen shows them, at whatever pixel ratio it has (tests/CMakeLists.txt
    // runs this at several): each disc as wide as high and its diameter 15 pixels of 96 dpi,
    // even about its centre along every row and column, and drawn for the ratio rather than
    // scaled to it, so that it holds no colour but its own and the ground's.
    void ledsAreRoundAndEven_data()
    {
        QTest::addColumn<bool>("lit");
        QTest::newRow("lit") << true;
        QTest::newRow("unlit") << false;
    }
    void ledsAreRoundAndEven()
    {
        QFETCH(bool, lit);
        if (lit)
            for (int bit = 0; bit < LampCount; ++bit)
                QTest::mouseClick(Find<QCheckBox>(BitBoxNames[bit]), Qt::LeftButton);
        QCOMPARE(LedRow(), QString(lit ? "*****" : "....."));
        const QImage shot = OnScreen(ClientArea()->rect());
        const qreal ratio = shot.devicePixelRatio();
        const QRgb ground = shot.pixel(QPoint(LedLefts[0] - 4, LedTop) * ratio);
        const QList<QRgb> colours {ground, qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(191, 191, 191),
            qRgb(127, 127, 127), qRgb(255, 0, 0), qRgb(128, 0, 0)};
        for (int left : LedLefts) {
            const QRect box(QPoint(qFloor(left * ratio) - 2, qFloor(LedTop * ratio) - 2),
                QPoint(qCeil((left + 16) * ratio) + 1, qCeil((LedTop + 16) * ratio) + 1));
            QRect disc;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    const QRgb pixel = shot.pixel(x, y);
                    QVERIFY2(colours.contains(pixel),
                        qPrintable(QString::asprintf(
                            "LED at %d: %s at %d,%d", left, qPrintable(QColor(pixel).name()), x, y)));
                    if (pixel != ground)
                        disc |= QRect(x, y, 1, 1);
                }
            QVERIFY(box.contains(disc.adjusted(-1, -1, 1, 1)));
            QVERIFY2(qAbs(disc.width() - disc.height()) <= 1, qPrintable(QString::number(left)));
            QVERIFY2(qAbs(disc.width() - 15 * ratio) <= 1, qPrintable(QString::number(left)));
            // How far each row and each column starts and ends from the disc's edges.
            const auto insets = [&](int line, bool row) {
                int first = -1;
                int last = -1;
                const int length = row ? disc.width() : disc.height();
                for (int i = 0; i < length; ++i) {
                    const QPoint at = row ? QPoint(disc.left() + i, disc.top() + line)
                                          : QPoint(disc.left() + line, disc.top() + i);
                    if (shot.pixel(at) != ground) {
                        first = first < 0 ? i : first;
                        last = i;
                    }
                }
                return std::pair(first, length - 1 - last);
            };
            for (int line = 0; line < qMin(disc.width(), disc.height()); ++line) {
                const auto [rowLeft, rowRight] = insets(line, true);
                const auto [columnTop, columnBottom] = insets(line, false);
                const QString where = QString("LED at %1, line %2").arg(left).arg(line);
                QVERIFY2(qAbs(rowLeft - rowRight) <= 1, qPrintable(where + " across"));
                QVERIFY2(qAbs(columnTop - columnBottom) <= 1, qPrintable(where + " down"));
                QVERIFY2(qAbs(rowLeft - columnTop) <= 1, qPrintable(where + " not round"));
            }
        }
    }

    // A step of the run paints the LED row alone: what it leaves on the screen is the row
    // as the whole window painted anew shows it, on a light and a dark palette
    // (tests/CMakeLists.txt runs this at pixel ratios of 1.5 and 2 too).
    void stepLeavesTheRowTheWholeWindowPaints_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void stepLeavesTheRowTheWholeWindowPaints()
    {
        QFETCH(bool, dark);
        const QPalette before = QApplication::palette();
        const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
        if (dark)
            QApplication::setPalette(DarkPalette());
        for (const auto &[cell, pattern] : {std::pair(0, 0x15), std::pair(1, 0x0A), std::pair(2, 0x1F)})
            PatternAt(0, cell) = Pattern(pattern);
        QTest::mouseClick(Find<QToolButton>("StartTestButton"), Qt::LeftButton);
        const QRect row(LedLefts.front(), LedTop, LedLefts.back() + LedSize - LedLefts.front(), LedSize);
        for (int step = 1; step <= 3; ++step) {
            Tick();
            QImage shown = LedRowOnScreen().convertToFormat(QImage::Format_RGB32);
            const QImage whole = window->grab().toImage();
            const qreal ratio = whole.devicePixelRatio();
            const QPointF at = ClientArea()->mapTo(window, row.topLeft()) * ratio;
            QImage anew = whole.copy(QRectF(at, QSizeF(row.size()) * ratio).toAlignedRect());
            anew = anew.convertToFormat(QImage::Format_RGB32);
            shown.setDevicePixelRatio(1);
            anew.setDevicePixelRatio(1);
            QVERIFY2(
                shown == anew, qPrintable(QString("step %1 at a pixel ratio of %2").arg(step).arg(ratio)));
        }
        QTest::mouseClick(Find<QToolButton>("StopTestButton"), Qt::LeftButton);
    }

    // During a run the steps repaint the LED row and no other control of the window.
    void stepsRepaintTheLedRowAlone()
    {
        Find<QScrollBar>("TempoSlider")->setValue(MinTempo);
        QTest::mouseClick(Find<QToolButton>("StartTestButton"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(); // the buttons switched by Start have painted
        TPaintTally tally;
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets << window;
        for (QWidget *widget : widgets)
            widget->installEventFilter(&tally);
        QWidget *row = LedLamps();
        QVERIFY2(QTest::qWaitFor([&] { return tally.paints.value(row) >= 10; }, 3000),
            "ten steps of the run painting the LED row");
        for (QWidget *widget : widgets)
            widget->removeEventFilter(&tally);
        tally.paints.remove(row);
        QStringList others;
        for (auto painted = tally.paints.cbegin(); painted != tally.paints.cend(); ++painted)
            others << QString("%1 (%2)").arg(painted.key()->objectName()).arg(painted.value());
        QVERIFY2(others.isEmpty(), qPrintable("painted as well: " + others.join(", ")));
        QTest::mouseClick(Find<QToolButton>("StopTestButton"), Qt::LeftButton);
    }

    // At any scale, one between the drawn ratios too, the LEDs and the pictures of Start and
    // Stop are painted as Qt's own icon of the same drawings paints them: the drawing made for
    // the screen, or the next larger one scaled down, never one too large or too coarse.
    // Read from what the window painted (tests/CMakeLists.txt runs this at 1.1, 1.25 and 1.75).
    void picturesArePaintedAsQtIconsOfTheDrawings()
    {
        PatternAt(0, 0) = 0x15;
        window->UpdateControls();
        const QImage painted = PaintedAfter(window);
        QImage expected = painted.copy();
        // Each twin stands where its original does, and is drawn on the window's picture there.
        QList<QRect> places;
        const auto drawTwin = [&](QWidget &twin, const QWidget *original) {
            twin.hide(); // drawn here, never on the window
            const QPoint place = original->mapTo(window, QPoint(0, 0)) + twin.pos();
            twin.render(&expected, place);
            const qreal ratio = painted.devicePixelRatio();
            const QRectF placed(QPointF(place) * ratio, QSizeF(twin.size()) * ratio);
            places << placed.toAlignedRect();
        };
        TLedRowTwin leds(ClientArea());
        drawTwin(leds, ClientArea());
        for (const auto &[name, picture] :
            {std::pair("StartTestButton", "start"), std::pair("StopTestButton", "stop")}) {
            auto *button = Find<QToolButton>(name);
            QToolButton twin(button);
            twin.resize(button->size());
            twin.setIcon(QtIconOfDrawings(picture, QString(picture) + "-disabled"));
            twin.setIconSize(button->iconSize());
            twin.setEnabled(button->isEnabled());
            drawTwin(twin, button);
        }
        int differing = 0;
        for (const QRect &place : places)
            for (int y = place.top(); y <= place.bottom(); ++y)
                for (int x = place.left(); x <= place.right(); ++x)
                    differing += painted.pixel(x, y) != expected.pixel(x, y);
        QVERIFY2(differing == 0, qPrintable(QString("%1 pixels differ from Qt's icons").arg(differing)));
    }

    void picturesAreDrawnForEachPixelRatio_data()
    {
        QTest::addColumn<qreal>("ratio");
        for (qreal ratio : {1.25, 1.5, 1.75, 2.0, 3.0})
            QTest::newRow(qPrintable(QString::number(ratio))) << ratio;
    }
    void picturesAreDrawnForEachPixelRatio()
    {
        QFETCH(qreal, ratio);
        const QList<QColor> palette {
            QColor(0, 255, 255), QColor(0, 0, 0), QColor(255, 255, 255), QColor(127, 127, 127)};
        for (const char *name : {"StartTestButton", "StopTestButton"}) {
            const QIcon icon = Find<QToolButton>(name)->icon();
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                const QImage fine = icon.pixmap(QSize(16, 16), ratio, mode).toImage();
                QCOMPARE(fine.size(), QSize(16, 16) * ratio);
                // Drawn, not scaled: every pixel is one of the picture's own colours.
                for (int y = 0; y < fine.height(); ++y)
                    for (int x = 0; x < fine.width(); ++x) {
                        const QColor c = fine.pixelColor(x, y);
                        QVERIFY2(c.alpha() == 0 || palette.contains(c),
                            qPrintable(QString("%1,%2").arg(x).arg(y)));
                    }
            }
        }
    }

    void menuCarriesItsItemsInOrder()
    {
        auto *bar = Find<QMenuBar>("MainMenu1");
        QStringList menus;
        for (const QAction *menu : bar->actions())
            menus << menu->text();
        QCOMPARE(menus, (QStringList {"&Datei", "&Hilfe"}));
        QStringList items;
        for (QAction *item : bar->actions().first()->menu()->actions())
            items << (item->isSeparator() ? "-" : item->text());
        QCOMPARE(items, (QStringList {"&Laden...", "&Speichern", "Speichern als...", "-", "&Beenden"}));
        items.clear();
        for (const QAction *item : bar->actions().last()->menu()->actions())
            items << item->text();
        QCOMPARE(items, (QStringList {"&Hilfe...", "Über..."}));
        for (QAction *menu : bar->actions())
            for (QAction *item : menu->menu()->actions())
                QVERIFY2(item->shortcut().isEmpty(), qPrintable(item->text()));
    }

    void titleComesFromTheExecutable_data()
    {
        // Each row on one line, as a table reads.
        // clang-format off
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "/usr/bin/lichtorgel" << "Lichtorgel";
        QTest::newRow("capitals") << "/opt/LICHTORGEL" << "Lichtorgel";
        QTest::newRow("mixed") << "./LichtOrgel.exe" << "Lichtorgel";
        QTest::newRow("dotted") << "/x/licht.orgel.bin" << "Licht.orgel";
        // clang-format on
    }
    void titleComesFromTheExecutable()
    {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(path), title);
    }

    void germanTextsInQtsOwnDialogs()
    {
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString("&Ja"));
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
