/*
 * Builds the QML Theme singleton. The constructor copies palette constants into colour properties,
 * turns the stop arrays into lists, builds opaque brand colours and picks the font families once.
 * The invokable statics forward to the shared colour and geometry helpers, so QML and the C++
 * painters compute the same values.
 */
#include "ui/theme.h"

#include "ui/latency_colors.h"
#include "ui/palette.h"
#include "ui/ring_ramp.h"
#include "ui/widget_geometry.h"

#include <QFontDatabase>

namespace mosswick {

namespace {

QColor rgb(QRgb value)
{
    return QColor::fromRgba(value);
}

// The stop properties are QList<double>; this copies a fixed std::array into one.
template<typename Array>
QList<double> toList(const Array &values)
{
    return QList<double>(values.begin(), values.end());
}

// Returns the wanted family if the font database has it, otherwise the family of the system font
// of the given kind.
QString familyOr(const QString &wanted, QFontDatabase::SystemFont fallback)
{
    if (QFontDatabase::hasFamily(wanted))
        return wanted;
    return QFontDatabase::systemFont(fallback).family();
}

} // namespace

// Font families are looked up only here, so a font added later changes neither sansFamily nor
// monoFamily, which are CONSTANT.
Theme::Theme(QObject *parent)
    : QObject(parent)
    , m_background(rgb(palette::background))
    , m_primaryText(rgb(palette::primaryText))
    , m_secondaryText(rgb(palette::secondaryText))
    , m_mutedText(rgb(palette::mutedText))
    , m_darkText(rgb(palette::darkText))
    , m_faintText(rgb(palette::faintText))
    , m_glassTint(rgb(palette::glassTint))
    , m_glassEdge(rgb(palette::glassEdge))
    , m_accent(rgb(palette::teal))
    , m_accentAlt(rgb(palette::indigo))
    , m_action(rgb(palette::pink))
    , m_caution(rgb(palette::amber))
    , m_danger(rgb(palette::rose))
    , m_fieldFill(rgb(palette::fieldFill))
    , m_success(rgb(palette::mint))
    , m_stale(rgb(palette::gold))
    , m_sheetTop(rgb(palette::sheetTop))
    , m_sheetBase(rgb(palette::sheetBase))
    , m_toastFill(rgb(palette::toastFill))
    , m_shadow(rgb(palette::shadow))
    , m_highlight(rgb(palette::highlight))
    , m_brandColors(brandWithAlpha(1))
    , m_rampStops(toList(palette::rampStops))
    , m_thumbStops(toList(palette::thumbStops))
    , m_sansFamily(sansFamilyName())
    , m_monoFamily(monoFamilyName())
{
}

QColor Theme::alpha(const QColor &color, double alpha)
{
    // Works on a copy, so the caller's colour keeps its own alpha; alpha runs from 0 to 1.
    QColor c = color;
    c.setAlphaF(alpha);
    return c;
}

// Gives each brand colour in ramp order with the given alpha; the constructor passes 1 to fill
// brandColors.
QList<QColor> Theme::brandWithAlpha(double alpha)
{
    QList<QColor> colors;
    for (QRgb c : palette::brandColors)
        colors.append(palette::withAlpha(c, alpha));
    return colors;
}

QColor Theme::latencyColor(int delayMs)
{
    return mosswick::latencyColor(delayMs);
}

QColor Theme::ringRampColor(double t)
{
    return mosswick::ringRampColor(t);
}

QRectF Theme::segmentedThumb(double trackWidth, double trackHeight, int count, double position)
{
    return segmentedThumbRect(trackWidth, trackHeight, count, position);
}

double Theme::switchKnobX(bool on)
{
    return mosswick::switchKnobX(on);
}

double Theme::latencyBarFraction(int delayMs)
{
    return mosswick::latencyBarFraction(delayMs);
}

QString Theme::rankText(int rank)
{
    return mosswick::rankText(rank);
}

QString Theme::sansFamilyName()
{
    return familyOr(QStringLiteral("Manrope"), QFontDatabase::GeneralFont);
}

QString Theme::monoFamilyName()
{
    return familyOr(QStringLiteral("JetBrains Mono"), QFontDatabase::FixedFont);
}

} // namespace mosswick
