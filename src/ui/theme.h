#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

namespace mosswick {

// The design kit's tokens for QML: palette, fonts, motion, corner radii and
// spacings, each named once here (colours in palette.h), and small pure helpers.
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
    Q_PROPERTY(QColor faintText MEMBER m_faintText CONSTANT)
    Q_PROPERTY(QColor glassTint MEMBER m_glassTint CONSTANT)
    Q_PROPERTY(QColor glassEdge MEMBER m_glassEdge CONSTANT)
    // The interactive accent: focus, selection, what is chosen
    Q_PROPERTY(QColor accent MEMBER m_accent CONSTANT)
    // The second accent: the selector thumb, the sheet's glow
    Q_PROPERTY(QColor accentAlt MEMBER m_accentAlt CONSTANT)
    // The main action
    Q_PROPERTY(QColor action MEMBER m_action CONSTANT)
    // A mix of the user's own, a short list
    Q_PROPERTY(QColor caution MEMBER m_caution CONSTANT)
    // Errors, a stop, a slower re-test, a dead address
    Q_PROPERTY(QColor danger MEMBER m_danger CONSTANT)
    Q_PROPERTY(QColor fieldFill MEMBER m_fieldFill CONSTANT)
    // Good news: the best pick, done, copied, faster
    Q_PROPERTY(QColor success MEMBER m_success CONSTANT)
    // A pick the results no longer hold
    Q_PROPERTY(QColor stale MEMBER m_stale CONSTANT)
    Q_PROPERTY(QColor sheetTop MEMBER m_sheetTop CONSTANT)
    Q_PROPERTY(QColor sheetBase MEMBER m_sheetBase CONSTANT)
    Q_PROPERTY(QColor toastFill MEMBER m_toastFill CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER m_shadow CONSTANT)
    Q_PROPERTY(QColor highlight MEMBER m_highlight CONSTANT)
    Q_PROPERTY(QList<QColor> brandColors MEMBER m_brandColors CONSTANT)
    Q_PROPERTY(QList<double> rampStops MEMBER m_rampStops CONSTANT)
    Q_PROPERTY(QList<double> thumbStops MEMBER m_thumbStops CONSTANT)
    Q_PROPERTY(QString sansFamily MEMBER m_sansFamily CONSTANT)
    Q_PROPERTY(QString monoFamily MEMBER m_monoFamily CONSTANT)

    // Named contrasts: the opacity a colour is given for a purpose, weakest
    // first; Theme.alpha(colour, Theme.alphaEdge) rather than a number. Each
    // keeps the exact value its places are drawn with.
    Q_PROPERTY(double alphaClear MEMBER m_alphaClear CONSTANT)
    Q_PROPERTY(double alphaTrace MEMBER m_alphaTrace CONSTANT)
    Q_PROPERTY(double alphaGlint MEMBER m_alphaGlint CONSTANT)
    Q_PROPERTY(double alphaWhisper MEMBER m_alphaWhisper CONSTANT)
    Q_PROPERTY(double alphaFaint MEMBER m_alphaFaint CONSTANT)
    Q_PROPERTY(double alphaVeil MEMBER m_alphaVeil CONSTANT)
    Q_PROPERTY(double alphaSubtle MEMBER m_alphaSubtle CONSTANT)
    Q_PROPERTY(double alphaTrack MEMBER m_alphaTrack CONSTANT)
    Q_PROPERTY(double alphaTint MEMBER m_alphaTint CONSTANT)
    Q_PROPERTY(double alphaLine MEMBER m_alphaLine CONSTANT)
    Q_PROPERTY(double alphaEdge MEMBER m_alphaEdge CONSTANT)
    Q_PROPERTY(double alphaSelected MEMBER m_alphaSelected CONSTANT)
    Q_PROPERTY(double alphaRim MEMBER m_alphaRim CONSTANT)
    Q_PROPERTY(double alphaGlow MEMBER m_alphaGlow CONSTANT)
    Q_PROPERTY(double alphaMuted MEMBER m_alphaMuted CONSTANT)
    Q_PROPERTY(double alphaMedium MEMBER m_alphaMedium CONSTANT)
    Q_PROPERTY(double alphaAlert MEMBER m_alphaAlert CONSTANT)
    Q_PROPERTY(double alphaHalf MEMBER m_alphaHalf CONSTANT)
    Q_PROPERTY(double alphaStrong MEMBER m_alphaStrong CONSTANT)
    Q_PROPERTY(double alphaWell MEMBER m_alphaWell CONSTANT)
    Q_PROPERTY(double alphaDense MEMBER m_alphaDense CONSTANT)
    Q_PROPERTY(double alphaScrim MEMBER m_alphaScrim CONSTANT)
    Q_PROPERTY(double alphaBar MEMBER m_alphaBar CONSTANT)
    Q_PROPERTY(double alphaFade MEMBER m_alphaFade CONSTANT)
    Q_PROPERTY(double alphaSolid MEMBER m_alphaSolid CONSTANT)
    Q_PROPERTY(double alphaOpaque MEMBER m_alphaOpaque CONSTANT)

