#include "Main.h"

#include "CellNumber.h"
#include "ClassicScrollBar.h"
#include "DrawnPicture.h"
#include "DroppedFile.h"
#include "ErrorBox.h"
#include "FileDialogs.h"
#include "GroupFrame.h"
#include "LedLamps.h"
#include "LedRowAccessible.h"
#include "ProgramFile.h"
#include "ProgramMemory.h"
#include "QtPrivateNames.h"
#include "RunButtons.h"
#include "ScreenFit.h"
#include "StepButton.h"
#include "StepTimeline.h"
#include "TestRun.h"
#include "UserGuide.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <stdexcept>

using namespace Qt::StringLiterals;

TBlinkomat *Blinkomat = nullptr;

namespace {

constexpr QPoint WindowPosition(333, 110);
constexpr QSize WindowSize(280, 363);
// When the run's steps are due.
TStepTimeline StepTimeline;
// When a screen reader may next hear of the LEDs during a run.
TSpeechPace LedRowSpeech;

template<typename Widget> Widget *Place(QWidget *parent, const char *name, QRect geometry)
{
    // Named before it has a parent: on Qt 6.11 a screen reader that is already listening
    // gets the widget's element as soon as it is a child, and the LED row's element is
    // chosen by its name.
    auto *widget = new Widget;
    widget->setObjectName(QLatin1StringView(name));
    widget->setParent(parent);
    widget->setGeometry(geometry);
    return widget;
}

QLabel *PlaceLabel(QWidget *parent, const char *name, QPoint position, const QString &text)
{
    auto *label = Place<QLabel>(parent, name, QRect(position, QSize()));
    label->setText(text);
    label->adjustSize();
    return label;
}

QScrollBar *PlaceSlider(QWidget *parent, const char *name, QRect geometry, int minimum, int maximum)
{
    auto *slider = Place<TClassicScrollBar>(parent, name, geometry);
    slider->setRange(minimum, maximum);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setFocusPolicy(Qt::StrongFocus);
    return slider;
}

QToolButton *PlaceImageButton(QWidget *parent, const char *name, QPoint position, const QString &picture)
{
    auto *button = Place<QToolButton>(parent, name, QRect(position, QSize(23, 22)));
    button->setIcon(DrawnPicture(picture, picture + u"-disabled"_s));
    button->setIconSize(QSize(16, 16));
    TakeKeys(button);
    return button;
}

QAction *AddItem(QMenu *menu, const char *name, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QLatin1StringView(name));
    return action;
}

} // namespace

TBlinkomat::TBlinkomat(QWidget *parent)
    : QMainWindow(parent)
{
    Blinkomat = this;
    CreateControls();
    BindEvents();
    FormCreate();
}

TBlinkomat::~TBlinkomat()
{
    Blinkomat = nullptr;
}

void TBlinkomat::CreateControls()
{
    setObjectName(u"Blinkomat"_s);
    setWindowTitle(u"Zazezoderazavezuro-Zevirivud"_s);
    // What task bars and minimized windows show: the application's title.
    setWindowIconText(QCoreApplication::applicationName());
    move(WindowPosition);
    resize(WindowSize);
    setAcceptDrops(true); // a program file dropped on the window is loaded

    auto *clientArea = new QWidget(this);
    clientArea->setObjectName(u"ClientArea"_s);
    setCentralWidget(clientArea);

    GroupBox1 = Place<TGroupFrame>(clientArea, "GroupBox1", {8, 0, 257, 17});
    GroupBox1->setTitle(u"LED-Anzeige"_s);
    InstallLedRowAccessible();
    LEDLamps = Place<TLedLamps>(clientArea, LedRowElementName, TLedLamps::Place);
    CreateAddressFrame();
    CreateMenu();
    CreateBitsFrame();
    CreateTestFrame();
    LightTimer = new QTimer(this);
    LightTimer->setObjectName(u"LightTimer"_s);
    LightTimer->setTimerType(Qt::PreciseTimer);
    LightTimer->setSingleShot(true); // each step sets the wait for the next
}

