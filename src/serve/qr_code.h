#pragma once

// QR codes through libqrencode: one module matrix, drawn for a terminal
// (UTF-8 half blocks, two rows a line), as an image (PNG, the window).
// Level M (15 % of the code may be lost) with a four-module quiet zone: what
// phone cameras read off a screen, at a size a subscription URL keeps small.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace mosswick::serve {

class QrMatrix
{
public:
    // None when the text is too long for any QR version.
    static std::optional<QrMatrix> encode(const QByteArray &text);

    int size() const { return m_size; } // modules a side, without the quiet zone
    bool dark(int x, int y) const;       // outside the code: light (the quiet zone)

private:
    int m_size = 0;
    std::vector<bool> m_dark;
};

inline constexpr int kQuietZone = 4;

// Black modules on white whatever the terminal's colours (ANSI colours), as
// phones need; one text line holds two rows of modules.
QString terminalQr(const QrMatrix &matrix);

// `modulePixels` a module, quiet zone included, no smoothing.
QImage qrImage(const QrMatrix &matrix, int modulePixels = 8);

} // namespace mosswick::serve
