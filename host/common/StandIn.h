#pragma once

#include <QString>

namespace standin {

// Folder where stand-ins keep their state (service modes, DNS servers, the
// service map). Only stand-ins read CORVANE_HOST_STATE; the app never does.
QString stateFolder();

} // namespace standin
