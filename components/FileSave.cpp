#include "components/FileSave.h"

#include <QSaveFile>

QString SaveFileWhole(const QString& path, const QByteArray& bytes)
{
    // Unbuffered: a buffered write that fails only in the final flush goes unnoticed by commit,
    // which would then rename the cut file over the old one. A short write is followed by another
    // for the rest, so a full disk or a file-size limit comes back with its reason.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 done = 0; ok && done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        ok = written > 0;
        done += written;
    }
    if (ok && file.commit())
        return {};
    // The temporary file goes with the object.
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString());
}
