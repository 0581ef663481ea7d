// The executable's paths and the upward searches. Both searches walk the same candidates:
// the start folder, its parent, and so on to the root; only the candidate's form (a folder
// appended, or a file name set) and the existence test differ.
#include "environment/AppEnvironmentPaths.h"

#include "environment/AppEnvironment.h"
#include "os/Os.h"

namespace {

// The executable's path as the original read it: 255 characters and the terminator.
constexpr DWORD kExePathBufferLength = 256;

// A name with a separator would not be appended as one folder by wxFileName, and the search
// would then test the bare parent folders instead and report one of them as found.
bool isSingleComponent(const wxString& name)
{
    return !name.empty() && name.find_first_of(wxFileName::GetPathSeparators()) == wxString::npos;
}

enum class EntryKind { Folder, File };

wxFileName candidateIn(const wxFileName& folder, const wxString& name, EntryKind kind)
{
    wxFileName candidate = folder;
    if (kind == EntryKind::Folder)
        candidate.AppendDir(name);
    else
        candidate.SetFullName(name);
    return candidate;
}

// An entry of the wrong kind does not count: the search goes on upward.
bool exists(const wxFileName& candidate, EntryKind kind)
{
    return kind == EntryKind::Folder ? candidate.DirExists() : candidate.FileExists();
}

wxFileName findUpward(const wxFileName& startFolder, const wxString& name, EntryKind kind)
{
    if (!isSingleComponent(name))
        return wxFileName();
    wxFileName folder = startFolder;
    // The first turn of the loop takes this off again, so the start folder is tried first.
    folder.AppendDir("dummy");
    while (folder.GetDirCount() > 0) {
        folder.RemoveLastDir();
        const wxFileName candidate = candidateIn(folder, name, kind);
        if (exists(candidate, kind))
            return candidate;
    }
    return wxFileName();
}

}  // namespace

void AppPaths::init()
{
    wchar_t buffer[kExePathBufferLength] = {};
    GetModuleFileNameW(nullptr, buffer, kExePathBufferLength);
    g_pAppPaths->m_exeFile.Assign(wxString(buffer));
    g_pAppPaths->m_exeFolder.AssignDir(g_pAppPaths->m_exeFile.GetPath(wxPATH_GET_VOLUME));
}

wxFileName FindFolderUpward(const wxFileName& startFolder, const wxString& name)
{
    return findUpward(startFolder, name, EntryKind::Folder);
}

wxFileName FindFileUpward(const wxFileName& startFolder, const wxString& fileName)
{
    return findUpward(startFolder, fileName, EntryKind::File);
}

wxFileName FindFolderUpward(wxString name)
{
    return FindFolderUpward(g_pAppPaths->m_exeFolder, name);
}

wxFileName FindFileUpward(wxString fileName)
{
    return FindFileUpward(g_pAppPaths->m_exeFolder, fileName);
}
