#pragma once

#include <QString>

class QApplication;

// The title that message boxes carry: the executable's name, capitalised.
QString ApplicationTitle(const QString &executablePath);

// Before the application is made: a session whose locale has no UTF-8 character set (a
// minimal system's "C") gets C.UTF-8's, which Qt needs and otherwise picks with an
// English warning on every start.
void UseUtf8Characters();

// Title, German texts for Qt's own dialogs, the window font and the icon; Qt's English
// lines that tell the user nothing kept off the terminal.
void PrepareApplication(QApplication &application);
