#pragma once
// Records every application message and view hint in the order they were
// sent. Installs itself as the process-wide port while it lives and puts the
// previous port back when it goes.
#include <cstdint>
#include <functional>
#include <vector>

#include "AppMessages.h"

class RecordingAppEvents : public IAppEvents {
public:
    struct Event {
        enum class Kind { Message, Hint };
        Kind kind;
        UINT id;                    // message or hint number
        std::uintptr_t wParam = 0;  // messages
        std::intptr_t lParam = 0;   // messages
        const void* sender = nullptr;  // hints
        CObject* object = nullptr;     // hints

        bool IsMessage(AppMessage m) const { return kind == Kind::Message && id == static_cast<UINT>(m); }
        bool IsHint(ViewHint h) const { return kind == Kind::Hint && id == static_cast<UINT>(h); }
    };

    RecordingAppEvents() : previous_(GetAppEvents()) { SetAppEvents(this); }
    ~RecordingAppEvents() override { SetAppEvents(previous_); }
    RecordingAppEvents(const RecordingAppEvents&) = delete;
    RecordingAppEvents& operator=(const RecordingAppEvents&) = delete;

    std::intptr_t SendMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        events.push_back({Event::Kind::Message, static_cast<UINT>(msg), wParam, lParam, nullptr, nullptr});
        return onMessage ? onMessage(msg, wParam, lParam) : 0;
    }

    void UpdateViews(ViewHint hint, const void* senderView, CObject* object) override
    {
        events.push_back({Event::Kind::Hint, static_cast<UINT>(hint), 0, 0, senderView, object});
    }

    // Only the messages, or only the hints, in order.
    std::vector<Event> Messages() const { return Filter(Event::Kind::Message); }
    std::vector<Event> Hints() const { return Filter(Event::Kind::Hint); }

    // How often a given message or hint was sent.
    size_t Count(AppMessage m) const { return CountIf([m](const Event& e) { return e.IsMessage(m); }); }
    size_t Count(ViewHint h) const { return CountIf([h](const Event& e) { return e.IsHint(h); }); }

    void Clear() { events.clear(); }

    std::vector<Event> events;
    // Optional answer to messages that return something (0 without it).
    std::function<std::intptr_t(AppMessage, std::uintptr_t, std::intptr_t)> onMessage;

private:
    std::vector<Event> Filter(Event::Kind kind) const
    {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    template <class Pred>
    size_t CountIf(Pred pred) const
    {
        size_t n = 0;
        for (const Event& e : events)
            if (pred(e)) ++n;
        return n;
    }

    IAppEvents* previous_;
};
