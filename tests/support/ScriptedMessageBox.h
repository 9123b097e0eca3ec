#pragma once
// A message-box port for tests: answers from a queue and records every box
// shown (text and style). Installs itself as the process-wide port while it
// lives and puts the previous port back when it goes, so no test ever waits
// on a dialog.
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "MessageBox.h"

class ScriptedMessageBox : public IMessageBoxPort {
public:
    struct Shown {
        std::string text;
        int style;
    };

    ScriptedMessageBox() : previous_(GetMessageBoxPort()) { SetMessageBoxPort(this); }
    explicit ScriptedMessageBox(std::initializer_list<int> answers) : ScriptedMessageBox()
    {
        answers_.assign(answers.begin(), answers.end());
    }
    ~ScriptedMessageBox() override { SetMessageBoxPort(previous_); }
    ScriptedMessageBox(const ScriptedMessageBox&) = delete;
    ScriptedMessageBox& operator=(const ScriptedMessageBox&) = delete;

    // Queues the answer for the next box.
    void Answer(int result) { answers_.push_back(result); }

    // The next queued answer; once the queue is empty, the style's default
    // button, as a user pressing Enter would.
    int Show(const std::string& text, int style) override
    {
        shown.push_back({text, style});
        if (!answers_.empty()) {
            int result = answers_.front();
            answers_.pop_front();
            return result;
        }
        const bool second = (style & MB_DEFBUTTON2) != 0;
        switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
        case MB_ABORTRETRYIGNORE: return second ? IDRETRY : IDABORT;
        case MB_YESNOCANCEL:
        case MB_YESNO: return second ? IDNO : IDYES;
        case MB_RETRYCANCEL: return second ? IDCANCEL : IDRETRY;
        default: return IDOK;
        }
    }

    // Answers queued but not used yet.
    size_t PendingAnswers() const { return answers_.size(); }
    // The text of the last box, empty when none was shown.
    std::string LastText() const { return shown.empty() ? std::string() : shown.back().text; }

    std::vector<Shown> shown;

private:
    std::deque<int> answers_;
    IMessageBoxPort* previous_;
};
