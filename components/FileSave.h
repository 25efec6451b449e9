#pragma once
// Saving a user's file so that a failure never costs the old one.
#include <QByteArray>
#include <QString>

// Writes bytes as the whole new content of path: into a temporary file beside it, renamed over it
// only once everything is written. On failure the old file is as it was, a new one is not left
// behind, and the text says why ("Cannot create file "<path>". No space left on device"); empty
// on success.
QString SaveFileWhole(const QString& path, const QByteArray& bytes);