    // Motion, in ms. The standard curve eases out quickly and settles softly:
    // for everything that moves, folds or slides. The ring's progress keeps
    // its own gentler curve.
    Q_PROPERTY(QList<double> standardCurve MEMBER m_standardCurve CONSTANT)
    Q_PROPERTY(QList<double> progressCurve MEMBER m_progressCurve CONSTANT)
    Q_PROPERTY(int quickDuration MEMBER m_quickDuration CONSTANT)
    Q_PROPERTY(int fadeDuration MEMBER m_fadeDuration CONSTANT)
    Q_PROPERTY(int moveDuration MEMBER m_moveDuration CONSTANT)
    Q_PROPERTY(int unfoldDuration MEMBER m_unfoldDuration CONSTANT)
    Q_PROPERTY(int slideDuration MEMBER m_slideDuration CONSTANT)
    Q_PROPERTY(int entranceDuration MEMBER m_entranceDuration CONSTANT)
    Q_PROPERTY(int progressDuration MEMBER m_progressDuration CONSTANT)
    // Decorations (the drifting backdrop, the orbit) move in steps of 1/30 s,
    // so an idle window draws at most 30 frames a second.
    Q_PROPERTY(int decorationFps MEMBER m_decorationFps CONSTANT)

    // Corner radii, small to large; pills and dots round by half their height.
    Q_PROPERTY(double controlRadius MEMBER m_controlRadius CONSTANT)
    Q_PROPERTY(double insetRadius MEMBER m_insetRadius CONSTANT)
    Q_PROPERTY(double rowRadius MEMBER m_rowRadius CONSTANT)
    Q_PROPERTY(double panelRadius MEMBER m_panelRadius CONSTANT)
    Q_PROPERTY(double dockRadius MEMBER m_dockRadius CONSTANT)
    Q_PROPERTY(double buttonRadius MEMBER m_buttonRadius CONSTANT)
    Q_PROPERTY(double cardRadius MEMBER m_cardRadius CONSTANT)
    Q_PROPERTY(double sheetRadius MEMBER m_sheetRadius CONSTANT)

    // Gaps between laid-out items, and the side margin of every screen.
    Q_PROPERTY(double spacingXs MEMBER m_spacingXs CONSTANT)
    Q_PROPERTY(double spacingS MEMBER m_spacingS CONSTANT)
    Q_PROPERTY(double spacingM MEMBER m_spacingM CONSTANT)
    Q_PROPERTY(double spacingL MEMBER m_spacingL CONSTANT)
    Q_PROPERTY(double spacingXl MEMBER m_spacingXl CONSTANT)
    Q_PROPERTY(double spacingXxl MEMBER m_spacingXxl CONSTANT)
    Q_PROPERTY(double pageMargin MEMBER m_pageMargin CONSTANT)

    // The type scale in pixels: label levels, body, heading levels (1 the
    // largest) and the big figures.
    Q_PROPERTY(int labelXs MEMBER m_labelXs CONSTANT)
    Q_PROPERTY(int labelS MEMBER m_labelS CONSTANT)
    Q_PROPERTY(int labelM MEMBER m_labelM CONSTANT)
    Q_PROPERTY(int body MEMBER m_body CONSTANT)
    Q_PROPERTY(int labelL MEMBER m_labelL CONSTANT)
    Q_PROPERTY(int heading4 MEMBER m_heading4 CONSTANT)
    Q_PROPERTY(int heading3 MEMBER m_heading3 CONSTANT)
    Q_PROPERTY(int heading2 MEMBER m_heading2 CONSTANT)
    Q_PROPERTY(int heading1 MEMBER m_heading1 CONSTANT)
    Q_PROPERTY(int title MEMBER m_title CONSTANT)
    Q_PROPERTY(int figureS MEMBER m_figureS CONSTANT)
    Q_PROPERTY(int figureM MEMBER m_figureM CONSTANT)
    Q_PROPERTY(int figureL MEMBER m_figureL CONSTANT)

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
    QColor m_faintText;
    QColor m_glassTint;
    QColor m_glassEdge;
    QColor m_accent;
    QColor m_accentAlt;
    QColor m_action;
    QColor m_caution;
    QColor m_danger;
    QColor m_fieldFill;
    QColor m_success;
    QColor m_stale;
    QColor m_sheetTop;
    QColor m_sheetBase;
    QColor m_toastFill;
    QColor m_shadow;
    QColor m_highlight;
    QList<QColor> m_brandColors;
    QList<double> m_rampStops;
    QList<double> m_thumbStops;
    QString m_sansFamily;
    QString m_monoFamily;