void TBlinkomat::CreateAddressFrame()
{
    GroupBox2 = Place<TGroupFrame>(centralWidget(), "GroupBox2", {8, 64, 257, 73});
    GroupBox2->setTitle(u"Adresse im EPROM"_s);
    BankSlider = PlaceSlider(GroupBox2, "BankSlider", {8, 16, 145, 17}, 0, BankCount - 1);
    BankSlider->setToolTip(u"Hier wird die Speicherbank gewählt. Die Lichtorgel kann die Speicherbänke 0 "
                           "bis 9 ansprechen, eventuell auch alle 16."_s);
    BankSlider->setAccessibleName(u"Speicherbank"_s);
    BankLabel = PlaceLabel(GroupBox2, "BankLabel", {160, 16}, u"Speicherbank"_s);
    AddressEdit = Place<QLineEdit>(GroupBox2, "AddressEdit", {8, 40, 81, 21});
    AddressEdit->setText(u"0"_s);
    AddressEdit->setToolTip(
        u"Die Speicherzelle der gewählten Speicherbank. Hier sind Werte von 0 bis 255 möglich."_s);
    AddressEdit->setAccessibleName(u"Programmzelle"_s);
    AddressEdit->installEventFilter(this);
    UpButton = Place<TStepButton>(GroupBox2, "UpButton", {96, 40, 25, 17});
    UpButton->setText(u"+"_s);
    UpButton->SetFocusHeir(AddressEdit);
    UpButton->setAutoDefault(true); // Return and Enter click it when it has the focus
    UpButton->setToolTip(u"Erhöht den Wert der Programmzelle um 1."_s);
    DownButton = Place<TStepButton>(GroupBox2, "DownButton", {128, 40, 25, 17});
    DownButton->setText(u"-"_s);
    DownButton->SetFocusHeir(AddressEdit);
    DownButton->setAutoDefault(true);
    DownButton->setToolTip(u"Verringert den Wert der Programmzelle um 1"_s);
    Label2 = PlaceLabel(GroupBox2, "Label2", {160, 40}, u"Programmzelle"_s);
}

void TBlinkomat::CreateBitsFrame()
{
    GroupBox3 = Place<TGroupFrame>(centralWidget(), "GroupBox3", {8, 144, 257, 105});
    GroupBox3->setTitle(u"Anzeige-Bits"_s);
    struct TBitBox
    {
        // cppcheck-suppress uninitMemberVarNoCtor ; a reference, bound where each box is listed
        QCheckBox *&box;
        const char *name = nullptr;
        QPoint position;
        QString text;
        QString tip;
    };
    const TBitBox boxes[] = {
        {D0CheckBox, "D0CheckBox", {8, 16}, u"D0 - Tiefen"_s, u"Zustand der Tiefen-Lampe der Lichtorgel"_s},
        {D1CheckBox, "D1CheckBox", {8, 32}, u"D1 - Mitten 1"_s,
            u"Zustand der unteren Mitten der Lichtorgel"_s},
        {D2CheckBox, "D2CheckBox", {8, 48}, u"D2 - Mitten 2"_s,
            u"Zustand der mittleren Mitten der Lichtorgel"_s},
        {D3CheckBox, "D3CheckBox", {8, 64}, u"D3 - Mitten 3"_s, u"Zustand der hohen Mitten der Lichtorgel"_s},
        {D4CheckBox, "D4CheckBox", {8, 80}, u"D4 - Höhen"_s, u"Zustand der Höhen der Lichtorgel"_s},
        {D5CheckBox, "D5CheckBox", {136, 16}, u"Rücksprung"_s,
            u"Beim Programmablauf wird hiermit der Zähler auf 0 zurückgesetzt, das Programm beginnt dann von "
            "vorne."_s},
    };
    for (const TBitBox &bit : boxes) {
        bit.box = Place<QCheckBox>(GroupBox3, bit.name, QRect(bit.position, QSize(97, 17)));
        bit.box->setText(bit.text);
        bit.box->setToolTip(bit.tip);
    }
}

void TBlinkomat::CreateTestFrame()
{
    GroupBox4 = Place<TGroupFrame>(centralWidget(), "GroupBox4", {8, 256, 257, 49});
    GroupBox4->setTitle(u"Testbereich"_s);
    StopTestButton = PlaceImageButton(GroupBox4, "StopTestButton", {8, 16}, u"stop"_s);
    StopTestButton->setToolTip(u"Beendet einen Testablauf"_s);
    StopTestButton->setAccessibleName(u"Stop"_s);
    StartTestButton = PlaceImageButton(GroupBox4, "StartTestButton", {32, 16}, u"start"_s);
    StartTestButton->setToolTip(u"Startet einen Testablauf des Lichtorgelprogramms"_s);
    StartTestButton->setAccessibleName(u"Start"_s);
    TempoSlider = PlaceSlider(GroupBox4, "TempoSlider", {64, 19, 113, 17}, MinTempo, MaxTempo);
    TempoSlider->setToolTip(u"Stellt das Tempo für das Lichtorgelprogramm ein."_s);
    TempoSlider->setAccessibleName(u"Tempo"_s);
    Label3 = PlaceLabel(GroupBox4, "Label3", {184, 20}, u"Tempo"_s);
    // Tab reaches Start or Stop, whichever is enabled, after the tempo bar.
    setTabOrder(TempoSlider, StartTestButton);
    setTabOrder(StartTestButton, StopTestButton);
}

