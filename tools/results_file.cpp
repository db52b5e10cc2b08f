#include "results_file.h"

#include "user_text.h"

namespace mosswick::cli {

bool writeResults(ResultsFile &file, const QByteArray &contents, const QString &prefix, QTextStream &err)
{
    if (!file.isOpen())
        return true;
    QString error;
    if (file.commit(contents, &error))
        return true;
    err << prefix << "cannot write " << quoted(file.shownPath()) << ": " << error
        << "; any earlier file there is left as it was\n";
    err.flush();
    return false;
}

} // namespace mosswick::cli
