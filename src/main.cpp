// Start-up only: build the application, run it, report a start-up failure.
#include "app/application.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <unistd.h>

namespace {

// Without a GPU render node WebKit's DMA-BUF renderer paints the first frame and
// then never presents another one (seen under Xvfb and in virtual machines), so
// the window would stay on the splash. Fall back to shared-memory buffers there,
// unless the user already chose.
void choose_renderer() {
    if (std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER")) return;
    if (access("/dev/dri/renderD128", R_OK | W_OK) != 0) {
        setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    choose_renderer();
    try {
        domusvera::app::Application application;
        return application.run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "eroare la pornirea aplicației DomusVera: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "eroare la pornirea aplicației DomusVera: eroare necunoscută" << std::endl;
    }
    return 1;
}