void TBlinkomat::CreateMenu()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(u"MainMenu1"_s);
    Datei1 = MainMenu1->addMenu(u"&Datei"_s);
    Datei1->setObjectName(u"Datei1"_s);
    Laden1 = AddItem(Datei1, "Laden1", u"&Laden..."_s);
    Speichern1 = AddItem(Datei1, "Speichern1", u"&Speichern"_s);
    Speichernals1 = AddItem(Datei1, "Speichernals1", u"Speichern als..."_s);
    N1 = Datei1->addSeparator();
    N1->setObjectName(u"N1"_s);
    Beenden1 = AddItem(Datei1, "Beenden1", u"&Beenden"_s);
    Hilfe1 = MainMenu1->addMenu(u"&Hilfe"_s);
    Hilfe1->setObjectName(u"Hilfe1"_s);
    Hilfe2 = AddItem(Hilfe1, "Hilfe2", u"&Hilfe..."_s);
    ber1 = AddItem(Hilfe1, "ber1", u"Über..."_s);
}

template<typename Sender, typename Signal>
void TBlinkomat::Bind(Sender *sender, Signal signal, void (TBlinkomat::*handler)())
{
    connect(sender, signal, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
}

void TBlinkomat::BindEvents()
{
    // valueChanged fires only on a real change, as the bank and tempo handlers expect.
    Bind(BankSlider, &QScrollBar::valueChanged, &TBlinkomat::BankSliderChange);
    Bind(AddressEdit, &QLineEdit::returnPressed, &TBlinkomat::AddressEditKeyPress);
    Bind(UpButton, &QPushButton::clicked, &TBlinkomat::UpButtonClick);
    Bind(DownButton, &QPushButton::clicked, &TBlinkomat::DownButtonClick);
    // clicked fires on user action only, so UpdateControls setting a box raises no click.
    Bind(D0CheckBox, &QCheckBox::clicked, &TBlinkomat::D0CheckBoxClick);
    Bind(D1CheckBox, &QCheckBox::clicked, &TBlinkomat::D1CheckBoxClick);
    Bind(D2CheckBox, &QCheckBox::clicked, &TBlinkomat::D2CheckBoxClick);
    Bind(D3CheckBox, &QCheckBox::clicked, &TBlinkomat::D3CheckBoxClick);
    Bind(D4CheckBox, &QCheckBox::clicked, &TBlinkomat::D4CheckBoxClick);
    Bind(D5CheckBox, &QCheckBox::clicked, &TBlinkomat::D5CheckBoxClick);
    Bind(StartTestButton, &QToolButton::clicked, &TBlinkomat::StartTestButtonClick);
    Bind(StopTestButton, &QToolButton::clicked, &TBlinkomat::StopTestButtonClick);
    Bind(LightTimer, &QTimer::timeout, &TBlinkomat::LightTimerTimer);
    Bind(TempoSlider, &QScrollBar::valueChanged, &TBlinkomat::TempoSliderChange);
    Bind(ber1, &QAction::triggered, &TBlinkomat::ber1Click);
    Bind(Hilfe2, &QAction::triggered, &TBlinkomat::Hilfe2Click);
    Bind(Beenden1, &QAction::triggered, &TBlinkomat::Beenden1Click);
    Bind(Laden1, &QAction::triggered, &TBlinkomat::Laden1Click);
    connect(Speichernals1, &QAction::triggered, this,
        [this] { RunGuarded([this] { Speichernals1Click(Speichernals1); }); });
    Bind(Speichern1, &QAction::triggered, &TBlinkomat::Speichern1Click);
    // Queued, so that the drop is over before the load, whose error box would keep the
    // file manager waiting.
    connect(
        this, &TBlinkomat::ProgramDropped, this,
        [this](const QString &name) { RunGuarded([this, &name] { LoadProgram(name); }); },
        Qt::QueuedConnection);
}

void TBlinkomat::showEvent(QShowEvent *event)
{
    // The outer size counts the frame, which a window manager adds once the window is on
    // screen: the size is set when it first appears, and the user's after that.
    if (!SizeFitted)
        windowHandle()->installEventFilter(this);
    QMainWindow::showEvent(event);
}

// Each watched object's events go to the handler of its concern; true where it took one.
bool TBlinkomat::eventFilter(QObject *watched, QEvent *event)
{
    bool taken = false;
    if (watched == AddressEdit)
        taken = CellFieldEvent(event);
    else if (watched == windowHandle())
        NativeWindowEvent(event);
    return taken || QMainWindow::eventFilter(watched, event);
}

bool TBlinkomat::CellFieldEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusOut:
        CellFieldFocusOut(static_cast<QFocusEvent *>(event));
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return CellFieldDrop(static_cast<QDropEvent *>(event));
    default:
        return false;
    }
}

