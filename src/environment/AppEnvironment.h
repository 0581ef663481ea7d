// The application environment: the process-wide objects the program builds once at start-up
// and releases at the end of the entry point. InitEnvironment makes copies of the two
// built-in product records, fills AppPaths, reads the version block into AppInfo, takes the
// user's default locale and creates the single-instance checker; ShutdownEnvironment
// releases them. Between the two the six pointers below are set; outside they are null.
#pragma once

#include "environment/AppEnvironmentPaths.h"
#include "environment/AppEnvironmentRecords.h"
#include "environment/AppEnvironmentVersion.h"

#include <wx/filename.h>
#include <wx/string.h>

class wxLocale;
class wxSingleInstanceChecker;

extern ProductRecord* g_pProductRecord;
extern ProductFileRecord* g_pProductFileRecord;
extern AppPaths* g_pAppPaths;
extern AppInfo* g_pAppInfo;
extern wxLocale* g_pLocale;
extern wxSingleInstanceChecker* g_pInstanceChecker;

// Called once after wxWidgets is initialised. Checks no result and reports nothing: every
// step may fail quietly and start-up goes on with all six pointers set.
void InitEnvironment(ProductRecord productRecord, ProductFileRecord productFileRecord);

// Releases the locale (the run-time locale goes back to what it was before set-up), the
// checker, AppInfo, AppPaths, the product record and the product-file record, in that order.
// Each step is skipped when its pointer is null, so a second call does nothing.
void ShutdownEnvironment();

// "Quillbrook-" and the executable's name without its last extension.
wxString InstanceCheckerName(const wxFileName& exeFile);

// The folder of the checker's lock file: XDG_RUNTIME_DIR when it is set, else empty (the
// home folder).
wxString InstanceCheckerFolder();
