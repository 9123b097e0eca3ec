#pragma once
// Helpers for the shell's widget tests: settings in a temporary folder,
// scripted file dialogs and modal dialogs, and an application started the
// way the program starts it.
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppMessageTarget.h"
#include "Archive.h"
#include "CanOpen3Model.h"
#include "CanOpen4App.h"
#include "FileDialogPort.h"
#include "ModalDialogs.h"

// Points QSettings at a fresh temporary folder for the life of the object.
class TempSettings {
public:
    TempSettings()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        QSettings(QStringLiteral("TARN"), QStringLiteral("Dorvane")).clear();
    }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// File dialogs answered from a queue; an empty queue answers "cancelled".
class ScriptedFileDialogs : public IFileDialogPort {
public:
    ScriptedFileDialogs() { SetFileDialogPort(this); }
    ~ScriptedFileDialogs() override { SetFileDialogPort(nullptr); }

    QString GetOpenFileName(QWidget*, const QString& caption, const QString& filter) override
    {
        asked.push_back({caption, filter});
        return Next();
    }
    QString GetSaveFileName(QWidget*, const QString& caption, const QString&, const QString& filter) override
    {
        asked.push_back({caption, filter});
        return Next();
    }
    // As a real dialog does, the default suffix is added to an answer
    // without one.
    QString GetSaveFileNameAt(QWidget*, const QString& caption, const QString& suggested, const QString& filter,
                              const QString& defaultSuffix) override
    {
        asked.push_back({caption, filter, suggested, defaultSuffix});
        QString chosen = Next();
        if (!chosen.isEmpty() && !defaultSuffix.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
            chosen += QLatin1Char('.') + defaultSuffix;
        return chosen;
    }
    QString GetOpenFileNameAt(QWidget*, const QString& caption, const QString& initial, const QString& filter,
                              const QString& defaultSuffix) override
    {
        asked.push_back({caption, filter, initial, defaultSuffix});
        return Next();
    }
    QString GetExistingDirectory(QWidget*, const QString& caption, const QString& start) override
    {
        asked.push_back({caption, QString(), start, QString()});
        return Next();
    }
    void Answer(const QString& path) { m_answers.push_back(path); }

    struct Asked {
        QString caption;
        QString filter;
        QString initial = QString();
        QString defaultSuffix = QString();
    };
    std::vector<Asked> asked;

private:
    QString Next()
    {
        if (m_answers.empty()) return QString();
        QString next = m_answers.front();
        m_answers.pop_front();
        return next;
    }
    std::deque<QString> m_answers;
};

// Modal dialogs answered by a script: each run records the dialog's class
// and window title, lets a check look at it, and returns the next result
// (QDialog::Rejected once the queue is empty).
class ScriptedModals {
public:
    ScriptedModals()
    {
        SetModalRunner([this](QDialog& dlg) {
            shown.push_back(QString::fromLatin1(dlg.metaObject()->className()));
            titles.push_back(dlg.windowTitle());
            if (inspect) inspect(dlg);
            if (m_results.empty()) return static_cast<int>(QDialog::Rejected);
            int result = m_results.front();
            m_results.pop_front();
            return result;
        });
    }
    ~ScriptedModals() { SetModalRunner({}); }
    void Answer(int result) { m_results.push_back(result); }

    QStringList shown;
    QStringList titles;
    std::function<void(QDialog&)> inspect;

private:
    std::deque<int> m_results;
};

// The record of a network without groups or devices, as the network writes
// it; the part of a project file after its header.
inline QByteArray EmptyNetworkRecord()
{
    CCanOpen3Model model;
    CArchive ar(CArchive::store, {}, "empty.dvx");
    model.Serialize(ar);
    return QByteArray(reinterpret_cast<const char*>(ar.Bytes().data()), static_cast<qsizetype>(ar.Bytes().size()));
}

// The bytes of a project file's header, written from the file layout: DWORD
// version, then (version >= 1) DWORD log mode and the two strings; then tail.
inline QByteArray ProjectBytes(quint32 version, quint32 mode, const std::string& logPath, const std::string& extension,
                               const QByteArray& tail)
{
    QByteArray bytes;
    auto dword = [&](quint32 v) {
        for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto text = [&](const std::string& s) {
        if (s.size() < 255) {
            bytes.append(static_cast<char>(s.size()));
        } else {
            bytes.append(static_cast<char>(0xFF));
            bytes.append(static_cast<char>(s.size() & 0xFF));
            bytes.append(static_cast<char>((s.size() >> 8) & 0xFF));
        }
        bytes.append(s.data(), static_cast<qsizetype>(s.size()));
    };
    dword(version);
    if (version >= 1) {
        dword(mode);
        text(logPath);
        text(extension);
    }
    bytes.append(tail);
    return bytes;
}

// A whole project file with that header and an empty network.
inline QByteArray ProjectBytes(quint32 version, quint32 mode, const std::string& logPath, const std::string& extension)
{
    return ProjectBytes(version, mode, logPath, extension, EmptyNetworkRecord());
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Deletes documents and windows whose deletion was deferred.
inline void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// What a recorder page received from the panes.
struct Delivery {
    QString window;
    UINT msg;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// A pane tab that records the application messages it receives.
class RecorderPage : public QWidget, public AppMessageTarget {
public:
    RecorderPage(QString name, std::vector<Delivery>& log) : m_name(std::move(name)), m_log(log) {}
    std::intptr_t OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        m_log.push_back({m_name, static_cast<UINT>(msg), wParam, lParam});
        return 0;
    }

private:
    QString m_name;
    std::vector<Delivery>& m_log;
};

// Puts a recorder in place of every tab, keeping titles and order; the
// recorders are named prefix + tab index.
inline void ReplacePages(QTabWidget* tabs, const QString& prefix, std::vector<Delivery>& log)
{
    for (int i = 0; i < tabs->count(); ++i) {
        const QString title = tabs->tabText(i);
        QWidget* old = tabs->widget(i);
        tabs->removeTab(i);
        tabs->insertTab(i, new RecorderPage(prefix + QString::number(i), log), title);
        old->deleteLater();
    }
}
