// See WindowManager.h. A window manager that follows EWMH keeps _NET_SUPPORTING_WM_CHECK on
// the root window, naming a window of its own; SDL asks the same question for its windows.
#include "os/WindowManager.h"

#ifdef KX_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#ifdef KX_HAVE_X11

namespace {

bool rootNamesAWindowManager(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &remaining, &data);
    const bool named = status == Success && type == XA_WINDOW && format == 32 && count == 1 && data &&
                       *reinterpret_cast<Window*>(data) != None;
    if (data)
        XFree(data);
    return named;
}

}  // namespace

bool X11DisplayWithoutWindowManager()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const bool managed = rootNamesAWindowManager(display);
    XCloseDisplay(display);
    return !managed;
}

#else

bool X11DisplayWithoutWindowManager()
{
    return false;
}

#endif
