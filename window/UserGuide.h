#pragma once

#include <QString>

class QWidget;

// The German user guide as it lies for the running program: installed beside its
// folder (share/lichtorgel), or, for a program in the build folder, the one that the
// build links to in the source tree. Found from the executable, so an installed tree
// works from any prefix and after being moved.
QString UserGuidePath();

// Opens the guide in the desktop's program for it, or, when there is none (as on a bare
// window manager), tells the user in a box above parent where the file lies.
void OpenUserGuide(QWidget *parent);
