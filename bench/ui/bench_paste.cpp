// The window while a megabyte is pasted into the link field, run by hand under
// Xvfb:
//   bench_paste [RUNS]
// For each run, the gaps between frames over the two seconds after the paste
// (the ring and the backdrop keep frames coming), beside two quiet seconds of
// the same window. Prints a Markdown table.

#include "../../tests/app/controller_fixture.h"

#include "ui/ui_setup.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

using namespace mosswick;
using namespace mosswick::testing;

namespace {

struct Gaps {
    qint64 worstMs = 0;
    qint64 medianMs = 0;
    int frames = 0;
};

// Frame gaps of `window` while `action` runs and for two seconds after.
template<typename Action>
Gaps watchFrames(QQuickWindow *window, Action action)
{
    QElapsedTimer clock;
    clock.start();
    QList<qint64> gaps;
    qint64 last = -1;
    const auto connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            const qint64 now = clock.elapsed();
            if (last >= 0)
                gaps.append(now - last);
            last = now;
        },
        Qt::DirectConnection);
    action();
    QTest::qWait(2000);
    QObject::disconnect(connection);
    Gaps out;
    out.frames = int(gaps.size()) + (last >= 0 ? 1 : 0);
    if (!gaps.isEmpty()) {
        std::sort(gaps.begin(), gaps.end());
        out.worstMs = gaps.last();
        out.medianMs = gaps.at(gaps.size() / 2);
    }
    return out;
}

void printRow(const char *what, const Gaps &g)
{
    std::printf("| %s | %lld | %lld | %d |\n", what, static_cast<long long>(g.worstMs),
                static_cast<long long>(g.medianMs), g.frames);
}

// Starts like a link, so the parser gets all of it, but is none.
QString junkLink()
{
    QString junk = QStringLiteral("vless://");
    junk.reserve(1 << 20);
    while (junk.size() < (1 << 20))
        junk += QStringLiteral("no user part, just text\nand lines ");
    return junk;
}

bool runOnce()
{
    Fixture f;
    AppController &c = f.make();
    QQmlApplicationEngine engine;
    QQuickWindow *window = loadScannerApp(engine, c);
    if (!window || !QTest::qWaitForWindowExposed(window))
        return false;
    if (!c.intake()->configOpen())
        c.intake()->toggleConfigOpen();
    QTest::qWait(500);
    auto *field = window->findChild<QQuickItem *>(QStringLiteral("linkField"));
    if (!field)
        return false;
    QGuiApplication::clipboard()->setText(junkLink());
    field->forceActiveFocus();
    printRow("quiet", watchFrames(window, [] {}));
    printRow("megabyte paste", watchFrames(window, [&] { QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier); }));
    return !c.intake()->linkField()->text().contains(u'\n');
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    setUpUi();
    const int runs = std::max(1, app.arguments().value(1, QStringLiteral("3")).toInt());
    std::printf("| two seconds | worst frame gap ms | median gap ms | frames |\n|---|---|---|---|\n");
    for (int i = 0; i < runs; ++i) {
        if (!runOnce()) {
            std::fprintf(stderr, "the window or its link field did not come up, or line breaks got through\n");
            return 1;
        }
    }
    return 0;
}