// The cell field takes no file names: a file dropped on it is dropped on the window.
bool TBlinkomat::CellFieldDrop(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return false;
    if (event->type() == QEvent::Drop)
        dropEvent(event);
    else
        TakeProgramDrag(event);
    return true;
}

void TBlinkomat::NativeWindowEvent(const QEvent *event)
{
    if (event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        FitOuterSize();
        KeepOnScreen();
    }
}

void TBlinkomat::FitOuterSize()
{
    windowHandle()->removeEventFilter(this);
    SizeFitted = true;
    resize(WindowSize - (frameGeometry().size() - size()));
}

// Only now is the frame known. The window keeps its place where the frame fits in the
// screen's free area, and moves just inside it where it does not.
void TBlinkomat::KeepOnScreen()
{
    move(PlaceInside(FrameReach(this), screen()->availableGeometry()));
}

std::array<QCheckBox *, 6> TBlinkomat::BitBoxes() const
{
    return {D0CheckBox, D1CheckBox, D2CheckBox, D3CheckBox, D4CheckBox, D5CheckBox};
}

void TBlinkomat::FormCreate()
{
    ResetProgram();
    TempoSlider->setValue(StartTempo);
    UpdateControls();
}

void TBlinkomat::UpdateControls()
{
    const bool editing = !TestRunning;
    BankSlider->setEnabled(editing);
    AddressEdit->setEnabled(editing);
    UpButton->setEnabled(editing && CurrentCell < CellCount - 1);
    DownButton->setEnabled(editing && CurrentCell > 0);
    for (QCheckBox *box : BitBoxes())
        box->setEnabled(editing);
    if (editing)
        SwitchRunButtons(StartTestButton, StopTestButton, FocusBeforeRun);
    else
        SwitchRunButtons(StopTestButton, StartTestButton, nullptr);
    if (editing) {
        {
            // The position is ours to set; it is no user's bank change.
            const QSignalBlocker blocker(BankSlider);
            BankSlider->setValue(CurrentBank);
        }
        BankLabel->setText(u"Speicherbank %1"_s.arg(CurrentBank));
        BankLabel->adjustSize();
        ShowCurrentCell();
        DisplayPattern = CurrentPattern();
        ShowLedRow();
        const auto boxes = BitBoxes();
        for (int bit = 0; bit < PatternBitCount; ++bit)
            boxes[bit]->setChecked(DisplayPattern & (1u << bit));
    }
    Speichern1->setEnabled(!ProgramFileName.isEmpty());
}

void TBlinkomat::ShowCurrentCell()
{
    AddressEdit->setText(QString::number(CurrentCell));
}

void TBlinkomat::BankSliderChange()
{
    SelectBank(BankSlider->value());
    UpdateControls();
}

void TBlinkomat::AddressEditKeyPress()
{
    // A text that is no number leaves the cell; UpdateControls then shows its number again.
    if (const auto cell = ParseCellNumber(AddressEdit->text()))
        SelectCell(*cell);
    UpdateControls();
}

// The field acts on Return only; left without it, it shows the cell the bit boxes edit again.
// A menu or another window taking the focus for a while leaves the typed text.
void TBlinkomat::CellFieldFocusOut(const QFocusEvent *event)
{
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        ShowCurrentCell();
}

void TBlinkomat::UpButtonClick()
{
    if (StepCellUp())
        UpdateControls();
}

void TBlinkomat::DownButtonClick()
{
    if (StepCellDown())
        UpdateControls();
}

