/*
 * Holds, per target, a map from command id to a run handler and an update handler, and lets a
 * route ask its targets in order. A command's item is enabled only if some target runs it. Its
 * state then comes from the first target holding any entry for the id.
 */
#include "CmdTarget.h"

bool CCmdTarget::OnCmdMsg(UINT id)
{
    auto it = m_handlers.find(id);
    if (it == m_handlers.end() || !it->second.run) return false;
    it->second.run();
    return true;
}

bool CCmdTarget::OnUpdateCmdMsg(UINT id, CCmdUI& ui) const
{
    auto it = m_handlers.find(id);
    if (it == m_handlers.end()) return false;
    if (it->second.update) it->second.update(ui);
    return true;
}

bool CCmdTarget::HandlesCommand(UINT id) const
{
    auto it = m_handlers.find(id);
    return it != m_handlers.end() && it->second.run;
}

void CCmdTarget::OnCommand(UINT id, std::function<void()> run, std::function<void(CCmdUI&)> update)
{
    // Registering an id again replaces both of its handlers.
    m_handlers[id] = Entry{std::move(run), std::move(update)};
}

void CCmdTarget::RemoveCommand(UINT id) { m_handlers.erase(id); }

CommandRoute::CommandRoute(std::vector<CCmdTarget*> targets) : m_targets(std::move(targets)) {}

CCmdUI CommandRoute::Update(UINT id) const
{
    bool runnable = false;
    for (CCmdTarget* t : m_targets)
        if (t != nullptr && t->HandlesCommand(id)) runnable = true;
    CCmdUI ui;
    if (!runnable) {
        ui.enabled = false;
        return ui;
    }
    // An entry without an update handler still ends the search, leaving the item enabled.
    for (CCmdTarget* t : m_targets)
        if (t != nullptr && t->OnUpdateCmdMsg(id, ui)) break;
    return ui;
}

bool CommandRoute::Execute(UINT id) const
{
    // A command that its update rule disables does not run, even when called directly.
    if (!Update(id).enabled) return false;
    for (CCmdTarget* t : m_targets)
        if (t != nullptr && t->OnCmdMsg(id)) return true;
    return false;
}
