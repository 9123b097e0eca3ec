#pragma once
// Command routing without a UI: every menu item and toolbar button carries a
// command id; a window that handles an id registers a handler for it and,
// optionally, an update handler that enables or checks the item. An id that
// no target on the route handles is shown disabled, so commands of windows
// that do not exist yet are visible but cannot be used.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "WinTypes.h"

// What an update handler may say about a command's menu item or button.
struct CCmdUI {
    bool enabled = true;
    bool checked = false;
    bool radio = false;  // checked shown as a radio mark
    std::optional<std::string> text;
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Runs the handler of id; false when this target has none.
    virtual bool OnCmdMsg(UINT id);
    // Fills ui through the update handler of id (enabled without one); false
    // when this target has no handler for id at all.
    virtual bool OnUpdateCmdMsg(UINT id, CCmdUI& ui) const;

    bool HandlesCommand(UINT id) const;

    // Registers the handler of id. update may be empty (always enabled).
    // A target may also register only an update rule (run == nullptr): the
    // command is then enabled by this target and run by one further along
    // the route.
    void OnCommand(UINT id, std::function<void()> run, std::function<void(CCmdUI&)> update = {});
    void RemoveCommand(UINT id);

private:
    struct Entry {
        std::function<void()> run;
        std::function<void(CCmdUI&)> update;
    };
    std::unordered_map<UINT, Entry> m_handlers;
};

// A route: the targets asked in order (active view, document, child frame,
// main frame, application). Null entries are skipped.
class CommandRoute {
public:
    explicit CommandRoute(std::vector<CCmdTarget*> targets);
    // The state of the command's item: the first target with an update rule
    // decides; disabled when no target on the route runs the command.
    CCmdUI Update(UINT id) const;
    // Runs the command in the first target that runs it, when the route shows
    // it enabled; returns whether it ran.
    bool Execute(UINT id) const;

private:
    std::vector<CCmdTarget*> m_targets;
};
