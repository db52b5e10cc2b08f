#pragma once

// A results file (the command line's -o, the window's "Save results…"):
// written whole beside its place and then moved there, or not at all. A full disk, a short write, a failed sync, close or
// rename leaves the file that was there before exactly as it was. A path that
// is no regular file (/dev/stdout, a FIFO) is written in place: there is no
// earlier file to keep.

#include <QByteArray>
#include <QString>

namespace mosswick::history {

class ResultsFile
{
public:
    ResultsFile() = default;
    ~ResultsFile(); // removes a temporary file that was never committed
    ResultsFile(const ResultsFile &) = delete;
    ResultsFile &operator=(const ResultsFile &) = delete;

    // Creates the temporary file (so a place that cannot be written is known
    // before a long run). False with the system's reason in `error`.
    bool open(const QString &path, QString *error);
    bool isOpen() const { return m_fd >= 0; }
    const QString &shownPath() const { return m_shownPath; }

    // Writes `contents` and puts the file in place. False with the reason in
    // `error`; the earlier file is then untouched and no temporary file is left.
    bool commit(const QByteArray &contents, QString *error);

private:
    void discard();

    QString m_shownPath;    // as given, for messages
    QByteArray m_path;      // where the file goes (symbolic links followed)
    QByteArray m_temporary; // empty: written in place
    int m_fd = -1;
};

} // namespace mosswick::history