    double m_alphaClear = 0.0; // the head of a fade: the colour, fully clear
    double m_alphaTrace = 0.02; // the tail of a glass gradient
    double m_alphaGlint = 0.03; // the foot of a card's sheen
    double m_alphaWhisper = 0.05; // the faintest wash, a hover
    double m_alphaFaint = 0.06; // a barely-there fill on glass
    double m_alphaVeil = 0.07; // a highlight laid over a sheet
    double m_alphaSubtle = 0.08; // a control's resting fill, a divider
    double m_alphaTrack = 0.09; // an empty track
    double m_alphaTint = 0.1; // a card's tinted corner
    double m_alphaLine = 0.12; // a soft line
    double m_alphaEdge = 0.14; // a hairline edge, a tinted badge's fill
    double m_alphaSelected = 0.16; // a field's border, a selected fill
    double m_alphaRim = 0.18; // a switch's or tinted button's resting rim
    double m_alphaGlow = 0.25; // a sheet's glow and top edge
    double m_alphaMuted = 0.35; // a disabled face, the text selection
    double m_alphaMedium = 0.4; // a tinted edge
    double m_alphaAlert = 0.45; // a warning's border
    double m_alphaHalf = 0.5; // a selected border, a shadow
    double m_alphaStrong = 0.55; // a deep shadow, a glow
    double m_alphaWell = 0.6; // a field's well, a body locked while scanning
    double m_alphaDense = 0.7; // a focus ring
    double m_alphaScrim = 0.72; // the scrim behind a sheet
    double m_alphaBar = 0.8; // a latency bar's face
    double m_alphaFade = 0.88; // the body of the dock's fade
    double m_alphaSolid = 0.95; // nearly solid
    double m_alphaOpaque = 0.96; // the foot of a fade

    // QML wants a bezier curve with its end point (1, 1).
    QList<double> m_standardCurve{0.22, 1.0, 0.36, 1.0, 1.0, 1.0};
    QList<double> m_progressCurve{0.215, 0.61, 0.355, 1.0, 1.0, 1.0};
    int m_quickDuration = 200;    // a switch flipping
    int m_fadeDuration = 250;     // fading in or out
    int m_moveDuration = 350;     // a small move or turn
    int m_unfoldDuration = 400;   // a card unfolding
    int m_slideDuration = 450;    // a selector's thumb sliding
    int m_entranceDuration = 500; // a new row entering
    int m_progressDuration = 600; // the ring catching up with the progress
    int m_decorationFps = 30;

    double m_controlRadius = 12; // icon buttons, keys, small fields
    double m_insetRadius = 14;   // fields, chips and thumbs set into a card
    double m_rowRadius = 16;     // builder rows, the count stepper
    double m_panelRadius = 18;   // dialogs, tracks, secondary buttons
    double m_dockRadius = 19;    // the dock's buttons
    double m_buttonRadius = 20;  // primary buttons, result rows, preset cards
    double m_cardRadius = 26;    // glass cards
    double m_sheetRadius = 32;   // the bottom sheet

    double m_spacingXs = 4;
    double m_spacingS = 6;
    double m_spacingM = 8;
    double m_spacingL = 10;
    double m_spacingXl = 12;
    double m_spacingXxl = 16;
    double m_pageMargin = 18;

    int m_labelXs = 10; // badges in capitals
    int m_labelS = 11; // section labels, small captions
    int m_labelM = 12; // labels and hints
    int m_body = 13; // body text, fields, chips
    int m_labelL = 14; // emphasised lines: addresses, button labels
    int m_heading4 = 15; // a row's or card's title
    int m_heading3 = 17;
    int m_heading2 = 18;
    int m_heading1 = 19; // a page's title
    int m_title = 20; // the sheet's title, large glyphs
    int m_figureS = 28; // big figures: the fastest address
    int m_figureM = 40; // the fastest delay
    int m_figureL = 44; // the ring's count
};

} // namespace mosswick
