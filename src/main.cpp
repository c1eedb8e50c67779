// Start-up only: build the application, run it, report a start-up failure.
#include "app/application.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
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
