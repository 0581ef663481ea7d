// cMyDummyApp: the application object that wxWidgets' initialisation asks for. Kestrelix uses
// no wxWidgets window or event loop and links only wxBase, so the class derives from
// wxAppConsole (which is what wxApp means in a wxBase build) and needs no GTK or display.
// The entry point registers it with wxIMPLEMENT_APP_NO_MAIN.
#pragma once

#include <wx/app.h>

class cMyDummyApp : public wxAppConsole {
};
