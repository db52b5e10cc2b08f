#pragma once

// QR codes for QML: "image://qr/TEXT" (TEXT percent-encoded, as
// encodeURIComponent writes it) is the code of TEXT, drawn by the same
// encoder as the terminal's and the PNG's, in whole pixels a module.

#include <QQuickImageProvider>

namespace mosswick {

class QrImageProvider : public QQuickImageProvider
{
public:
    QrImageProvider();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace mosswick