// The LED of a lamp bit follows at once; the jump-back bit has no LED to repaint.
void TBlinkomat::BitBoxClick(int bit)
{
    SetPatternBit(bit, BitBoxes()[bit]->isChecked());
    if (bit < LampCount)
        ShowLedRow();
}

// The row is repainted itself: a repaint of the window leaves an opaque control as it is.
void TBlinkomat::ShowLedRow()
{
    LEDLamps->repaint();
    AnnounceLedRow(LEDLamps);
}

void TBlinkomat::D0CheckBoxClick()
{
    BitBoxClick(0);
}

void TBlinkomat::D1CheckBoxClick()
{
    BitBoxClick(1);
}

void TBlinkomat::D2CheckBoxClick()
{
    BitBoxClick(2);
}

void TBlinkomat::D3CheckBoxClick()
{
    BitBoxClick(3);
}

void TBlinkomat::D4CheckBoxClick()
{
    BitBoxClick(4);
}

void TBlinkomat::D5CheckBoxClick()
{
    BitBoxClick(5);
}

std::int64_t NextStepDueNs()
{
    return StepTimeline.NextStepDueNs();
}

void TBlinkomat::StartLightTimer()
{
    StepTimeline.Restart(StepClockNs(), TestPeriod(TempoSlider->value()));
    WaitForNextStep();
}

void TBlinkomat::WaitForNextStep()
{
    LightTimer->start(StepWaitMs(StepTimeline.NextStepDueNs() - StepClockNs()));
    if (!LightTimer->isActive())
        throw std::runtime_error("Nicht genügend Timer verfügbar");
}

void TBlinkomat::StartTestButtonClick()
{
    FocusBeforeRun = focusWidget();
    // The run disables every editing control: a focus on one goes at once to the tempo bar,
    // which stays enabled, rather than through each control as it is disabled. A focus on
    // Start, which only the keyboard gives, goes on to Stop (UpdateControls).
    if (FocusBeforeRun && FocusBeforeRun != StartTestButton)
        TempoSlider->setFocus(Qt::OtherFocusReason);
    StartTestRun();
    UpdateControls();
    LedRowSpeech = TSpeechPace(); // the run's first step is told at once
    StartLightTimer();
}

void TBlinkomat::StopTestButtonClick()
{
    LightTimer->stop();
    StopTestRun();
    UpdateControls();
    RestoreFocusAfterRun();
}

// A control that cannot take the focus now, as "-" at cell 0 after a load, leaves it where it is.
void TBlinkomat::RestoreFocusAfterRun()
{
    if (FocusBeforeRun)
        FocusBeforeRun->setFocus(Qt::OtherFocusReason);
}

void TBlinkomat::LightTimerTimer()
{
    StepTestRun();
    // During a run only the LEDs change; painting just their row keeps each step cheap and on time.
    LEDLamps->repaint();
    StepTimeline.StepTaken(StepClockNs(), TestPeriod(TempoSlider->value()));
    WaitForNextStep();
    // Once the next step is set, so the word for a screen reader delays no step.
    if (LedRowSpeech.Admit(StepClockNs()))
        AnnounceLedRow(LEDLamps);
}

void TBlinkomat::TempoSliderChange()
{
    DescribeTempo();
    if (TestRunning)
        StartLightTimer();
}

// The bar shows no period, and a larger position is slower: a screen reader is told the period.
void TBlinkomat::DescribeTempo()
{
    TempoSlider->setAccessibleDescription(
        u"%1 %2 ms je Schritt"_s.arg(TempoSlider->toolTip()).arg(TestPeriod(TempoSlider->value())));
}

void TBlinkomat::ber1Click()
{
    const QString text = u"Zazezoderazavezuro-Zevirivud %1\n\n"
                         "Editor für die Programme einer 5-Kanal-Lichtorgel mit EPROM.\n\n"
                         "Von den Entwicklern von Zazezoderazavezuro-Zevirivud."_s.arg(
                             QCoreApplication::applicationVersion());
    ShowMessageBox(
        {"AboutBox", QMessageBox::Information, u"Über %1"_s.arg(QCoreApplication::applicationName()), text},
        [](QMessageBox &box) { box.setIconPixmap(QApplication::windowIcon().pixmap(32, 32)); });
}

