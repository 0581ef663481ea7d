// Where the program stands on disk: the executable's file and folder (AppPaths, filled once by
// the environment set-up) and the upward searches that look for a named folder or file in the
// executable's folder, then in each parent, the root last. The entry point uses
// FindFolderUpward to find the data folder.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

class AppPaths {
public:
    // Fills the record that g_pAppPaths points to from the executable's own path.
    void init();

    wxFileName m_exeFile;    // full path, as the system reports it
    wxFileName m_exeFolder;  // the same volume and folders, no name
};

// The searches start in g_pAppPaths->m_exeFolder, so they need the environment set up. A found
// folder comes back folder-only, its full path ending in the path separator; a found file names
// that file. Nothing found (or a name that is not a single path component) gives an empty
// wxFileName, whose full path is empty.
wxFileName FindFolderUpward(wxString name);
wxFileName FindFileUpward(wxString fileName);

// The same searches from a chosen start folder.
wxFileName FindFolderUpward(const wxFileName& startFolder, const wxString& name);
wxFileName FindFileUpward(const wxFileName& startFolder, const wxString& fileName);
