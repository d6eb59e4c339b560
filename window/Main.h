#pragma once

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <cstdint>
#include <optional>

class QAction;
class QCheckBox;
class QDropEvent;
class QFocusEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QScrollBar;
class QTimer;
class QToolButton;
class TProgramDialog;
class TStepButton;

// The editor's one window. It keeps no copy of the light program: every control mirrors
// it, and UpdateControls brings them all in line with it. What it keeps is its own: each
// file dialog's last choice (kept by the dialog, as a common dialog keeps its file name)
// and that its size has been fitted once it was first on screen, from when on its size is
// the user's. When the running test's steps are due (the
// timeline, so a step late by a few milliseconds does not put off all that follow) is
// kept beside it, in Main.cpp, as the one window's module state.
class TBlinkomat : public QMainWindow
{
    Q_OBJECT

public:
    explicit TBlinkomat(QWidget *parent = nullptr);
    ~TBlinkomat() override;

    void UpdateControls();
    // Loads a program file named at start, as "Laden..." loads a chosen one.
    void LoadFromCommandLine(const QString &name);

signals:
    // A program file was dropped on the window; it is loaded once the drop is over.
    void ProgramDropped(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TProgramDialog *OpenDialog1 = nullptr;
    TProgramDialog *SaveDialog1 = nullptr;
    QGroupBox *GroupBox1;
    QGroupBox *GroupBox2;
    QScrollBar *BankSlider;
    QLabel *BankLabel;
    QLineEdit *AddressEdit;
    TStepButton *UpButton;
    TStepButton *DownButton;
    QMenuBar *MainMenu1;
    QMenu *Datei1;
    QAction *Laden1;
    QAction *Speichern1;
    QAction *N1;
    QAction *Beenden1;
    QAction *Speichernals1;
    QLabel *Label2;
    QGroupBox *GroupBox3;
    QCheckBox *D0CheckBox;
    QCheckBox *D1CheckBox;
    QCheckBox *D2CheckBox;
    QCheckBox *D3CheckBox;
    QCheckBox *D4CheckBox;
    QCheckBox *D5CheckBox;
    QMenu *Hilfe1;
    QAction *Hilfe2;
    QAction *ber1;
    QGroupBox *GroupBox4;
    QToolButton *StartTestButton;
    QToolButton *StopTestButton;
    QScrollBar *TempoSlider;
    QLabel *Label3;
    QTimer *LightTimer;
    // The LED row; a screen reader reads its lamps.
    QWidget *LEDLamps;
    // The control that had the focus when the running test started, to have it back at Stop.
    QPointer<QWidget> FocusBeforeRun;
    // Set once the window has been on screen and its outer size fitted; from then on its size is the user's.
    bool SizeFitted = false;

    void FormCreate();
    void BankSliderChange();
    void AddressEditKeyPress();
    void UpButtonClick();
    void DownButtonClick();
    void D0CheckBoxClick();
    void D1CheckBoxClick();
    void D2CheckBoxClick();
    void D3CheckBoxClick();
    void D4CheckBoxClick();
    void D5CheckBoxClick();
    void StartTestButtonClick();
    void StopTestButtonClick();
    void LightTimerTimer();
    void TempoSliderChange();
    void ber1Click();
    void Hilfe2Click();
    void Beenden1Click();
    void Laden1Click();
    void Speichernals1Click(const QObject *Sender);
    void Speichern1Click();

    void CreateControls();
    void CreateAddressFrame();
    void CreateBitsFrame();
    void CreateTestFrame();
    void CreateMenu();
    void BindEvents();
    void FitOuterSize();
    void KeepOnScreen();
    template<typename Sender, typename Signal>
    void Bind(Sender *sender, Signal signal, void (TBlinkomat::*handler)());

    std::array<QCheckBox *, 6> BitBoxes() const;
    void BitBoxClick(int bit);
    void ShowLedRow();
    void StartLightTimer();
    void WaitForNextStep();
    std::optional<QString> ChooseSaveName();
    void LoadProgram(const QString &name);
    void ShowCurrentCell();
    void CellFieldFocusOut(const QFocusEvent *event);
    void DescribeTempo();
    void RestoreFocusAfterRun();
    bool TakeProgramDrag(QDropEvent *event);
    bool CellFieldEvent(QEvent *event);
    bool CellFieldDrop(QDropEvent *event);
    void NativeWindowEvent(const QEvent *event);
};

// The one window; repaints go through it.
extern TBlinkomat *Blinkomat;

// When the running test's next step is due, on StepClockNs.
std::int64_t NextStepDueNs();