void TBlinkomat::Hilfe2Click()
{
    // The address is a link that the desktop's browser opens.
    const QString guide = QUrl::fromLocalFile(UserGuidePath()).toString(QUrl::FullyEncoded);
    const QString text = u"Eine WinHelp-Datei existiert zu diesem Programm<br>"
                         "nicht. Bitte auf die Popup-Hilfstexte achten!<br>"
                         "Weitere Hilfe zu dem Themenkomplex 5-Kanal-Lichtorgel unter:<br>"
                         "<a href=\"%1\">%2</a>"_s.arg(guide, guide.toHtmlEscaped());
    ShowMessageBox({"HelpBox", QMessageBox::Information, u"Information"_s, text}, [](QMessageBox &box) {
        box.setTextFormat(Qt::RichText);
        box.setTextInteractionFlags(Qt::TextBrowserInteraction);
        auto *label = box.findChild<QLabel *>(MessageBoxText);
        label->setOpenExternalLinks(false); // opened here, so that a failure is told
        QObject::connect(label, &QLabel::linkActivated, &box, [&box] {
            OpenUserGuide(&box);
            // The link would keep the focus and take Enter again; OK, the default, takes it.
            box.button(QMessageBox::Ok)->setFocus();
        });
    });
}

void TBlinkomat::Beenden1Click()
{
    close();
}

void TBlinkomat::Laden1Click()
{
    TProgramDialog *dialog = ProgramDialog(OpenDialog1, this, "OpenDialog1", QFileDialog::AcceptOpen);
    if (!RunFileDialog(dialog))
        return;
    LoadProgram(dialog->selectedFiles().first());
}

void TBlinkomat::LoadProgram(const QString &name)
{
    ReadProgramFile(name);
    // Only a file that was read becomes the one "Speichern" writes to.
    ProgramFileName = name;
    SelectBank(0);
    UpdateControls();
}

bool TBlinkomat::TakeProgramDrag(QDropEvent *event)
{
    // A copy, never a move: the file manager must not delete the file it gave.
    const bool taken = DroppedProgramName(event->mimeData()) && (event->possibleActions() & Qt::CopyAction);
    if (taken) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    return taken;
}

void TBlinkomat::dragEnterEvent(QDragEnterEvent *event)
{
    TakeProgramDrag(event);
}

void TBlinkomat::dragMoveEvent(QDragMoveEvent *event)
{
    TakeProgramDrag(event);
}

// Loaded as "Laden..." loads a chosen name.
void TBlinkomat::dropEvent(QDropEvent *event)
{
    if (!TakeProgramDrag(event))
        return;
    if (const std::optional<QString> name = DroppedProgramName(event->mimeData()))
        emit ProgramDropped(*name);
}

void TBlinkomat::LoadFromCommandLine(const QString &name)
{
    RunGuarded([this, &name] { LoadProgram(QFileInfo(name).absoluteFilePath()); });
}

namespace {

// A name that already ends in ".epr", in any case, is kept; any other gets ".EPR".
QString WithProgramSuffix(const QString &name)
{
    return name.endsWith(u".epr"_s, Qt::CaseInsensitive) ? name : name + u".EPR"_s;
}

bool ConfirmReplace(QWidget *parent, const QString &name)
{
    return ShowMessageBox({"ReplaceBox", QMessageBox::Question, QCoreApplication::applicationName(),
               u"Die Datei %1 existiert bereits.\nSoll sie ersetzt werden?"_s.arg(name),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No, parent})
        == QMessageBox::Yes;
}

} // namespace

std::optional<QString> TBlinkomat::ChooseSaveName()
{
    TProgramDialog *dialog = ProgramDialog(SaveDialog1, this, "SaveDialog1", QFileDialog::AcceptSave);
    if (!RunFileDialog(dialog))
        return std::nullopt;
    QString name = WithProgramSuffix(dialog->selectedFiles().first());
    if (QFileInfo(name).isFile() && !ConfirmReplace(this, name))
        return std::nullopt;
    return name;
}

// Without a Sender, as "Speichern" calls it, the save goes to the current name.
void TBlinkomat::Speichernals1Click(const QObject *Sender)
{
    QString name = ProgramFileName;
    if (Sender) {
        const std::optional<QString> chosen = ChooseSaveName();
        if (!chosen)
            return;
        name = *chosen;
    }
    ShowMessageBox({"FileNameBox", QMessageBox::NoIcon, QCoreApplication::applicationName(), name});
    WriteProgramFile(name);
    // Only a file that was written becomes the one "Speichern" writes to.
    ProgramFileName = name;
    UpdateControls();
}

void TBlinkomat::Speichern1Click()
{
    Speichernals1Click(nullptr);
}
