// Where the fonts of the program's texts lie on this system: Liberation Sans (Debian's
// fonts-liberation2), which stands in for Arial. The one place that knows the font files'
// folder; the GUI's atlas and the message window both load from here.
#pragma once

#include <string>

// The Liberation Sans file of that cut, searched in the XDG data folders; empty if not found.
std::string LiberationSansPath(bool bold);
