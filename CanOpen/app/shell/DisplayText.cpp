/*
 * Converts between the model's byte strings and Qt text: display text is decoded through
 * FileTextToUtf8, paths use Qt's file-name encoding, and edited text keeps its original bytes
 * while it is shown unchanged.
 */
#include "DisplayText.h"

#include "FileTextCodec.h"

#include <QFile>

QString ToDisplayText(const std::string& bytes) { return QString::fromStdString(FileTextToUtf8(bytes)); }

std::string ToFilePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString FromFilePath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string FromDisplayText(const QString& text, const std::string& original)
{
    if (text == ToDisplayText(original)) return original;
    return text.toStdString();
}
