#pragma once

// Keeps two English lines of Qt's off the terminal and passes every other message on to
// the handler before: the offscreen platform's note that it cannot hand a window's size
// limits to a window system, which it has not, at every start, and Qt's note that it has no
// program for the user guide, which the program's own German box already tells.
void FilterQtMessages();
