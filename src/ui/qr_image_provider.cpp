#include "ui/qr_image_provider.h"

#include "serve/qr_code.h"

#include <QUrl>

namespace mosswick {

QrImageProvider::QrImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage QrImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const std::optional<serve::QrMatrix> matrix = serve::QrMatrix::encode(QUrl::fromPercentEncoding(id.toUtf8()).toUtf8());
    if (!matrix)
        return {};
    // The largest whole module that fits the size asked for (a fraction of a
    // pixel would blur the edges a camera reads), at least four pixels.
    const int modules = matrix->size() + 2 * serve::kQuietZone;
    const int wanted = requestedSize.isValid() ? std::min(requestedSize.width(), requestedSize.height()) : 0;
    const QImage image = serve::qrImage(*matrix, std::max(4, wanted / modules));
    if (size)
        *size = image.size();
    return image;
}

} // namespace mosswick
