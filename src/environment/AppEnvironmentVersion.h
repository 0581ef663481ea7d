// AppInfo: what the program knows of itself once set-up has run. It holds copies of the two
// built-in product records (the window title is the built-in ProductFileRecord's second
// name) and what the executable's own version block says (platform/os/VersionInfo.h).
// The environment creates the one record, reached through g_pAppInfo (AppEnvironment.h).
#pragma once

#include "environment/AppEnvironmentRecords.h"

#include <cstdint>
#include <memory>

class AppInfo {
public:
    AppInfo() = default;
    // Releases the records in the order resource file record, resource product record,
    // built-in file record, built-in product record.
    ~AppInfo();
    AppInfo(const AppInfo&) = delete;
    AppInfo& operator=(const AppInfo&) = delete;

    wxString m_internalName;
    std::unique_ptr<ProductRecord> m_pProductRecord;
    std::unique_ptr<ProductRecord> m_pResourceProductRecord;  // null without a version block
    std::unique_ptr<ProductFileRecord> m_pProductFileRecord;
    std::unique_ptr<ProductFileRecord> m_pResourceProductFileRecord;  // null without a version block
    wxString m_buildDate;
    std::int32_t m_internalNumber = 0;
};

// Fills g_pAppInfo: copies of the two records, then what the version block of the
// executable (g_pAppPaths->m_exeFile, looked up by its bare name) says. Reports nothing; a
// missing or unreadable block leaves the resource fields as described in readVersionBlockInto.
void ReadVersionInfo(ProductRecord productRecord, ProductFileRecord productFileRecord);

// The version-block part of ReadVersionInfo, for the file versionFile (a bare name is looked
// up beside the running program first):
// - no version block at all: the resource records stay null, the texts empty, the number 0;
// - a block that cannot be read, or has no (or an empty) Translation: every text is empty and
//   the resource records are built from those empty texts;
// - otherwise the six strings of the first translation's table are read, a missing one as
//   the empty text.
void readVersionBlockInto(AppInfo& info, const wxString& versionFile);
