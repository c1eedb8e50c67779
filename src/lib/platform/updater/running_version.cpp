/*
 * Returns the build's version, taken from the DOMUSVERA_VERSION macro that must be defined when
 * this file is compiled.
 */
#include "platform/updater/running_version.h"

#ifndef DOMUSVERA_VERSION
#error "DOMUSVERA_VERSION must name the build's version"
#endif

namespace domusvera::updater {

std::string_view running_version() { return DOMUSVERA_VERSION; }

}  // namespace domusvera::updater
