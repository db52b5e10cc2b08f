#include "harness.h"

#include <QDir>
#include <QFile>

namespace mosswick::testing {

Harness::Harness(QObject *parent)
    : QObject(parent)
{
    m_fixture.make();
}

QString Harness::artifactsDir() const
{
    const QString root = qEnvironmentVariable("MOSSWICK_ARTIFACTS");
    if (root.isEmpty())
        return {};
    const QString dir = root + QStringLiteral("/screens");
    QDir().mkpath(dir);
    return dir;
}

QString Harness::readFile(const QString &path) const
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(unreadable)");
}

void Harness::keepHistory()
{
    m_history = std::make_unique<history::HistoryWriter>(m_fixture.dir.filePath(QStringLiteral("history.sqlite")));
    m_fixture.controller->session()->setHistory(m_history.get());
    m_fixture.controller->runHistory()->setHistory(m_history.get());
}

void Harness::script(const QString &domain, const QVariantList &steps)
{
    QList<ScriptedScan::Step> out;
    for (const QVariant &v : steps) {
        const QVariantMap m = v.toMap();
        out.append({m.value("ip").toString(), m.value("ok", true).toBool(), m.value("delayMs").toInt(),
                    m.value("afterMs", 5).toInt()});
    }
    m_fixture.scan.scripts.insert(domain, out);
}

void Harness::scriptRange(const QString &domain, const QString &prefix, int count, int firstDelayMs, int stepMs,
                          int afterMs)
{
    QList<ScriptedScan::Step> out;
    for (int i = 1; i <= count; ++i)
        out.append({prefix + QString::number(i), true, firstDelayMs + (i - 1) * stepMs, afterMs});
    m_fixture.scan.scripts.insert(domain, out);
}

void Harness::answerRetest(const QString &ip, bool ok, int delayMs)
{
    m_fixture.engine.answers.insert(ip, ScanResult{ip, ok, delayMs});
}

void Harness::answerSpeed(const QString &ip, double mbPerSecond)
{
    m_fixture.engine.speeds.insert(ip, mbPerSecond);
}

void Harness::setRetestPause(int ms)
{
    m_fixture.engine.pause = std::chrono::milliseconds(ms);
}

void Harness::loadServer(const QString &domain)
{
    controller()->intake()->domainField()->setText(domain);
    controller()->intake()->uuidField()->setText(QStringLiteral("8f3c2a1e-5b7d-4e9f-a2c4-000000000001"));
    controller()->intake()->pathField()->setText(QStringLiteral("/ws"));
}

} // namespace mosswick::testing
