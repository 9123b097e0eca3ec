#pragma once
// Collects every record the log service handles while it exists, so a test
// can assert the exact log rows its code produced.
//
//   LogCapture log;
//   RunTheImport();
//   EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Entry X in section Y not found."}));
//
// Records queued before the capture was created are handled (and not
// captured) when it is created. Rows() and Messages() first handle everything
// queued, on the test's thread.
#include <mutex>
#include <string>
#include <vector>

#include "LogView.h"

class LogCapture : public ILogRowSink {
public:
    struct Row {
        LogRecord record;
        int fileId = -1;
    };

    LogCapture()
    {
        GetLogView().Flush();
        GetLogView().AttachSink(this);
    }
    ~LogCapture() override { GetLogView().DetachSink(this); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Row> Rows()
    {
        GetLogView().Flush();
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rows;
    }
    // The "Message" texts of the rows, in order.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const Row& row : Rows()) messages.push_back(row.record.message);
        return messages;
    }
    // How often "Clear Window" reached the capture.
    int ClearCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_clears;
    }
    // Forgets the rows captured so far (after handling what is queued).
    void Reset()
    {
        GetLogView().Flush();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rows.clear();
        m_clears = 0;
    }

    void AddRow(const LogRecord& record, int fileId) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rows.push_back({record, fileId});
    }
    void ClearRows() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_clears;
    }

private:
    std::mutex m_mutex;
    std::vector<Row> m_rows;
    int m_clears = 0;
};
