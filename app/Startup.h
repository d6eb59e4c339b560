#pragma once

#include <functional>

class TBlinkomat;

// The program's start: the command line, the display check, the application and the
// window, shown, with a program file named at start loaded, until the window is closed.
// beforeShow sees the window just before it is shown (the start-up benchmark's clock).
int RunProgram(int argc, char *argv[], const std::function<void(TBlinkomat &)> &beforeShow = {});
