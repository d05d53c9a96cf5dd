#pragma once

#include "Say.h"

#include <QString>

// A page's text on the one line it is reported on.
inline QString oneLine(QString text) {
    return text.replace('\\', QLatin1String("\\\\")).replace('\n', QLatin1String("\\n"));
}
