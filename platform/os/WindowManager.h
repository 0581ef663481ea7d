// Whether an X display runs a window manager. Without one nobody gives a new window the
// keyboard: SDL gives it to its own windows as it shows them, but SDL's X11 message box is not
// one of those, so behind the program's window it would never see a Return. The message box
// asks this before it chooses which box to show.
#pragma once

// True when DISPLAY names an X display that can be opened and no window manager of the
// common kind (one that announces itself on the root window, as EWMH asks) runs there. False
// on any other display, and where the program is built without X11.
bool X11DisplayWithoutWindowManager();
