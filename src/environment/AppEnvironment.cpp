// Set-up and tear-down of the environment, in their fixed orders. The tear-down order is not
// the reverse of set-up: the locale goes before the checker and the product record before the
// product-file record, as they were created; the paths and information records come after.
#include "environment/AppEnvironment.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

ProductRecord* g_pProductRecord = nullptr;
ProductFileRecord* g_pProductFileRecord = nullptr;
AppPaths* g_pAppPaths = nullptr;
AppInfo* g_pAppInfo = nullptr;
wxLocale* g_pLocale = nullptr;
wxSingleInstanceChecker* g_pInstanceChecker = nullptr;

namespace {

template <typename T>
void deleteAndClear(T*& pointer)
{
    delete pointer;
    pointer = nullptr;
}

void initLocale()
{
    g_pLocale = new wxLocale;
    // wxWidgets warns when the user's locale is not installed; set-up reports nothing.
    wxLogNull quiet;
    g_pLocale->Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
}

void initInstanceChecker()
{
    auto* checker = new wxSingleInstanceChecker;
    // Nobody asks whether another instance runs: a second one starts like the first.
    wxLogNull quiet;
    checker->Create(InstanceCheckerName(g_pAppPaths->m_exeFile), InstanceCheckerFolder());
    g_pInstanceChecker = checker;
}

}  // namespace

wxString InstanceCheckerName(const wxFileName& exeFile)
{
    return wxString::Format(L"Quillbrook-%s", exeFile.GetName());
}

// On Linux the checker is a lock file. The per-user runtime folder is the place for it, where
// the session has one; without it wxWidgets takes the home folder (an empty path).
wxString InstanceCheckerFolder()
{
    wxString runtimeFolder;
    wxGetEnv("XDG_RUNTIME_DIR", &runtimeFolder);
    return runtimeFolder;
}

void InitEnvironment(ProductRecord productRecord, ProductFileRecord productFileRecord)
{
    g_pProductRecord = new ProductRecord(productRecord);
    g_pProductFileRecord = new ProductFileRecord(productFileRecord);
    g_pAppPaths = new AppPaths;
    g_pAppPaths->init();
    g_pAppInfo = new AppInfo;
    ReadVersionInfo(*g_pProductRecord, *g_pProductFileRecord);
    initLocale();
    initInstanceChecker();
}

void ShutdownEnvironment()
{
    deleteAndClear(g_pLocale);
    deleteAndClear(g_pInstanceChecker);
    deleteAndClear(g_pAppInfo);
    deleteAndClear(g_pAppPaths);
    deleteAndClear(g_pProductRecord);
    deleteAndClear(g_pProductFileRecord);
}
