/*
 * Parses one command's arguments against its OptionRule list in a single pass, stopping at the
 * first bad argument with a message and suggesting a near long name through closestWord and
 * editDistance. The bounded readers then turn ParsedOptions values into checked numbers and
 * durations, using the fallback when an option is absent and the last value when it was given more
 * than once.
 */
#include "cli_options.h"

#include "user_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace mosswick::cli {

namespace {

const OptionRule *findLong(const std::vector<OptionRule> &rules, QStringView name)
{
    for (const OptionRule &rule : rules)
        if (rule.name == name)
            return &rule;
    return nullptr;
}

const OptionRule *findShort(const std::vector<OptionRule> &rules, QChar name)
{
    for (const OptionRule &rule : rules)
        if (!rule.shortName.isNull() && rule.shortName == name)
            return &rule;
    return nullptr;
}

// Edits (insert, delete, replace, swap two neighbours) between two words.
int editDistance(QStringView a, QStringView b)
{
    // d[i][j] is the cost of turning the first i characters of a into the first j of b; row and
    // column 0 count pure deletions or insertions. The table grows with the product of both
    // lengths, which closestWord keeps small by refusing typed words over 64 characters.
    std::vector<std::vector<int>> d(std::size_t(a.size() + 1), std::vector<int>(std::size_t(b.size() + 1)));
    for (qsizetype i = 0; i <= a.size(); ++i)
        d[i][0] = int(i);
    for (qsizetype j = 0; j <= b.size(); ++j)
        d[0][j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i)
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // An adjacent swap costs one edit, not two: "--josn" against "--json" gets d[5][5] =
            // d[3][3] + 1 = 1 here, and the matching final n carries it to d[6][6] = 1, where
            // substitutions alone would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

} // namespace

QString closestWord(const QString &typed, const QStringList &known)
{
    if (typed.size() > 64)
        return {};
    QString best;
    int bestDistance = 0;
    bool tie = false;
    for (const QString &word : known) {
        // A prefix of one word ("--max" of "--max-delay") counts as close.
        const int distance = word.startsWith(typed) && typed.size() >= 3 ? 1 : editDistance(typed, word);
        // A strictly closer word clears any earlier tie, and an equally close one sets it. If
        // known held both "--max-delay" and "--min-delay", typed "--m" scores 1 against each as a
        // prefix, the tie stands, and nothing is suggested. An empty known list returns empty.
        if (best.isEmpty() || distance < bestDistance) {
            best = word;
            bestDistance = distance;
            tie = false;
        } else if (distance == bestDistance) {
            tie = true;
        }
    }
    // Two edits at most, and fewer than half the word: "--top" is no typo of "--json".
    if (best.isEmpty() || tie || bestDistance > 2 || bestDistance * 2 >= typed.size())
        return {};
    return best;
}

QString ParsedOptions::value(const QString &name) const
{
    const QStringList all = m_values.value(name);
    return all.isEmpty() ? QString() : all.last();
}

OptionsOrError parseOptions(const QStringList &args, const std::vector<OptionRule> &rules)
{
    ParsedOptions parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Everything after "--", a lone "-" and each argument not starting with a dash is
        // positional, in order. So "-5" is taken as a short option and fails as unknown, unless it
        // follows "--" or is the value of an option.
        if (optionsEnded || arg == u"-" || !arg.startsWith(u'-')) {
            parsed.positional << arg;
            continue;
        }
        if (arg == u"--") {
            optionsEnded = true;
            continue;
        }
        const OptionRule *rule = nullptr;
        std::optional<QString> inlineValue;
        if (arg.startsWith(u"--")) {
            const qsizetype equals = arg.indexOf(u'=');
            // The name runs from after the dashes to the first '=', or to the end: "--top=5" has
            // equals at 5, so mid(2, 3) gives "top" and the value is "5". "--top=" gives an empty
            // inline value that still counts as given.
            const QStringView name = QStringView(arg).mid(2, equals < 0 ? -1 : equals - 2);
            rule = findLong(rules, name);
            if (equals >= 0)
                inlineValue = arg.mid(equals + 1);
        } else if (arg.size() == 2) {
            rule = findShort(rules, arg[1]);
        }
        if (!rule) {
            QStringList known;
            for (const OptionRule &r : rules)
                known << "--" + r.name;
            const QString typed = arg.section(u'=', 0, 0);
            const QString close = typed.startsWith(u"--") ? closestWord(typed, known) : QString();
            return {std::nullopt, QStringLiteral("unknown option ") + quoted(arg)
                                      + (close.isEmpty() ? QString() : QStringLiteral(" (did you mean ") + close + u')')};
        }
        const QString shown = arg.startsWith(u"--") ? "--" + rule->name : arg;
        if (!rule->takesValue) {
            if (inlineValue)
                return {std::nullopt, shown + QStringLiteral(" takes no value")};
            parsed.add(rule->name, QString());
            continue;
        }
        if (!inlineValue) {
            if (i + 1 == args.size())
                return {std::nullopt, shown + QStringLiteral(" needs a value")};
            // The next argument becomes the value whatever it looks like, even "--json" or "-";
            // only running out of arguments is an error. Advancing i keeps it from being read
            // again.
            inlineValue = args[++i];
        }
        parsed.add(rule->name, *inlineValue);
    }
    return {std::move(parsed), {}};
}

