// drr_render: renders a body part on a headless device with the program's control settings
// from the command line (see DrrSettings.h), prints the median render time and optionally writes
// the film as PNG. For looking at radiographs and timing the engine without a window.
#include "DrrSession.h"
#include "DrrSettings.h"
#include "engine/cDRR_Exception.h"
#include "gpu/HeadlessDevice.h"
#include "os/Os.h"

#include <cstdio>
#include <thread>

namespace {

int renderAndReport(IDirect3DDevice9* device, const DrrSettings& settings) {
    DrrSession session(device, settings);
    const double median = session.medianRenderMilliseconds(settings.repeat);
    const int side = session.engine().m_targetWidth;
    std::printf("%s: %dx%d, %d passes, %s, render median %.2f ms over %d renders (%u cores)\n", settings.part.c_str(),
                side, side, settings.passes, settings.maxIP ? "MaxIP" : "sum", median, settings.repeat,
                std::thread::hardware_concurrency());
    if (!settings.png.empty()) {
        const HRESULT saved = session.saveFilm(FromUtf8(settings.png));
        if (FAILED(saved)) {
            std::fprintf(stderr, "drr_render: could not write %s (0x%08X)\n", settings.png.c_str(),
                         static_cast<unsigned>(saved));
            return 1;
        }
        std::printf("film written to %s\n", settings.png.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::fputs(DrrUsage().c_str(), stdout);
        return 0;
    }
    std::string error;
    const std::optional<DrrSettings> settings = ParseDrrSettings(arguments, &error);
    if (!settings) {
        std::fprintf(stderr, "drr_render: %s\n%s", error.c_str(), DrrUsage().c_str());
        return 2;
    }
    IDirect3DDevice9* device = nullptr;
    if (FAILED(CreateHeadlessDevice(64, 64, &device))) {
        std::fprintf(stderr, "drr_render: no headless graphics device\n");
        return 1;
    }
    int result = 1;
    try {
        result = renderAndReport(device, *settings);
    } catch (const cDRR_Exception& e) {
        std::fprintf(stderr, "drr_render: %s <%s> (code %d, result 0x%08X)\n", ToUtf8(e.m_message).c_str(),
                     ToUtf8(e.m_detail).c_str(), e.m_code, static_cast<unsigned>(e.m_result));
    }
    device->Release();
    return result;
}
