#pragma once
// Texts are byte strings as read from files. They are shown decoded as UTF-8
// when they are valid UTF-8, else as Windows-1252; paths chosen in the GUI go
// back to the model in the file system's own encoding.
#include <QString>
#include <string>

QString ToDisplayText(const std::string& bytes);
// A path from a dialog or the command line as the model opens it.
std::string ToFilePath(const QString& path);
QString FromFilePath(const std::string& path);
// An edited text as the model keeps it: the original bytes when the text
// shows them unchanged (so a Windows-1252 name survives a dialog), else UTF-8.
std::string FromDisplayText(const QString& text, const std::string& original);
