#pragma once

// The real window over a controller whose scans are scripted (no network):
// the server "cdn.example" loaded, scanning 127.0.0.x.

#include "../app/controller_fixture.h"

#include "ui/ui_setup.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <memory>

namespace mosswick::testing {

struct ScriptedWindow {
    Fixture fixture;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    // The controller, its scan answering with `steps`; adjust it before show().
    AppController &make(const QList<ScriptedScan::Step> &steps)
    {
        fixture.scan.scripts.insert(QStringLiteral("cdn.example"), steps);
        AppController &c = fixture.make();
        c.intake()->domainField()->setText(QStringLiteral("cdn.example"));
        c.intake()->uuidField()->setText(QStringLiteral("id"));
        c.intake()->subnetField()->setText(QStringLiteral("127.0.0."));
        return c;
    }

    bool show()
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        window = loadScannerApp(*engine, *fixture.controller);
        return window && QTest::qWaitForWindowExposed(window);
    }
};

} // namespace mosswick::testing
