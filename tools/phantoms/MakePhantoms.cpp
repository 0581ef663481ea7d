// kx_make_phantoms: writes the bundled body parts into a data folder.
//   kx_make_phantoms <folder> [stem ...]     (no stem: all seven)
// Prints each part's voxel grid and time; exits 1 on an unknown stem or a failed write.
#include "BodyPartFiles.h"
#include "BodyParts.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool makePart(const phantom::BodyPart& part, const std::filesystem::path& folder) {
    const auto start = std::chrono::steady_clock::now();
    const phantom::HuVolume volume = phantom::voxelise(part.build(), part.grid);
    std::string error;
    if (!phantom::writeBodyPart(folder, part.stem, volume, &error)) {
        std::fprintf(stderr, "kx_make_phantoms: %s: %s\n", part.stem.c_str(), error.c_str());
        return false;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%s: %d x %d x %d voxels, %.2f s\n", part.stem.c_str(), volume.width, volume.height, volume.depth,
                took.count());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kx_make_phantoms <folder> [stem ...]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::vector<const phantom::BodyPart*> chosen;
    for (int i = 2; i < argc; ++i) {
        const phantom::BodyPart* part = phantom::findBodyPart(argv[i]);
        if (!part) {
            std::fprintf(stderr, "kx_make_phantoms: unknown body part \"%s\"\n", argv[i]);
            return 1;
        }
        chosen.push_back(part);
    }
    if (chosen.empty())
        for (const phantom::BodyPart& part : phantom::bodyParts()) chosen.push_back(&part);
    for (const phantom::BodyPart* part : chosen)
        if (!makePart(*part, folder)) return 1;
    return 0;
}
