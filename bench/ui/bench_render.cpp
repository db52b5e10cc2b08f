// Render cost per frame of the aurora backdrop and the scan ring in each of
// their forms, rendered offscreen into an OpenGL texture with
// QQuickRenderControl (no window, no swap, no read-back). A frame is timed from
// polish to a finished GPU queue (glFinish); the median of the measured frames
// is printed, next to the cost of an empty scene of the same size, as a
// Markdown table.

#include "ui/ui_setup.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickGraphicsDevice>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(Mosswick_UiPlugin)

namespace {

constexpr int warmUpFrames = 10;
constexpr int measuredFrames = 90;

struct Case
{
    const char *name;
    QSize size;
    QByteArray qml;
    // Runs between frames: lets a clock tick or retargets the ring.
    std::function<void(QQuickItem *, int frame)> step;
};

class OffscreenRenderer
{
public:
    OffscreenRenderer()
    {
        m_context.create();
        m_surface.setFormat(m_context.format());
        m_surface.create();
        m_context.makeCurrent(&m_surface);
    }

    // Median milliseconds per frame, or a negative value when the scene fails.
    double measure(const Case &c)
    {
        // The previous render control leaves no context current.
        m_context.makeCurrent(&m_surface);
        QOpenGLFunctions *gl = m_context.functions();
        GLuint texture = 0;
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, c.size.width(), c.size.height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);

        double median = -1;
        {
            QQuickRenderControl control;
            QQuickWindow window(&control);
            window.setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(&m_context));
            window.resize(c.size);
            window.contentItem()->setSize(c.size);
            if (control.initialize()) {
                window.setRenderTarget(QQuickRenderTarget::fromOpenGLTexture(texture, c.size));
                median = run(c, control, window, gl);
            }
        }
        m_context.makeCurrent(&m_surface);
        gl->glDeleteTextures(1, &texture);
        return median;
    }

private:
    double run(const Case &c, QQuickRenderControl &control, QQuickWindow &window, QOpenGLFunctions *gl)
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Mosswick.Ui\n" + c.qml, QUrl(QStringLiteral("qrc:/bench/Scene.qml")));
        std::unique_ptr<QObject> object(component.create());
        auto *item = qobject_cast<QQuickItem *>(object.get());
        if (!item) {
            fprintf(stderr, "%s: %s\n", c.name, qPrintable(component.errorString()));
            return -1;
        }
        item->setParentItem(window.contentItem());

        std::vector<double> times;
        for (int frame = 0; frame < warmUpFrames + measuredFrames; ++frame) {
            if (c.step)
                c.step(item, frame);
            QElapsedTimer timer;
            timer.start();
            control.polishItems();
            control.beginFrame();
            control.sync();
            control.render();
            control.endFrame();
            gl->glFinish();
            if (frame >= warmUpFrames)
                times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    }

    QOpenGLContext m_context;
    QOffscreenSurface m_surface;
};

// One 30 fps step of the backdrop's disc clock between frames.
void nextDiscStep(QQuickItem *, int)
{
    QTest::qWait(34);
}

// Keeps the ring's 600 ms progress animation running on every frame.
void retargetRing(QQuickItem *ring, int frame)
{
    if (frame % 30 == 0)
        ring->setProperty("progress", (frame / 30) % 2 ? 0.05 : 0.95);
    QTest::qWait(16);
}

} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    mosswick::setUpUi();

    const QSize window(1280, 800);
    const QSize ring(176, 176);
    const QByteArray backdrop = "AuroraBackdrop { width: 1280; height: 800; ";
    const std::vector<Case> cases = {
        {"empty scene 1280x800", window, "Item {}", nextDiscStep},
        {"backdrop: all effects", window, backdrop + "}", nextDiscStep},
        {"backdrop: half resolution", window, backdrop + "halfRes: true }", nextDiscStep},
        {"backdrop: no discs", window, backdrop + "blobs: false }", nextDiscStep},
        {"backdrop: not animated", window, backdrop + "animated: false }", nextDiscStep},
        {"empty scene 176x176", ring, "Item {}", retargetRing},
        {"ring: blurred halo", ring, "ScanRing { glow: true; glowBlur: true }", retargetRing},
        {"ring: stepped halo", ring, "ScanRing { glow: true; glowBlur: false }", retargetRing},
        {"ring: flat", ring, "ScanRing { glow: false }", retargetRing},
    };

    OffscreenRenderer renderer;
    printf("| Piece | median ms per frame |\n|---|---|\n");
    for (const Case &c : cases) {
        printf("| %s | %.2f |\n", c.name, renderer.measure(c));
        fflush(stdout);
    }
    return 0;
}
