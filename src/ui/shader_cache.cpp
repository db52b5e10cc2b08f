#include "ui/shader_cache.h"

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

namespace mosswick {

namespace {

// A baked shader is a zlib stream behind a four-byte length (qCompress); a
// cut-short file does not inflate.
bool isCompleteShader(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return bytes.size() > 4 && !qUncompress(bytes).isEmpty();
}

} // namespace

int pruneBrokenShaders(const QString &folder)
{
    int removed = 0;
    QDirIterator it(folder, {QStringLiteral("*.qsb")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (isCompleteShader(file))
            continue;
        file.close();
        if (file.remove())
            ++removed;
    }
    return removed;
}

void pruneBrokenShaderCache()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!folder.isEmpty())
        pruneBrokenShaders(folder);
}

} // namespace mosswick
