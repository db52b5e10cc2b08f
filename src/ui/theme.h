#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace mosswick {

// The palette, fonts and small pure helpers of the design kit, for QML.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor background MEMBER m_background CONSTANT)
    Q_PROPERTY(QColor primaryText MEMBER m_primaryText CONSTANT)
    Q_PROPERTY(QColor secondaryText MEMBER m_secondaryText CONSTANT)
    Q_PROPERTY(QColor mutedText MEMBER m_mutedText CONSTANT)
    Q_PROPERTY(QColor darkText MEMBER m_darkText CONSTANT)
    Q_PROPERTY(QColor glassTint MEMBER m_glassTint CONSTANT)
    Q_PROPERTY(QColor glassEdge MEMBER m_glassEdge CONSTANT)
    Q_PROPERTY(QColor teal MEMBER m_teal CONSTANT)
    Q_PROPERTY(QColor indigo MEMBER m_indigo CONSTANT)
    Q_PROPERTY(QColor pink MEMBER m_pink CONSTANT)
    Q_PROPERTY(QColor amber MEMBER m_amber CONSTANT)
    Q_PROPERTY(QColor rose MEMBER m_rose CONSTANT)
    Q_PROPERTY(QColor fieldFill MEMBER m_fieldFill CONSTANT)
    Q_PROPERTY(QList<QColor> brandColors MEMBER m_brandColors CONSTANT)
    Q_PROPERTY(QList<double> rampStops MEMBER m_rampStops CONSTANT)
    Q_PROPERTY(QList<double> thumbStops MEMBER m_thumbStops CONSTANT)
    Q_PROPERTY(QString sansFamily MEMBER m_sansFamily CONSTANT)
    Q_PROPERTY(QString monoFamily MEMBER m_monoFamily CONSTANT)

public:
    explicit Theme(QObject *parent = nullptr);

    Q_INVOKABLE static QColor alpha(const QColor &color, double alpha);
    Q_INVOKABLE static QList<QColor> brandWithAlpha(double alpha);
    Q_INVOKABLE static QColor latencyColor(int delayMs);
    Q_INVOKABLE static QColor ringRampColor(double t);
    Q_INVOKABLE static QRectF segmentedThumb(double trackWidth, double trackHeight, int count, double position);
    Q_INVOKABLE static double switchKnobX(bool on);
    Q_INVOKABLE static double latencyBarFraction(int delayMs);
    Q_INVOKABLE static QString rankText(int rank);

    // "Manrope" / "JetBrains Mono" when present, else the system's sans / mono.
    static QString sansFamilyName();
    static QString monoFamilyName();

private:
    QColor m_background;
    QColor m_primaryText;
    QColor m_secondaryText;
    QColor m_mutedText;
    QColor m_darkText;
    QColor m_glassTint;
    QColor m_glassEdge;
    QColor m_teal;
    QColor m_indigo;
    QColor m_pink;
    QColor m_amber;
    QColor m_rose;
    QColor m_fieldFill;
    QList<QColor> m_brandColors;
    QList<double> m_rampStops;
    QList<double> m_thumbStops;
    QString m_sansFamily;
    QString m_monoFamily;
};

} // namespace mosswick
