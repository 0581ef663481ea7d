// The entry point of Kestrelix: hands wxWidgets its (empty) application object and runs the
// program's life (MainStartup.h), whose result is the process exit code.
#include "environment/AppEnvironmentApp.h"
#include "shell/MainStartup.h"

wxIMPLEMENT_APP_NO_MAIN(cMyDummyApp);

int main()
{
    return RunKestrelix();
}
