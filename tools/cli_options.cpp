#include "cli_options.h"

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

} // namespace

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
            const QStringView name = QStringView(arg).mid(2, equals < 0 ? -1 : equals - 2);
            rule = findLong(rules, name);
            if (equals >= 0)
                inlineValue = arg.mid(equals + 1);
        } else if (arg.size() == 2) {
            rule = findShort(rules, arg[1]);
        }
        if (!rule)
            return {std::nullopt, QStringLiteral("unknown option '%1'").arg(arg)};
        const QString shown = arg.startsWith(u"--") ? "--" + rule->name : arg;
        if (!rule->takesValue) {
            if (inlineValue)
                return {std::nullopt, QStringLiteral("%1 takes no value").arg(shown)};
            parsed.add(rule->name, QString());
            continue;
        }
        if (!inlineValue) {
            if (i + 1 == args.size())
                return {std::nullopt, QStringLiteral("%1 needs a value").arg(shown)};
            inlineValue = args[++i];
        }
        parsed.add(rule->name, *inlineValue);
    }
    return {std::move(parsed), {}};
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
    if (!ok || !plain || value < min || value > max)
        return {0, QStringLiteral("--%1 needs a whole number from %2 to %3, not '%4'").arg(name).arg(min).arg(max).arg(text)};
    return {value, {}};
}

QString readBoundedNumbers(const ParsedOptions &options, std::initializer_list<BoundedRule> rules)
{
    for (const BoundedRule &rule : rules) {
        const NumberOrError n = boundedNumber(options, QString::fromLatin1(rule.name), rule.fallback, rule.min, rule.max);
        if (!n.error.isEmpty())
            return n.error;
        *rule.target = n.value;
    }
    return {};
}

} // namespace mosswick::cli
