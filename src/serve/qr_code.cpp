/*
 * Turns text into a QR module matrix with libqrencode and renders it in two ways: as terminal text
 * made of half blocks, and as a grayscale image. Both renderings get the light quiet zone from
 * dark() returning false outside the code.
 */
#include "serve/qr_code.h"

#include <qrencode.h>

#include <memory>

namespace mosswick::serve {

std::optional<QrMatrix> QrMatrix::encode(const QByteArray &text)
{
    // Version 0: the smallest that holds the text.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char *>(text.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return std::nullopt;
    QrMatrix matrix;
    matrix.m_size = code->width;
    matrix.m_dark.resize(size_t(code->width) * size_t(code->width));
    for (size_t i = 0; i < matrix.m_dark.size(); ++i)
        matrix.m_dark[i] = (code->data[i] & 1) != 0;
    return matrix;
}

bool QrMatrix::dark(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    return m_dark[size_t(y) * size_t(m_size) + size_t(x)];
}

QString terminalQr(const QrMatrix &matrix)
{
    // Foreground black, background bright white: "▀" paints the upper row.
    const QString on = QStringLiteral("\x1b[30;107m");
    const QString off = QStringLiteral("\x1b[0m");
    const int from = -kQuietZone;
    const int to = matrix.size() + kQuietZone;
    QString out;
    // Each text line covers two rows. A 21-module code plus 8 quiet modules is 29 rows, so it
    // takes 15 lines, and the last line has no lower row.
    for (int y = from; y < to; y += 2) {
        out += on;
        for (int x = from; x < to; ++x) {
            const bool top = matrix.dark(x, y);
            const bool bottom = y + 1 < to && matrix.dark(x, y + 1);
            out += top && bottom ? QChar(0x2588) : top ? QChar(0x2580) : bottom ? QChar(0x2584) : QChar(u' ');
        }
        // Colours are reset before each newline so the white background does not run on past the
        // code.
        out += off + u'\n';
    }
    return out;
}

QImage qrImage(const QrMatrix &matrix, int modulePixels)
{
    const int modules = matrix.size() + 2 * kQuietZone;
    QImage image(modules * modulePixels, modules * modulePixels, QImage::Format_Grayscale8);
    // The image starts all white, so only dark modules are drawn.
    image.fill(255);
    for (int y = 0; y < matrix.size(); ++y)
        for (int x = 0; x < matrix.size(); ++x) {
            if (!matrix.dark(x, y))
                continue;
            for (int py = 0; py < modulePixels; ++py) {
                // With 8 pixels a module, module (0,0) fills pixels 32 to 39 of rows 32 to 39,
                // because the quiet zone is 4 modules.
                uchar *line = image.scanLine((y + kQuietZone) * modulePixels + py);
                std::fill_n(line + (x + kQuietZone) * modulePixels, modulePixels, uchar(0));
            }
        }
    return image;
}

} // namespace mosswick::serve
