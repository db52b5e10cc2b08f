#pragma once

// Command-line options of one command: `--name value`, `--name=value`, short
// aliases (`-o FILE`, `-q`), flags, repeatable options, and "--" to end them.
// Anything else is a positional argument ("-" alone stays positional: stdin).

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <vector>

namespace mosswick::cli {

struct OptionRule {
    QString name;     // long name without dashes
    QChar shortName;  // null when there is none
    bool takesValue = false;
};

class ParsedOptions
{
public:
    QStringList positional;

    bool has(const QString &name) const { return m_values.contains(name); }
    // The last value given (options given twice: the later one wins).
    QString value(const QString &name) const;
    QStringList values(const QString &name) const { return m_values.value(name); }
    void add(const QString &name, const QString &value) { m_values[name] << value; }

private:
    QHash<QString, QStringList> m_values;
};

struct OptionsOrError {
    std::optional<ParsedOptions> options;
    QString error; // set when options is empty
};

OptionsOrError parseOptions(const QStringList &args, const std::vector<OptionRule> &rules);
// The same with rules shared by several commands added.
OptionsOrError parseOptions(const QStringList &args, std::vector<OptionRule> rules, const std::vector<OptionRule> &more);

// A whole number in [min, max], or an error message naming the option.
struct NumberOrError {
    int value = 0;
    QString error;
};
NumberOrError boundedNumber(const ParsedOptions &options, const QString &name, int fallback, int min, int max);

// Several bounded numbers at once: each into its target. The first error, or empty.
struct BoundedRule {
    const char *name;
    int *target;
    int fallback, min, max;
};
QString readBoundedNumbers(const ParsedOptions &options, std::initializer_list<BoundedRule> rules);

// A duration in [min, max]: "2s", "1.5s", "300ms", or a bare whole number of
// milliseconds ("1500", as the option took before it took units). The
// fallback when the option is not given; an error message naming it otherwise.
struct DurationOrError {
    std::chrono::milliseconds value{0};
    QString error;
};
DurationOrError boundedDuration(const ParsedOptions &options, const QString &name, std::chrono::milliseconds fallback,
                                std::chrono::milliseconds min, std::chrono::milliseconds max);

// The word of `known` that `typed` most likely misspells, or empty when none
// is close or two are equally close.
QString closestWord(const QString &typed, const QStringList &known);

} // namespace mosswick::cli
