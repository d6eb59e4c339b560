#pragma once

#include <QString>

class QApplication;

// The title that message boxes carry: the executable's name, capitalised.
QString ApplicationTitle(const QString &executablePath);

// Title, German texts for Qt's own dialogs, the window font and the icon.
void PrepareApplication(QApplication &application);
