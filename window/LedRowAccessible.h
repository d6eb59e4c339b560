#pragma once

#include <QString>

#include <cstdint>

class QWidget;

// What a screen reader learns of the LED row. The row only paints, and Qt gives such a
// widget an element without a name, so its element is made here: a text whose name says
// which lamps are lit, read from the model whenever it is asked.

// The name of the row's element, so that it can be found.
inline constexpr char LedRowElementName[] = "LEDLamps";

// Makes the element of the widget named LedRowElementName speak for the LED row.
void InstallLedRowAccessible();

// Tells a screen reader that the row's lamps may have changed.
void AnnounceLedRow(QWidget *row);

// "Lampen: 1 an, 2 aus, ..." for the lamp bits D0 to D4 of a pattern.
QString LampText(std::uint8_t pattern);

// Lets announcements through at most every SpeechIntervalNs, as fast as a screen reader
// can speak them: during a run the steps come far faster.
class TSpeechPace
{
public:
    static constexpr std::int64_t SpeechIntervalNs = 500'000'000;
    bool Admit(std::int64_t nowNs);

private:
    std::int64_t lastAdmittedNs = INT64_MIN / 2; // the first one always passes
};