OptionsOrError parseOptions(const QStringList &args, std::vector<OptionRule> rules, const std::vector<OptionRule> &more)
{
    // The rules arrive by value so the shared ones can be appended to a local copy. Lookups take
    // the first match, so a command's own rule shadows a shared one of the same name.
    rules.insert(rules.end(), more.begin(), more.end());
    return parseOptions(args, rules);
}

NumberOrError boundedNumber(const ParsedOptions &options, const QString &name, int fallback, int min, int max)
{
    if (!options.has(name))
        return {fallback, {}};
    const QString text = options.value(name);
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt accepts a leading "+" and surrounding spaces; plain digits only here.
    const bool plain = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    // This also catches overflow, since toInt fails past int range. On error the value is 0, not
    // the fallback, so callers must check error first.
    if (!ok || !plain || value < min || value > max)
        return {0, QStringLiteral("--") + name + QStringLiteral(" needs a whole number from ") + QString::number(min)
                       + QStringLiteral(" to ") + QString::number(max) + QStringLiteral(", not ") + quoted(text)};
    return {value, {}};
}

namespace {

// "2s", "1.5s", "300ms", "1500" (milliseconds); none for anything else.
std::optional<std::chrono::milliseconds> parseDuration(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})(?:\\.([0-9]{1,3}))?(ms|s)?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString unit = m.captured(3);
    const QString fraction = m.captured(2);
    if (unit != u"s" && !fraction.isEmpty())
        return std::nullopt; // milliseconds are whole
    const qint64 whole = m.captured(1).toLongLong();
    if (unit != u"s")
        return std::chrono::milliseconds(whole);
    // The fraction is padded on the right to thousandths: "1.5s" gives 1 * 1000 + 500 = 1500 ms,
    // and "1.05s" gives 1050.
    return std::chrono::milliseconds(whole * 1000 + fraction.leftJustified(3, u'0').toLongLong());
}

QString durationText(std::chrono::milliseconds d)
{
    // Whole seconds print as seconds, anything else as milliseconds: 2000 gives "2s", 1500 gives
    // "1500ms", 0 gives "0s".
    return d.count() % 1000 == 0 ? QString::number(d.count() / 1000) + u's' : QString::number(d.count()) + QStringLiteral("ms");
}

} // namespace

DurationOrError boundedDuration(const ParsedOptions &options, const QString &name, std::chrono::milliseconds fallback,
                                std::chrono::milliseconds min, std::chrono::milliseconds max)
{
    if (!options.has(name))
        return {fallback, {}};
    const QString text = options.value(name);
    const std::optional<std::chrono::milliseconds> d = parseDuration(text);
    if (!d || *d < min || *d > max)
        return {{}, QStringLiteral("--") + name + QStringLiteral(" needs a duration from ") + durationText(min)
                        + QStringLiteral(" to ") + durationText(max)
                        + QStringLiteral(" (such as 2s, 1.5s or 800ms; a bare number is milliseconds), not ")
                        + quoted(text)};
    return {*d, {}};
}

QString readBoundedNumbers(const ParsedOptions &options, std::initializer_list<BoundedRule> rules)
{
    // Rules are read in the given order and each result is written to its target at once. After an
    // error, the earlier targets already hold their new values and the later ones are untouched.
    for (const BoundedRule &rule : rules) {
        const NumberOrError n = boundedNumber(options, QString::fromLatin1(rule.name), rule.fallback, rule.min, rule.max);
        if (!n.error.isEmpty())
            return n.error;
        *rule.target = n.value;
    }
    return {};
}

} // namespace mosswick::cli
