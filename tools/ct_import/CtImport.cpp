// kx_ct_import: converts the fetched head CT into a body part of the data folder.
//   kx_ct_import <matrix.dat> <main.plist> <folder> <stem>
// Exits 1 with the reason on standard error when the input is unusable; nothing is written then.
#include "HeadCt.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: kx_ct_import <matrix.dat> <main.plist> <folder> <stem>\n");
        return 2;
    }
    std::string error;
    if (!ctimport::importHeadCt(argv[1], argv[2], argv[3], argv[4], &error)) {
        std::fprintf(stderr, "kx_ct_import: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
