#pragma once

// --ports LIST: the ports each address is probed on (see engine/port_list.h).

#include "engine/port_list.h"

#include <QList>
#include <QString>

namespace mosswick::cli {

struct PortsOrError {
    QList<int> ports; // in the order written
    QString error;
};

PortsOrError parsePortList(const QString &text);

} // namespace mosswick::cli
