#pragma once

// The server behind two ports, each filtered on some addresses of a /24
// (`prefix` "a.b.c"): .1 clean on the first port and refused on the second,
// .2 clean on both, .3 clean on the second only, nothing on the rest.

#include "fake_edge.h"
#include "real_lab.h"

namespace mosswick::lab {

struct TwoPortEdges {
    FakeEdge first;
    FakeEdge second;
    bool ok = true;

    TwoPortEdges(LabCa &ca, const QString &prefix)
        : first(ca, RealLabSetup{}.domain)
        , second(ca, RealLabSetup{}.domain)
    {
        const auto host = [&prefix](int n) { return QHostAddress(prefix + u'.' + QString::number(n)); };
        ok = first.serve(host(1), EdgeBehaviour::clean) && first.serve(host(2), EdgeBehaviour::clean)
             && second.serve(host(2), EdgeBehaviour::clean) && second.serve(host(3), EdgeBehaviour::clean)
             && second.serve(host(1), EdgeBehaviour::forbidden);
    }
};

} // namespace mosswick::lab
