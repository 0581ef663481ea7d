// The font-file lookup (see Fonts.h): the XDG data folders in their order, then Debian's
// folder for the Liberation fonts below each.
#include "os/Fonts.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

std::string LiberationSansPath(bool bold)
{
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::istringstream folders(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share");
    const char* file = bold ? "LiberationSans-Bold.ttf" : "LiberationSans-Regular.ttf";
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / "fonts/truetype/liberation2" / file;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.string();
    }
    return {};
}
